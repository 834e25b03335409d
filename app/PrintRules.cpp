/*
 * Plain arithmetic and text choices for the print loop. The PrintRange that printRange builds is
 * what printPageText and printEndNotifyValue read afterwards, so the walk, its progress text and
 * its final report agree on direction and end.
 */
#include "app/PrintRules.h"

#include <algorithm>
#include <cwchar>

namespace kv::app {

PrintRange printRange(int fromPage, int toPage, int minPage, int maxPage) {
  // std::clamp requires low <= high, so an upper limit below the lower one collapses to a single
  // page.
  if (maxPage < minPage) maxPage = minPage;
  PrintRange r;
  r.from = std::clamp(fromPage, minPage, maxPage);
  r.to = std::clamp(toPage, minPage, maxPage);
  r.step = r.to < r.from ? -1 : 1;
  // Within limits 1 to 10, pages 3 to 5 give end 6, and pages 5 to 3 give end 2.
  r.end = r.to == 65535 ? 65535 : r.to + r.step;
  return r;
}

std::wstring printPageText(bool direct, const PrintRange& range, int current, int dialogPageCount,
                           int pageAt) {
  wchar_t text[64];
  if (direct)
    std::swprintf(text, 64, L"%d/%d", current, range.end - range.from);
  else
    std::swprintf(text, 64, L"%d/%d (%d)", current, dialogPageCount, pageAt);
  return text;
}

int printEndNotifyValue(const PrintRange& range, int currentPage) {
  const bool beyond = range.step > 0 ? currentPage > range.to : currentPage < range.to;
  return beyond ? 0 : -1;
}

std::wstring truncateDocName(const std::wstring& name) {
  return name.size() > 259 ? name.substr(0, 259) : name;
}

bool usableDevMode(size_t fileBytes, uint16_t dmSize, uint16_t dmDriverExtra) {
  if (fileBytes < kDevModeExtraOffset + 2) return false;
  if (dmSize < kDevModePaperFieldsEnd) return false;
  return fileBytes >= static_cast<size_t>(dmSize) + dmDriverExtra;
}

}  // namespace kv::app

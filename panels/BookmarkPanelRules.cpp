#include "panels/BookmarkPanelRules.h"

#include <atomic>

#include "toolkit/foundation/rules/ToolkitColors.h"

namespace kv::panels {

namespace {
// The panels live on the user-interface thread; the counter is atomic all the same, so that a
// second reader window cannot tear it.
std::atomic<int> gCycle{0};
}  // namespace

uint32_t tagCycleColor(int n) {
  const int step = ((n % 10) + 10) % 10;
  return kv::toolkit::HSLtoRGB(step / 10.0, 0.5, 1.0);
}

uint32_t nextTagCycleColor() {
  int n = gCycle.load();
  while (!gCycle.compare_exchange_weak(n, (n + 1) % 10)) {
  }
  return tagCycleColor(n);
}

int tagCyclePosition() { return gCycle.load(); }

void setTagCyclePosition(int n) { gCycle.store(((n % 10) + 10) % 10); }

int shownSpreadFirst(int first, int last, int viewMode, int pageCount) {
  if ((viewMode == 2 || viewMode == 4) && first == 1 && last == 1 && pageCount > 1) return 0;
  return first;
}

int addTagPage(int spreadFirst, int viewMode, int pageCount) {
  int page = spreadFirst;
  if (viewMode != 1 && page < pageCount) ++page;
  return page;
}

int tagTitleNumber(int page, int labelResult, const wchar_t* label, int length) {
  if (labelResult < 1 || !label || length <= 0 || !label[0]) return page;
  int i = 0;
  while (i < length && (label[i] == L' ' || label[i] == L'\t')) ++i;
  bool negative = false;
  if (i < length && (label[i] == L'-' || label[i] == L'+')) negative = label[i++] == L'-';
  long long value = 0;
  // A label of the lookup's buffer has at most nine digits; the bound keeps any longer one in
  // range all the same.
  for (; i < length && label[i] >= L'0' && label[i] <= L'9'; ++i)
    if (value < 100000000LL) value = value * 10 + (label[i] - L'0');
  return int(negative ? -value : value);
}

uint32_t tagNotifyValue(int action, int index) {
  const uint32_t low = index >= 0 && index < kNoTagIndex ? uint32_t(index) : uint32_t(kNoTagIndex);
  return (uint32_t(action) & 0xFFFF) << 16 | low;
}

int tagNotifyAction(uint32_t value) { return int(value >> 16 & 0xFFFF); }

int tagNotifyIndex(uint32_t value) {
  const int index = int(value & 0xFFFF);
  return index == kNoTagIndex ? -1 : index;
}

int findTagRow(const std::vector<TagRowInfo>& rows, const void* tag, int currentPage) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (tag ? rows[i].tag == tag : rows[i].page == currentPage && rows[i].page >= 0) return int(i);
  }
  return -1;
}

}  // namespace kv::panels

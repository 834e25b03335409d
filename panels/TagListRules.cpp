#include "panels/TagListRules.h"

#include <cwchar>

namespace kv::panels {

int tagTitleColumnWidth(int clientWidth, int clientHeight, int rowCount, int scrollBarWidth) {
  // In 64 bits: a row count near INT_MAX must not wrap into "no scroll bar".
  const bool scrolls = (long long)rowCount * kTagRowHeight >= clientHeight;
  return clientWidth - 89 - (scrolls ? scrollBarWidth : 0);
}

bool tagBoxHit(int rowLeft, int rowTop, int rowBottom, int x, int y) {
  const int top = (rowTop + rowBottom - 28) / 2;
  return x >= rowLeft + 12 && x < rowLeft + 52 && y >= top && y < top + 28;
}

std::wstring tagPageText(int page, bool hasBook, int labelResult, const wchar_t* label) {
  if (hasBook && labelResult >= 0 && label && *label) return label;
  wchar_t text[16];
  swprintf(text, sizeof text / sizeof text[0], L"%4d", page);
  return text;
}

}  // namespace kv::panels

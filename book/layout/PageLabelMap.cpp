/*
 * Makes page labels on demand and finds pages by label through a hash map filled at the first
 * lookup and kept until it is cleared. Copying a label out and filling the map use the same label
 * routine, so both directions agree. The ranges are borrowed and must outlive the object.
 */
#include "book/layout/PageLabelMap.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "engine/document/labels/PageLabelRange.h"

// An empty list counts as no ranges, so the methods test only for null.
PageLabelMap::PageLabelMap(const std::vector<PageLabelRange*>* rangesA, int pageCountA)
    : ranges(rangesA && !rangesA->empty() ? rangesA : nullptr), pageCount(std::max(0, pageCountA)) {}

std::wstring PageLabelMap::LabelOf(int page) const {
  const PageLabelRange* found = nullptr;
  // The last match wins, which needs ranges in ascending order. A range with firstPage 4 begins to
  // apply at page 5. Callers must have ruled out null ranges.
  for (const PageLabelRange* range : *ranges)
    if (range->firstPage < page) found = range;
  wchar_t text[maxLabelLength + 1];
  int length;
  if (found) {
    // The range writes at most the buffer's capacity, whatever its start value asks for.
    length = std::max(0, std::min(found->formatLabel(page, text, maxLabelLength), maxLabelLength));
  } else {
    length = swprintf(text, maxLabelLength + 1, L"%d", page);
    if (length < 0) length = 0;
  }
  return std::wstring(text, (size_t)length);
}

int PageLabelMap::GetPageLabel(int page, wchar_t* buffer, int length) const {
  if (!ranges || pageCount < 1) return -1;
  if (!buffer || length <= 0) return 0;
  std::wstring label = LabelOf(std::max(1, std::min(page, pageCount)));
  int n = std::min((int)label.size(), length - 1);
  std::copy(label.begin(), label.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

int PageLabelMap::Build() {
  if (!ranges) {
    labels.clear();
    return 0;
  }
  if (labels.empty()) {
    labels.reserve((size_t)pageCount);
    for (int p = 1; p <= pageCount; ++p) labels[LabelOf(p)] = p;
  }
  return (int)labels.size();
}

int PageLabelMap::FindPageByLabel(const wchar_t* label) {
  if (!label) return 0;
  if (!ranges) {
    // Leading white space and a sign as a decimal reader takes them; beyond int the value stops
    // growing.
    while (*label == L' ' || *label == L'\t') ++label;
    bool negative = *label == L'-';
    if (*label == L'-' || *label == L'+') ++label;
    long long v = 0;
    for (; *label >= L'0' && *label <= L'9'; ++label)
      v = std::min<long long>(v * 10 + (*label - L'0'), INT_MAX);
    // Not limited to the page count: "-3" gives -3, and text without digits gives 0.
    return (int)(negative ? -v : v);
  }
  Build();
  auto it = labels.find(label);
  return it == labels.end() ? 0 : it->second;
}

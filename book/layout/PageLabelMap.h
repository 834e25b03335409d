#pragma once

// A book's page labels: the label of each page from the catalog's label ranges, and the map
// from a label back to its page that label lookups use (a later page with the same label
// replaces an earlier one).

#include <string>
#include <unordered_map>
#include <vector>

class PageLabelRange;

class PageLabelMap {
public:
  // The longest label made: a range's prefix and number are cut here.
  static constexpr int maxLabelLength = 99;

  // ranges may be null (no label ranges).
  PageLabelMap(const std::vector<PageLabelRange*>* ranges, int pageCount);

  // The label of page (clamped to 1..page count) copied into buffer (at most length - 1
  // characters, terminated); its length, 0 when length is 0 or less (nothing written), -1
  // without label ranges.
  int GetPageLabel(int page, wchar_t* buffer, int length) const;
  // Fills the map when empty; the number of labels in it.
  int Build();
  // The page of label (the map is built when empty); 0 when absent. Without label ranges the
  // text is read as a decimal number.
  int FindPageByLabel(const wchar_t* label);
  void Clear() { labels.clear(); }

private:
  std::wstring LabelOf(int page) const;

  const std::vector<PageLabelRange*>* ranges;
  int pageCount;
  std::unordered_map<std::wstring, int> labels;
};

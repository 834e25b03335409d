/*
 * Pure functions that bring a page command's arguments into range, answering with an empty list, a
 * clamped page or 0 instead of an error.
 */
#include "book/output/PageCommandRules.h"

#include <algorithm>

namespace kv::book {

std::vector<int> PageRangeList(const int* ranges, int count) {
  std::vector<int> list;
  if (!ranges || count <= 0 || count > kMaxPageRanges) return list;
  list.assign(ranges, ranges + 2 * static_cast<long long>(count));
  return list;
}

int InsertPosition(int position, int pageCount) { return std::clamp(position, 0, std::max(pageCount, 0)); }

int PageAfterDelete(int pageCount, int spreadFirstPage) {
  return pageCount >= 1 && pageCount < spreadFirstPage ? pageCount : 0;
}

int RotationAfterTurn(int current, int delta) {
  long long sum = (static_cast<long long>(current) + delta) % 360;
  // The remainder keeps the sign of the sum: -90 % 360 is -90 and becomes 270 here.
  if (sum < 0) sum += 360;
  return static_cast<int>(sum / 90 * 90);
}

}  // namespace kv::book

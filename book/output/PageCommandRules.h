// The book's page commands as plain code: the ranges handed to the page composer, where the
// pages of another file go, the page the view turns to after a deletion and the rotation a
// quarter-turn command stores.
#pragma once

#include <vector>

namespace kv::book {

// More pairs than any document has pages is a caller's error, not a request.
constexpr int kMaxPageRanges = 1 << 20;

// The pairs (first, last) of count ranges as the composer's flat list; empty without ranges,
// with a count of 0 or less, or above kMaxPageRanges. The composer itself reads a last page of
// 0 or less, or beyond the page count, as the last page and a first page below 1 as page 1.
std::vector<int> PageRangeList(const int* ranges, int count);

// The page after which the pages of another file go: 0 (in front) for any position below 1,
// the last page for any position beyond it.
int InsertPosition(int position, int pageCount);

// The page a deletion leaves the view on: the new last page when the spread started beyond
// the new page count, else 0 (the view stays).
int PageAfterDelete(int pageCount, int spreadFirstPage);

// The rotation stored by turning a page of rotation current by delta degrees: the sum, taken
// without overflow, reduced to 0, 90, 180 or 270 (a sum between quarter turns rounds down).
int RotationAfterTurn(int current, int delta);

}  // namespace kv::book

// The toolkit gallery's tree-grid page, shared with the tests that drive it.
#pragma once

namespace gallery::treegrid {

constexpr unsigned kGridId = 0x7701;
// "rows N focus R" after every change.
constexpr unsigned kStatusId = 0x7702;
constexpr int kGridLeft = 10, kGridTop = 10, kGridWidth = 520, kGridHeight = 420;
constexpr int kPageWidth = 560, kPageHeight = 500;
constexpr int kNameWidth = 300, kNumberWidth = 160, kRowHeight = 20, kHeaderHeight = 22;
constexpr int kBooks = 20, kChapters = 9, kSections = 10;

}  // namespace gallery::treegrid

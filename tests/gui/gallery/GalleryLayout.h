// Where the toolkit gallery's colours page puts its swatches, shared with the tests that
// probe them: one cell per colour id, in columns of 25, a colour box and the id beside it.
#pragma once

namespace gallery {

constexpr int kCellWidth = 130;
constexpr int kCellHeight = 22;
constexpr int kRowsPerColumn = 25;
constexpr int kBoxLeft = 2, kBoxTop = 3, kBoxWidth = 40, kBoxHeight = 16;

// The client-area point at the centre of the swatch box of the n-th entry.
inline void SwatchCentre(int n, int& x, int& y) {
  x = (n / kRowsPerColumn) * kCellWidth + kBoxLeft + kBoxWidth / 2;
  y = (n % kRowsPerColumn) * kCellHeight + kBoxTop + kBoxHeight / 2;
}

// The command that writes the dump again to the --dump-file path.
constexpr unsigned kCommandDump = 0x7001;

}  // namespace gallery

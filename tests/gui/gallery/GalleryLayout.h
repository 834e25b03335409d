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
// Commands that set the button face to RGB(236,233,216) and the window colour to white with
// SetSysColors, and put the colours from before back. The system sends WM_SYSCOLORCHANGE
// to the top-level windows either way. (The gallery makes the call itself: under Wine a
// process sees other processes' colour changes only in the message, not in GetSysColor.)
constexpr unsigned kCommandTrySysColors = 0x7002;
constexpr unsigned kCommandRestoreSysColors = 0x7003;

}  // namespace gallery

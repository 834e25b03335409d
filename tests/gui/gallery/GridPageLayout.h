// The toolkit gallery's grid page, shared with the tests that drive it: window ids, the menu's
// command ids, the columns and places.
#pragma once

namespace gallery::grid {

constexpr unsigned kGridId = 0x7601;
constexpr unsigned kStatusId = 0x7602;

// Menu commands.
constexpr unsigned kSaveCommand = 0x7610;         // the data cells into the --grid-file archive
constexpr unsigned kLoadCommand = 0x7611;         // and back
constexpr unsigned kDropRemovesCommand = 0x7612;  // a header dropped outside removes its column

// The columns, one of every kind.
enum Column {
  kText,
  kCheck,    // Bool with a check box and no labels
  kLabels,   // Bool with its labels and list
  kCombo,    // combo box with images and spin buttons
  kInteger,  // Variant VT_I4
  kReal,     // Variant VT_R8
  kDate,     // Variant VT_DATE
  kBoolean,  // Variant VT_BOOL
  kFixed,    // read only
  kColumns
};

constexpr int kGridLeft = 10, kGridTop = 10, kGridWidth = 900, kGridHeight = 420;
constexpr int kPageWidth = 940, kPageHeight = 540;
constexpr int kColumnWidth = 96;

}  // namespace gallery::grid

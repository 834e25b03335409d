// The toolkit gallery's pickers page, shared with the tests that drive it: control ids and
// places (client coordinates of the frame).
#pragma once

namespace gallery::pickers {

constexpr unsigned kDatePickerId = 0x7101;
constexpr unsigned kColorPickerId = 0x7102;
constexpr unsigned kModeComboId = 0x7103;
constexpr unsigned kColorDialogButtonId = 0x7104;
constexpr unsigned kStatusId = 0x7105;
constexpr unsigned kShownId = 0x7106;
constexpr unsigned kColorButtonId = 0x7107;
constexpr unsigned kDateFieldId = 0x7108;
constexpr unsigned kDateDropId = 0x7109;
constexpr unsigned kListPopupId = 0x710A;
constexpr unsigned kUndoPopupId = 0x710B;

constexpr int kDateLeft = 10, kDateTop = 10;
constexpr int kColorLeft = 10, kColorWidth = 300, kColorHeight = 300;
constexpr int kPageWidth = 700;

}  // namespace gallery::pickers

// The ids of the controls pages' windows, shared by the gallery and its tests.
#pragma once

#define IDD_GALLERY_RESIZABLE 5200
#define IDC_GALLERY_TABS 5201
#define IDC_GALLERY_PAGE 5202
#define IDC_GALLERY_CLOSE 5203

namespace gallery {
// The controls page: its tab strips and buttons by control id.
constexpr int kControlsFirstStrip = 5300;  // orientations 0..3, then group mode and fit
constexpr int kControlsPush = 5310, kControlsCheck = 5311, kControlsRadio = 5312, kControlsSplit = 5313,
              kControlsColor = 5314, kControlsLink = 5315, kControlsLabel = 5316, kControlsEdit = 5317,
              kControlsMenuButton = 5318;
// The tool bar along the page's bottom and its edit, combo box and menu button: the frame's
// profile gives each command a tip.
constexpr int kControlsToolBar = 5319, kControlsBarEdit = 5320, kControlsBarCombo = 5321,
              kControlsBarButton = 5322;
constexpr wchar_t kControlsBarEditTip[] = L"Find a word in the book";
// The drop-down menu of the split and menu buttons; the page's title ends in " | Command N"
// when one ran, " | Selected N" when the first strip's selection changed.
constexpr int kControlsMenuFirst = 5401, kControlsMenuSecond = 5402, kControlsMenuThird = 5403;
// The menu button's popup has a left stripe this wide, which the page paints in this colour
// (RGB(40, 90, 160) as a COLORREF).
constexpr int kControlsLeftAreaWidth = 18;
constexpr unsigned long kControlsLeftAreaColor = 0xA05A28;
constexpr int kMdiStrip = 0xE901;  // beside the MDI client's pane id, inside the frame's layout
// The MDI page's context menu: a command that adds windows up to eleven, then the window list.
constexpr int kMdiAddWindows = 5410;
constexpr wchar_t kResizableSection[] = L"TavroReader-resizable-dialog-positions";
constexpr wchar_t kResizableEntry[] = L"CGalleryResizableDialog-Saved-Position";
}  // namespace gallery

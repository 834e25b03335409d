// The toolkit gallery's menu-bar page: an MDI frame whose menu is the toolkit's menu bar
// ("&File", "&Edit", "&Window" with the window list), two document types with menus of their
// own, three children, a tool bar with a mnemonic button, an edit and a combo box, and the
// toolkit's status bar with a pane holding a progress control.
#pragma once

class CFrameWnd;

namespace gallery::menubar {

constexpr unsigned kMenuBarId = 0x7401, kToolBarId = 0x7402;
// Commands.
constexpr unsigned kNewReport = 0x7421, kNewChart = 0x7422, kExit = 0x7423, kCopy = 0x7424, kPaste = 0x7425,
                   kStatusText = 0x7426, kCascade = 0xE132, kTile = 0xE133, kReportRefresh = 0x7427,
                   kChartColours = 0x7428, kPrint = 0x7429, kFindEdit = 0x742A, kZoomCombo = 0x742B,
                   kProgressPane = 0x742C;
// What the status-text item writes.
constexpr wchar_t kStatusMessage[] = L"Status set from the Edit menu";

}  // namespace gallery::menubar

// rightToLeft: the resource manager's right-to-left layout (the buttons run backwards).
CFrameWnd* CreateMenuBarPage(const wchar_t* title, bool rightToLeft);

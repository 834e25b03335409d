// The toolkit gallery's docking page: a frame docking the toolkit's way on all four sides
// with six resizable bars holding an edit, a tree and a list (two rows at the top, a column at
// the left and at the right, one at the bottom and one in the inner ring), a status bar, and a
// Bars menu that shows and hides each bar and switches captions to the top.
#pragma once

class CFrameWnd;

namespace gallery::docking {

// The bars' ids (also their menu commands), in the order above.
constexpr unsigned kBarIds[6] = {0x7201, 0x7202, 0x7203, 0x7204, 0x7205, 0x7206};
constexpr unsigned kCaptionsAtTop = 0x7210;

}  // namespace gallery::docking

CFrameWnd* CreateDockingPage(const wchar_t* title);

// The toolkit gallery's tool-bar page: a frame docking the toolkit's way with two tool bars at
// the top (plain buttons, check boxes and a radio group, a drop-down, a separated drop-down, an
// auto-change-id drop-down, a combo box and an edit on the bar), one at the left and one at the
// bottom, and a status line where the commands' handlers write; some commands have no handler
// and show disabled.
#pragma once

class CFrameWnd;

namespace gallery::toolbars {

// The bars' ids.
constexpr unsigned kBarIds[4] = {0x7301, 0x7302, 0x7303, 0x7304};
// Commands.
constexpr unsigned kNew = 0x7321, kOpen = 0x7322, kSave = 0x7323, kBold = 0x7324, kItalic = 0x7325,
                   kLeft = 0x7326, kCentre = 0x7327, kRight = 0x7328, kZoom = 0x7329, kColour = 0x732A,
                   kShape = 0x732B, kCombo = 0x732C, kFind = 0x732D, kUnhandled = 0x732E, kPen = 0x732F,
                   kMarker = 0x7330, kEraser = 0x7331, kPrev = 0x7332, kNext = 0x7333, kRed = 0x7340,
                   kGreen = 0x7341, kBlue = 0x7342, kCircle = 0x7343, kSquare = 0x7344, kZoom50 = 0x7345,
                   kZoom100 = 0x7346;

}  // namespace gallery::toolbars

CFrameWnd* CreateToolbarsPage(const wchar_t* title);

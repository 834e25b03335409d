// The toolkit gallery's grid-base page: a grid base window with two top outer rows, one bottom,
// one left and one right outer column and 30 × 200 data cells; a menu switches its style words
// (selection granularity and spans, several and toggling ranges, resizing at data and outer
// edges, live or inverted-line resizing, hover highlights, grid lines, corners) and a status
// line shows the focus, the ranges, the hover record and the tracking state.
#pragma once

class CFrameWnd;

CFrameWnd* CreateGridBasePage(const wchar_t* title);

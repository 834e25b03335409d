// The toolkit gallery's grid page: a grid window over a data provider with a header row, row
// numbers and a column of every cell kind (text, Bool with a check box and with labels, a
// combo box with images and spin buttons, Variant integer, real, date and boolean, a read-only
// column); its headers sort, its cells edit in place, and a menu saves the data cells to an
// archive file and loads them back.
#pragma once

class CFrameWnd;

// rows random rows (a fixed sequence); file is where the menu saves and loads.
CFrameWnd* CreateGridPage(const wchar_t* title, int rows, const wchar_t* file);

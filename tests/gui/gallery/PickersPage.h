// The toolkit gallery's pickers page: a date picker (range selection on), a colour picker
// with its mode combo and a button that opens the colour dialog; every notification is shown
// in the status text, the date picker's displayed range in a second line.
#pragma once

class CFrameWnd;

// rows: the date picker's rows (the page shows 3 x 1; the month-list test takes 3 x 2).
CFrameWnd* CreatePickersPage(int rows, const wchar_t* title);

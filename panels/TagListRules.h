// The tag list control's plain rules, built and tested in both builds: the width of the title
// column, where a click toggles a row's box, and the text of the page column.
#pragma once

#include <string>

namespace kv::panels {

// Every row of the tag list is this high, whatever the font.
constexpr int kTagRowHeight = 50;

// Column 2 takes the client width less columns 0 (40) and 1 (48) and a pixel, and less the
// vertical scroll bar when the rows fill the client height (rows x 50 not below it).
int tagTitleColumnWidth(int clientWidth, int clientHeight, int rowCount, int scrollBarWidth);

// Whether a click at (x, y) lies in the box of a row with that left, top and bottom: 12 to 51
// pixels from the row's left, 28 pixels high centred in the row.
bool tagBoxHit(int rowLeft, int rowTop, int rowBottom, int x, int y);

// The page column: the page's label when there is a book and its label lookup answered one
// (labelResult 0 or more and a non-empty label), else the page number in four places ("%4d").
std::wstring tagPageText(int page, bool hasBook, int labelResult, const wchar_t* label);

}  // namespace kv::panels

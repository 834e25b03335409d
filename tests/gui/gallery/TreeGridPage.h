// The toolkit gallery's tree-grid page: a tree grid of 2,000 nodes on three levels (20 books,
// 9 chapters each, 10 sections each) with a name column and a number column; its boxes,
// double clicks and arrow keys expand and collapse.
#pragma once

class CFrameWnd;

CFrameWnd* CreateTreeGridPage(const wchar_t* title);

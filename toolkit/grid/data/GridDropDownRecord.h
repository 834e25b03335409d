// The state of one run of a cell's drop-down list: the cell and its grid, where the cell lies,
// the list box's style, whether an item was chosen and the indexes the list went through.
#pragma once

#include <windows.h>

class CSolGridCell;
class CSolGridWnd;

struct GridDropDownRecord {
  CSolGridCell* pCell = nullptr;
  CSolGridWnd* pWndGrid = nullptr;
  DWORD dwFlags = 0;  // 1: opened by the drop-down button
  RECT rcCellExtra = {0, 0, 0, 0};
  RECT rcCell = {0, 0, 0, 0};
  LONG nVisibleColNo = -1, nVisibleRowNo = -1, nColNo = -1, nRowNo = -1;
  INT nColType = 0, nRowType = 0;
  // WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS |
  // LBS_OWNERDRAWVARIABLE.
  DWORD dwListBoxStyle = 0x50200160;
  DWORD dwState = 0;  // bit 0: an item was chosen
  INT nChosen = -1, nSelChange = -1, nInit = -1;
};

// What the menu painters ask of the toolkit's popup menu window: its reading direction and
// the icon column of its items. The popup menu window implements it; the painters find it
// on the object they are given.
#pragma once

class CSolPopupMenuPaintQuery {
public:
  virtual ~CSolPopupMenuPaintQuery() = default;
  virtual bool IsRightToLeft() const = 0;
  virtual int GetItemCount() const = 0;
  // The icon-column width of an item; 0 when the item hides its column.
  virtual int GetItemIconColumnWidth(int nItem) const = 0;
};

// What the tab painters ask of a toolkit tab window: whether its tabs are framed buttons.
class CSolTabWndPaintQuery {
public:
  virtual ~CSolTabWndPaintQuery() = default;
  virtual bool IsButtonStyle() const = 0;
};

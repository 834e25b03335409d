// The list controls' rules, free of windows: the item font fitted to the field's box, where a
// stand-alone or drop-down list goes, the items' slots and scroll bands along the turned item
// direction, hit tests, and what keys and the mouse select. The list window draws what these
// answer. Also the drop-down box's choice: display texts, export values and the committed text.
#pragma once

#include <string>
#include <vector>

#include "layers/textbox/CXForm.h"
#include "layers/textbox/TB_Text.h"

// Hit-test answers for the two scroll bands.
enum { TB_LIST_HIT_UP = -100, TB_LIST_HIT_DOWN = -200 };

struct TB_ListItem {
  std::u16string text;
  bool selected = false;
  TB_Rect rect;
};

// What a key or a mouse step asks of the list window.
struct TB_ListStep {
  bool changed = false;  // redraw
  bool endEdit = false;  // hide, code 213 to the parent
  int choice = -1;       // a drop-down list's choice (code 225), -1 for none
  int startTimer = 0;    // 1 scrolls back, 2 forward, every 200 ms
  bool stopTimer = false;
};

class TB_ListModel {
public:
  int Count() const { return (int)items.size(); }
  int QuarterTurns() const { return ((rotation / 90) % 4 + 4) % 4; }
  int Step() const { return dropDown ? itemHeight + 4 : itemHeight + itemHeight / 10; }

  // The item size from the font's height in points (0: the smallest size that fits every item
  // into contentRect), the scale and turn into pageRect, and itemHeight. content is left set up
  // to draw every item at that size.
  int FitItemFont(TB_Text& content);
  // The list window in the parent's client pixels (empty when it cannot be placed); sets pageSize.
  TB_Rect CalcWindowRect(const TB_Rect& parentClient);
  // The items' slots and the scroll bands in a client rectangle of the list window.
  void LayoutItems(const TB_Rect& client);
  int HitTest(int x, int y) const;

  // Resets the state and places the list; answers false when the window would be empty.
  bool ShowAt(int top, const TB_Rect& parentClient);
  int SelectItem(int index);
  std::vector<int> GetSelItems() const;
  int GetTopIndex() const;
  int GetFirstSel() const;

  TB_ListStep KeyDown(int vk, bool ctrl, bool shift);
  TB_ListStep Press(int x, int y, bool ctrl, bool shift);
  TB_ListStep Move(int x, int y, bool ctrl);
  TB_ListStep Release();
  TB_ListStep Timer(int id);

  std::vector<TB_ListItem> items;
  int fontHeight = 10;  // whole points; 0 fits the items
  int borderWidth = 1;
  int pageSize = 4;
  int itemHeight = 10;
  int topIndex = 0;
  int focusIndex = -1;
  int anchorIndex = -1;
  int tracking = 0;
  bool multiSelect = false;
  bool dropDown = false;
  int arrowSize = 16;
  TB_Rect upArrowRect, downArrowRect;
  TB_Rect contentRect{0, 0, 100, 100};
  TB_Rect pageRect;
  TB_Rect windowRect;
  int rotation = 0;
  double scale = 1.0;
  CXForm transform;
  int timerId = 0;

private:
  void SelectRange(int from, int to, bool select, bool exclusive);
  void ScrollToShow(int index);
  int Along(int x, int y) const { return QuarterTurns() & 1 ? x : y; }
};

// The drop-down box's items and its choice.
class TB_ComboChoice {
public:
  std::u16string GetItemText(int index) const;
  std::u16string GetItemValue(int index) const;
  // curSel = the first item whose display text is exactly text, else -1.
  int FindItem(const std::u16string& text);
  // What the owner commits: in a read-only box the export value of the choice (the edited text
  // without one); in an editable box the export value when the edited text is the choice's
  // display text, else the edited text, the choice following it.
  std::u16string GetText(const std::u16string& edited, bool readOnly);
  // The choice after Up (-1) or Down (+1); unchanged at the ends.
  int Step(int direction) const;

  std::vector<std::u16string> texts, values;
  int curSel = 0;
};

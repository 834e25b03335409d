/*
 * Keeps the list's rules apart from its window: input methods change the selection, focus and
 * scroll position and return a step for the caller to carry out. FitItemFont comes first, ShowAt
 * then sets the page size and resets the state, and LayoutItems places the slots from topIndex.
 * HitTest reads those slots, so they must be laid out again after scrolling. During a press
 * tracking is 1 when dragging selects and -1 when it deselects; otherwise it is 0.
 */
#include "layers/textbox/TB_ListModel.h"

#include <algorithm>
#include <cmath>

#include "layers/textbox/TB_Keys.h"

namespace {

// Right and bottom edges are excluded, so neighbouring rectangles never both claim a pixel and an
// empty one contains none.
bool contains(const TB_Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

TB_Rect inflated(TB_Rect r, int d) { return {r.left - d, r.top - d, r.right + d, r.bottom + d}; }

}  // namespace

// Gives all items one text size. A set font height is used times ten (100 gives 1000); a height of
// 0 starts at 120 and takes the smallest size that fitting gives any item.
int TB_ListModel::FitItemFont(TB_Text& content) {
  int q = QuarterTurns();
  double pw = (double)pageRect.right - pageRect.left, ph = (double)pageRect.bottom - pageRect.top;
  if (q & 1) std::swap(pw, ph);
  int h = std::clamp(fontHeight, 0, 10000);
  int size = h ? h * 10 : 120;
  TB_FontDesc desc = content.logFont;
  desc.height = -size;
  content.SetText(u"", 0);
  content.flags = TBF_JUSTIFY | TBF_FIT | TBF_VCENTER | TBF_SINGLELINE;
  content.layoutRect = contentRect;
  content.SetFont(&desc);
  if (h == 0) {
    int smallest = size;
    for (const TB_ListItem& item : items) {
      // The font is set again for each item so that each is fitted from the same starting size.
      content.SetFont(&desc);
      content.SetText(item.text);
      smallest = std::min(smallest, content.size);
    }
    size = smallest;
  }
  // TBF_FIT is off from here on, so a long item is not shrunk on its own when drawn.
  content.flags = TBF_JUSTIFY | TBF_VCENTER | TBF_SINGLELINE;
  desc.height = -size;
  content.SetFont(&desc);
  double bw = (double)contentRect.right - contentRect.left, bh = (double)contentRect.bottom - contentRect.top;
  double s = std::min(bw > 0 ? pw / bw : INFINITY, bh > 0 ? ph / bh : INFINITY);
  scale = std::isfinite(s) && s >= 0 ? s : 1.0;
  transform.Reset();
  transform.eM11 = transform.eM22 = (float)scale;
  if (q) {
    float theta = (float)(q * TB_QuarterTurn);
    float c = std::cos(theta), sn = std::sin(theta);
    transform.eM11 = (float)(c * scale);
    transform.eM12 = (float)(sn * scale);
    transform.eM21 = (float)(-sn * scale);
    transform.eM22 = (float)(c * scale);
  }
  double ih = size * scale + 0.5;
  // Adding 0.5 rounds: size 1000 at scale 0.0125 is 12.5 and gives 13. The limits keep the
  // conversion to int in range.
  itemHeight = ih > 0 && ih < 1e6 ? (int)ih : ih >= 1e6 ? 1000000 : 0;
  return itemHeight;
}

// Sets pageSize and answers the window's rectangle. A list over a field covers the page rectangle
// plus its frame; a drop-down list hangs on one side of it, full length if that fits.
TB_Rect TB_ListModel::CalcWindowRect(const TB_Rect& parent) {
  int q = QuarterTurns();
  // At least 1, because the page size is found by dividing by it.
  int64_t step = std::max(Step(), 1);
  int64_t frame = 4LL * borderWidth;
  TB_Rect r = inflated(pageRect, 2 * borderWidth);
  if (!dropDown) {
    int64_t along = q & 1 ? pageRect.Width() : pageRect.Height();
    pageSize = (int)std::max<int64_t>(1, along / step);
    return r;
  }
  int count = Count();
  pageSize = std::max(count, 1);
  int64_t whole = (int64_t)count * step + frame;
  // Room on each side: 0 below, 1 left, 2 above, 3 right (the preferred side is side q).
  int64_t room[4] = {(int64_t)parent.bottom - r.bottom, (int64_t)r.left - parent.left,
                     (int64_t)r.top - parent.top, (int64_t)parent.right - r.right};
  int side = q, opposite = (q + 2) % 4;
  // Only the preferred side and the one opposite are tried. Ten items of step 20 with a frame of 4
  // need 204; with 100 below and 150 above, the list opens above with 150 / 20 = 7 items and a
  // length of 144.
  if (whole > room[side]) {
    if (whole <= room[opposite]) {
      side = opposite;
    } else {
      if (room[opposite] > room[side]) side = opposite;
      pageSize = (int)std::clamp<int64_t>(room[side] / step, 1, std::max(count, 1));
      whole = pageSize * step + frame;
    }
  }
  int len = TB_ClampInt(whole);
  switch (side) {
    case 0:
      return {r.left, r.bottom, r.right, TB_ClampInt((int64_t)r.bottom + len)};
    case 1:
      return {TB_ClampInt((int64_t)r.left - len), r.top, r.left, r.bottom};
    case 2:
      return {r.left, TB_ClampInt((int64_t)r.top - len), r.right, r.top};
    default:
      return {r.right, r.top, TB_ClampInt((int64_t)r.right + len), r.bottom};
  }
}

// Gives a slot to every item, also those scrolled out of view: with topIndex 3 and step 20, item 1
// lies 40 before the start. A drag past the window's edge finds its item through these slots.
// Items follow one another down, left, up or right for turns 0 to 3.
void TB_ListModel::LayoutItems(const TB_Rect& client) {
  int q = QuarterTurns();
  TB_Rect r = inflated(client, -2 * borderWidth);
  int64_t step = Step();
  for (int i = 0; i < Count(); ++i) {
    int64_t off = (int64_t)(i - topIndex) * step;
    TB_Rect& s = items[i].rect;
    switch (q) {
      case 0:
        s = {r.left, TB_ClampInt(r.top + off), r.right, TB_ClampInt(r.top + off + step)};
        break;
      case 1:
        s = {TB_ClampInt(r.right - off - step), r.top, TB_ClampInt(r.right - off), r.bottom};
        break;
      case 2:
        s = {r.left, TB_ClampInt(r.bottom - off - step), r.right, TB_ClampInt(r.bottom - off)};
        break;
      default:
        s = {TB_ClampInt(r.left + off), r.top, TB_ClampInt(r.left + off + step), r.bottom};
        break;
    }
  }
  arrowSize = 16;
  // Cleared first, so that when all items fit the arrow bands are empty and catch no clicks.
  upArrowRect = downArrowRect = TB_Rect();
  if (pageSize >= Count()) return;
  // The bands lie over the outermost visible slots, which is why HitTest looks at them before the
  // items.
  TB_Rect b = inflated(r, borderWidth);
  int a = arrowSize;
  switch (q) {
    case 0:
      upArrowRect = {b.left, b.top, b.right, b.top + a};
      downArrowRect = {b.left, b.bottom - a, b.right, b.bottom};
      break;
    case 1:
      upArrowRect = {b.right - a, b.top, b.right, b.bottom};
      downArrowRect = {b.left, b.top, b.left + a, b.bottom};
      break;
    case 2:
      upArrowRect = {b.left, b.bottom - a, b.right, b.bottom};
      downArrowRect = {b.left, b.top, b.right, b.top + a};
      break;
    default:
      upArrowRect = {b.left, b.top, b.left + a, b.bottom};
      downArrowRect = {b.right - a, b.top, b.right, b.bottom};
      break;
  }
}

int TB_ListModel::HitTest(int x, int y) const {
  // A band counts only while the list can scroll its way; otherwise the point falls through to the
  // item below it. During a drag the bands are ignored.
  if (!tracking) {
    if (contains(upArrowRect, x, y) && topIndex > 0) return TB_LIST_HIT_UP;
    if (contains(downArrowRect, x, y) && pageSize < Count() - topIndex) return TB_LIST_HIT_DOWN;
  }
  int q = QuarterTurns();
  int v = Along(x, y);
  for (int i = 0; i < Count(); ++i) {
    const TB_Rect& s = items[i].rect;
    // Only the coordinate along the list is compared, so a drag that strays sideways still hits
    // the item level with it.
    int lo = q & 1 ? s.left : s.top, hi = q & 1 ? s.right : s.bottom;
    if (v >= lo && v < hi) return i;
  }
  if (tracking && Count() > 0) {
    const TB_Rect& first = items.front().rect;
    const TB_Rect& last = items.back().rect;
    // Before item 0 along the item direction, or after the last.
    bool before, after;
    switch (q) {
      case 0:
        before = v < first.top, after = v >= last.bottom;
        break;
      case 1:
        before = v >= first.right, after = v < last.left;
        break;
      case 2:
        before = v >= first.bottom, after = v < last.top;
        break;
      default:
        before = v < first.left, after = v >= last.right;
        break;
    }
    if (before) return 0;
    if (after) return Count() - 1;
  }
  return -1;
}

bool TB_ListModel::ShowAt(int top, const TB_Rect& parentClient) {
  topIndex = 0;
  focusIndex = anchorIndex = -1;
  tracking = 0;
  windowRect = CalcWindowRect(parentClient);
  if (windowRect.Width() <= 0 || windowRect.Height() <= 0) return false;
  // The last page is kept full: with 10 items, a page of 4 and top 8, topIndex becomes 6.
  // CalcWindowRect must have set pageSize by now.
  if (top >= 0 && Count() > pageSize) topIndex = Count() - top < pageSize ? Count() - pageSize : top;
  return true;
}

// Selects one item alone; an index out of range clears the selection and leaves the scroll
// position. An item outside the page moves to its top, or as near as a full last page allows.
int TB_ListModel::SelectItem(int index) {
  for (int i = 0; i < Count(); ++i) items[i].selected = i == index;
  if (index >= 0 && index < Count() && (index < topIndex || index >= topIndex + pageSize))
    topIndex = Count() - index < pageSize ? std::max(Count() - pageSize, 0) : index;
  return index;
}

std::vector<int> TB_ListModel::GetSelItems() const {
  std::vector<int> out;
  for (int i = 0; i < Count(); ++i)
    if (items[i].selected) out.push_back(i);
  return out;
}

int TB_ListModel::GetFirstSel() const {
  for (int i = 0; i < Count(); ++i)
    if (items[i].selected) return i;
  return -1;
}

// With multiple selection this answers a top index that brings the first selected item into view,
// without scrolling the list itself. With 10 items, a page of 4 at topIndex 0 and item 8 first
// selected, it is min(6, 8) = 6.
int TB_ListModel::GetTopIndex() const {
  if (!multiSelect) return topIndex;
  int f = GetFirstSel();
  if (f < 0) return 0;
  if (f < topIndex) return f;
  if (f < topIndex + pageSize) return topIndex;
  return std::max(std::min(Count() - pageSize, f), 0);
}

// Accepts the ends in either order. Items outside the range are deselected when exclusive is set
// and left alone otherwise.
void TB_ListModel::SelectRange(int from, int to, bool select, bool exclusive) {
  if (from > to) std::swap(from, to);
  for (int i = 0; i < Count(); ++i) {
    bool inside = i >= from && i <= to;
    if (inside)
      items[i].selected = select;
    else if (exclusive)
      items[i].selected = false;
  }
}

// Scrolls by the least amount: with a page of 4 at topIndex 0, index 5 gives 5 - 4 + 1 = 2 and
// lands in the last slot.
void TB_ListModel::ScrollToShow(int index) {
  if (index < topIndex)
    topIndex = index;
  else if (index >= topIndex + pageSize)
    topIndex = index - pageSize + 1;
}

TB_ListStep TB_ListModel::KeyDown(int vk, bool ctrl, bool shift) {
  TB_ListStep step;
  if (dropDown || Count() == 0) return step;
  if (vk == TB_VK_RETURN) {
    step.stopTimer = true;
    step.endEdit = true;
    return step;
  }
  if (vk == TB_VK_SPACE) {
    if (multiSelect && focusIndex >= 0 && focusIndex < Count()) {
      if (ctrl)
        items[focusIndex].selected = !items[focusIndex].selected;
      else
        SelectRange(focusIndex, focusIndex, true, true);
      step.changed = true;
    }
    return step;
  }
  if (vk != TB_VK_UP && vk != TB_VK_DOWN) return step;
  int focus = focusIndex;
  // Without a valid focus the arrows start beside the first selected item, or at the last item for
  // Up and the first for Down when none is selected.
  if (focus < 0 || focus >= Count()) {
    int first = GetFirstSel();
    if (first >= 0)
      focus = std::clamp(first + (vk == TB_VK_UP ? -1 : 1), 0, Count() - 1);
    else
      focus = vk == TB_VK_UP ? Count() - 1 : 0;
  } else {
    focus = std::clamp(focus + (vk == TB_VK_UP ? -1 : 1), 0, Count() - 1);
  }
  if (focus == focusIndex) return step;
  focusIndex = focus;
  ScrollToShow(focus);
  if (multiSelect) {
    // Shift keeps the anchor, so the range grows or shrinks from it. Ctrl moves the focus without
    // touching the selection.
    if (anchorIndex < 0 || !shift) anchorIndex = focus;
    if (!ctrl) SelectRange(anchorIndex, focus, true, true);
  } else {
    SelectRange(focus, focus, true, true);
  }
  step.changed = true;
  return step;
}

TB_ListStep TB_ListModel::Press(int x, int y, bool ctrl, bool shift) {
  TB_ListStep step;
  int hit = HitTest(x, y);
  if (hit == TB_LIST_HIT_UP || hit == TB_LIST_HIT_DOWN) {
    topIndex += hit == TB_LIST_HIT_UP ? -1 : 1;
    step.changed = true;
    // The ids match Timer: 1 scrolls towards the start, 2 towards the end. The first step was
    // taken just above, so the timer only repeats it.
    step.startTimer = timerId = hit == TB_LIST_HIT_UP ? 1 : 2;
    return step;
  }
  if (dropDown) {
    step.choice = hit >= 0 ? hit : 0;
    step.endEdit = true;
    return step;
  }
  // Set before the second hit test, which then takes a press in the frame beyond either end as the
  // nearest item.
  tracking = 1;
  hit = HitTest(x, y);
  if (hit < 0) return step;
  focusIndex = hit;
  if (!(multiSelect && anchorIndex >= 0 && anchorIndex < Count() && shift)) anchorIndex = hit;
  if (multiSelect && ctrl) {
    // The state of the pressed item, read before it changes, decides what the whole Ctrl drag
    // does: starting on a selected item deselects, starting on another selects.
    tracking = items[hit].selected ? -1 : 1;
    SelectRange(anchorIndex, hit, tracking == 1, false);
  } else {
    SelectRange(anchorIndex, hit, true, true);
  }
  step.changed = true;
  return step;
}

TB_ListStep TB_ListModel::Move(int x, int y, bool ctrl) {
  TB_ListStep step;
  int hit = HitTest(x, y);
  if (hit < 0) return step;
  // Reaching an item ends the arrow's repeat; a move that hits nothing returns above and leaves it
  // running.
  step.stopTimer = timerId != 0;
  timerId = 0;
  int oldTop = topIndex;
  if (tracking) ScrollToShow(hit);
  if (dropDown) {
    // In a drop-down list the selection follows the pointer. Nothing is reported while it stays on
    // the item already selected alone, which spares a redraw for each small move.
    if (!items[hit].selected || GetSelItems().size() != 1) {
      SelectRange(hit, hit, true, true);
      step.changed = true;
    }
  } else {
    if (focusIndex != hit) step.changed = true;
    focusIndex = hit;
    if (tracking) {
      // The range is rebuilt from the anchor on each move, so without Ctrl, moving back towards
      // the anchor deselects the items left behind.
      int anchor = anchorIndex >= 0 ? anchorIndex : hit;
      if (!multiSelect)
        SelectRange(hit, hit, true, true);
      else if (ctrl)
        SelectRange(anchor, hit, tracking == 1, false);
      else
        SelectRange(anchor, hit, true, true);
      step.changed = true;
    }
  }
  step.changed = step.changed || topIndex != oldTop;
  return step;
}

TB_ListStep TB_ListModel::Release() {
  TB_ListStep step;
  tracking = 0;
  step.stopTimer = timerId != 0;
  timerId = 0;
  return step;
}

TB_ListStep TB_ListModel::Timer(int id) {
  TB_ListStep step;
  if (id == 1 && topIndex > 0) {
    --topIndex;
    step.changed = true;
  } else if (id == 2 && topIndex + pageSize < Count()) {
    ++topIndex;
    step.changed = true;
  }
  // Checked after the step, so the tick that reaches the end also stops the timer: with 10 items
  // and a page of 4, going from 5 to 6 is the last. Unknown ids are stopped too.
  if ((id == 1 && topIndex == 0) || (id == 2 && topIndex + pageSize >= Count()) || (id != 1 && id != 2)) {
    step.stopTimer = true;
    timerId = 0;
  }
  return step;
}

std::u16string TB_ComboChoice::GetItemText(int index) const {
  return index >= 0 && index < (int)texts.size() ? texts[index] : std::u16string();
}

std::u16string TB_ComboChoice::GetItemValue(int index) const {
  return index >= 0 && index < (int)values.size() ? values[index] : std::u16string();
}

// Sets curSel as well as answering it: the first exact match among duplicates, or -1.
int TB_ComboChoice::FindItem(const std::u16string& text) {
  curSel = -1;
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == text) {
      curSel = (int)i;
      break;
    }
  return curSel;
}

std::u16string TB_ComboChoice::GetText(const std::u16string& edited, bool readOnly) {
  bool valid = curSel >= 0 && curSel < (int)texts.size();
  if (readOnly) return valid ? GetItemValue(curSel) : edited;
  // Compared with the current choice before any search, so among items with equal texts the chosen
  // one's value is answered, not the first one's.
  if (valid && edited == texts[curSel]) return GetItemValue(curSel);
  FindItem(edited);
  return edited;
}

// Answers the neighbouring index without selecting it and stops at both ends. With nothing chosen,
// forward gives 0 and backward leaves curSel as it is.
int TB_ComboChoice::Step(int direction) const {
  int n = (int)texts.size();
  if (n == 0) return curSel;
  if (direction < 0) return curSel > 0 && curSel < n ? curSel - 1 : curSel;
  if (curSel < 0) return 0;
  return curSel + 1 < n ? curSel + 1 : curSel;
}

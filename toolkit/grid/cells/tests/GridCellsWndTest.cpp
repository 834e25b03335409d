// The cell kinds in a real grid window: every kind painted (kept as screenshots), the check box
// where the layout puts it, an embossed disabled drop-down arrow, clicks on check boxes and
// headers, Space on a read-only cell, and a held spin button that repeats.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GuiHarness.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellColor.h"
#include "toolkit/grid/cells/CSolGridCellComboBox.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/rules/GridBaseRules.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace grid_cells_wnd_test {

namespace rules = kv::toolkit;

// Opens one grid window whose columns hold different cell kinds, then sends it clicks, keys and
// pointer moves and checks pixels, cell values, sort order and recorded changes. KindsFixture
// builds the grid afresh for each test, and KindsGrid logs every value change with its cell,
// position and tick. A held spin button, an open list and a header drag run their own message
// loop, so the input that ends them has to be posted or put on a timer before the press. The timer
// callbacks get no context pointer, so they take their work from the global queues and the held
// point.
class KindsGrid : public CSolGridWnd {
public:
  // The tick is taken when the notification arrives, so the spin test can measure the time between
  // two repeats.
  struct Change {
    CSolGridCell* cell;
    LONG column, row;
    DWORD tick;
  };
  std::vector<Change> changes;
  void OnCellValueChanged(CSolGridCell* pCell, LONG nColNo, LONG nRowNo, INT, INT, HWND) override {
    changes.push_back({pCell, nColNo, nRowNo, ::GetTickCount()});
  }
};

// The enumerators serve as column indexes and kColumns as the column count, so the names array in
// SetUp must keep this order.
enum Column { kText, kCheck, kLabels, kCombo, kNumber, kColor, kReadOnly, kColumns };

struct KindsFixture : ::testing::Test {
  // Declared before the grid, so the grid is destroyed first and its parent window outlives it.
  TestFrame frame{CRect(40, 40, 760, 400)};
  KindsGrid grid;

  void SetUp() override {
    ASSERT_TRUE(grid.Create(&frame.wnd, CRect(0, 0, 700, 320), 7, rules::kGridSelectCells,
                            WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
    ASSERT_TRUE(grid.InsertColumns(0, kColumns, FALSE));
    ASSERT_TRUE(grid.InsertRows(0, 6, FALSE));
    grid.SetTopOuterRowCount(1, FALSE);
    grid.SetLeftOuterColumnCount(1, FALSE);
    grid.SetDefaultColumnExtent(90, FALSE);
    grid.ModifyGridStyle(CSolGridWnd::kSortTop, 0, FALSE);
    // Indexed by Column. The header drag test later looks for the text of entry 0 to see where its
    // header went.
    const LPCWSTR names[kColumns] = {L"Text", L"Check", L"Labels", L"Combo", L"Number", L"Colour", L"Fixed"};
    for (int c = 0; c < kColumns; ++c) {
      CSolGridCell* header = grid.GetCell(c, 0, RUNTIME_CLASS(CSolGridCellHeader), TRUE);
      ASSERT_NE(header, nullptr);
      header->SetText(names[c], 0);
      header->SetExtent(90, 0);  // the header cell's extent is its column's width
    }
    for (int r = 0; r < 6; ++r) {
      CSolGridCell* number = grid.GetLeftOuterCell(0, r, RUNTIME_CLASS(CSolGridCell), TRUE);
      number->ModifyStyle(CSolGridCell::kNumberText, 0);
      const LPCWSTR words[6] = {L"pear", L"apple", L"fig", L"plum", L"kiwi", L"date"};
      grid.GetCellAt(kText, r, 0, 0, RUNTIME_CLASS(CSolGridCellString), TRUE)->SetText(words[r], 0);
      auto* check = static_cast<CSolGridCellBool*>(
          grid.GetCellAt(kCheck, r, 0, 0, RUNTIME_CLASS(CSolGridCellBool), TRUE));
      check->ModifyStyle(0x10000, CSolGridCell::kDropDownButton);
      check->SetLabel(TRUE, L"");
      check->SetLabel(FALSE, L"");
      // Odd rows start checked and even rows clear. The click test needs row 0 clear, so that one
      // click makes it TRUE.
      check->SetValue(r % 2);
      auto* labels = static_cast<CSolGridCellBool*>(
          grid.GetCellAt(kLabels, r, 0, 0, RUNTIME_CLASS(CSolGridCellBool), TRUE));
      // Rows 0 and 3 are TRUE, the others FALSE. The list test relies on row 1 starting as FALSE.
      labels->SetValue(r % 3 == 0);
      auto* combo = static_cast<CSolGridCellComboBox*>(
          grid.GetCellAt(kCombo, r, 0, 0, RUNTIME_CLASS(CSolGridCellComboBox), TRUE));
      for (LPCWSTR item : {L"red", L"green", L"blue"}) combo->AddItem(item);
      combo->SetOptionFlag(1);
      combo->ModifyStyle(CSolGridCell::kSpinButtons, 0);
      combo->SetCurSel(r % 3, TRUE);
      auto* number2 = static_cast<CSolGridCellVariant*>(
          grid.GetCellAt(kNumber, r, 0, 0, RUNTIME_CLASS(CSolGridCellVariant), TRUE));
      // Row 2 starts at 10 * 2 = 20, the value the spin test counts up from. VT_I4 makes lVal the
      // member to read.
      number2->SetVariantType(10 * r, VT_I4);
      number2->ModifyStyle(CSolGridCell::kSpinButtons, 0);
      auto* color = static_cast<CSolGridCellColor*>(
          grid.GetCellAt(kColor, r, 0, 0, RUNTIME_CLASS(CSolGridCellColor), TRUE));
      // Row 2 gives RGB(80, 120, 175), the colour the paint test looks for. Row 5 gives RGB(200,
      // 120, 55), so all channels stay within 0 to 255.
      color->SetColor(RGB(40 * r, 120, 255 - 40 * r));
      if (r == 5) color->ModifyStyleEx(CSolGridCell::kExNoText, 0);
      CSolGridCell* fixed = grid.GetCellAt(kReadOnly, r, 0, 0, RUNTIME_CLASS(CSolGridCellBool), TRUE);
      fixed->ModifyStyle(CSolGridCell::kReadOnly | 0x10000, 0);
    }
    grid.UpdateScrollBars();
    Repaint();
  }
  // UpdateWindow sends WM_PAINT directly when part of the window is invalid, and the pump then
  // drains what was posted, so a capture taken afterwards shows the present state.
  void Repaint() {
    grid.Redraw();
    grid.UpdateWindow();
    PumpMessages();
  }
  // Returns a cell's inner rectangle in the grid's client coordinates, or an empty one when the
  // grid gives none. With h and v at 0 it addresses the body; v = -1 with r = 0 addresses the
  // header row.
  CRect Inner(int c, int r, int h = 0, int v = 0) {
    CRect o, i;
    int vc = 0, vr = 0;
    return grid.GetCellRect(c, r, h, v, o, i, vc, vr) ? i : CRect(0, 0, 0, 0);
  }
  // A capture that fails just leaves no picture; it does not fail the test.
  void Shot(const wchar_t* name) {
    kvgui::Image image;
    if (kvgui::Capture(grid.m_hWnd, true, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + name);
  }
  // Sends the button down and no release. SendMessage returns only when the handler does, so if
  // the press starts a tracking loop, whatever ends that loop must already be on its way.
  LRESULT Press(CPoint pt, WPARAM keys = MK_LBUTTON) {
    return grid.SendMessage(WM_LBUTTONDOWN, keys, MAKELPARAM(pt.x, pt.y));
  }
};

TEST_F(KindsFixture, EveryKindPaintsItself) {
  Shot(L"grid_cells_plain.png");
  // A check box without an icon sits 3 pixels in, 13 pixels square, its frame dark.
  const CRect check = Inner(kCheck, 0);
  ASSERT_FALSE(check.IsRectEmpty());
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(grid.m_hWnd, true, image));
  // The pixels are stored row by row, image.width to a row, and the coordinates from Inner index
  // them directly.
  auto pixel = [&](int x, int y) { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; };
  // Centres a 13 pixel box in the height left after one pixel is taken off at each side. With a
  // height of 19 that is (19 - 2 - 13) / 2 = 2, so the box starts 3 pixels below the cell's top,
  // and top + 6 is its middle row.
  const int top = check.top + 1 + (check.Height() - 2 - 13) / 2;
  EXPECT_NE(pixel(check.left + 3, top + 6), kvgui::Rgb(255, 255, 255)) << "the box's left edge";
  // Comparing two neighbours with each other, not with a fixed colour, keeps the check independent
  // of the cell's background.
  EXPECT_EQ(pixel(check.left + 2, top + 6), pixel(check.left + 1, top + 6)) << "nothing left of the box";
  // The colour sample is painted in the cell's colour inside a black frame.
  const CRect color = Inner(kColor, 2);
  const COLORREF want = RGB(80, 120, 175);
  // The point is 8 pixels from the left at half height, far enough in to miss the sample's black
  // frame.
  const int sx = color.left + 1 + 2 + 5, sy = color.top + color.Height() / 2;
  // A COLORREF keeps red in its lowest byte, so the channels are taken apart and handed to Rgb to
  // get the capture's own pixel format.
  EXPECT_EQ(pixel(sx, sy), kvgui::Rgb(GetRValue(want), GetGValue(want), GetBValue(want)));

  // No assertion follows from here on; the focused look is only kept as a picture.
  grid.SetFocusCell(nullptr, CPoint(kCombo, 1), FALSE, FALSE, TRUE, TRUE);
  grid.SetFocus();
  Repaint();
  Shot(L"grid_cells_focused.png");
}

TEST_F(KindsFixture, ADisabledDropDownArrowIsEmbossed) {
  // A read-only Bool cell with its drop-down button: the arrow in highlight under a shadow copy.
  CSolGridCell* cell = grid.GetCellAt(kLabels, 4, 0, 0);
  cell->ModifyStyle(CSolGridCell::kReadOnly, 0);
  Repaint();
  Shot(L"grid_cells_disabled_dropdown.png");
  const CRect inner = Inner(kLabels, 4);
  const int w = ::GetSystemMetrics(SM_CXVSCROLL);
  // The button lies against the right edge, one pixel inside the cell. With w = 17 and inner.right
  // = 300 it covers x from 282 up to, but not including, 299.
  const CRect button(inner.right - 1 - w, inner.top + 1, inner.right - 1, inner.bottom - 1);
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(grid.m_hWnd, true, image));
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW),
                 text = ::GetSysColor(COLOR_BTNTEXT);
  int lights = 0, shadows = 0, texts = 0;
  // Two pixels are left out on each side so that the lines of the button's own edge do not count
  // as parts of the arrow.
  for (int y = button.top + 2; y < button.bottom - 2; ++y)
    for (int x = button.left + 2; x < button.right - 2; ++x) {
      const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
      // Each comparison adds 0 or 1. The three counts tell an embossed arrow from an enabled one
      // only while the three system colours differ from each other.
      lights += p == kvgui::Rgb(GetRValue(light), GetGValue(light), GetBValue(light));
      shadows += p == kvgui::Rgb(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow));
      texts += p == kvgui::Rgb(GetRValue(text), GetGValue(text), GetBValue(text));
    }
  EXPECT_GT(lights, 0);
  EXPECT_GT(shadows, 0);
  EXPECT_EQ(texts, 0) << "no enabled arrow";
}

TEST_F(KindsFixture, CheckBoxClicksAndSpace) {
  const CRect inner = Inner(kCheck, 0);
  // The box starts 3 pixels in and is 13 wide, so 1 + 2 + 6 = 9 pixels from the left is its middle
  // column.
  const CPoint box(inner.left + 1 + 2 + 6, inner.top + inner.Height() / 2);
  auto* cell = static_cast<CSolGridCellBool*>(grid.GetCellAt(kCheck, 0, 0, 0));
  ASSERT_FALSE(cell->GetValue());
  Press(box);
  // Sent after the press has returned: a check box does not hold the press in a loop, unlike the
  // spin button below.
  grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
  EXPECT_TRUE(cell->GetValue());
  ASSERT_EQ(grid.changes.size(), 1u);
  EXPECT_EQ(grid.changes[0].cell, cell);

  // A read-only check box ignores the click; Space notifies without a change.
  const CRect fixedRect = Inner(kReadOnly, 0);
  CSolGridCell* fixed = grid.GetCellAt(kReadOnly, 0, 0, 0);
  // The whole style word is kept, so a change to any of its bits shows up in the comparisons
  // below.
  const DWORD before = fixed->GetStyle();
  Press(CPoint(fixedRect.left + 9, fixedRect.top + fixedRect.Height() / 2));
  grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(fixedRect.left + 9, fixedRect.top + fixedRect.Height() / 2));
  EXPECT_EQ(fixed->GetStyle(), before);
  grid.SetFocusCell(nullptr, CPoint(kReadOnly, 0), FALSE, FALSE, FALSE, FALSE);
  // Drops the change recorded for the first check box, so the single entry expected below can only
  // come from Space.
  grid.changes.clear();
  grid.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(fixed->GetStyle(), before);
  ASSERT_EQ(grid.changes.size(), 1u);
  EXPECT_EQ(grid.changes[0].cell, fixed);
}

// Reads the body cells of one column from top to bottom, so the result shows the present row order
// after a sort.
std::vector<CString> Texts(CSolGridWnd& grid, int column) {
  std::vector<CString> out;
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    CString text;
    grid.GetCellAt(column, r, 0, 0)->GetText(text);
    out.push_back(text);
  }
  return out;
}

TEST_F(KindsFixture, HeaderClicksSortAscendingThenDescending) {
  const CRect header = Inner(kText, 0, 0, -1);
  const CPoint pt(header.left + 10, header.top + header.Height() / 2);
  auto click = [&](WPARAM keys) {
    // Posted before the press, so that the release is already in the queue if the press waits for
    // it in a loop of its own.
    grid.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Press(pt, keys);
    // Dispatches whatever the press left in the queue, including the release if no loop took it.
    PumpMessages();
  };
  click(MK_LBUTTON);
  EXPECT_EQ(Texts(grid, kText), (std::vector<CString>{L"apple", L"date", L"fig", L"kiwi", L"pear", L"plum"}));
  CSolGridCell* cell = grid.GetCell(kText, 0);
  // Of these two bits, 0x100000 alone is expected after the ascending sort, and both together
  // after the descending one.
  EXPECT_EQ(cell->GetStyle() & 0x300000, 0x100000u);
  Shot(L"grid_cells_sorted_ascending.png");
  click(MK_LBUTTON);
  EXPECT_EQ(Texts(grid, kText), (std::vector<CString>{L"plum", L"pear", L"kiwi", L"fig", L"date", L"apple"}));
  EXPECT_EQ(cell->GetStyle() & 0x300000, 0x300000u);
  Shot(L"grid_cells_sorted_descending.png");
  // Ctrl-click neither sorts nor selects.
  const std::vector<CString> before = Texts(grid, kText);
  click(MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(Texts(grid, kText), before);
}

// Where and when a held button is let go: a thread timer posts the release into the loop.
HWND g_heldGrid = nullptr;
// In the client coordinates of g_heldGrid. The callback reads it when the timer fires, not when it
// is set, so it must stay unchanged while the button is held.
POINT g_heldPoint = {0, 0};

TEST_F(KindsFixture, ShiftClicksAddAKeyOnlyWhenTheStyleSaysSo) {
  auto clickHeader = [&](int column, WPARAM keys) {
    const CRect header = Inner(column, 0, 0, -1);
    const CPoint pt(header.left + 10, header.CenterPoint().y);
    grid.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Press(pt, MK_LBUTTON | keys);
    PumpMessages();
  };
  // Lists the column indexes of the present sort keys, first key first. Over the test they go from
  // {kText} to {kNumber}, then to {kNumber, kText}, and stay there.
  auto keys = [&] {
    CSolGridDataSortOrder order;
    grid.GetCurrentSortOrder(FALSE, order);
    std::vector<int> indexes;
    for (const auto& key : order.GetItems()) indexes.push_back(key.index);
    return indexes;
  };
  clickHeader(kText, 0);
  clickHeader(kNumber, MK_SHIFT);
  EXPECT_EQ(keys(), (std::vector<int>{kNumber})) << "without 0x200000 Shift replaces the order";
  grid.ModifyGridStyle(CSolGridWnd::kSortAddColumns, 0, FALSE);
  clickHeader(kText, MK_SHIFT);
  EXPECT_EQ(keys(), (std::vector<int>{kNumber, kText}));
  // A header with extended style 0x1 never sorts.
  grid.GetCell(kColor, 0)->ModifyStyleEx(CSolGridCell::kExNoSortClick, 0);
  clickHeader(kColor, 0);
  EXPECT_EQ(keys(), (std::vector<int>{kNumber, kText}));
}

// A timer set without a window gets its id from the system, and that id arrives here, so killing
// it makes the release happen once. WM_TIMER is dispatched only while something pumps messages,
// which during a held press is the grid's own loop.
VOID CALLBACK ReleaseLater(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::PostMessageW(g_heldGrid, WM_LBUTTONUP, 0, MAKELPARAM(g_heldPoint.x, g_heldPoint.y));
}

TEST_F(KindsFixture, AHeldSpinButtonRepeatsEvery300Milliseconds) {
  const CRect inner = Inner(kNumber, 2);
  const int w = ::GetSystemMetrics(SM_CXVSCROLL);
  // Half a button's width in from its right edge and 3 pixels below the cell's top, which lands in
  // the upper one of the two spin buttons.
  const CPoint up(inner.right - 1 - w / 2, inner.top + 3);
  auto* cell = static_cast<CSolGridCellVariant*>(grid.GetCellAt(kNumber, 2, 0, 0));
  ASSERT_EQ(cell->GetValue().lVal, 20);
  g_heldGrid = grid.m_hWnd;
  g_heldPoint = POINT{up.x, up.y};
  ::SetTimer(nullptr, 0, 1050, ReleaseLater);
  const DWORD start = ::GetTickCount();
  Press(up);
  const DWORD held = ::GetTickCount() - start;
  // Shows that the press did not return before the release. The limit is 50 ms under the timer's
  // 1050 because GetTickCount advances in steps of roughly 10 to 16 ms.
  EXPECT_GE(held, 1000u);
  // Three repeats (300, 600, 900 ms), then the release over the button is a click.
  ASSERT_GE(grid.changes.size(), 4u);
  // The last change is left out because it comes from the release, about 150 ms after the repeat
  // at 900. With four changes, i takes 1 and 2, which checks two full intervals.
  for (size_t i = 1; i + 1 < grid.changes.size(); ++i) {
    const DWORD gap = grid.changes[i].tick - grid.changes[i - 1].tick;
    EXPECT_NEAR(double(gap), 300.0, 35.0) << i;
  }
  // Every recorded change must have added exactly one: four changes take 20 to 24.
  EXPECT_EQ(cell->GetValue().lVal, 20 + LONG(grid.changes.size()));
  EXPECT_FALSE(cell->GetStyle() & CSolGridCell::kSpinUpPressed);

  // Released outside the button: no click.
  grid.changes.clear();
  // At the button's height but near the cell's left edge. The release comes after 100 ms, before
  // the first repeat at 300, so not a single change may be recorded.
  g_heldPoint = POINT{inner.left + 5, inner.top + 3};
  ::SetTimer(nullptr, 0, 100, ReleaseLater);
  Press(up);
  EXPECT_TRUE(grid.changes.empty());
}

TEST_F(KindsFixture, TheExpandWindowShowsOnlyTextThatDoesNotFit) {
  grid.GetCellAt(kText, 0, 0, 0)->SetText(L"a text far too long for its narrow column of ninety pixels", 0);
  Repaint();
  // Builds the hit record from a point 10 pixels into the cell at half height, as if the pointer
  // rested on the start of the text.
  auto hitAt = [&](int c, int r) {
    const CRect i = Inner(c, r);
    GridHitTestRecord rec(CPoint(i.left + 10, i.CenterPoint().y));
    grid.HitTest(rec, FALSE, FALSE, FALSE);
    return rec;
  };
  const GridHitTestRecord longText = hitAt(kText, 0);
  ASSERT_TRUE(longText.m_nFlags & 0x2000) << "on the text part";
  grid.m_tip = longText;
  EXPECT_TRUE(grid.ShowCellExpand(longText, 0));
  EXPECT_TRUE(grid.m_wndExpand.m_hWnd && ::IsWindowVisible(grid.m_wndExpand.m_hWnd));
  PumpMessages();
  kvgui::Image image;
  if (kvgui::Capture(frame.wnd.m_hWnd, false, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/grid_cells_expand.png");
  EXPECT_FALSE(grid.ShowCellExpand(hitAt(kText, 1), 0)) << "a short text that fits and is in view";
}

// Keys typed into whatever is tracking, one per timer tick.
std::vector<WORD> g_keys;

// Types one key per tick and stops the timer on the first tick that finds the queue empty. The key
// is removed before it is pressed, so a tick that arrives meanwhile takes the next one.
VOID CALLBACK TypeNextKey(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_keys.empty()) {
    ::KillTimer(nullptr, id);
    return;
  }
  const WORD key = g_keys.front();
  g_keys.erase(g_keys.begin());
  kvgui::PressKey(key);
}

TEST_F(KindsFixture, ABoolListChoosesTheValue) {
  // PressKey names no target window, so the frame has to be in front for the keys to reach the
  // list.
  frame.wnd.SetForegroundWindow();
  auto* cell = static_cast<CSolGridCellBool*>(grid.GetCellAt(kLabels, 1, 0, 0));
  ASSERT_FALSE(cell->GetValue());
  const CRect inner = Inner(kLabels, 1);
  const int w = ::GetSystemMetrics(SM_CXVSCROLL);
  const CPoint button(inner.right - 1 - w / 2, inner.CenterPoint().y);
  // Up moves the choice from FALSE to TRUE and Return accepts it. Both are queued before the
  // press, which returns only after the list has closed.
  g_keys = {VK_UP, VK_RETURN};
  ::SetTimer(nullptr, 0, 150, TypeNextKey);
  Press(button);
  PumpMessages();
  EXPECT_TRUE(cell->GetValue());
  ASSERT_FALSE(grid.changes.empty());
  EXPECT_EQ(grid.changes.back().cell, cell);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(kLabels, 1)) << "the list's cell becomes the focus cell";
}

// Pointer steps injected one per timer tick while a loop of the grid runs.
std::vector<std::function<void()>> g_pointer;

VOID CALLBACK NextPointerStep(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_pointer.empty()) {
    ::KillTimer(nullptr, id);
    return;
  }
  // The step is moved out and erased before it runs. It may cause another tick, which would
  // otherwise run the same step again or destroy it while it is running.
  auto step = std::move(g_pointer.front());
  g_pointer.erase(g_pointer.begin());
  step();
}

// Runs the queue for a while, so that injected input reaches the grid and its loops.
void PumpFor(DWORD ms) {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32 ms.
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < ms) {
    PumpMessages();
    ::Sleep(5);
  }
}

TEST_F(KindsFixture, AHeaderDroppedOnTheFarHalfMovesItsColumn) {
  frame.wnd.SetForegroundWindow();
  const CRect from = Inner(kText, 0, 0, -1), onto = Inner(kLabels, 0, 0, -1);
  CSolGridCell* moved = grid.GetCellAt(kText, 0, 0, 0);
  // The target is 6 pixels from the right edge of the Labels header, in its far half. Both points
  // are then turned into the screen coordinates that PointerAt is given.
  POINT a = {from.CenterPoint().x, from.CenterPoint().y}, b = {onto.right - 6, onto.CenterPoint().y};
  ::ClientToScreen(grid.m_hWnd, &a);
  ::ClientToScreen(grid.m_hWnd, &b);
  g_pointer = {[a] { kvgui::PointerAt(a); },
               [a] { kvgui::PointerAt(a, MOUSEEVENTF_LEFTDOWN); },
               [a, b] {
                 kvgui::PointerAt(POINT{(a.x + b.x) / 2, a.y});
               },
               [b] { kvgui::PointerAt(b); },
               [this] {
                 // Taken while the button is still down, so the picture shows the drag in
                 // progress.
                 kvgui::Image image;
                 if (kvgui::Capture(frame.wnd.m_hWnd, false, image))
                   kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/grid_cells_header_drag.png");
               },
               [b] { kvgui::PointerAt(b, MOUSEEVENTF_LEFTUP); }};
  ::SetTimer(nullptr, 0, 80, NextPointerStep);
  // Six steps at 80 ms need about 480 ms and one more tick stops the timer, so it is finished well
  // before this returns.
  PumpFor(1200);
  // Text leaves column 0 and the two columns after it move down by one, so it ends at index 2, the
  // value of kLabels. Comparing pointers shows that the very same cell object moved.
  EXPECT_EQ(grid.GetCellAt(kLabels, 0, 0, 0), moved) << "column 0 went before column 3";
  CString text;
  grid.GetCell(kLabels, 0)->GetText(text);
  EXPECT_EQ(text, CString(L"Text"));
}

TEST_F(KindsFixture, EscapeCancelsAHeaderDragEvenOutsideWithRemoval) {
  frame.wnd.SetForegroundWindow();
  grid.ModifyGridStyleEx(CSolGridWnd::kDropOutsideRemovesColumn, 0, FALSE);
  const CRect from = Inner(kText, 0, 0, -1);
  POINT a = {from.CenterPoint().x, from.CenterPoint().y}, b = {from.CenterPoint().x, from.bottom + 80};
  ::ClientToScreen(grid.m_hWnd, &a);
  ::ClientToScreen(grid.m_hWnd, &b);
  g_pointer = {[a] { kvgui::PointerAt(a); }, [a] { kvgui::PointerAt(a, MOUSEEVENTF_LEFTDOWN); },
               [b] { kvgui::PointerAt(b); }, [] { kvgui::PressKey(VK_ESCAPE); },
               [b] { kvgui::PointerAt(b, MOUSEEVENTF_LEFTUP); }};
  ::SetTimer(nullptr, 0, 80, NextPointerStep);
  // Escape is injected before the button goes up, so the release comes when the drag has already
  // been cancelled.
  PumpFor(1200);
  EXPECT_EQ(grid.GetColumnCount(), int(kColumns)) << "nothing removed";
  // The same drag released outside removes the column.
  g_pointer = {[a] { kvgui::PointerAt(a); }, [a] { kvgui::PointerAt(a, MOUSEEVENTF_LEFTDOWN); },
               [b] { kvgui::PointerAt(b); }, [b] { kvgui::PointerAt(b, MOUSEEVENTF_LEFTUP); }};
  ::SetTimer(nullptr, 0, 80, NextPointerStep);
  PumpFor(1200);
  // The same path without Escape does remove a column, which shows that the count above was kept
  // by Escape and not by a drag that never began.
  EXPECT_EQ(grid.GetColumnCount(), int(kColumns) - 1);
}

}  // namespace grid_cells_wnd_test

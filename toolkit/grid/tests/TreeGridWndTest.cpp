// The tree grid on a real window: VK_LEFT and VK_RIGHT, presses on the box and double clicks
// in a row, the focus after a subtree goes, the node interface's null and out-of-range answers,
// and the boxes as painted, pixel for pixel.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "GuiHarness.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "toolkit/grid/CSolTreeGridWnd.h"
#include "toolkit/grid/data/CSolGCE.h"
#include "toolkit/grid/rules/GridBaseRules.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace tree_grid_wnd_test {

namespace rules = kv::toolkit;

// WS_CHILD makes the grid live inside the test frame, and the scroll bars are the window's own,
// which UpdateScrollBars in Refresh then sets.
constexpr DWORD kOwnBars = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;

// A tree a(a1(a1x)), b under one header row, in two columns of 160 and 120 pixels.
struct TreeFixture : ::testing::Test {
  // The frame is declared before the grid, so it is built first and destroyed last; the child
  // window object never outlives its parent's.
  TestFrame frame{CRect(40, 40, 480, 380)};
  CSolTreeGridWnd grid;
  HTREEITEM a = nullptr, a1 = nullptr, a1x = nullptr, b = nullptr;

  // A failed ASSERT here ends SetUp and keeps the test body from running. Once it passes, all four
  // nodes are shown: a in row 0, a1 in 1, a1x in 2 and b in 3. The row numbers in the tests rest
  // on that order.
  void SetUp() override {
    ASSERT_TRUE(grid.Create(&frame.wnd, CRect(0, 0, 400, 300), 7, rules::kGridSelectRows | 0x000A, kOwnBars));
    ASSERT_TRUE(grid.InsertColumns(-1, 2, FALSE));
    grid.SetTopOuterRowCount(1, FALSE);
    for (int c = 0; c < 2; ++c) {
      CSolGridCell* header = grid.GetCell(c, 0, &CSolGCE<CSolGridCell>::classCSolGCE, TRUE);
      ASSERT_NE(header, nullptr);
      header->SetExtent(c == 0 ? 160 : 120, 0);
      header->SetExtent(2000, 1);
    }
    // A null parent and TVI_ROOT both give a top-level node, and -1 appends, so b becomes the
    // root's child 1 behind a.
    a = grid.InsertChildNodes(nullptr, -1, 1, FALSE);
    b = grid.InsertChildNodes(TVI_ROOT, -1, 1, FALSE);
    a1 = grid.InsertChildNodes(a, -1, 1, FALSE);
    a1x = grid.InsertChildNodes(a1, -1, 1, FALSE);
    ASSERT_TRUE(a && b && a1 && a1x);
    Refresh();
  }
  // UpdateWindow paints at once instead of waiting for the queue, so pixels and cell rectangles
  // are current when a test begins.
  void Refresh() {
    grid.UpdateScrollBars();
    grid.Redraw();
    grid.UpdateWindow();
    PumpMessages();
  }
  // SendMessage returns only after the grid has handled the key, so a test can check the state on
  // the next line.
  void Key(UINT vk) { grid.SendMessage(WM_KEYDOWN, vk, 1); }
  // The point is in client coordinates. A button-up carries no MK_LBUTTON, since the button is no
  // longer down by then.
  void Mouse(UINT msg, CPoint pt) {
    grid.SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  }
  void Click(CPoint pt) {
    Mouse(WM_LBUTTONDOWN, pt);
    Mouse(WM_LBUTTONUP, pt);
  }
  // The inner (indented) rectangle of a data cell.
  CRect Inner(int column, int row) {
    CRect outer, inner;
    int vc = 0, vr = 0;
    grid.GetCellRect(column, row, 0, 0, outer, inner, vc, vr);
    return inner;
  }
  // The box sits in a strip 19 pixels wide just left of the inner rectangle. 19 / 2 is 9, so with
  // inner.left at 19 the x is 9, the middle of pixels 0 to 18. The node must be displayed, as its
  // row gives the rectangle.
  CPoint BoxCentre(HTREEITEM node) {
    const CRect inner = Inner(0, grid.GetNodeDisplayedRow(node));
    return CPoint(inner.left - 19 / 2 - 1, inner.CenterPoint().y);
  }
};

// The steps build on each other: a1x to a1, a1 collapses, up to a, a collapses, and then nothing
// moves. Each key press needs the state the one before it left.
TEST_F(TreeFixture, VkLeftCollapsesThenClimbsAndStopsAtTheTop) {
  grid.SetFocus();
  ASSERT_TRUE(grid.SetFocusNode(a1x, TRUE));
  Key(VK_LEFT);
  EXPECT_EQ(grid.GetFocusNode(), a1) << "a childless node moves to its parent";
  Key(VK_LEFT);
  EXPECT_EQ(grid.GetNodeExpandState(a1), rules::kTreeCollapsed) << "an expanded node collapses";
  EXPECT_EQ(grid.GetFocusNode(), a1);
  Key(VK_LEFT);
  EXPECT_EQ(grid.GetFocusNode(), a) << "a collapsed node moves to its parent";
  Key(VK_LEFT);
  EXPECT_EQ(grid.GetNodeExpandState(a), rules::kTreeCollapsed);
  Key(VK_LEFT);
  EXPECT_EQ(grid.GetFocusNode(), a) << "a collapsed top-level node stays";
  EXPECT_EQ(grid.GetNodeExpandState(a), rules::kTreeCollapsed);
  ASSERT_TRUE(grid.SetFocusNode(b, TRUE));
  Key(VK_LEFT);
  EXPECT_EQ(grid.GetFocusNode(), b) << "a childless top-level node stays";
  ASSERT_TRUE(grid.SetFocusNode(a, TRUE));
  // Expanding a shows only a, a1 and b, because a1 keeps the collapsed state it got above; a1x
  // would have made it 4 rows.
  Key(VK_RIGHT);
  EXPECT_EQ(grid.GetNodeExpandState(a), rules::kTreeExpanded);
  EXPECT_EQ(grid.GetRowCount(), 3) << "a1 stayed collapsed";
}

// Collapsing a hides a1 and a1x, which leaves the 2 rows of a and b. The second press on the same
// box brings them back with a1 still expanded.
TEST_F(TreeFixture, APressTogglesOnlyOnTheBoxADoubleClickAnywhereInTheRow) {
  Click(BoxCentre(a));
  EXPECT_EQ(grid.GetNodeExpandState(a), rules::kTreeCollapsed);
  EXPECT_EQ(grid.GetRowCount(), 2);
  Click(BoxCentre(a));
  EXPECT_EQ(grid.GetNodeExpandState(a), rules::kTreeExpanded);
  const int rowA1 = grid.GetNodeDisplayedRow(a1);
  Click(Inner(0, rowA1).CenterPoint());
  Click(Inner(1, rowA1).CenterPoint());
  EXPECT_EQ(grid.GetNodeExpandState(a1), rules::kTreeExpanded) << "presses beside the box change nothing";
  // The double click is sent as its own message in place of a button-down. Collapsing a1 removes
  // rows below it only, so rowA1 still names its row for the button-up.
  Mouse(WM_LBUTTONDBLCLK, Inner(1, rowA1).CenterPoint());
  Mouse(WM_LBUTTONUP, Inner(1, rowA1).CenterPoint());
  EXPECT_EQ(grid.GetNodeExpandState(a1), rules::kTreeCollapsed) << "a double click toggles in any column";
  // The header row above the data is an outer cell: its presses go to the grid base.
  CRect outer, inner;
  int vc = 0, vr = 0;
  // Row type -1 selects the header row, where the data cells in Inner use 0.
  ASSERT_TRUE(grid.GetCellRect(0, 0, 0, -1, outer, inner, vc, vr));
  const int rows = grid.GetRowCount();
  Mouse(WM_LBUTTONDBLCLK, CPoint(outer.left + 5, outer.CenterPoint().y));
  Mouse(WM_LBUTTONUP, CPoint(outer.left + 5, outer.CenterPoint().y));
  EXPECT_EQ(grid.GetRowCount(), rows);
  // At this point a is expanded, so its box is a minus: the hit reports the outline and the button
  // but not the plus flag.
  GridHitTestRecord rec(BoxCentre(a));
  grid.HitTest(rec, FALSE, TRUE, FALSE);
  EXPECT_EQ(rec.m_nFlags & (CSolTreeGridWnd::kHitOutline | CSolTreeGridWnd::kHitButton),
            CSolTreeGridWnd::kHitOutline | CSolTreeGridWnd::kHitButton);
  EXPECT_FALSE(rec.m_nFlags & CSolTreeGridWnd::kHitButtonPlus);
  GridHitTestRecord edges(BoxCentre(a));
  grid.HitTest(edges, TRUE, TRUE, FALSE);
  EXPECT_FALSE(edges.m_nFlags & CSolTreeGridWnd::kHitOutline) << "edge tests see no indent";
}

// The cases run in order on one shrinking tree. RemoveSubtree counts the descendants removed and
// not the node itself: keeping a1 drops a1x (1), b has none (0), and a takes a1 along (1). The
// second case also shows that the focus goes when the removed node is not the focused one.
TEST_F(TreeFixture, RemovingASubtreeLeavesNoFocus) {
  struct Case {
    // Pointers to the fixture's handles.
    HTREEITEM* focus;
    HTREEITEM* removed;
    BOOL keep;
    int rows;
  };
  const Case cases[] = {{&a1x, &a1, TRUE, 1}, {&a1, &b, FALSE, 0}, {&a1, &a, FALSE, 1}};
  for (const Case& c : cases) {
    // The second half accepts a node that already has the focus even if SetFocusNode returns FALSE
    // for it.
    ASSERT_TRUE(grid.SetFocusNode(*c.focus, TRUE) || grid.GetFocusNode() == *c.focus);
    EXPECT_EQ(grid.RemoveSubtree(*c.removed, c.keep, TRUE), c.rows);
    EXPECT_EQ(grid.GetFocusCell(), CPoint(-1, -1));
    EXPECT_EQ(grid.GetFocusNode(), nullptr);
  }
  EXPECT_EQ(grid.RemoveSubtree(nullptr, FALSE, TRUE), 0);
}

TEST_F(TreeFixture, TheNodeInterfaceAnswersNullsAndOutOfRangeWithoutRaising) {
  EXPECT_EQ(grid.GetChildNodeAt(a, 1), nullptr);
  EXPECT_EQ(grid.GetChildNodeAt(a, -1), nullptr);
  EXPECT_EQ(grid.GetChildNodeAt(TVI_ROOT, 1), b);
  EXPECT_EQ(grid.GetChildNodeAt(nullptr, 0), nullptr);
  EXPECT_EQ(grid.GetParentNode(a), grid.GetRootNode());
  // Null gives 0, which is also the row of a, so the result alone does not tell the two apart.
  EXPECT_EQ(grid.GetNodeDisplayedRow(nullptr), 0);
  // Four nodes are shown in rows 0 to 3, so 4 is the first row past them.
  EXPECT_EQ(grid.GetNodeFromRow(4), nullptr) << "past the shown rows";
  EXPECT_EQ(grid.GetNodeFromRow(-1), nullptr);
  EXPECT_EQ(grid.GetNodeCell(grid.GetRootNode(), 0, 0, nullptr, TRUE, TRUE), nullptr);
  EXPECT_EQ(grid.GetNodeCell(a, 2, 0, nullptr, TRUE, TRUE), nullptr) << "past the data columns";
  EXPECT_NE(grid.GetNodeCell(a, 1, 0, RUNTIME_CLASS(CSolGridCell), TRUE, TRUE), nullptr);
  EXPECT_FALSE(grid.ExpandNode(nullptr, rules::kTreeToggle, TRUE));
  EXPECT_FALSE(grid.SetFocusNode(nullptr, TRUE)) << "no focus to remove";
  // Focusing a hidden node reveals it.
  ASSERT_TRUE(grid.ExpandNode(a, rules::kTreeCollapse, TRUE));
  // Revealing a1x needs only a expanded again, since a1 stayed expanded beneath it; the rows are
  // then a 0, a1 1 and a1x 2.
  ASSERT_TRUE(grid.SetFocusNode(a1x, TRUE));
  EXPECT_EQ(grid.GetFocusCell().y, 2);
  // A focused node hidden by a collapse hands the focus to the collapsed node.
  ASSERT_TRUE(grid.ExpandNode(a, rules::kTreeCollapse, TRUE));
  EXPECT_EQ(grid.GetFocusNode(), a);
}

TEST_F(TreeFixture, TheBoxesArePaintedAsTheirGlyphs) {
  CSolPaintManager* pm = g_PaintManager.Get();
  ASSERT_NE(pm, nullptr);
  // Indexed by the glyph's colour index: 1 is the frame and bars, 2 the inside of the box.
  const COLORREF colors[3] = {0, pm->GetColor(1010, &grid), pm->GetColor(COLOR_WINDOW, &grid)};
  const COLORREF line = pm->GetColor(1006, &grid);
  // Reads what is on the window now, so painting must be finished before each call.
  auto pixel = [&](int x, int y) {
    const HDC dc = ::GetDC(grid.m_hWnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(grid.m_hWnd, dc);
    return c;
  };
  auto checkBox = [&](HTREEITEM node, bool plus) {
    const CRect inner = Inner(0, grid.GetNodeDisplayedRow(node));
    const int left = inner.left - 19;
    // The 9-pixel box is centred in the 19-pixel strip: (19 - 9) / 2 puts it 5 pixels in. In a row
    // 21 high it starts 6 pixels down.
    const int x0 = left + (19 - 9) / 2, y0 = inner.top + (inner.Height() - 9) / 2;
    const CSolPaintManagerGlyph& glyph = CSolTreeGridWnd::GetBoxGlyph(plus);
    int wrong = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        if (pixel(x0 + x, y0 + y) != colors[glyph.GetColorIndex(x, y)]) ++wrong;
    return wrong;
  };
  EXPECT_EQ(checkBox(a, false), 0) << "a minus box on an expanded node";
  EXPECT_EQ(checkBox(a1, false), 0);
  ASSERT_TRUE(grid.ExpandNode(a1, rules::kTreeCollapse, TRUE));
  // Forces the pending paint, or checkBox could still read the minus box.
  grid.UpdateWindow();
  EXPECT_EQ(checkBox(a1, true), 0) << "a plus box on a collapsed node";
  // The glyphs themselves: a frame, a bar in row 4 from column 2 to 6, the plus's bar in column 4.
  const CSolPaintManagerGlyph& minus = CSolTreeGridWnd::GetBoxGlyph(false);
  const CSolPaintManagerGlyph& plus = CSolTreeGridWnd::GetBoxGlyph(true);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(minus.GetColorIndex(i, 0), 1u);
    EXPECT_EQ(minus.GetColorIndex(8, i), 1u);
    // Columns 1 and 7 stay background, the gap between the frame and the bar.
    EXPECT_EQ(minus.GetColorIndex(i, 4), (i == 0 || i == 8 || (i >= 2 && i <= 6)) ? 1u : 2u);
    EXPECT_EQ(plus.GetColorIndex(4, i), (i == 0 || i == 8 || (i >= 2 && i <= 6)) ? 1u : 2u);
    EXPECT_EQ(minus.GetColorIndex(4, i), (i == 0 || i == 8 || i == 4) ? 1u : 2u);
  }
  // b, the last top-level node, has the corner of the dotted lines: half-height, every other pixel.
  const CRect innerB = Inner(0, grid.GetNodeDisplayedRow(b));
  const int xLine = innerB.left - 19 + 9;
  // At most 9, for rows of 19 pixels or more.
  const int corner = std::min(19, innerB.Height()) / 2;  // where the horizontal line meets it
  int dots = 0, adjacent = 0;
  for (int y = innerB.top; y < innerB.top + corner; ++y)
    if (pixel(xLine, y) == line) {
      ++dots;
      // The first line of the row is not compared with the pixel above, which belongs to the
      // previous row.
      if (y > innerB.top && pixel(xLine, y - 1) == line) ++adjacent;
    }
  // With a corner of 9, every other pixel gives 4 or 5 dots depending on where the pattern starts;
  // the bound of 3 allows for either.
  EXPECT_GE(dots, corner / 2 - 1);
  EXPECT_EQ(adjacent, 0);
  EXPECT_NE(pixel(xLine, innerB.bottom - 2), line) << "no line below the last child's corner";
  // The picture is saved for viewing and is compared with nothing; only a failed capture fails the
  // test.
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(grid.m_hWnd, true, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/tree-grid-boxes.png");
}

}  // namespace tree_grid_wnd_test

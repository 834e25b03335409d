// Dock bar rows under Wine: frame-edge rows that keep the places their bars were slid to, bars
// moved into another row or docked as a row of their own, rings inserted between others, and
// the row queries and room-making of the bars.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarFrameServices.h"

namespace {

class RowsTestApp : public CWinApp {
public:
  RowsTestApp() : CWinApp(L"KaviroDockRowsTests") {}
};

void RowsPump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

CFrameWnd* RowsFrame(const wchar_t* title, int width = 600) {
  auto* frame = new CFrameWnd;
  if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 40 + width, 480)))
    return nullptr;
  RowsPump();
  if (!FrameEnableDocking(frame, CBRS_ALIGN_ANY, true)) return nullptr;
  return frame;
}

// A fixed-size bar 90 long and 24 thick that keeps a layout record, as tool bars do.
class RememberingBar : public CSolControlBar {
public:
  RememberingBar() { m_nBarFlags |= kFixedMode; }
  CSize CalcDynamicLayout(int, DWORD nMode) override {
    return (nMode & LM_HORZ) ? CSize(90, 24) : CSize(24, 90);
  }
  void* GetLayoutMemory() override { return &m_record; }
  LayoutMemory m_record;
};

RememberingBar* RowsFixedBar(CFrameWnd* frame, UINT id, const wchar_t* title) {
  auto* bar = new RememberingBar;
  bar->m_bAutoDelete = TRUE;
  if (!bar->Create(title, frame, id, WS_CHILD | WS_VISIBLE | CBRS_TOP)) return nullptr;
  bar->EnableDocking(CBRS_ALIGN_ANY);
  return bar;
}

CSolControlBar* RowsResizableBar(CFrameWnd* frame, UINT id, const wchar_t* title) {
  auto* bar = new CSolControlBar;
  bar->m_bAutoDelete = TRUE;
  if (!bar->Create(title, frame, id)) return nullptr;
  bar->EnableDocking(CBRS_ALIGN_ANY);
  return bar;
}

// The array as text: "0" for a row break, a bar's title, "#" for a placeholder.
std::string RowsArray(const CDockBar* dock) {
  std::string out;
  for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); i++) {
    void* p = dock->m_arrBars[i];
    if (!out.empty()) out += ' ';
    if (!p) {
      out += '0';
    } else if (CDockBar::IsPlaceholder(p)) {
      out += '#';
    } else {
      wchar_t text[16] = {};
      ::GetWindowTextW(static_cast<CControlBar*>(p)->m_hWnd, text, 16);
      out += char(text[0]);
    }
  }
  return out;
}

// Where a bar starts along a top dock bar (its client coordinates).
int RowsLeft(const CDockBar* dock, const CWnd* bar) {
  CRect rc;
  bar->GetWindowRect(&rc);
  dock->ScreenToClient(&rc);
  return rc.left;
}

TEST(DockRows, FrameEdgeRowsKeepTheirBarsPlacesAndMoveThem) {
  RowsTestApp app;
  CFrameWnd* frame = RowsFrame(L"Edge rows");
  ASSERT_NE(frame, nullptr);
  auto* top = static_cast<CSolDockOuterBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  RememberingBar* a = RowsFixedBar(frame, 0x8401, L"A");
  RememberingBar* b = RowsFixedBar(frame, 0x8402, L"B");
  RememberingBar* c = RowsFixedBar(frame, 0x8403, L"C");
  ASSERT_TRUE(a && b && c);
  for (RememberingBar* bar : {a, b, c}) top->DockControlBarInEdgeRow(bar, false);
  frame->RecalcLayout();
  EXPECT_EQ(RowsArray(top), "0 A B C 0");
  EXPECT_EQ(RowsLeft(top, c), 180);
  // The layout numbered the row's priorities and remembered every place.
  for (RememberingBar* bar : {a, b, c}) {
    EXPECT_GT(bar->m_record.m_nRowOrder, 0);
    EXPECT_FALSE(::IsRectEmpty(&bar->m_record.m_rcLastDocked));
  }

  // Slid 200 pixels along, C stays there; a narrow frame packs it against the end, and the
  // frame grown again gives it back.
  bool compressed = true;
  top->SlideBarInRow(c, 200, &compressed);
  EXPECT_FALSE(compressed);
  EXPECT_EQ(RowsLeft(top, c), 380);
  CRect rcFrame;
  frame->GetWindowRect(&rcFrame);
  frame->MoveWindow(rcFrame.left, rcFrame.top, 330, rcFrame.Height());
  frame->RecalcLayout();
  CRect rcTop;
  top->GetClientRect(&rcTop);
  EXPECT_LT(RowsLeft(top, c), 380);
  EXPECT_EQ(RowsLeft(top, c) + 90, rcTop.right);
  EXPECT_EQ(RowsLeft(top, b), 90);
  frame->MoveWindow(rcFrame.left, rcFrame.top, rcFrame.Width(), rcFrame.Height());
  frame->RecalcLayout();
  EXPECT_EQ(RowsLeft(top, c), 380);

  // A slid into B pushes it along; both stay where the slide left them.
  top->SlideBarInRow(a, 120, &compressed);
  EXPECT_EQ(RowsLeft(top, a), 120);
  EXPECT_EQ(RowsLeft(top, b), 210);
  frame->RecalcLayout();
  EXPECT_EQ(RowsLeft(top, a), 120);
  EXPECT_EQ(RowsLeft(top, b), 210);

  // C dropped just past A's middle goes after A; dropped beyond every bar it stays put.
  EXPECT_TRUE(top->MoveBarInRow(c, {a, b}, RowsLeft(top, a) + 50 - RowsLeft(top, c)));
  EXPECT_EQ(RowsArray(top), "0 A C B 0");
  EXPECT_FALSE(top->MoveBarInRow(c, {a, b}, 1000));
  EXPECT_EQ(RowsArray(top), "0 A C B 0");

  // Raising B makes it first and renumbers the row 1, 2, 3.
  top->RaiseBarPriority(b);
  EXPECT_EQ(b->m_record.m_nRowOrder, 1);
  EXPECT_EQ(a->m_record.m_nRowOrder + c->m_record.m_nRowOrder, 5);
  frame->DestroyWindow();
  RowsPump();
}

TEST(DockRows, NewRowsInsertedRingsAndRowQueries) {
  RowsTestApp app;
  CFrameWnd* frame = RowsFrame(L"Rows and rings");
  ASSERT_NE(frame, nullptr);
  auto* top = static_cast<CSolDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  auto* left = static_cast<CSolDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
  RememberingBar* a = RowsFixedBar(frame, 0x8411, L"A");
  RememberingBar* b = RowsFixedBar(frame, 0x8412, L"B");
  CSolControlBar* p = RowsResizableBar(frame, 0x8413, L"P");
  CSolControlBar* q = RowsResizableBar(frame, 0x8414, L"Q");
  ASSERT_TRUE(a && b && p && q);
  top->DockControlBarInEdgeRow(a, false);
  top->DockControlBarInEdgeRow(b, false);
  left->DockControlBarAt(p, nullptr, false);
  EXPECT_EQ(RowsArray(top), "0 A B 0");

  // A bar docked as a row of its own before or after another bar's row.
  top->DockControlBarNewRow(a, p, true);
  EXPECT_EQ(RowsArray(top), "0 P 0 A B 0");
  EXPECT_EQ(RowsArray(left), "0");
  top->DockControlBarNewRow(b, p, false);
  EXPECT_EQ(RowsArray(top), "0 A B 0 P 0");
  frame->RecalcLayout();
  std::vector<CControlBar*> rowBars;
  p->GetNeighbourRowBars(nullptr, false, rowBars);
  EXPECT_EQ(rowBars, (std::vector<CControlBar*>{a, b}));
  p->GetNeighbourRowBars(nullptr, true, rowBars);
  EXPECT_TRUE(rowBars.empty());
  std::vector<CSolControlBar*> ext;
  int index = -1;
  bool hasResizable = true, full = true;
  a->GetRowExtBars(ext, false, nullptr, &index, &hasResizable, &full);
  EXPECT_EQ(ext, (std::vector<CSolControlBar*>{a, b}));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(hasResizable);
  EXPECT_FALSE(full);

  // A hidden bar coming back into its row takes its length from the others first.
  left->DockControlBarAt(p, nullptr, false);
  left->DockControlBarInEdgeRow(q, false);
  EXPECT_EQ(RowsArray(left), "0 P Q 0");
  frame->RecalcLayout();
  frame->ShowControlBar(q, FALSE, FALSE);
  frame->RecalcLayout();
  const int before = p->m_nVertLength;
  q->m_nVertLength = 100;
  q->MakeRoomInRow();
  EXPECT_EQ(p->m_nVertLength, before - 100);
  EXPECT_EQ(q->m_nVertThickness, p->m_nVertThickness);

  // A ring inserted at 1 pushes the ring that held a bar to 2; compacting takes it back.
  CSolDockBar* ring1 = CSolDockBar::FindDockBar(frame, 1, AFX_IDW_DOCKBAR_TOP, true);
  ASSERT_NE(ring1, nullptr);
  ring1->DockControlBarAt(q, nullptr, false);
  CSolDockBar::InsertRing(frame, 1);
  EXPECT_EQ(ring1->m_nRingNo, 2);
  CSolDockBar* inserted = CSolDockBar::FindDockBar(frame, 1, AFX_IDW_DOCKBAR_TOP, false);
  ASSERT_NE(inserted, nullptr);
  EXPECT_NE(inserted, ring1);
  EXPECT_EQ(inserted->m_pInnerDockBar, ring1);
  EXPECT_EQ(inserted->m_pOuterDockBar, top);
  EXPECT_EQ(CSolDockBar::FindDockBar(frame, 2, AFX_IDW_DOCKBAR_LEFT, false)->m_pOuterDockBar,
            CSolDockBar::FindDockBar(frame, 1, AFX_IDW_DOCKBAR_LEFT, false));
  CSolDockBar::CompactRings(frame);
  EXPECT_EQ(ring1->m_nRingNo, 1);
  EXPECT_EQ(CSolDockBar::FindDockBar(frame, 2, AFX_IDW_DOCKBAR_TOP, false), nullptr);
  // Rings of empty dock bars are not inserted into.
  CSolDockBar::InsertRing(frame, 2);
  EXPECT_EQ(ring1->m_nRingNo, 1);

  // Floating alone, a resizable bar's frame caption serves it.
  EXPECT_FALSE(p->IsSingleOnMiniFrame());
  frame->FloatControlBar(p, CPoint(300, 300));
  RowsPump();
  EXPECT_TRUE(p->IsSingleOnMiniFrame());
  frame->DestroyWindow();
  RowsPump();
}

TEST(DockRows, TheViewFollowsAColumnHiddenAndShownBesideAnInnerRing) {
  RowsTestApp app;
  CFrameWnd* frame = RowsFrame(L"View beside rings", 800);
  ASSERT_NE(frame, nullptr);
  CSolControlBar* pages = RowsResizableBar(frame, 0x8421, L"Pages");
  CSolControlBar* inner = RowsResizableBar(frame, 0x8422, L"Inner");
  ASSERT_TRUE(pages && inner);
  pages->m_nVertThickness = 130;
  inner->m_nVertThickness = 110;
  frame->DockControlBar(pages, AFX_IDW_DOCKBAR_LEFT);
  CSolDockBar* ring1 = CSolDockBar::FindDockBar(frame, 1, AFX_IDW_DOCKBAR_LEFT, true);
  ASSERT_NE(ring1, nullptr);
  ring1->DockControlBarAt(inner, nullptr, false);
  CWnd view;
  ASSERT_TRUE(view.CreateEx(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame,
                            AFX_IDW_PANE_FIRST));
  frame->RecalcLayout();
  RowsPump();
  auto rightOf = [&](CWnd* w) {
    CRect rc;
    w->GetWindowRect(&rc);
    frame->ScreenToClient(&rc);
    return rc.right;
  };
  auto leftOf = [&](CWnd* w) {
    CRect rc;
    w->GetWindowRect(&rc);
    frame->ScreenToClient(&rc);
    return rc.left;
  };
  const int viewLeft = leftOf(&view);
  EXPECT_GE(viewLeft, rightOf(inner));
  frame->ShowControlBar(pages, FALSE, FALSE);
  RowsPump();
  EXPECT_LT(leftOf(&view), viewLeft);
  EXPECT_GE(leftOf(&view), rightOf(inner));
  EXPECT_LE(leftOf(&view), rightOf(inner) + 8);
  frame->ShowControlBar(pages, TRUE, FALSE);
  RowsPump();
  EXPECT_EQ(leftOf(&view), viewLeft);
  EXPECT_LE(leftOf(&view), rightOf(inner) + 8);
  view.DestroyWindow();
  frame->DestroyWindow();
  RowsPump();
}

}  // namespace

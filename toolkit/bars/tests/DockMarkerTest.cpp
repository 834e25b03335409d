// The dock markers on a frame, in process under Wine, with a bar marked as being dragged: four
// outer markers around the free area, the inner group over a bar under the pointer (kept while
// the pointer is on one of them, gone over empty frame space), the highlights of the top markers,
// the inner markers hidden at the next tick after their target went, and both window classes
// found by name.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/CSolDynDockMarkerWnd.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"

namespace dockmarker_test {
namespace {

CSolDynDockMarkerWnd* MarkerOfKind(CArray<CWnd*, CWnd*>& markers, int kind) {
  for (INT_PTR i = 0; i < markers.GetSize(); ++i) {
    auto* p = static_cast<CSolDynDockMarkerWnd*>(markers[i]);
    if (p->GetMarkerKind() == kind) return p;
  }
  return nullptr;
}

CRect WindowRect(CWnd* p) {
  CRect rc;
  p->GetWindowRect(&rc);
  return rc;
}

TEST(DockMarkers, OuterAndInnerMarkersWithTheirHighlights) {
  auto* pFrame = new CFrameWnd;
  ASSERT_TRUE(pFrame->Create(nullptr, L"Markers", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 840, 640)));
  ASSERT_TRUE(FrameEnableDocking(pFrame, CBRS_ALIGN_ANY, true));
  auto* pTarget = new CSolControlBar;
  auto* pDragged = new CSolControlBar;
  ASSERT_TRUE(pTarget->Create(L"Target", pFrame, 0x7501));
  ASSERT_TRUE(pDragged->Create(L"Dragged", pFrame, 0x7502));
  pTarget->EnableDocking(CBRS_ALIGN_ANY);
  pDragged->EnableDocking(CBRS_ALIGN_ANY);
  CSolDockBar* pInner = CSolDockBar::FindDockBar(pFrame, 1, AFX_IDW_DOCKBAR_LEFT, true);
  ASSERT_NE(pInner, nullptr);
  pInner->DockControlBarAt(pTarget, nullptr, false);
  pFrame->DockControlBar(pDragged, AFX_IDW_DOCKBAR_RIGHT);
  CWnd view;
  view.CreateEx(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pFrame,
                AFX_IDW_PANE_FIRST);
  pFrame->RecalcLayout();
  PumpFor(60);
  pDragged->m_nHorzThickness = 24;  // thinner than the 30 a band takes at least

  // The drag loop's record names the dragged bar.
  CSolControlBar::DraggingState& drag = CSolControlBar::PreviousDraggingState();
  drag.Clear(true, false);
  drag.flags = 0;
  drag.bar = pDragged;
  ASSERT_EQ(CSolControlBar::GetDraggedBar(), pDragged);

  CSolDynDockMarkerWnd::ShowOuterMarkers(pFrame, true);
  CArray<CWnd*, CWnd*>& outer = CSolDynDockMarkerWnd::OuterMarkers();
  ASSERT_EQ(outer.GetSize(), 4);
  EXPECT_NE(::FindWindowExW(nullptr, nullptr, L"Solvane-DynDockMarker", nullptr), nullptr);
  CSolDynDockMarkerWnd* pTop = MarkerOfKind(outer, 0);
  ASSERT_NE(pTop, nullptr);
  EXPECT_TRUE(pTop->IsWindowVisible());
  EXPECT_EQ(pTop->GetTrackingMode(), 14);
  // The top outer marker's highlight: a band along the free area, 30 high.
  ASSERT_TRUE(pTop->ShowHighlight(true));
  const HWND hHighlight = ::FindWindowExW(nullptr, nullptr, L"Solvane-DynDockHighlightWnd", nullptr);
  ASSERT_NE(hHighlight, nullptr);
  CRect band;
  ::GetWindowRect(hHighlight, &band);
  const CRect left = WindowRect(MarkerOfKind(outer, 2)), right = WindowRect(MarkerOfKind(outer, 3));
  EXPECT_EQ(band.top, WindowRect(pTop).top);
  EXPECT_EQ(band.Height(), 30);
  EXPECT_EQ(band.left, left.left);
  EXPECT_EQ(band.right, right.right);
  PumpFor(60);
  pTop->ShowHighlight(false);

  // The pointer over the target bar: the inner group, whose top marker highlights its upper half.
  const CRect target = WindowRect(pTarget);
  ::SetCursorPos(target.CenterPoint().x, target.top + 10);
  CSolDynDockMarkerWnd::UpdateInnerMarkers(pFrame, true);
  CArray<CWnd*, CWnd*>& inner = CSolDynDockMarkerWnd::InnerMarkers();
  ASSERT_GT(inner.GetSize(), 0);
  EXPECT_EQ(CSolDynDockMarkerWnd::InnerMarkersTarget(), pTarget->m_hWnd);
  CSolDynDockMarkerWnd* pInnerTop = MarkerOfKind(inner, 0);
  ASSERT_NE(pInnerTop, nullptr);
  EXPECT_EQ(pInnerTop->GetTrackingMode(), 22);
  ASSERT_TRUE(pInnerTop->ShowHighlight(true));
  CRect half;
  ::GetWindowRect(::FindWindowExW(nullptr, nullptr, L"Solvane-DynDockHighlightWnd", nullptr), &half);
  EXPECT_EQ(half, CRect(target.left, target.top, target.right, target.top + target.Height() / 2));
  pInnerTop->ShowHighlight(false);

  // Onto one of its markers: they stay. Onto empty frame space: they go.
  const CRect onMarker = WindowRect(pInnerTop);
  ::SetCursorPos(onMarker.CenterPoint().x, onMarker.CenterPoint().y);
  CSolDynDockMarkerWnd::UpdateInnerMarkers(pFrame, true);
  EXPECT_EQ(CSolDynDockMarkerWnd::InnerMarkersTarget(), pTarget->m_hWnd);
  EXPECT_GT(inner.GetSize(), 0);
  const CRect frame = WindowRect(pFrame);
  ::SetCursorPos(frame.left + 200, frame.top + 8);  // the caption: no child there
  CSolDynDockMarkerWnd::UpdateInnerMarkers(pFrame, true);
  EXPECT_EQ(inner.GetSize(), 0);
  EXPECT_EQ(CSolDynDockMarkerWnd::InnerMarkersTarget(), nullptr);

  // A target destroyed mid-drag: its markers are hidden at the next tick.
  ::SetCursorPos(target.CenterPoint().x, target.top + 10);
  CSolDynDockMarkerWnd::UpdateInnerMarkers(pFrame, true);
  ASSERT_GT(inner.GetSize(), 0);
  pTarget->DestroyWindow();
  PumpFor(150);
  for (INT_PTR i = 0; i < inner.GetSize(); ++i) EXPECT_FALSE(inner[i]->IsWindowVisible());

  CSolDynDockMarkerWnd::DestroyAllMarkers();
  EXPECT_EQ(::FindWindowExW(nullptr, nullptr, L"Solvane-DynDockMarker", nullptr), nullptr);
  drag.Clear(true, true);
  pFrame->DestroyWindow();
  delete pTarget;
  delete pDragged;
}

}  // namespace
}  // namespace dockmarker_test

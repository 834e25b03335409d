/*
 * Lets a control bar hold other bars by giving it a dock bar of its own. The container creates the
 * inner dock bar while handling WM_CREATE, and each WM_SIZE of that dock bar spreads its client
 * area over the rows inside. Both layout and minimum size start from the same table, built from
 * the dock bar array and handed to the container rules. Visibility passes from the container to
 * its contents, and a container with nothing visible hides itself. Once the inner array is empty
 * or down to one bar, the container is destroyed and a remaining bar takes its place in the
 * holding dock bar.
 */
#include "toolkit/bars/CSolDynControlBar.h"

#include <algorithm>

#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniFrameWnd.h"

IMPLEMENT_DYNCREATE(CSolDockDynBar, CSolDockBar)
IMPLEMENT_DYNCREATE(CSolDynControlBar, CSolControlBar)

BEGIN_MESSAGE_MAP(CSolDockDynBar, CSolDockBar)
END_MESSAGE_MAP()

namespace {

namespace rules = kv::toolkit;

CSolControlBar* AsToolkitBar(CControlBar* pBar) {
  return pBar && pBar->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(pBar) : nullptr;
}

}  // namespace

// ---- the dynamic dock bar ---------------------------------------------------------------------

CSolDockDynBar::CSolDockDynBar(int nRingNo) : CSolDockBar(nRingNo), m_bRemovedFromFrameList(false) {
  // The object is deleted along with its window, so destroying the container also ends this dock
  // bar.
  m_bAutoDelete = TRUE;
}

// The side is read from the control id, which the container passes on from its own, and not from
// the style bits. Any other id, or no window yet, counts as vertical.
bool CSolDockDynBar::IsHorizontal() const {
  const UINT nID = m_hWnd ? UINT(GetDlgCtrlID()) : 0;
  return nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
}

// The result is the container only after its WM_CREATE handler has moved this window into it;
// before that, the parent is the container's own parent.
CControlBar* CSolDockDynBar::GetContainer() const {
  CWnd* pParent = m_hWnd ? GetParent() : nullptr;
  return pParent && pParent->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(pParent)
                                                                  : nullptr;
}

void CSolDockDynBar::CollectBars(std::vector<CControlBar*>& bars) const {
  for (INT_PTR i = 1; i < m_arrBars.GetSize(); i++)
    if (CControlBar* pBar = GetDockedControlBar(int(i))) bars.push_back(pBar);
}

// Gives one entry per array position: a row break, -2 for a placeholder or a bar without a window,
// or else an index shared by bars and windows. {null, A, placeholder, B, null} gives {kRowBreak,
// 0, -2, 1, kRowBreak}. Results are appended, so the three vectors must come in empty.
void CSolDockDynBar::BuildLayoutTable(std::vector<int>& entries, std::vector<rules::ContainedBar>& bars,
                                      std::vector<CControlBar*>& windows) const {
  const bool horz = IsHorizontal();
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++) {
    void* p = m_arrBars[i];
    if (!p) {
      entries.push_back(rules::kRowBreak);
      continue;
    }
    // A placeholder is an id stored as a pointer, so it is sorted out before the entry is used as
    // a bar.
    CControlBar* pBar = IsPlaceholder(p) ? nullptr : static_cast<CControlBar*>(p);
    if (!pBar || !pBar->m_hWnd) {
      entries.push_back(-2);
      continue;
    }
    rules::ContainedBar b;
    b.visible = pBar->IsVisible() != FALSE;
    // A toolkit bar keeps separate sizes for horizontal and vertical docking. In a vertical dock
    // bar length runs downwards, so minimum width and height change roles.
    if (CSolControlBar* pSol = AsToolkitBar(pBar)) {
      b.length = horz ? pSol->m_nHorzLength : pSol->m_nVertLength;
      b.thickness = horz ? pSol->m_nHorzThickness : pSol->m_nVertThickness;
      b.minLength = horz ? pSol->GetMinWidth() : pSol->GetMinHeight();
      b.minThickness = horz ? pSol->GetMinHeight() : pSol->GetMinWidth();
    } else {
      // A bar of another class has no stored sizes; its window size serves as both present size
      // and minimum, which makes it fixed.
      CRect rc;
      pBar->GetWindowRect(&rc);
      b.length = horz ? rc.Width() : rc.Height();
      b.thickness = horz ? rc.Height() : rc.Width();
      b.minLength = b.length;
      b.minThickness = b.thickness;
    }
    entries.push_back(int(bars.size()));
    bars.push_back(b);
    windows.push_back(pBar);
  }
}

// The reported size is the window's present size in every case, as the container decides how large
// this dock bar is. With bStretch set, the call also distributes that area among the bars inside.
CSize CSolDockDynBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  CRect rw(0, 0, 0, 0);
  if (m_hWnd) GetWindowRect(&rw);
  const CSize result(rw.Width(), rw.Height());
  if (!m_hWnd) return result;
  std::vector<int> entries;
  std::vector<rules::ContainedBar> bars;
  std::vector<CControlBar*> windows;
  BuildLayoutTable(entries, bars, windows);
  rules::ContainerLayout layout = rules::CollectContainerRows(entries, bars);
  if (!rules::ContainerHasRows(layout) || !bStretch || result.cx <= 0 || result.cy <= 0) return result;
  CRect client;
  GetClientRect(&client);
  const bool horz = IsHorizontal();
  const std::vector<rules::PlacedBar> placed =
      rules::DistributeContainerSpace(layout, bars, client.Width(), client.Height(), horz);
  // The distribution leaves its new lengths and thicknesses in bars. They are stored in the
  // toolkit bars before any window moves, so the next layout starts from these values.
  for (const rules::PlacedBar& p : placed) {
    if (CSolControlBar* pSol = AsToolkitBar(windows[size_t(p.bar)])) {
      (horz ? pSol->m_nHorzLength : pSol->m_nVertLength) = bars[size_t(p.bar)].length;
      (horz ? pSol->m_nHorzThickness : pSol->m_nVertThickness) = bars[size_t(p.bar)].thickness;
    }
  }
  // The moves are batched so that the bars change place together. When DeferWindowPos fails, its
  // handle is no longer valid: that bar and those after it are moved one by one, and
  // EndDeferWindowPos is not called.
  HDWP hdwp = ::BeginDeferWindowPos(int(placed.size()));
  for (const rules::PlacedBar& p : placed) {
    CControlBar* pBar = windows[size_t(p.bar)];
    const rules::IntRect& r = p.rect;
    HDWP next = hdwp ? ::DeferWindowPos(hdwp, pBar->m_hWnd, nullptr, r.left, r.top, r.width(), r.height(),
                                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER)
                     : nullptr;
    if (!next) pBar->MoveWindow(r.left, r.top, r.width(), r.height(), TRUE);
    hdwp = next;
  }
  if (hdwp) ::EndDeferWindowPos(hdwp);
  // Child windows are fitted in a separate pass, after the bars have received their final sizes.
  for (const rules::PlacedBar& p : placed)
    if (CSolControlBar* pSol = AsToolkitBar(windows[size_t(p.bar)]))
      pSol->RepositionChildWindow(-1, -1, TRUE);
  return result;
}

// The question goes outwards to the dock bar holding the container, which may itself be nested and
// pass it on. The answer is null when the holder is not a toolkit dock bar.
CWnd* CSolDockDynBar::GetAutoHideArea() {
  CControlBar* pContainer = GetContainer();
  CDockBar* pHolder = pContainer ? pContainer->m_pDockBar : nullptr;
  return pHolder && pHolder->IsKindOf(RUNTIME_CLASS(CSolDockBar))
             ? static_cast<CSolDockBar*>(pHolder)->GetAutoHideArea()
             : nullptr;
}

// Suspension also spreads outwards, because a layout here can lead to one in the holder. The own
// flag is set even when there is no container.
void CSolDockDynBar::SuspendLayout(bool bSuspend) {
  m_bLayoutSuspended = bSuspend;
  CControlBar* pContainer = GetContainer();
  CDockBar* pHolder = pContainer ? pContainer->m_pDockBar : nullptr;
  if (pHolder && pHolder->IsKindOf(RUNTIME_CLASS(CSolDockBar)))
    static_cast<CSolDockBar*>(pHolder)->SuspendLayout(bSuspend);
}

void CSolDockDynBar::RecalcNestedLayout() {
  if (m_bLayoutSuspended || m_bInNestedRecalc || !m_hWnd) return;
  // Moving the bars can send sizes back into this dock bar; the flag keeps such a call from
  // starting a second layout inside the first.
  m_bInNestedRecalc = true;
  CalcFixedLayout(TRUE, IsHorizontal());
  m_bInNestedRecalc = false;
  CSolDockBar::RecalcNestedLayout();
}

void CSolDockDynBar::CollapseNestedContainers() {
  if (m_bLayoutSuspended || !m_hWnd) return;
  std::vector<int> entries;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++) {
    void* p = m_arrBars[i];
    entries.push_back(!p ? rules::kRowBreak : IsPlaceholder(p) ? -2 : int(i));
  }
  const rules::ContainerCollapse kind = rules::DecideContainerCollapse(entries);
  if (kind == rules::ContainerCollapse::kKeep) {
    CSolDockBar::CollapseNestedContainers();
    return;
  }
  CFrameWnd* pParentFrame = GetParentFrame();
  const bool inMini = pParentFrame && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd));
  // Set before anything is destroyed, so the floating frame lays itself out later instead of
  // during the collapse.
  if (inMini) pParentFrame->DelayRecalcLayout(TRUE);
  CControlBar* pContainer = GetContainer();
  CDockBar* pHolder = pContainer ? pContainer->m_pDockBar : nullptr;
  if (!pContainer || !pHolder) return;
  // Destroying the container deletes this object too. The site is therefore copied now, and the
  // statements after either DestroyWindow call use only local variables.
  CFrameWnd* pSite = m_pDockSite;
  if (kind == rules::ContainerCollapse::kEmpty) {
    pContainer->m_pDockBar = nullptr;
    // WindowProc may have taken this dock bar off the frame's list already; the flag makes sure
    // that happens once.
    if (pSite && !m_bRemovedFromFrameList) pSite->RemoveControlBar(this);
    m_bRemovedFromFrameList = true;
    if (pHolder->IsKindOf(RUNTIME_CLASS(CSolDockBar)))
      static_cast<CSolDockBar*>(pHolder)->RemoveBarEntry(pContainer, -1, 0, false);
    else
      pHolder->RemoveControlBar(pContainer, -1, 0);
    pContainer->DestroyWindow();  // this dock bar goes with it
    if (!inMini && pSite) pSite->DelayRecalcLayout(TRUE);
    return;
  }
  // One bar left: it takes the container's place and size.
  CControlBar* pLast = nullptr;
  for (INT_PTR i = 1; i < m_arrBars.GetSize() && !pLast; i++) pLast = GetDockedControlBar(int(i));
  if (!pLast) return;
  CRect rc;
  pContainer->GetWindowRect(&rc);
  // The rectangle is converted to the holder's client coordinates, as the holder is the remaining
  // bar's parent by the time it is moved there.
  pHolder->ScreenToClient(&rc);
  const int nPos = pHolder->FindBar(pContainer);
  if (nPos <= 0) return;
  // The bar takes over the container's array position, so the row breaks and the neighbours in the
  // holder stay as they are.
  pHolder->m_arrBars[nPos] = pLast;
  // Only a toolkit bar that can be resized takes over the container's size and side. A fixed-mode
  // bar keeps its stored sizes and its style.
  if (CSolControlBar* pSol = AsToolkitBar(pLast); pSol && !pSol->IsFixedMode()) {
    const bool holderHorz = (pHolder->GetBarStyle() & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    rules::DockedSizes sizes{pSol->m_nHorzLength, pSol->m_nHorzThickness, pSol->m_nVertLength,
                             pSol->m_nVertThickness};
    rules::TakeContainerSize(sizes, rc.Width(), rc.Height(), holderHorz);
    pSol->m_nHorzLength = sizes.horzLength;
    pSol->m_nHorzThickness = sizes.horzThickness;
    pSol->m_nVertLength = sizes.vertLength;
    pSol->m_nVertThickness = sizes.vertThickness;
    pSol->SetBarStyle((pSol->GetBarStyle() & ~CBRS_ALIGN_ANY) | (pContainer->GetBarStyle() & CBRS_ALIGN_ANY) |
                      CBRS_BORDER_ANY);
  }
  // This array lets go of the bar before the dock bar is destroyed and keeps only the leading row
  // break.
  m_arrBars.RemoveAll();
  m_arrBars.Add(nullptr);
  // Destroying a window destroys its children, so the bar must move to the holder before the
  // container goes.
  pLast->SetParent(pHolder);
  pLast->m_pDockBar = pHolder;
  pLast->MoveWindow(&rc, TRUE);
  pContainer->m_pDockBar = nullptr;
  if (pSite && !m_bRemovedFromFrameList) pSite->RemoveControlBar(this);
  m_bRemovedFromFrameList = true;
  // The handle is kept so that the holder can be tested after the destruction, before its pointer
  // is used again.
  const HWND hHolder = pHolder->m_hWnd;
  pContainer->DestroyWindow();
  if (!inMini && pSite) pSite->DelayRecalcLayout(TRUE);
  if (::IsWindow(hHolder) && pHolder->IsKindOf(RUNTIME_CLASS(CSolDockBar)))
    static_cast<CSolDockBar*>(pHolder)->RecalcNestedLayout();
}

LRESULT CSolDockDynBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CSolDockBar::WindowProc(message, wParam, lParam);
  // The base class handles the message first, and the window may be gone afterwards, hence the
  // test of m_hWnd. The first size that arrives with a dock site set takes this dock bar off the
  // frame's list; every size lays out the bars inside.
  if (message == WM_SIZE && m_hWnd) {
    // The frame lays out its own dock bars, not this one.
    if (!m_bRemovedFromFrameList && m_pDockSite) {
      m_pDockSite->RemoveControlBar(this);
      m_bRemovedFromFrameList = true;
    }
    RecalcNestedLayout();
  }
  return result;
}

// ---- the container ----------------------------------------------------------------------------

CSolDynControlBar::CSolDynControlBar() : m_pInnerDockBar(nullptr) {
  m_nBarFlags &= BYTE(~kListInPanelsMenu);
  m_bAutoDelete = TRUE;
}

CSolDockDynBar* CSolDynControlBar::CreateInnerDockBar() { return new CSolDockDynBar(0); }

LRESULT CSolDynControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CREATE) return CSolControlBar::WindowProc(message, wParam, lParam);
  // Returning -1 from WM_CREATE makes the creation of the container fail, so no container exists
  // without its inner dock bar.
  if (CSolControlBar::WindowProc(message, wParam, lParam) == -1) return -1;
  const UINT nID = UINT(GetDlgCtrlID());
  m_pInnerDockBar = CreateInnerDockBar();
  if (!m_pInnerDockBar) return -1;
  CWnd* pParent = GetParent();
  // The dock bar is created beside the container and then moved into it. The style says top
  // whatever the side, since IsHorizontal goes by the id passed here.
  if (!m_pInnerDockBar->Create(
          pParent,
          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP | CBRS_BORDER_ANY,
          nID)) {
    // Without a window, auto-delete never runs, so the object is deleted here; with one, deletion
    // is left to the end of that window.
    if (!m_pInnerDockBar->m_hWnd) delete m_pInnerDockBar;
    m_pInnerDockBar = nullptr;
    return -1;
  }
  m_pInnerDockBar->SetParent(this);
  m_nTrackFlags |= kFitChildWindow;
  return 0;
}

BOOL CSolDynControlBar::IsBarWithGripper(bool* pbCaptionAtTop, bool* pbHasText) const {
  if (pbCaptionAtTop) *pbCaptionAtTop = false;
  if (pbHasText) *pbHasText = false;
  return FALSE;
}

CSize CSolDynControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  const CSize size = CSolControlBar::CalcDynamicLayout(nLength, nMode);
  // A layout query wants only the size, so it returns before the steps below, which can hide the
  // container or move windows.
  if (!m_pDockBar || m_pDockBar->m_bLayoutQuery || !m_pInnerDockBar || !m_pInnerDockBar->m_hWnd) return size;
  bool anyVisible = false;
  for (INT_PTR i = 1; i < m_pInnerDockBar->m_arrBars.GetSize() && !anyVisible; i++)
    if (CControlBar* pBar = m_pInnerDockBar->GetDockedControlBar(int(i)))
      anyVisible = pBar->IsVisible() != FALSE;
  // With all contained bars hidden, or none left, the container hides itself and takes no room.
  if (!anyVisible) {
    if (CFrameWnd* pSite = GetDockSiteFrame()) pSite->ShowControlBar(this, FALSE, FALSE);
    return CSize(0, 0);
  }
  // Applies only when the container's dock bar sits directly in a floating frame. The inner bars
  // are laid out at once, without waiting for a WM_SIZE, which would not come if the size stayed
  // the same.
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) && m_pDockBar->GetParent() == pFrame &&
      !m_pInnerDockBar->m_bLayoutSuspended)
    m_pInnerDockBar->RecalcNestedLayout();
  return size;
}

void CSolDynControlBar::ShowBar(BOOL bShow, BOOL bDelay) {
  CFrameWnd* pSite = GetDockSiteFrame();
  if (m_pInnerDockBar && m_pInnerDockBar->m_hWnd) {
    // The contents change before the container does: a container shown while its bars are still
    // hidden would be hidden again by CalcDynamicLayout. Each change is delayed, so one
    // RecalcLayout at the end covers them all, or none when the caller asked for a delay.
    std::vector<CControlBar*> bars;
    m_pInnerDockBar->CollectBars(bars);
    for (CControlBar* pBar : bars) {
      if (CSolControlBar* pSol = AsToolkitBar(pBar))
        pSol->ShowBar(bShow, TRUE);
      else if (pSite)
        pSite->ShowControlBar(pBar, bShow, TRUE);
    }
  }
  if (pSite) pSite->ShowControlBar(this, bShow, TRUE);
  if (!bDelay)
    if (CFrameWnd* pFrame = GetParentFrame()) pFrame->RecalcLayout();
}

CSize CSolDynControlBar::CalcMinSize() const {
  // Before the inner dock bar exists, the container demands no minimum. Afterwards the table is
  // built anew on each call, so the result follows the bars' present visibility and limits.
  if (!m_pInnerDockBar || !m_pInnerDockBar->m_hWnd) return CSize(0, 0);
  std::vector<int> entries;
  std::vector<rules::ContainedBar> bars;
  std::vector<CControlBar*> windows;
  m_pInnerDockBar->BuildLayoutTable(entries, bars, windows);
  const rules::ContainerLayout layout = rules::CollectContainerRows(entries, bars);
  const rules::IntSize size = rules::ContainerMinSize(layout, m_pInnerDockBar->IsHorizontal());
  return CSize(size.cx, size.cy);
}

int CSolDynControlBar::GetMinWidth() const { return CalcMinSize().cx; }
int CSolDynControlBar::GetMinHeight() const { return CalcMinSize().cy; }
CSize CSolDynControlBar::QuerySizeHint() { return CalcMinSize(); }

BOOL CSolDynControlBar::CanTabWith(CSolControlBar* pBar) const {
  if (!CSolControlBar::CanTabWith(pBar) || !m_pInnerDockBar || !m_pInnerDockBar->m_hWnd) return FALSE;
  std::vector<CControlBar*> bars;
  m_pInnerDockBar->CollectBars(bars);
  // One bar that refuses, or that is not a toolkit bar, refuses for the whole container. An empty
  // container has no objection beyond the base class test.
  for (CControlBar* p : bars) {
    CSolControlBar* pSol = AsToolkitBar(p);
    if (!pSol || !pSol->CanTabWith(pBar)) return FALSE;
  }
  return TRUE;
}

/*
 * Lays out control bars in rows along the frame's edges and keeps the dock bars linked in numbered
 * rings, four to a ring, ring 0 outermost. A dock bar's contents live in m_arrBars, where null is
 * a row break, a placeholder stands for an absent bar and entry 0 is the leading break. Docking
 * and removal edit that array and ask the frame for a later layout; the layout pass measures the
 * bars, lets the row rules place them and moves the windows in one batch. Each dock bar points to
 * its outer and inner neighbour on the same side, and m_bLayoutSuspended holds off layout while
 * bars are being detached.
 */
#include "toolkit/bars/CSolDockBar.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDynControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/bars/rules/DockRowLayout.h"
#include "toolkit/bars/rules/ResizableRowRules.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolDockBar, CDockBar)
IMPLEMENT_DYNCREATE(CSolDockOuterBar, CSolDockBar)

BEGIN_MESSAGE_MAP(CSolDockBar, CDockBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CSolDockOuterBar, CSolDockBar)
END_MESSAGE_MAP()

namespace {

// Set only when registration succeeds, so a failed attempt is tried again by the next constructor
// or PreCreateWindow.
bool g_bDockBarClassRegistered = false;

struct Side {
  UINT nID;
  DWORD dwAlign;
};
// The order matters: CreateNextRing and CompactRings keep arrays of four indexed like this table,
// and CreateNextRing takes index 3, the right side, as the last dock bar of a ring in Z order.
const Side kSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                       {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                       {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                       {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};
constexpr DWORD kDockBarWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr UINT kRepositionFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// Null goes in and comes out as null, so callers can pass the result of a lookup straight in.
CSolDockBar* AsSolDockBar(CWnd* p) {
  return p && p->IsKindOf(RUNTIME_CLASS(CSolDockBar)) ? static_cast<CSolDockBar*>(p) : nullptr;
}

CSolControlBar* AsSolBar(CControlBar* p) {
  return p && p->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(p) : nullptr;
}

// A line along the edge of r next to a dock bar of the side.
CRect EdgeLine(const CRect& r, UINT nID) {
  // For r = (0, 24, 800, 600) the top gives the line (0, 24)-(800, 24) and the left gives (0,
  // 24)-(0, 600). The result has no thickness, so it is an empty rectangle by IsRectEmpty. The
  // right side is the default, which also takes any other ID.
  switch (nID) {
    case AFX_IDW_DOCKBAR_TOP:
      return CRect(r.left, r.top, r.right, r.top);
    case AFX_IDW_DOCKBAR_BOTTOM:
      return CRect(r.left, r.bottom, r.right, r.bottom);
    case AFX_IDW_DOCKBAR_LEFT:
      return CRect(r.left, r.top, r.left, r.bottom);
    default:
      return CRect(r.right, r.top, r.right, r.bottom);
  }
}

// The frame's toolkit dock bars (not those inside containers).
std::vector<CSolDockBar*> FrameDockBars(CFrameWnd* pFrame) {
  // A snapshot rather than a live walk: callers create rings from what they find, and each new
  // dock bar changes the frame's list.
  std::vector<CSolDockBar*> out;
  if (!pFrame) return out;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (CSolDockBar* pDock = AsSolDockBar(pBar))
      if (pDock->m_hWnd) out.push_back(pDock);
  }
  return out;
}

}  // namespace

bool CSolDockBar::RegisterDockBarClass() {
  if (g_bDockBarClassRegistered) return true;
  WNDCLASSW wc = {};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  // The class needs no procedure of its own, because MFC subclasses the window on creation and
  // routes its messages to WindowProc.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  g_bDockBarClassRegistered = AfxRegisterClass(&wc) != FALSE;
  return g_bDockBarClassRegistered;
}

CSolDockBar::CSolDockBar(int nRingNo)
    : m_bLayoutSuspended(false),
      m_nRingNo(nRingNo),
      m_pOuterDockBar(nullptr),
      m_pInnerDockBar(nullptr),
      m_rcLastLayout(0, 0, 0, 0),
      m_pAutoHideArea(nullptr),
      m_bInNestedRecalc(false) {
  RegisterDockBarClass();
}

// The neighbours must not keep pointers to a deleted dock bar. By now the links are usually gone
// through WM_DESTROY, and a second call does nothing.
CSolDockBar::~CSolDockBar() { UnlinkRings(); }

// The outer bar is ring 0. Its constructor also publishes its runtime class in the toolkit's
// shared table.
CSolDockOuterBar::CSolDockOuterBar() : CSolDockBar(0) {
  CSolToolkitClasses::Get().pDockOuterBar = RUNTIME_CLASS(CSolDockOuterBar);
}

BOOL CSolDockBar::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!RegisterDockBarClass() || !CDockBar::PreCreateWindow(cs)) return FALSE;
  // Set after the base call, so that the toolkit's class replaces whatever class the base chose.
  cs.lpszClass = kClassName;
  return TRUE;
}

BOOL CSolDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!CDockBar::Create(pParentWnd, dwStyle, nID)) return FALSE;
  // A strip of no thickness along its edge until the first layout.
  CRect rc;
  // In a client area of 800 by 600 the bottom dock bar starts as (0, 600)-(800, 600) and the left
  // one as (0, 0)-(0, 600). Other IDs keep the whole client area.
  pParentWnd->GetClientRect(&rc);
  switch (nID) {
    case AFX_IDW_DOCKBAR_TOP:
      rc.bottom = rc.top;
      break;
    case AFX_IDW_DOCKBAR_BOTTOM:
      rc.top = rc.bottom;
      break;
    case AFX_IDW_DOCKBAR_LEFT:
      rc.right = rc.left;
      break;
    case AFX_IDW_DOCKBAR_RIGHT:
      rc.left = rc.right;
      break;
    default:
      break;
  }
  MoveWindow(&rc, FALSE);
  // A child of a mirrored frame inherits the right-to-left layout. It is taken off here because
  // rows are computed in left-to-right coordinates; OnSizeParent does the swapping of sides
  // instead.
  if (GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING))
    ModifyStyleEx(WS_EX_LAYOUTRTL | WS_EX_RTLREADING, 0, SWP_FRAMECHANGED);
  return TRUE;
}

BOOL CSolDockBar::DestroyWindow() {
  // Windows destroys children along with their parent, so the docked bars are first handed back to
  // the dock site.
  DetachAllBars();
  return CDockBar::DestroyWindow();
}

// Cuts this dock bar out without joining its neighbours to each other; RemoveFromRings does the
// joining. A neighbour's pointer is cleared only if it still points here, so a link already
// redirected is left intact. The pointers end up null, which makes repeated calls from WM_DESTROY,
// WM_NCDESTROY and the destructor harmless.
void CSolDockBar::UnlinkRings() {
  if (m_pInnerDockBar && m_pInnerDockBar->m_pOuterDockBar == this) m_pInnerDockBar->m_pOuterDockBar = nullptr;
  if (m_pOuterDockBar && m_pOuterDockBar->m_pInnerDockBar == this) m_pOuterDockBar->m_pInnerDockBar = nullptr;
  m_pInnerDockBar = m_pOuterDockBar = nullptr;
}

LRESULT CSolDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      EnableToolTips(TRUE);
      break;
    // Reached also when the parent window is destroyed, in which case DestroyWindow of this class
    // never runs. After an ordinary DestroyWindow the array is already cleared and this finds
    // nothing more to detach.
    case WM_DESTROY:
      DetachAllBars();
      UnlinkRings();
      break;
    case WM_NCDESTROY:
      UnlinkRings();
      break;
    // Reports the background as erased; DoPaint fills the area between the bars, so an erase here
    // would only add flicker.
    case WM_ERASEBKGND:
      return TRUE;
    // Returning 0 without the default handling makes the client area cover the whole window,
    // leaving no border to draw.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
      return 0;
    case WM_HELPHITTEST:
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // Whether the layout moves the dock bar's corner (not only its size).
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      m_bCornerMoving = false;
      if (pos && !(pos->flags & SWP_NOMOVE) && m_hWnd) {
        CRect rc;
        GetWindowRect(&rc);
        // A child's WINDOWPOS holds coordinates in the parent's client area, so the window
        // rectangle has to be converted before the two are compared.
        if (CWnd* pParent = GetParent()) pParent->ScreenToClient(&rc);
        m_bCornerMoving = rc.left != pos->x || rc.top != pos->y;
      }
      break;
    }
    case WM_WINDOWPOSCHANGED: {
      const LRESULT result = CDockBar::WindowProc(message, wParam, lParam);
      // A dock bar moved by the frame's layout (a ring taking the place of a column hidden
      // beside it) repaints with its bars: the frame may erase the place it moved to after the
      // move, over bars that would otherwise keep the pixels they brought along.
      if (m_bCornerMoving && (GetStyle() & WS_VISIBLE) && GetDockedVisibleCount() > 0)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
      m_bCornerMoving = false;
      return result;
    }
    case WM_CANCELMODE: {
      const LRESULT result = CDockBar::WindowProc(message, wParam, lParam);
      // A menu tracked over the frame goes with the mode, unless help mode is what ends.
      if (!IsFrameInHelpMode(this)) CSolPopupMenuWnd::CancelMenuTracking();
      return result;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_THEMECHANGED: {
      const LRESULT result = CDockBar::WindowProc(message, wParam, lParam);
      // The frame-edge dock bars pass the change on to the painting and the commands.
      if (!IsKindOf(RUNTIME_CLASS(CSolDockOuterBar))) return result;
      if (message == WM_SYSCOLORCHANGE) {
        g_PaintManager.OnSysColorChange(this);
        g_CmdManager.OnSysColorChange(this);
      } else if (message == WM_SETTINGCHANGE) {
        g_PaintManager.OnSettingChange(this, wParam, lParam);
        g_CmdManager.OnSettingChange(this, wParam, lParam);
      } else if (message == WM_DISPLAYCHANGE) {
        g_PaintManager.OnDisplayChange(this, int(wParam), CSize(LOWORD(lParam), HIWORD(lParam)));
      } else {
        g_PaintManager.OnThemeChanged(this, wParam, lParam);
      }
      return result;
    }
    default:
      break;
  }
  return CDockBar::WindowProc(message, wParam, lParam);
}

// Takes this dock bar's share of the frame's remaining area. The base class does the work and
// shrinks layout->rect; this method wraps it to handle mirrored frames and to remember the line
// where the next ring begins.
LRESULT CSolDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  if (m_bLayoutSuspended) return 0;
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  if (!layout) return 0;
  // A right-to-left frame shows its left dock bar on the right and its right one on the left.
  const DWORD dwSaved = m_dwStyle;
  CWnd* pFrame = GetParent();
  const bool bMirrored = pFrame && (pFrame->GetExStyle() & WS_EX_LAYOUTRTL) && (m_dwStyle & CBRS_ORIENT_VERT);
  // CBRS_ORIENT_VERT holds both the left and the right alignment bit, so the XOR turns left into
  // right and right into left. The base class reads the side from m_dwStyle, hence the temporary
  // change and the restore straight after the call.
  if (bMirrored) m_dwStyle ^= CBRS_ORIENT_VERT;
  const LRESULT result = CDockBar::OnSizeParent(wParam, lParam);
  m_dwStyle = dwSaved;
  UINT nID = UINT(GetDlgCtrlID());
  // The control ID itself never changes; only this local copy is swapped, so that EdgeLine looks
  // at the side where the bar is really shown.
  if (bMirrored) nID = nID == AFX_IDW_DOCKBAR_LEFT ? AFX_IDW_DOCKBAR_RIGHT : AFX_IDW_DOCKBAR_LEFT;
  if (!(m_dwStyle & CBRS_ALIGN_ANY) || UINT(GetDlgCtrlID()) == AFX_IDW_DOCKBAR_FLOAT) return result;
  // Without a deferred-position handle the frame is only asking for sizes, and nothing has moved
  // that would need repainting.
  if (layout->hDWP) Invalidate(TRUE);
  // Where the next ring would start: the edge of what is left, in screen coordinates.
  CRect line = EdgeLine(CRect(layout->rect), nID);
  if (pFrame) pFrame->ClientToScreen(&line);
  m_rcLastLayout = line;
  return result;
}

// Gives the bar this dock bar's alignment, all four borders and the floating bit if this dock bar
// floats. The other style bits, such as the sizing ones, stay as they were.
void CSolDockBar::ApplyDockStyle(CControlBar* pBar) const {
  DWORD dwStyle = pBar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING);
  dwStyle |= (m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
  if (m_bFloating) dwStyle |= CBRS_FLOATING;
  pBar->SetBarStyle(dwStyle);
}

// ---- layout ------------------------------------------------------------------------------

CSize CSolDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) { return LayoutRows(bStretch, bHorz, false); }

// Differs from the ring version in the last argument: ring 0 uses the outer row rules and reads
// and writes the bars' layout records.
CSize CSolDockOuterBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  return LayoutRows(bStretch, bHorz, true);
}

// Describes one bar to the row rules in terms of length along the row and thickness across it, so
// the same rules serve horizontal and vertical dock bars. A hidden bar leaves the item at its
// defaults and hasRecord unset, and WriteLayoutRecord then leaves its record alone.
void CSolDockBar::ReadLayoutItem(CControlBar* pBar, bool bHorz, bool bRecords, kv::toolkit::DockRowItem& it,
                                 CRect* pCurrent) {
  it = kv::toolkit::DockRowItem();
  it.visible = pBar->IsVisible() != FALSE;
  if (!it.visible) return;
  const DWORD style = pBar->GetBarStyle();
  // A floating bar of dynamic size is measured at its most recent width, a bar with horizontal
  // orientation as docked horizontally, and the rest as docked vertically. The floating test comes
  // first because such a bar may carry orientation bits too.
  const DWORD mode = (style & CBRS_SIZE_DYNAMIC) && (style & CBRS_FLOATING) ? (LM_HORZ | LM_MRUWIDTH)
                     : (style & CBRS_ORIENT_HORZ)                           ? (LM_HORZ | LM_HORZDOCK)
                                                                            : LM_VERTDOCK;
  const CSize pref = pBar->CalcDynamicLayout(-1, mode);
  it.prefLength = std::max<LONG>(bHorz ? pref.cx : pref.cy, 0);
  it.prefThickness = std::max<LONG>(bHorz ? pref.cy : pref.cx, 0);
  CRect rcWindow(0, 0, 0, 0), rcClient(0, 0, 0, 0);
  if (pBar->m_hWnd) {
    pBar->GetWindowRect(&rcWindow);
    pBar->GetClientRect(&rcClient);
  }
  // The least length is the window's non-client part plus the bar's own minimum. A window 106 wide
  // with a client area of 100 and a minimum width of 40 gives 46. A bar that is not a
  // CSolControlBar counts with the non-client part alone.
  int minLength = bHorz ? rcWindow.Width() - rcClient.Width() : rcWindow.Height() - rcClient.Height();
  CSolControlBar* pSol = AsSolBar(pBar);
  const bool bResizable = pSol && !pSol->IsFixedMode();
  if (pSol) minLength += bHorz ? pSol->GetMinWidth() : pSol->GetMinHeight();
  it.minLength = std::max(minLength, 0);
  it.mayWrap = !bResizable;
  it.uniformThickness = pSol && pSol->ReservedQuery();
  // From here on the rectangle is in this dock bar's client coordinates, as the row rules and the
  // remembered places expect.
  ScreenToClient(&rcWindow);
  it.currentStart = bHorz ? rcWindow.left : rcWindow.top;
  it.currentLength = bHorz ? rcWindow.Width() : rcWindow.Height();
  if (pCurrent) *pCurrent = rcWindow;
  // A frame-edge row keeps the bars' priorities and remembered places in their records.
  if (const CSolControlBar::LayoutMemory* pRecord = bRecords && pSol ? pSol->GetLayoutRecord() : nullptr) {
    it.hasRecord = true;
    it.rowOrder = pRecord->m_nRowOrder;
    it.lastLength = bHorz ? pRecord->m_nLastHorzLength : pRecord->m_nLastVertLength;
    const CRect last(pRecord->m_rcLastDocked);
    if (!last.IsRectEmpty()) {
      it.hasLastDocked = true;
      it.lastDockedStart = bHorz ? last.left : last.top;
      it.lastDockedLength = bHorz ? last.Width() : last.Height();
    }
  }
}

// Stores what the row rules decided, so that the next ReadLayoutItem starts from it. Only the
// length that fits the current orientation is written; the other one survives for when the bar is
// docked on a side that runs the other way.
void CSolDockBar::WriteLayoutRecord(CControlBar* pBar, const kv::toolkit::DockRowItem& it,
                                    const CRect& current, bool bHorz) {
  CSolControlBar* pSol = AsSolBar(pBar);
  CSolControlBar::LayoutMemory* pRecord = it.hasRecord && pSol ? pSol->GetLayoutRecord() : nullptr;
  if (!pRecord) return;
  pRecord->m_nRowOrder = it.rowOrder;
  (bHorz ? pRecord->m_nLastHorzLength : pRecord->m_nLastVertLength) = it.lastLength;
  if (!it.hasLastDocked) return;
  // The remembered place keeps its position across the row; an empty one starts as the bar's
  // window.
  CRect last(pRecord->m_rcLastDocked);
  if (last.IsRectEmpty()) last = current;
  // A length below 1 would leave an empty rectangle, which ReadLayoutItem takes as no remembered
  // place. A start of 30 with length 0 is therefore stored as 30 to 31, and the size across the
  // row gets the same minimum below.
  const int length = std::max(it.lastDockedLength, 1);
  if (bHorz) {
    last.left = it.lastDockedStart;
    last.right = it.lastDockedStart + length;
    if (last.Height() <= 0) last.bottom = last.top + 1;
  } else {
    last.top = it.lastDockedStart;
    last.bottom = it.lastDockedStart + length;
    if (last.Width() <= 0) last.right = last.left + 1;
  }
  pRecord->m_rcLastDocked = last;
}

int CSolDockBar::AvailableLength(bool bHorz) const {
  CSize avail = m_rectLayout.Size();
  // m_rectLayout is empty outside the frame's layout pass; the frame's whole client area then
  // stands in for the space available.
  if (m_rectLayout.IsRectEmpty()) {
    CRect rc(0, 0, 0, 0);
    if (CWnd* pFrame = GetParentFrame()) pFrame->GetClientRect(&rc);
    avail = rc.Size();
  }
  return std::max<LONG>(bHorz ? avail.cx : avail.cy, 0);
}

// Works in stages: measure each bar, turn the array into a list of codes, let the row rules fill
// in the items, then move the windows. In ring dock bars the rules may also add row breaks to the
// list, which are copied back to the array. Returns the size needed, and in a query moves nothing.
CSize CSolDockBar::LayoutRows(BOOL bStretch, BOOL bHorzArg, bool bOuter) {
  // A floating dock bar is laid out in horizontal rows whatever orientation the caller asks for.
  const bool bHorz = m_bFloating || bHorzArg;
  // The bars' own sizes first: a resizable bar's row fitting may start rows of its own.
  std::vector<CControlBar*> order;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (CControlBar* pBar = GetDockedControlBar(int(i))) order.push_back(pBar);
  std::vector<kv::toolkit::DockRowItem> items(order.size());
  std::vector<CRect> current(order.size(), CRect(0, 0, 0, 0));
  AFX_SIZEPARENTPARAMS probe = {};
  for (size_t k = 0; k < order.size(); k++) ReadLayoutItem(order[k], bHorz, bOuter, items[k], &current[k]);
  std::vector<int> entries;
  std::vector<void*> placeholders;
  // Each array slot becomes one number: a bar its index in order, an empty slot kRowBreak, and the
  // n-th placeholder -2 - n. The slots null, A, placeholder, B, null become break, 0, -2, 1,
  // break. This works only while kRowBreak lies between the placeholder codes and the bar indexes.
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++) {
    void* p = m_arrBars[i];
    if (!p) {
      entries.push_back(kv::toolkit::kRowBreak);
    } else if (IsPlaceholder(p)) {
      entries.push_back(-2 - int(placeholders.size()));
      placeholders.push_back(p);
    } else {
      const auto it = std::find(order.begin(), order.end(), static_cast<CControlBar*>(p));
      // A pointer that GetDockedControlBar did not return is carried through as a placeholder, so
      // a rebuild of the array does not lose it.
      entries.push_back(it == order.end() ? -2 - int(placeholders.size()) : int(it - order.begin()));
      if (it == order.end()) placeholders.push_back(p);
    }
  }
  const int availAlong = AvailableLength(bHorz);
  kv::toolkit::DockExtent extent;
  if (bOuter) {
    extent =
        kv::toolkit::LayoutOuterDockBar(entries, items, availAlong, m_bFloating, bStretch != FALSE).extent;
  } else {
    extent = kv::toolkit::LayoutRingDockBar(entries, items, availAlong, m_bFloating, bStretch != FALSE);
    if (entries.size() != size_t(m_arrBars.GetSize())) {
      // Rows wrapped: the array takes the new row breaks.
      m_arrBars.RemoveAll();
      // Decodes the numbers back to pointers; a code of -3 gives -2 - (-3) = 1, the second
      // placeholder. Clearing the array first loses nothing, since order and placeholders still
      // hold the pointers.
      for (int e : entries) {
        if (e == kv::toolkit::kRowBreak)
          m_arrBars.Add(nullptr);
        else if (e < kv::toolkit::kRowBreak)
          m_arrBars.Add(placeholders[size_t(-2 - e)]);
        else
          m_arrBars.Add(order[size_t(e)]);
      }
    }
  }
  if (bOuter)
    for (size_t k = 0; k < order.size(); k++) WriteLayoutRecord(order[k], items[k], current[k], bHorz);
  HDWP hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos(int(order.size()) + 1);
  probe.hDWP = hDWP;
  for (size_t k = 0; k < order.size(); k++) {
    CControlBar* pBar = order[k];
    const kv::toolkit::DockRowItem& it = items[k];
    if (it.visible && hDWP && pBar->m_hWnd) {
      // With start 10, length 50, across 24 and thickness 20, a horizontal row gives (10, 24)-(60,
      // 44) and a vertical one (24, 10)-(44, 60).
      const CRect rc = bHorz ? CRect(it.start, it.across, it.start + it.length, it.across + it.thickness)
                             : CRect(it.across, it.start, it.across + it.thickness, it.start + it.length);
      CRect cur;
      pBar->GetWindowRect(&cur);
      ScreenToClient(&cur);
      if (rc != cur) {
        // The dock context remembers the last docked place in screen coordinates, for a later
        // return from floating. A floating bar must not overwrite it with its place inside the
        // mini frame.
        if (pBar->m_pDockContext && !(pBar->GetBarStyle() & CBRS_FLOATING)) {
          CRect rcScreen = rc;
          ClientToScreen(&rcScreen);
          pBar->m_pDockContext->m_rectMRUDockPos = rcScreen;
        }
        hDWP = ::DeferWindowPos(hDWP, pBar->m_hWnd, nullptr, rc.left, rc.top, std::max(rc.Width(), 0),
                                std::max(rc.Height(), 0), kRepositionFlags);
      }
      probe.hDWP = hDWP;
    }
    pBar->RecalcDelayShow(&probe);
  }
  if (hDWP) ::EndDeferWindowPos(hDWP);
  // Runs after the batch has been applied, because the containers' inner dock bars have to see the
  // new sizes of their parents.
  if (!m_bLayoutQuery) RecalcNestedLayout();
  // Turns the extent along and across the rows back into width and height.
  return bHorz ? CSize(extent.along, extent.across) : CSize(extent.across, extent.along);
}

namespace {

// The dynamic dock bars of the containers in the array (as windows: a collapse may destroy one
// while the others are visited).
std::vector<HWND> NestedDockBars(const CDockBar* pDock) {
  std::vector<HWND> nested;
  // Starts at 1 because entry 0 is the leading row break.
  for (INT_PTR i = 1; i < pDock->m_arrBars.GetSize(); i++) {
    CControlBar* pBar = pDock->GetDockedControlBar(int(i));
    if (pBar && pBar->IsKindOf(RUNTIME_CLASS(CSolDynControlBar))) {
      CSolDockDynBar* pInner = static_cast<CSolDynControlBar*>(pBar)->m_pInnerDockBar;
      if (pInner && pInner->m_hWnd) nested.push_back(pInner->m_hWnd);
    }
  }
  return nested;
}

CSolDockBar* LiveDockBar(HWND hWnd) {
  // The handle may have died since the list was made. FromHandlePermanent returns just objects
  // that already exist, so no temporary wrapper is made for a window without one.
  CWnd* pWnd = ::IsWindow(hWnd) ? CWnd::FromHandlePermanent(hWnd) : nullptr;
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CSolDockBar)) ? static_cast<CSolDockBar*>(pWnd) : nullptr;
}

}  // namespace

void CSolDockBar::RecalcNestedLayout() {
  // Moving the nested windows can lead back here; the flag stops the second entry, and the running
  // pass finishes the work.
  if (m_bLayoutSuspended || m_bInNestedRecalc) return;
  m_bInNestedRecalc = true;
  for (HWND h : NestedDockBars(this))
    if (CSolDockBar* p = LiveDockBar(h)) p->RecalcNestedLayout();
  m_bInNestedRecalc = false;
}

void CSolDockBar::CollapseNestedContainers() {
  if (m_bLayoutSuspended) return;
  for (HWND h : NestedDockBars(this))
    if (CSolDockBar* p = LiveDockBar(h)) p->CollapseNestedContainers();
}

// ---- docking -----------------------------------------------------------------------------

void CSolDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) { DockControlBarAt(pBar, lpRect, false); }

// Keeps the base class's signature for callers that know only CDockBar, and asks for a delayed
// layout of the frame.
BOOL CSolDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder) {
  return RemoveBarEntry(pBar, nPosExclude, nAddPlaceHolder, true);
}

// Moves a bar into this dock bar, either at a screen rectangle or, without one, in a new last row.
// The order is deliberate: the new entry goes into the array first, then the window changes
// parent, then the old entry is removed. The frame is asked to lay out at the end, so the
// positions set here are provisional.
void CSolDockBar::DockControlBarAt(CControlBar* pBar, const RECT* lpScreenRect, bool bMoveToRect) {
  if (!pBar || !pBar->m_hWnd || !m_hWnd) return;
  CRect rcBar;
  pBar->GetWindowRect(&rcBar);
  // A bar that is already here and is given no rectangle, or the one it occupies, has nothing to
  // change.
  if (pBar->m_pDockBar == this && (!lpScreenRect || rcBar == CRect(*lpScreenRect))) return;
  if (m_bFloating && (pBar->m_dwDockStyle & CBRS_FLOAT_MULTI)) m_dwStyle |= CBRS_FLOAT_MULTI;
  // The dock bar takes over the sizing bits of the bar docked last.
  m_dwStyle = (m_dwStyle & ~(CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC)) |
              (pBar->GetBarStyle() & (CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC));
  if (!(m_dwStyle & CBRS_FLOAT_MULTI)) {
    CString title;
    pBar->GetWindowText(title);
    SetWindowText(title.GetString());
  }
  ApplyDockStyle(pBar);
  // A bar docked anew remembers its new place, not the one it had before.
  if (CSolControlBar* pSol = AsSolBar(pBar))
    if (CSolControlBar::LayoutMemory* pRecord = pSol->GetLayoutRecord())
      ::SetRectEmpty(&pRecord->m_rcLastDocked);
  CDockBar* pOld = pBar->m_pDockBar;
  bool bHidden = false;
  // A visible bar that changes dock bars stays hidden during the move; bHidden makes the last
  // steps show it again.
  if (pOld && pOld != this && (pBar->GetStyle() & WS_VISIBLE)) {
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    bHidden = true;
  }
  int nPos = -1;
  if (lpScreenRect) {
    CRect rect(*lpScreenRect);
    ScreenToClient(&rect);
    nPos = Insert(pBar, rect, rect.CenterPoint());
    // A whole-row fixed bar beside the new place keeps its row.
    if (CSolControlBar* pPrev = AsSolBar(GetDockedControlBar(nPos - 1)))
      if (pPrev->IsFixedDockStyle() && pPrev->OccupiesWholeRow())
        m_arrBars.InsertAt(nPos++, static_cast<void*>(nullptr));
    // nPos still names the new bar after the insertion above: with W filling its row, break, W, X,
    // break has X at 2 and turns into break, W, break, X, break with X at 3.
    if (CSolControlBar* pNext = AsSolBar(GetDockedControlBar(nPos + 1)))
      if (pNext->IsFixedDockStyle() && pNext->OccupiesWholeRow())
        m_arrBars.InsertAt(nPos + 1, static_cast<void*>(nullptr));
    pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  } else {
    // The array already ends in a break, so the bar and one more break form a complete row of
    // their own.
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
    pBar->SetWindowPos(nullptr, -::GetSystemMetrics(SM_CXBORDER) * 2, -::GetSystemMetrics(SM_CYBORDER) * 2, 0,
                       0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
  if (::GetParent(pBar->m_hWnd) != m_hWnd) {
    CSolControlBar* pSol = AsSolBar(pBar);
    if (pSol && pSol->IsFixedMode() && pSol->IsFixedDockStyle()) {
      CFrameWnd* pMini = pSol->GetParentFrame();
      if (pMini && pMini != pSol->m_pDockSite && pMini->m_hWnd) {
        pMini->ShowWindow(SW_HIDE);
        CSolPaintManager::PassPaintMessages();
      }
    }
    pBar->SetParent(this);
  }
  // Set before the removal below: RemoveBarEntry of the old dock bar clears the pointer only if it
  // still names that dock bar, and must not undo the new owner.
  pBar->m_pDockBar = this;
  if (pOld == this) {
    // For a moment the bar is in the array twice. Excluding nPos makes the search find the old
    // entry, and a non-negative exclusion also keeps m_pDockBar from being cleared.
    RemoveBarEntry(pBar, nPos, 0, true);
  } else if (CSolDockBar* pOldSol = AsSolDockBar(pOld)) {
    // Read before the removal, because taking the last bar out of a floating dock bar destroys its
    // mini frame and the dock bar with it. For the same reason pOldSol is used afterwards only if
    // it was not floating.
    const bool bFloatingOld = pOldSol->m_bFloating;
    pOldSol->RemoveBarEntry(pBar, -1, (m_bFloating && !bFloatingOld) ? 1 : 0, false);
    if (!bFloatingOld && !m_bLayoutSuspended) pOldSol->CollapseNestedContainers();
  } else if (pOld) {
    pOld->RemoveControlBar(pBar, -1, (m_bFloating && !pOld->m_bFloating) ? 1 : 0);
  }
  pBar->m_pDockBar = this;
  if (!bHidden && bMoveToRect && lpScreenRect) {
    CRect rect(*lpScreenRect);
    ScreenToClient(&rect);
    pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  }
  RemovePlaceholder(pBar, true, nullptr);
  // A bar that fills its row is alone in it.
  if (CSolControlBar* pSol = AsSolBar(pBar); pSol && pSol->OccupiesWholeRow()) {
    const int pos = FindBar(pBar);
    const bool bBefore = pos > 1 && m_arrBars[pos - 1] != nullptr;
    const bool bAfter = pos + 1 < m_arrBars.GetSize() && m_arrBars[pos + 1] != nullptr;
    // With neighbours on both sides the bar moves to a row ahead of them. For break, A, X, B,
    // break the row starts at 1, and the result is break, X, break, A, B, break. With a neighbour
    // on one side only, a single break between the two is enough.
    if (bAfter && bBefore) {
      int rowStart = pos;
      while (rowStart > 0 && m_arrBars[rowStart - 1]) rowStart--;
      m_arrBars.RemoveAt(pos);
      m_arrBars.InsertAt(rowStart, static_cast<void*>(nullptr));
      m_arrBars.InsertAt(rowStart, pBar);
    } else if (bAfter) {
      m_arrBars.InsertAt(pos + 1, static_cast<void*>(nullptr));
    } else if (bBefore) {
      m_arrBars.InsertAt(pos, static_cast<void*>(nullptr));
    }
  }
  if (bHidden)
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  if (CFrameWnd* pFrame = GetDockingFrame()) {
    pFrame->DelayRecalcLayout(TRUE);
    pFrame->PostMessage(WM_USER + 100, 0, 0);
  }
}

// Takes a bar's entry out of the array. With nAddPlaceholder 1 the slot is turned into a
// placeholder, with 0 the entry goes and one placeholder for the bar is looked for and removed as
// well, and with -1 only the entry goes. A floating dock bar left without visible bars also hides
// or destroys its mini frame, so callers must not count on this object afterwards.
BOOL CSolDockBar::RemoveBarEntry(CControlBar* pBar, int nPosExclude, int nAddPlaceholder, bool bDelayRecalc) {
  if (!pBar) return FALSE;
  // A resizable bar finds its place by the splitters, not by a placeholder.
  if (CSolControlBar* pSol = AsSolBar(pBar); pSol && !pSol->IsFixedDockStyle()) nAddPlaceholder = 0;
  const int nPos = FindBar(pBar, nPosExclude);
  if (nPos > 0) {
    const UINT nID = pBar->m_hWnd ? UINT(pBar->GetDlgCtrlID()) : 0;
    if (nAddPlaceholder == 1 && nID != 0 && nID < 0x10000) {
      void* placeholder = PlaceholderOf(nID);
      m_arrBars[nPos] = placeholder;
      // One placeholder per bar is enough: if this dock bar already holds another for the same ID,
      // the older one stays and this slot is dropped.
      if (FindBar(placeholder, nPos) > 0) RemoveEntryAt(nPos);
    } else {
      RemoveEntryAt(nPos);
      if (nAddPlaceholder != -1) RemovePlaceholder(pBar, true, nullptr);
    }
  }
  if (pBar->m_pDockBar == this && nPosExclude < 0) pBar->m_pDockBar = nullptr;
  if (!pBar->m_pDockContext) return FALSE;
  if (!m_bFloating || GetDockedVisibleCount() > 0) {
    if (bDelayRecalc)
      if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->DelayRecalcLayout(TRUE);
    return TRUE;
  }
  CWnd* pMini = GetParent();
  if (pMini && pMini->m_hWnd) {
    // Entries that remain belong to hidden bars, which still need their mini frame; it is hidden
    // rather than destroyed.
    if (GetDockedCount() > 0)
      pMini->ShowWindow(SW_HIDE);
    else
      pMini->DestroyWindow();  // this dock bar goes with it
  }
  return TRUE;
}

// Accepts either a bar or a placeholder value taken from the array. A bar is translated through
// its control ID, so one without a window, or with an ID of 0 or beyond 16 bits, has no
// placeholder to remove. This dock bar is searched first, then the frame's others if asked, and
// the search ends at the first match.
void CSolDockBar::RemovePlaceholder(const void* pBarOrId, bool bSearchFrame, bool* pbRemoved) {
  if (pbRemoved) *pbRemoved = false;
  if (!pBarOrId) return;
  const void* placeholder = pBarOrId;
  if (!IsPlaceholder(pBarOrId)) {
    auto* pBar = static_cast<const CControlBar*>(pBarOrId);
    const UINT nID = pBar->m_hWnd ? UINT(::GetDlgCtrlID(pBar->m_hWnd)) : 0;
    if (nID == 0 || nID >= 0x10000) return;
    placeholder = PlaceholderOf(nID);
  }
  const int nPos = FindBar(placeholder);
  if (nPos > 0) {
    RemoveEntryAt(nPos);
    if (pbRemoved) *pbRemoved = true;
    return;
  }
  if (!bSearchFrame) return;
  CFrameWnd* pFrame = GetDockingFrame();
  if (!pFrame) return;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* pOther = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (pOther == this || !pOther->IsKindOf(RUNTIME_CLASS(CDockBar))) continue;
    auto* pDock = static_cast<CDockBar*>(pOther);
    const int nOther = pDock->FindBar(placeholder);
    if (nOther > 0) {
      pDock->RemoveEntryAt(nOther);
      if (pbRemoved) *pbRemoved = true;
      return;
    }
  }
}

void CSolDockBar::RemoveAllPlaceholders(bool bSearchFrame) {
  // Collected beforehand, since each removal shifts the entries that follow.
  std::vector<void*> list;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (IsPlaceholder(m_arrBars[i])) list.push_back(m_arrBars[i]);
  for (void* p : list) RemovePlaceholder(p, bSearchFrame, nullptr);
}

void CSolDockBar::DockControlBarInEdgeRow(CControlBar* pBar, bool bInnerSide) {
  if (!pBar || !pBar->m_hWnd || !m_hWnd) return;
  const UINT nID = UINT(GetDlgCtrlID());
  // Rows run from left to right and from top to bottom, so at the right and bottom edges the first
  // row is the one facing the frame's interior. At the top and left edges that is the last row,
  // which is why bFirstRow stays false there.
  DockControlBarAsRow(pBar, bInnerSide && (nID == AFX_IDW_DOCKBAR_RIGHT || nID == AFX_IDW_DOCKBAR_BOTTOM));
}

void CSolDockBar::DockControlBarAsRow(CControlBar* pBar, bool bFirstRow) {
  if (!pBar || !pBar->m_hWnd || !m_hWnd) return;
  const UINT nID = UINT(GetDlgCtrlID());
  const int nPos = FindBar(pBar);
  // A bar already in this dock bar only changes its slot and keeps its parent and style. At
  // position 1 it is left where it is, even when the last row was asked for.
  if (nPos > 0) {
    if (nPos == 1) return;
    RemoveEntryAt(nPos);
  } else {
    pBar->ShowWindow(SW_HIDE);
    pBar->SetParent(this);
    ApplyDockStyle(pBar);
    if (CDockBar* pOld = pBar->m_pDockBar) {
      if (CSolDockBar* pOldSol = AsSolDockBar(pOld); pOldSol && !pOld->m_bFloating) {
        pOldSol->RemoveBarEntry(pBar, -1, 0, true);
        pOldSol->CollapseNestedContainers();
      } else {
        pOld->RemoveControlBar(pBar, -1, 0);
      }
    }
  }
  if (bFirstRow) {
    // Both insertions are at 1, so the break goes in first and ends up behind the bar.
    m_arrBars.InsertAt(1, static_cast<void*>(nullptr));
    m_arrBars.InsertAt(1, pBar);
  } else {
    // For a newcomer the closing break is dropped: break, A, break becomes break, A, X, break. A
    // bar that was already in this dock bar keeps the break and starts a row of its own.
    if (m_arrBars.GetSize() > 1 && m_arrBars[m_arrBars.GetSize() - 1] == nullptr &&
        m_arrBars[m_arrBars.GetSize() - 2] != nullptr && nPos <= 0)
      m_arrBars.RemoveAt(m_arrBars.GetSize() - 1);  // joins the last row
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
  }
  pBar->m_pDockBar = this;
  if (pBar->m_pDockContext) pBar->m_pDockContext->m_uMRUDockID = nID;
  pBar->SetWindowPos(
      nullptr, 0, 0, 0, 0,
      SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  // Taking the bar from its old dock bar may have emptied a ring, which is now removed and the
  // later ones renumbered.
  CheckRings();
}

void CSolDockBar::DetachAllBars() {
  // Reparenting the bars can trigger layouts, which must not run on a half-emptied array.
  m_bLayoutSuspended = true;
  CFrameWnd* pSite = m_pDockSite;
  // Counts down because RemoveAt shifts the later entries. The first and last entries are left
  // alone, as they are the breaks that frame the array.
  for (INT_PTR i = m_arrBars.GetSize() - 2; i >= 1; i--) {
    if (CControlBar* pBar = GetDockedControlBar(int(i))) {
      CSolControlBar* pSol = AsSolBar(pBar);
      // Marks the toolkit bar as being repositioned while its parent changes; the flag is taken
      // off again right after.
      if (pSol) pSol->m_nTrackFlags |= CSolControlBar::kInReposition;
      pBar->m_pDockBar = nullptr;
      if (pSite && pSite->m_hWnd && pBar->m_hWnd && ::GetParent(pBar->m_hWnd) != pSite->m_hWnd)
        pBar->SetParent(pSite);
      if (pSol) pSol->m_nTrackFlags &= ~CSolControlBar::kInReposition;
    }
    m_arrBars.RemoveAt(i);
  }
  if (m_arrBars.GetSize() < 2) m_arrBars.Add(nullptr);
  m_bLayoutSuspended = false;
}

// ---- rings -------------------------------------------------------------------------------

bool CSolDockBar::IsEmpty() const {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (m_arrBars[i]) return false;
  return true;
}

void CSolDockBar::CheckRings() {
  if (!m_bLayoutSuspended) CompactRings(GetDockingFrame());
}

// Returns the number of the ring inside this one, or 0 if none could be made.
int CSolDockBar::EnsureInnerRing() {
  if (m_pInnerDockBar) return m_nRingNo + 1;
  return CreateNextRing(GetDockingFrame());
}

// Walks the links on this side, outward first and then inward, creating rings as needed. From ring
// 0, a request for ring 2 steps through ring 1. The guards end the walk after 1000 steps if the
// links ever form a loop.
CSolDockBar* CSolDockBar::FindRingDockBar(int nRing) {
  CSolDockBar* pCur = this;
  for (int guard = 0; pCur && pCur->m_nRingNo > nRing && guard < 1000; guard++) pCur = pCur->m_pOuterDockBar;
  for (int guard = 0; pCur && pCur->m_nRingNo < nRing && guard < 1000; guard++) {
    if (!pCur->m_pInnerDockBar && pCur->EnsureInnerRing() <= 0) return nullptr;
    pCur = pCur->m_pInnerDockBar;
  }
  return pCur && pCur->m_nRingNo == nRing ? pCur : nullptr;
}

CSolDockBar* CSolDockBar::FindDockBarForRing(UINT nDockBarID, bool bCreate) {
  if (UINT(GetDlgCtrlID()) == nDockBarID) return this;
  return FindDockBar(GetDockingFrame(), m_nRingNo, nDockBarID, bCreate);
}

CSolDockBar* CSolDockBar::FindDockBar(CFrameWnd* pFrame, int nRing, UINT nDockBarID, bool bCreate) {
  if (!pFrame || nRing < 0) return nullptr;
  // Each round makes at most one ring. With only ring 0 present and ring 2 wanted, the first round
  // makes ring 1, the second makes ring 2 and the third finds it.
  for (int guard = 0; guard <= nRing + 1; guard++) {
    for (CSolDockBar* pDock : FrameDockBars(pFrame))
      if (pDock->m_nRingNo == nRing && UINT(pDock->GetDlgCtrlID()) == nDockBarID) return pDock;
    if (!bCreate) return nullptr;
    // A ring that cannot be made, or one already past the number asked for, ends the search.
    const int nNew = CreateNextRing(pFrame);
    if (nNew <= 0 || nNew > nRing) return nullptr;
  }
  return nullptr;
}

// Adds one dock bar on each side, inside the innermost ring, and returns the new ring's number or
// 0 on failure. The number is one above the highest found on any side, so a frame without toolkit
// dock bars at its edges gets no ring.
int CSolDockBar::CreateNextRing(CFrameWnd* pFrame) {
  if (!pFrame || !pFrame->m_hWnd) return 0;
  CSolDockBar* innermost[4] = {};
  int nMax = -1;
  for (CSolDockBar* pDock : FrameDockBars(pFrame)) {
    for (int s = 0; s < 4; s++) {
      if (UINT(pDock->GetDlgCtrlID()) != kSides[s].nID) continue;
      if (!innermost[s] || pDock->m_nRingNo > innermost[s]->m_nRingNo) innermost[s] = pDock;
      nMax = std::max(nMax, pDock->m_nRingNo);
    }
  }
  if (nMax < 0) return 0;
  const int nNew = nMax + 1;
  const CWnd* pAfter = innermost[3];
  for (int s = 0; s < 4; s++) {
    auto* pDock = new CSolDockBar(nNew);
    if (!pDock->Create(pFrame, kDockBarWindowStyle | kSides[s].dwAlign, kSides[s].nID)) {
      delete pDock;
      return 0;
    }
    // From here the object deletes itself with its window; until Create succeeds, this method has
    // to delete it.
    pDock->m_bAutoDelete = TRUE;
    if (CSolDockBar* pOuter = innermost[s]) {
      pOuter->m_pInnerDockBar = pDock;
      pDock->m_pOuterDockBar = pOuter;
      pDock->SetBarStyle(pOuter->GetBarStyle());
      pDock->m_pAutoHideArea = pOuter->m_pAutoHideArea;
      // Gives the new dock bar a provisional line until OnSizeParent computes its own. An outer
      // bar that shows nothing has no useful rectangle, so its last line is copied.
      if (pOuter->IsWindowVisible() && pOuter->GetDockedVisibleCount() > 0) {
        CRect rc;
        pOuter->GetWindowRect(&rc);
        pDock->m_rcLastLayout = EdgeLine(rc, kSides[s].nID);
      } else {
        pDock->m_rcLastLayout = pOuter->m_rcLastLayout;
      }
    }
    // Rings lay out in Z order: the new ring after the old innermost one.
    if (pAfter && pAfter->m_hWnd) ::SetWindowPos(pDock->m_hWnd, pAfter->m_hWnd, 0, 0, 0, 0, 0x51B);
    pAfter = pDock;
  }
  return nNew;
}

// Takes this dock bar out of the chain, joins its neighbours to each other and destroys it. The
// object is gone on return, so the caller must fetch any links it needs beforehand.
void CSolDockBar::RemoveFromRings() {
  if (m_pInnerDockBar) m_pInnerDockBar->m_pOuterDockBar = m_pOuterDockBar;
  if (m_pOuterDockBar) m_pOuterDockBar->m_pInnerDockBar = m_pInnerDockBar;
  m_pInnerDockBar = m_pOuterDockBar = nullptr;
  if (CFrameWnd* pFrame = m_pDockSite) {
    pFrame->RemoveControlBar(this);
    m_pDockSite = nullptr;
  }
  // Copied first, because destroying the window already deletes an object with this flag set, and
  // the member could no longer be read.
  const BOOL bAutoDelete = m_bAutoDelete;
  if (m_hWnd) CDockBar::DestroyWindow();
  if (!bAutoDelete) delete this;
}

// Removes each ring whose four dock bars are all empty and closes the gaps in the numbering. Ring
// 0 is only the starting point and is never removed.
void CSolDockBar::CompactRings(CFrameWnd* pFrame) {
  if (!pFrame) return;
  CSolDockBar* ring[4] = {};
  for (int s = 0; s < 4; s++) {
    CSolDockBar* pEdge = nullptr;
    for (CSolDockBar* pDock : FrameDockBars(pFrame))
      if (pDock->m_nRingNo == 0 && UINT(pDock->GetDlgCtrlID()) == kSides[s].nID) pEdge = pDock;
    ring[s] = pEdge ? pEdge->m_pInnerDockBar : nullptr;
  }
  if (!ring[0]) return;
  int nRemoved = 0;
  for (int guard = 0; ring[0] && ring[1] && ring[2] && ring[3] && guard < 1000; guard++) {
    CSolDockBar* next[4];
    bool bAllEmpty = true;
    for (int s = 0; s < 4; s++) {
      // Saved before the ring may be destroyed below, as the links go with it.
      next[s] = ring[s]->m_pInnerDockBar;
      // Each ring moves down by the number of rings removed outside it. With rings 1, 2 and 3 and
      // ring 2 empty, ring 1 keeps its number, ring 2 goes and ring 3 becomes 2.
      ring[s]->m_nRingNo -= nRemoved;
      bAllEmpty = bAllEmpty && ring[s]->IsEmpty();
    }
    if (bAllEmpty) {
      for (CSolDockBar* p : ring) p->RemoveFromRings();
      nRemoved++;
    } else {
      for (CSolDockBar* p : ring) p->CollapseNestedContainers();
    }
    for (int s = 0; s < 4; s++) ring[s] = next[s];
  }
}

// ---- painting ----------------------------------------------------------------------------

void CSolDockBar::DoPaint(CDC* pDC) {
  if (!pDC) return;
  CRect rc;
  GetClientRect(&rc);
  // Cuts the docked bars out of the drawing area, so the background is painted between them and
  // not over them.
  CSolPaintManager::ExcludeChildAreas(pDC->GetSafeHdc(), m_hWnd);
  g_PaintManager->PaintDockBarClientArea(*pDC, rc, this, 0);
}

// The drag of a resizable bar by its caption: the waiting and dragging loops, the docking state
// of each step (the target search is DragTrackingRules), the inverted tracking rectangle, and
// what the release does with the state.
#include <algorithm>
#include <vector>

#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/CSolDynDockMarkerWnd.h"
#include "toolkit/bars/CSolDynControlBar.h"
#include "toolkit/bars/CSolDynTabControlBar.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/BarFilterRules.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

namespace {

namespace rules = kv::toolkit;

// Each tick of this timer is turned into a posted mouse move by the loop in DraggingStart, so the
// drag keeps following the cursor when no real moves arrive.
constexpr UINT_PTR kDragTimer = 4100;
constexpr UINT kStatusDragHint = 30057;  // "Press the Ctrl key to prevent docking"
constexpr UINT kIdleMessage = 0xE001;    // AFX_IDS_IDLEMESSAGE
constexpr UINT kSetMessageString = 0x0362;
// The order top, bottom, left, right is shared with SideOf and with the offsets of the docking
// modes, so a side is passed around as an index from 0 to 3. An index below 2 means a horizontal
// side. Reordering this table alone would send bars to the wrong edge.
constexpr UINT kSideIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                              AFX_IDW_DOCKBAR_RIGHT};

// Shared by the whole process, so one drag can run at a time. g_current is the step being worked
// out, and g_previous is the last step that was drawn or applied, which DraggingTrack needs in
// order to erase it.
rules::DraggingState g_previous, g_current;
// Set while DraggingTrack works on a step. Drawing and applying send messages that can lead back
// into tracking, and a nested step would overwrite the two states in use.
bool g_bInTrack = false;

rules::IntRect ToInt(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
CRect FromInt(const rules::IntRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

// A state keeps its bars as plain pointers, which can outlive the bars. The list is asked first,
// before any member is read, so a pointer to a deleted bar gives null instead of being
// dereferenced.
CSolControlBar* BarOf(const void* p) {
  auto* pBar = static_cast<CSolControlBar*>(const_cast<void*>(p));
  return pBar && CSolControlBar::IsBarListed(pBar) && pBar->m_hWnd && ::IsWindow(pBar->m_hWnd) ? pBar
                                                                                               : nullptr;
}

// Gives -1 for an id that is not one of the four frame sides. Callers must turn that into a side
// before indexing with it; both users in this file fall back to the top.
int SideIndexOf(UINT nID) {
  for (int i = 0; i < 4; i++)
    if (kSideIds[i] == nID) return i;
  return -1;
}

// Out of range indexes are clamped, not refused: -1 gives the top and 7 gives the right side.
rules::DockSide SideOf(int index) {
  static const rules::DockSide kSides[4] = {rules::DockSide::kTop, rules::DockSide::kBottom,
                                            rules::DockSide::kLeft, rules::DockSide::kRight};
  return kSides[std::clamp(index, 0, 3)];
}

CRect WindowRectOf(const CWnd* pWnd) {
  CRect rc;
  if (pWnd && pWnd->m_hWnd) pWnd->GetWindowRect(&rc);
  return rc;
}

// A container whose bar left collapses (the dock bar may be gone already).
void CollapseDockBar(HWND hDock) {
  // A handle is taken instead of a pointer because it can be tested after the window and its
  // object have gone. FromHandlePermanent finds only objects already attached to the handle and
  // creates no temporary wrapper, so the class test sees the real object.
  CWnd* pWnd = hDock && ::IsWindow(hDock) ? CWnd::FromHandlePermanent(hDock) : nullptr;
  if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CSolDockBar)) && !static_cast<CSolDockBar*>(pWnd)->m_bFloating)
    static_cast<CSolDockBar*>(pWnd)->CollapseNestedContainers();
}

// The brush is made once and kept for the life of the process, so callers must not delete it. If
// creation fails, null is returned and the next call tries again.
HBRUSH HalftoneBrush() {
  static HBRUSH hBrush = nullptr;
  if (!hBrush) {
    WORD pattern[8];
    // Even rows are 0x5555 and odd rows 0xAAAA, so each row is the one above shifted by a pixel,
    // which gives a fine checkerboard.
    for (int i = 0; i < 8; i++) pattern[i] = WORD((i & 1) ? 0xAAAA : 0x5555);
    if (HBITMAP hBitmap = ::CreateBitmap(8, 8, 1, 1, pattern)) {
      hBrush = ::CreatePatternBrush(hBitmap);
      ::DeleteObject(hBitmap);
    }
  }
  return hBrush;
}

// The status text of the dock site's owner: WM_SETMESSAGESTRING with a string id.
void SetDragStatus(CSolControlBar* pBar, UINT nID) {
  // The owner, else the dock site (a docked bar's parent is its dock bar, which shows no text).
  CWnd* pOwner = pBar->GetOwner();
  // An owner that is just the parent counts as no owner here. The order is a distinct owner, then
  // the dock site, then the parent as the last resort.
  if (!pOwner || pOwner == pBar->GetParent()) pOwner = pBar->GetDockSiteFrame();
  if (!pOwner) pOwner = pBar->GetParent();
  if (!pOwner || !pOwner->m_hWnd) return;
  // A program without the bars' strings shows the built-in English hint.
  CString text;
  // Only the drag hint has a built-in text. It goes out with id 0 and the string in lParam, while
  // other ids are sent as numbers for the receiver to load.
  if (nID == kStatusDragHint &&
      (!g_ResourceManager.Get() || !g_ResourceManager->LoadString(text, nID) || text.IsEmpty())) {
    ::SendMessageW(pOwner->m_hWnd, kSetMessageString, 0, LPARAM(L"Press the Ctrl key to prevent docking"));
    return;
  }
  ::SendMessageW(pOwner->m_hWnd, kSetMessageString, nID, 0);
}

}  // namespace

// ---- state ----------------------------------------------------------------------------------

CSolControlBar::DraggingState& CSolControlBar::PreviousDraggingState() { return g_previous; }
CSolControlBar::DraggingState& CSolControlBar::CurrentDraggingState() { return g_current; }

namespace {
int g_nDockingMarkerStyle = -1;
}  // namespace

int CSolControlBar::GetDockingMarkerStyle() { return g_nDockingMarkerStyle; }

void CSolControlBar::SetDockingMarkerStyle(int nStyle) { g_nDockingMarkerStyle = nStyle; }

// Answers from g_previous, so a bar is reported only while a recorded step exists and its window
// is alive. DraggingStart relies on this to refuse a second drag while another bar is being
// dragged.
CSolControlBar* CSolControlBar::GetDraggedBar() {
  return g_previous.IsEmpty() ? nullptr : BarOf(g_previous.bar);
}

// The answer depends on this bar alone, so callers ask both bars and tab them only when both
// agree. A bar that shows its content while dragged refuses tabbing.
BOOL CSolControlBar::CanTabWith(CSolControlBar*) const { return !IsShowContentWhenDragging(); }

// ---- mouse ----------------------------------------------------------------------------------

void CSolControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // A bar outside a dock bar, a fixed bar, or a press while a popup menu is tracking gets the
  // ordinary control bar handling and starts no drag.
  if (!m_pDockBar || CSolPopupMenuWnd::IsMenuTracking() || IsFixedMode()) {
    CControlBar::OnLButtonDown(nFlags, point);
    return;
  }
  CPoint pt = point;
  ClientToScreen(&pt);
  // A bar hosted in a floating mini frame does not drag itself. The press is passed on as a
  // caption press of that frame, with screen coordinates as non-client mouse messages require.
  if (CSolMiniDockFrameWnd* pMini = GetHostingMiniFrame()) {
    pMini->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
    return;
  }
  SetFocus();
  const CRect rw = WindowRectOf(this);
  // The grab point is relative to the window corner: a press at screen x 215 on a window whose
  // left edge is 200 gives 15. The call runs its own message loop and the bar may be destroyed
  // inside it, so no member may be touched after it returns.
  DraggingStart(pt, CPoint(pt.x - rw.left, pt.y - rw.top), 1, 1);
}

void CSolControlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  // The drag loop pumps the button release to this handler. DraggingStop(false) applies the last
  // state and clears kDragging, which is what lets the loop in DraggingStart end.
  if (m_nTrackFlags & kDragging) {
    DraggingStop(false);
    return;
  }
  CControlBar::OnLButtonUp(nFlags, point);
}

void CSolControlBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (m_pDockBar) {
    ToggleDocking();
    return;
  }
  CControlBar::OnLButtonDblClk(nFlags, point);
}

void CSolControlBar::OnMouseMove(UINT nFlags, CPoint point) {
  // The qualified name calls this class's own tracking even if a derived class overrides it.
  if (!CSolControlBar::OnMouseMoveTracking(nFlags, point)) CControlBar::OnMouseMove(nFlags, point);
}

BOOL CSolControlBar::OnMouseMoveTracking(UINT nFlags, CPoint point) {
  UpdateCursor(point);
  // While a caption button is hot the move counts as handled, so neither dragging nor the default
  // handling sees it.
  if (m_nStateFlags2 & kNcButtonHover) return TRUE;
  if (!(m_nTrackFlags & kDragging)) return FALSE;
  CPoint pt = point;
  ClientToScreen(&pt);
  // Ctrl is taken from the message or from the keyboard. The loop posts moves of its own after a
  // Ctrl key press, and its timer moves carry no flags, so neither source is enough alone.
  DraggingTrack(pt, (nFlags & MK_CONTROL) != 0 || ::GetKeyState(VK_CONTROL) < 0);
  return TRUE;
}

void CSolControlBar::OnCancelMode() {
  if (m_nTrackFlags & kDragging) DraggingStop(true);
  // Stopping the drag can destroy the window, so it is tested again before the remaining members
  // and the base class are used.
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  if (m_nStateFlags2 & kNcButtonHover) {
    m_nStateFlags2 &= ~kNcButtonHover;
    PostMessage(WM_NCPAINT);
  }
  CControlBar::OnCancelMode();
}

void CSolControlBar::OnCaptureChanged(CWnd* pWnd) { CControlBar::OnCaptureChanged(pWnd); }

// ---- the loops --------------------------------------------------------------------------------

void CSolControlBar::DraggingStart(CPoint ptScreen, CPoint ptGrab, int cxThreshold, int cyThreshold) {
  CFrameWnd* pSite = GetDockSiteFrame();
  // A drag needs a dock site whose features do not forbid it, and neither this bar nor another may
  // be dragging already. When one of these fails, the press has no effect.
  if (!pSite || LookupFrameFeatures(pSite, nullptr) || (m_nTrackFlags & kDragging) || GetDraggedBar()) return;
  const HWND hWnd = m_hWnd;
  MSG msg;
  // Keys typed before the press are thrown away. Left in the queue, they would be read by the drag
  // loop below, where a key other than Ctrl ends the drag.
  while (::PeekMessageW(&msg, nullptr, WM_KEYFIRST, 0x0109, PM_REMOVE)) {
  }
  // With the capture, moves and the release reach this bar even when the cursor is over another
  // window. Both loops treat loss of the capture as the end.
  CSolMouseCaptureSink::SetCapture(hWnd);

  // Waiting: the drag begins once the cursor leaves the press point by the threshold.
  if (cxThreshold > 0 || cyThreshold > 0) {
    bool bBegin = false, bEnd = false;
    while (!bBegin && !bEnd) {
      // The window is tested before and after each peek, because PeekMessage also delivers
      // messages sent from other threads, and handling one of them can destroy this bar.
      if (!::IsWindow(hWnd)) return;
      // Messages are looked at without being removed, so each branch decides whether to drop the
      // message, pump it, or leave it queued for whoever runs next.
      if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        ::WaitMessage();
        continue;
      }
      if (!::IsWindow(hWnd)) return;
      const bool mine = msg.hwnd == hWnd;
      const bool input = (msg.message >= WM_KEYFIRST && msg.message <= 0x0109) ||
                         (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                         (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK);
      if (msg.message == WM_MOUSEMOVE && mine) {
        // Client coordinates are negative when the captured cursor is left of or above the bar.
        // The cast to short keeps the sign: without it, -5 would be read as 65531.
        CPoint pt(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
        ClientToScreen(&pt);
        if (rules::DragThresholdReached({ptScreen.x, ptScreen.y}, {pt.x, pt.y}, cxThreshold, cyThreshold)) {
          // The move that passes the threshold stays in the queue, and the drag loop below takes
          // it as its first real step.
          bBegin = true;
        } else {
          ::PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
        }
      } else if (msg.message == WM_ACTIVATEAPP || msg.message == WM_CANCELMODE ||
                 msg.message == WM_CONTEXTMENU || (msg.message == WM_LBUTTONUP && mine)) {
        // A release without a move ends the wait: a click does not drag.
        bEnd = true;
      } else if (msg.message == WM_CAPTURECHANGED && mine && HWND(msg.lParam) != hWnd) {
        bEnd = true;
      } else if (!mine && input) {
        // Keyboard or mouse input meant for another window shows that the user has moved on. It
        // stays queued, so that window still gets it.
        bEnd = true;
      } else if (msg.message == WM_KEYDOWN && mine && msg.wParam == VK_CONTROL) {
        ::PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
      } else if (!AfxPumpMessage()) {
        ::PostQuitMessage(0);
        // AfxPumpMessage returns false once it has taken WM_QUIT from the queue. The quit is
        // posted again, because the program's outer loop must see it too.
        bEnd = true;
      }
      // Handling a message can hand the capture to another window, so it is checked after every
      // round, and the wait does not go on without it.
      if (!bBegin && !bEnd && ::IsWindow(hWnd) && ::GetCapture() != hWnd) bEnd = true;
    }
    if (!::IsWindow(hWnd)) return;
    if (bEnd) {
      // The capture is released only if this bar still holds it; otherwise it would be taken from
      // its new owner.
      if (::GetCapture() == hWnd) ::ReleaseCapture();
      return;
    }
  }

  g_previous.Clear(true, true);
  g_previous.bar = this;
  g_current.Clear(true, false);
  g_current.bar = this;
  // This cancels open menus and sends the status hint, and the handlers it reaches could destroy
  // the bar. kDragging is therefore set only after the window has been tested again.
  OnDraggingStarted();
  if (!::IsWindow(hWnd)) return;
  m_nTrackFlags |= kDragging;

  // Shape 0 is floating, 1 docked horizontally and 2 docked vertically. From the press in the
  // present shape, grab offsets for all three are worked out once, before the bar can change its
  // shape during the drag.
  const int shape = IsFloating() ? 0 : IsDockedHorizontally() ? 1 : 2;
  const rules::GrabOffsets grab = rules::ComputeGrabOffsets(
      ToInt(m_rcCaption), ::GetSystemMetrics(SM_CYSMCAPTION), {ptGrab.x, ptGrab.y}, shape);
  m_ptGrabFloat = CPoint(grab.floating.x, grab.floating.y);
  m_ptGrabHorz = CPoint(grab.horz.x, grab.horz.y);
  m_ptGrabVert = CPoint(grab.vert.x, grab.vert.y);

  // The point left from an earlier drag is wiped, because DraggingTrack ignores a step at the same
  // point as the last one.
  m_ptLastTrack = CPoint(-1, -1);
  // The first step is made at the press point, not at the present cursor, so a state is recorded
  // before any move is handled.
  DraggingTrack(ptScreen, ::GetKeyState(VK_CONTROL) < 0);
  if (!::IsWindow(hWnd)) return;
  SetTimer(kDragTimer, 50, nullptr);

  // The outer loop sleeps until something arrives and the inner one empties the queue. Both test
  // kDragging, which DraggingStop clears, and the handle, because the members cannot be read once
  // the bar is gone.
  while (::IsWindow(hWnd) && (m_nTrackFlags & kDragging)) {
    ::WaitMessage();
    while (::IsWindow(hWnd) && (m_nTrackFlags & kDragging) &&
           ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // A message sent while peeking may have destroyed the bar (and deleted this object).
      if (!::IsWindow(hWnd)) break;
      if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == kDragTimer) {
        ::PeekMessageW(&msg, hWnd, WM_TIMER, WM_TIMER, PM_REMOVE);
        // The real cursor position is posted as a move in client coordinates. If the cursor has
        // not moved, DraggingTrack sees the same point and returns at once, so idle ticks cost
        // little.
        POINT pt;
        if (::GetCursorPos(&pt)) {
          ::ScreenToClient(hWnd, &pt);
          ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        }
        continue;
      }
      if (msg.message == WM_MOUSEMOVE) {
        // All waiting moves are removed and only the newest is used, so slow drawing cannot make
        // the rectangle lag behind the cursor. The copy starts with the peeked message in case
        // none is left to remove.
        MSG last = msg;
        while (::PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) last = msg;
        POINT pt = {short(LOWORD(last.lParam)), short(HIWORD(last.lParam))};
        // A move may have been queued for another window. Its point is converted to this bar's
        // client coordinates, which OnMouseMoveTracking expects.
        if (last.hwnd != hWnd && last.hwnd) ::MapWindowPoints(last.hwnd, hWnd, &pt, 1);
        if (!OnMouseMoveTracking(UINT(last.wParam), CPoint(pt)) && ::IsWindow(hWnd)) {
          ::TranslateMessage(&last);
          ::DispatchMessageW(&last);
        }
        continue;
      }
      if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_CONTROL) {
        ::PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
        // Ctrl changes the result without the cursor moving, and DraggingTrack would drop a step
        // at the same point. A far off-screen value is stored as the last point so that the move
        // posted below is worked out afresh.
        m_ptLastTrack.x = m_ptLastTrack.x == -32000 ? -32001 : -32000;
        POINT pt;
        if (::GetCursorPos(&pt)) {
          ::ScreenToClient(hWnd, &pt);
          ::PostMessageW(hWnd, WM_MOUSEMOVE, msg.message == WM_KEYDOWN ? (MK_CONTROL | MK_LBUTTON) : 0,
                         MAKELPARAM(pt.x, pt.y));
        }
        continue;
      }
      if (msg.message >= WM_KEYFIRST && msg.message <= 0x0109) {
        // Any key other than Ctrl cancels the drag. Not while a step is in progress, though,
        // because DraggingStop clears the states that DraggingTrack is still using.
        if (!g_bInTrack) {
          ::PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
          DraggingStop(true);
        }
        break;
      }
      switch (msg.message) {
        case WM_ACTIVATEAPP:
        case WM_CANCELMODE:
        case WM_CONTEXTMENU:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
          ::PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
          DraggingStop(true);
          // DraggingStop has cleared kDragging, so going back to the loop condition leaves both
          // loops.
          continue;
        default:
          break;
      }
      // Catches a drag that can no longer be valid although no message above said so: the capture
      // is lost, the left button is up, or another button is down. A negative GetKeyState means
      // the key is down.
      if (::GetCapture() != hWnd || ::GetKeyState(VK_LBUTTON) >= 0 || ::GetKeyState(VK_RBUTTON) < 0 ||
          ::GetKeyState(VK_MBUTTON) < 0) {
        // A release of the left button still ends the drag normally through OnLButtonUp.
        if (msg.message == WM_LBUTTONUP && msg.hwnd == hWnd) {
          // Pumping dispatches the release to OnLButtonUp, which stops the drag without
          // cancelling. This test has to come before the cancel below, or a normal drop would be
          // lost.
          if (!AfxPumpMessage()) ::PostQuitMessage(0);
          continue;
        }
        DraggingStop(true);
        continue;
      }
      if (!AfxPumpMessage()) {
        ::PostQuitMessage(0);
        // The program is quitting. The drag is cancelled so that no capture or tracking rectangle
        // is left on the screen.
        if (::IsWindow(hWnd)) DraggingStop(true);
        return;
      }
    }
  }
  if (::IsWindow(hWnd)) {
    KillTimer(kDragTimer);
  } else {
    // Destroyed while dragged: nothing is dragged any more.
    g_previous.Clear(true, true);
    g_current.Clear(true, true);
    g_previous.bar = g_current.bar = nullptr;
  }
}

void CSolControlBar::DraggingTrack(CPoint ptScreen, bool bCtrl) {
  // Refuses a nested step and a repeat of the last point. Code that needs a new step at the same
  // point must change m_ptLastTrack first, as the Ctrl handling does.
  if (g_bInTrack || ptScreen == m_ptLastTrack) return;
  m_ptLastTrack = ptScreen;
  const HWND hWnd = m_hWnd;
  g_bInTrack = true;
  CalcTrackingState(g_current, ptScreen, bCtrl);
  if (IsMarkerDragging()) TrackMarkers(g_current, ptScreen, bCtrl);
  // An unchanged state needs no drawing, which also avoids flicker. Waiting paint messages are let
  // through at this moment instead.
  if (g_current.IsEqual(g_previous)) {
    g_bInTrack = false;
    CSolPaintManager::PassPaintMessages();
    return;
  }
  // The old rectangle goes before the new one is drawn. The default drawing inverts pixels, so
  // drawing the same shape again restores the screen, provided nothing has changed beneath it.
  if (!g_previous.IsEmpty()) DrawTrackedState(g_previous, true);
  if (IsShowContentWhenDragging()) {
    // A bar that shows its content is moved for real at each new state. The first step, with no
    // previous state, is only recorded, so a press alone does not move the bar.
    if (!g_previous.IsEmpty() && !g_current.IsEqual(g_previous)) ApplyDraggingState(g_current, false);
  } else {
    DrawTrackedState(g_current, false);
  }
  if (!::IsWindow(hWnd)) {
    // The guard is a global, so it has to be reset even when the bar is gone; otherwise no bar
    // could be tracked again.
    g_bInTrack = false;
    return;
  }
  const void* target = g_current.target;
  g_previous = g_current;
  // Written again after the assignment, so that g_previous holds this step's target whatever the
  // assignment does with that field.
  g_previous.target = target;
  // Applying a state can change the bar's parent and cost it the capture. It is taken back here,
  // before the loop checks for it and cancels the drag.
  if (::GetCapture() != hWnd) CSolMouseCaptureSink::SetCapture(hWnd);
  g_bInTrack = false;
}

// Marker style: the markers follow the pointer, and a marker under it gives the step's mode
// (only floating and the tab modes survive the classic search).
void CSolControlBar::TrackMarkers(DraggingState& state, CPoint ptScreen, bool bCtrl) {
  using namespace rules::dock_mode;
  CFrameWnd* pSite = GetDockSiteFrame();
  if (!pSite) return;
  // The outer markers are made once per drag, when the list is empty. The inner ones are updated
  // at every step, and holding Ctrl hides them all.
  if (CSolDynDockMarkerWnd::OuterMarkers().GetSize() == 0)
    CSolDynDockMarkerWnd::ShowOuterMarkers(pSite, false);
  CSolDynDockMarkerWnd::UpdateInnerMarkers(pSite, false);
  CSolDynDockMarkerWnd::ShowAllMarkers(!bCtrl);
  if (!IsTabMode(state.mode)) state.mode = kFloat;
  // With Ctrl down no marker is looked for, so the step cannot take a marker's mode. Otherwise the
  // window under the pointer counts only if it has a permanent object of the marker class.
  CWnd* pUnder = bCtrl ? nullptr : CWnd::FromHandlePermanent(::WindowFromPoint(ptScreen));
  auto* pMarker = dynamic_cast<CSolDynDockMarkerWnd*>(pUnder);
  if (pMarker && pMarker->IsKnownKind() && pMarker->GetTrackingMode() != 0) {
    state.mode = pMarker->GetTrackingMode();
    CWnd* pTarget = pMarker->GetTarget() ? CWnd::FromHandlePermanent(pMarker->GetTarget()) : nullptr;
    // A marker can belong to something other than a resizable bar. The target is then null, and
    // only the mode tells where to dock.
    state.target = pTarget && pTarget->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? pTarget : nullptr;
    if (!pMarker->GetHighlight()) pMarker->ShowHighlight(true);
  } else {
    CSolDynDockMarkerWnd::HideAllHighlights(false);
  }
}

void CSolControlBar::DraggingStop(bool bCancel) {
  if (IsMarkerDragging()) bCancel = false;  // in marker style a cancel ends the drag normally
  // Done before the test for a running drag, so markers are removed even when the bar is no longer
  // dragging.
  CSolDynDockMarkerWnd::DestroyAllMarkers();
  if (!(m_nTrackFlags & kDragging)) return;
  // Cleared before anything else is called. It ends the loops, and it makes a nested call, such as
  // one from OnCancelMode, return at the test above.
  m_nTrackFlags &= ~kDragging;
  m_ptLastTrack = CPoint(-1, -1);
  const HWND hWnd = m_hWnd;
  if (!g_current.IsEmpty()) {
    CSolPaintManager::PassPaintMessages();
    // The rectangle is still inverted on the screen and is erased while g_current describes it.
    // Waiting paints are handled first.
    DrawTrackedState(g_current, true);
    OnDraggingStopped(bCancel);
    // A bar drawn as a rectangle has not moved yet, so the state is applied now. A bar with
    // visible content has followed each step and needs this only when its last state differs from
    // the one already applied.
    if (!bCancel && ::IsWindow(hWnd) &&
        (!IsShowContentWhenDragging() || (!g_previous.IsEmpty() && !g_previous.IsEqual(g_current)))) {
      // The shared states are cleared before the bar is docked, so code reached from there does
      // not find a drag still going on. The copy carries the state across.
      const DraggingState state = g_current;
      g_previous.Clear(true, true);
      g_current.Clear(true, true);
      ApplyDraggingState(state, true);
    }
  }
  g_previous.Clear(true, true);
  g_current.Clear(true, true);
  g_previous.bar = g_current.bar = nullptr;
  if (!::IsWindow(hWnd)) return;
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (IsFloating() && !IsShowContentWhenDragging())
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  // A cancelled drag leaves the bar where it is, and the site is asked for a delayed layout.
  if (bCancel)
    if (CFrameWnd* pSite = GetDockSiteFrame()) pSite->DelayRecalcLayout(TRUE);
}

void CSolControlBar::OnDraggingStarted() {
  CSolPopupMenuWnd::CancelMenuTracking();
  SetDragStatus(this, kStatusDragHint);
}

void CSolControlBar::OnDraggingStopped(bool) { SetDragStatus(this, kIdleMessage); }

// ---- the state of a step --------------------------------------------------------------------

void CSolControlBar::CalcTrackingState(DraggingState& state, CPoint pt, bool bNoDocking) {
  // The search below returns a whole new state, so the flags are saved here and put back after it.
  const uint8_t flags = state.flags;
  CFrameWnd* pSite = GetDockSiteFrame();
  rules::TrackingInput in;
  in.cursor = {pt.x, pt.y};
  // Ctrl, or a missing dock site, limits the step to floating. The costly collection of targets
  // below is then skipped as well.
  in.noDocking = bNoDocking || !pSite;
  in.bar = this;
  in.minWidth = GetMinWidth();
  in.minHeight = GetMinHeight();
  in.dockStyle = m_dwDockStyle & rules::kDockStyleAny;
  in.floating = IsFloating() != FALSE;
  in.showContent = IsShowContentWhenDragging() != FALSE;
  in.canDockRelativeToBars = CanDockRelativeToBars() != FALSE;
  in.horzThickness = m_nHorzThickness;
  in.vertThickness = m_nVertThickness;
  CSolDockBar* pOwnDock = GetSolDockBar();
  // -10 is passed when the bar is floating or has no resizable dock bar, that is, when it has no
  // ring of its own.
  in.ownRing = in.floating || !pOwnDock ? -10 : pOwnDock->m_nRingNo;
  if (in.floating) in.ownFloatingFrame = ToInt(WindowRectOf(GetParentFrame()));
  in.caption = ToInt(m_rcCaption);
  in.grabFloat = {m_ptGrabFloat.x, m_ptGrabFloat.y};
  in.floatWidth = m_nFloatWidth;
  in.floatHeight = m_nFloatHeight;

  if (pSite && !in.noDocking) {
    std::vector<CSolControlBar*> bars;
    const DWORD common = rules::kBarNotMinimized | rules::kBarVisible | rules::kBarWindowVisible;
    EnumerateFrameBars(this, pSite, bars, common | rules::kBarFloating);
    for (CSolControlBar* pBar : bars) {
      CFrameWnd* pFrame = pBar->GetParentFrame();
      const CRect frame = WindowRectOf(pFrame);
      // The first floating bar whose frame holds the cursor is the only one collected, since the
      // loop ends after it. Minimized frames are passed over.
      if (!pBar->IsFloating() || !frame.PtInRect(pt) || pFrame->IsIconic()) continue;
      rules::FloatingTarget t;
      t.bar = pBar;
      t.frame = ToInt(frame);
      t.dockBar = ToInt(WindowRectOf(pBar->m_pDockBar));
      t.minWidth = pBar->GetMinWidth();
      t.minHeight = pBar->GetMinHeight();
      t.tabMutual = CanTabWith(pBar) && pBar->CanTabWith(this);
      t.besideMutual = CanDockBeside(pBar) && pBar->CanDockBeside(this);
      in.floatingTargets.push_back(t);
      break;
    }
    EnumerateFrameBars(nullptr, pSite, bars,
                       common | rules::kBarDockedTop | rules::kBarDockedBottom | rules::kBarDockedLeft |
                           rules::kBarDockedRight);
    for (CSolControlBar* pBar : bars) {
      const CRect window = WindowRectOf(pBar);
      // A container is no target of its own, the bars inside it are; a tabbed group is one, its
      // pages are not.
      const bool tabbed = pBar->IsKindOf(RUNTIME_CLASS(CSolDynTabControlBar)) != FALSE;
      if (pBar->IsFloating() || !window.PtInRect(pt) ||
          (pBar->IsKindOf(RUNTIME_CLASS(CSolDynControlBar)) && !tabbed) ||
          (pBar->m_pDockBar && pBar->m_pDockBar->IsKindOf(RUNTIME_CLASS(CSolDockDynTabBar))))
        continue;
      rules::DockedTarget t;
      t.bar = pBar;
      t.window = ToInt(window);
      t.dockBar = ToInt(WindowRectOf(pBar->m_pDockBar));
      CSolDockBar* pDock = pBar->GetSolDockBar();
      t.ring = pDock ? pDock->m_nRingNo : 0;
      // A dock bar id outside the four sides gives index -1, which is raised to 0 and treated as
      // the top.
      t.side = SideOf(std::max(0, SideIndexOf(pBar->GetDockBarID())));
      t.minWidth = pBar->GetMinWidth();
      t.minHeight = pBar->GetMinHeight();
      // The dragged bar itself stays in the list, but it can be neither tabbed with itself nor
      // docked beside itself.
      t.tabMutual = pBar != this && CanTabWith(pBar) && pBar->CanTabWith(this);
      t.besideMutual = pBar != this && CanDockBeside(pBar) && pBar->CanDockBeside(this);
      if (tabbed) {
        CSolDockDynTabBar* pTabs = static_cast<CSolDynTabControlBar*>(pBar)->GetTabBar();
        t.tabbed = true;
        if (pTabs && pTabs->m_wndTabs.m_hWnd && pTabs->m_wndTabs.IsWindowVisible()) {
          t.tabStripVisible = true;
          const CRect strip = WindowRectOf(&pTabs->m_wndTabs);
          t.tabStrip = ToInt(strip);
          const CPoint local = pt - strip.TopLeft();
          // Starts at the tab count, which means after the last tab. With three tabs, a cursor
          // over the second gives 1, and one on the empty part of the strip gives 3.
          int index = pTabs->m_wndTabs.GetItemCount();
          for (int i = 0; i < pTabs->m_wndTabs.GetItemCount(); i++)
            if (pTabs->m_wndTabs.GetItemRect(i).PtInRect(local)) index = i;
          t.tabIndexAtCursor = index;
        }
      }
      in.dockedTargets.push_back(t);
    }

    // The frame: its window, the area inside the frame-edge dock bars, the view left over by
    // every bar, and the rings of each side.
    in.frameWindow = ToInt(WindowRectOf(pSite));
    CRect client;
    pSite->GetClientRect(&client);
    pSite->ClientToScreen(&client);
    CRect area = client;
    for (int side = 0; side < 4; side++) {
      CSolDockBar* pDock = CSolDockBar::FindDockBar(pSite, 0, kSideIds[side], false);
      int innermost = 0;
      std::vector<bool> holds;
      for (CSolDockBar* p = pDock; p && holds.size() < 256; p = p->m_pInnerDockBar) {
        innermost = p->m_nRingNo;
        // The list is indexed by ring number and grows as needed. Rings 0 and 2 give three entries
        // with entry 1 false, so a missing ring reads as holding no bar. A negative ring number is
        // counted as 0.
        if (holds.size() <= size_t(std::max(0, p->m_nRingNo)))
          holds.resize(size_t(std::max(0, p->m_nRingNo)) + 1);
        holds[size_t(std::max(0, p->m_nRingNo))] = p->GetDockedVisibleCount() > 0;
      }
      in.innermostRing[size_t(side)] = innermost;
      in.ringHoldsBar[size_t(side)] = holds;
      // The rings are recorded even for a hidden dock bar, but only a visible one takes space from
      // the area.
      if (!pDock || !pDock->IsWindowVisible()) continue;
      const CRect& line = pDock->m_rcLastLayout;
      switch (side) {
        case 0:
          area.top = std::max(area.top, line.top);
          break;
        case 1:
          area.bottom = std::min(area.bottom, line.top);
          break;
        case 2:
          area.left = std::max(area.left, line.left);
          break;
        case 3:
          area.right = std::min(area.right, line.left);
          break;
      }
    }
    in.resizableArea = ToInt(area);
    CRect view(0, 0, 0, 0);
    // The query mode only works out what the bars leave free and moves nothing. The result is in
    // client coordinates and is converted to the screen, like the cursor it is compared with.
    RepositionBarsWithQuery(pSite, 0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &view, nullptr, TRUE);
    pSite->ClientToScreen(&view);
    in.view = ToInt(view);
  }
  state = rules::CalcTrackingState(in);
  // Even a step that finds no place to dock counts as filled, so the empty flag is removed while
  // the bar's other flags survive the search.
  state.flags = uint8_t(flags & ~DraggingState::kEmpty);
  state.resizeCursor = 0;
}

// ---- the tracking rectangle -------------------------------------------------------------------

bool CSolControlBar::TrackedAreaPaint::OfferToFrame() {
  // A mini frame passes the offer on to its own parent frame, so a floating bar asks the same kind
  // of window as a docked one.
  CWnd* pFrame = m_pBar ? m_pBar->GetParentFrame() : nullptr;
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CSolMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
  if (!pFrame || !pFrame->m_hWnd) return false;
  const LRESULT result = pFrame->SendMessage(g_nMsgDrawTackedArea, WPARAM(this), 0);
  // Only the low byte of the answer counts. When it is not zero the frame has done the drawing,
  // and the caller skips the default painting.
  if (result & 0xFF) m_nFlags |= 0x02;
  return (result & 0xFF) != 0;
}

void CSolControlBar::TrackedAreaPaint::PaintDefault() {
  const int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
  const rules::IntRect rc = ToInt(m_rc);
  std::vector<rules::IntRect> parts;
  // Kinds 0 and 1 fill the whole rectangle, 3 draws the tab outline, and the rest a ring as thick
  // as the window frame. Everything is inverted, so drawing and erasing are the same operation
  // here.
  if (m_nKind == 0 || m_nKind == 1) {
    parts.push_back(rc);
  } else if (m_nKind == 3) {
    bool rtl = false;
    if (m_pBar)
      if (CFrameWnd* pSite = m_pBar->GetDockSiteFrame()) rtl = (pSite->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    parts = rules::TrackingTabShape(rc, cx, cy, rtl);
  } else {
    parts = rules::TrackingRing(rc, cx, cy);
  }
  const HGDIOBJ hOld = ::SelectObject(m_hDC, HalftoneBrush());
  // Each part is inverted on its own. Two parts that overlapped would cancel out in the common
  // area and leave a hole in the outline.
  for (const rules::IntRect& r : parts) ::PatBlt(m_hDC, r.left, r.top, r.width(), r.height(), PATINVERT);
  ::SelectObject(m_hDC, hOld);
}

void CSolControlBar::DrawTrackedState(const DraggingState& state, bool bErase) {
  using namespace rules::dock_mode;
  // These tests must give the same answer for the erase as for the drawing before it, otherwise an
  // inverted rectangle would stay on the screen.
  if (state.mode == kNoChange || IsFixedMode() || rules::IsEmpty(state.rc)) return;
  if (IsMarkerDragging() && state.mode >= kMarkerFrameFirst && state.mode <= kMarkerCentre)
    return;  // highlighted
  CFrameWnd* pSite = GetDockSiteFrame();
  if (!pSite) return;
  CSolControlBar* pTarget = BarOf(state.target);
  const CRect site = WindowRectOf(pSite);
  const rules::IntRect rc = rules::TrackedPaintRect(
      state.rc, pTarget != nullptr, ToInt(WindowRectOf(pTarget ? pTarget->m_pDockBar : nullptr)), ToInt(site),
      ::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
  if (rules::IsEmpty(rc)) return;
  // Every rectangle is drawn on the screen, the frame's bands too: an inversion drawn through
  // one window's surface and erased through another's (the frame's, the desktop's) can be
  // flushed out of order, which leaves a trace where the two met.
  CRect draw = FromInt(rc);
  // TrackedPaintRect gives a place relative to the site's window corner. With the site at x 100, a
  // left edge of 40 becomes 140 on the screen.
  draw.OffsetRect(site.left, site.top);
  // This is a DC for the whole screen. Its layout is reset to left to right, so that a mirrored
  // layout cannot flip the rectangle.
  const HDC hdc = ::GetDCEx(nullptr, nullptr, DCX_WINDOW | DCX_CACHE | 0x400);
  if (!hdc) return;
  ::SetLayout(hdc, 0);
  if (::RectVisible(hdc, &draw)) {
    TrackedAreaPaint paint = {this, hdc, state.mode == kTab ? 3 : 2, draw, BYTE(bErase ? 1 : 0)};
    if (!paint.OfferToFrame()) paint.PaintDefault();
  }
  ::ReleaseDC(nullptr, hdc);
}

// ---- applying a state -----------------------------------------------------------------------

BOOL CSolControlBar::ApplyDraggingState(const DraggingState& state, bool bFinal) {
  using namespace rules::dock_mode;
  CSolPaintManager::PassPaintMessages();
  if (state.IsEmpty() || IsFixedDockStyle()) return FALSE;
  CFrameWnd* pSite = GetDockSiteFrame();
  if (!pSite) return FALSE;
  const HWND hWnd = m_hWnd;
  switch (state.mode) {
    case kFloat: {
      // Only a bar leaving a fixed dock row hands on its length. This is done before floating,
      // while its window rectangle and its place in the row are still known.
      if (m_pDockBar && !m_pDockBar->m_bFloating && IsDocked()) {
        // The row's next resizable bar (or the one before) takes the length this bar leaves.
        std::vector<CSolControlBar*> row;
        int index = -1;
        GetRowExtBars(row, true, nullptr, &index);
        CSolControlBar* pHeir = nullptr;
        for (size_t i = size_t(index + 1); index >= 0 && i < row.size() && !pHeir; i++)
          if (row[i]->IsVisible()) pHeir = row[i];
        for (int i = index - 1; i >= 0 && !pHeir; i--)
          if (row[size_t(i)]->IsVisible()) pHeir = row[size_t(i)];
        // In a row A, B, C with B dragged out, C is tried first and then A. If the row is
        // horizontal and B is 120 wide, the chosen bar's length grows by 120, which fills the gap.
        if (pHeir) {
          const CRect rw = WindowRectOf(this);
          if (IsDockedHorizontally())
            pHeir->m_nHorzLength += rw.Width();
          else
            pHeir->m_nVertLength += rw.Height();
        }
      }
      const CPoint at(state.rc.left, state.rc.top);
      // The handle is kept instead of the pointer, because floating the bar may remove its old
      // dock bar before CollapseDockBar runs.
      const HWND hOldDock = m_pDockBar ? m_pDockBar->m_hWnd : nullptr;
      pSite->FloatControlBar(this, at, CBRS_ALIGN_TOP);
      CollapseDockBar(hOldDock);
      if (!::IsWindow(hWnd)) return TRUE;
      // The position is remembered here and in the dock context, so that the next toggle to
      // floating can return to it.
      m_ptFloatPos = at;
      if (m_pDockContext) m_pDockContext->m_ptMRUFloatPos = at;
      pSite->RecalcLayout();
      return TRUE;
    }
    case kViewTop:
    case kViewBottom:
    case kViewLeft:
    case kViewRight:
    case kAreaTop:
    case kAreaBottom:
    case kAreaLeft:
    case kAreaRight: {
      const bool view = state.mode <= kViewRight;
      // The side is the distance from the first mode of its group, in the order of kSideIds.
      // kViewLeft is two after kViewTop and so gives index 2, the left dock bar.
      const int side = state.mode - (view ? kViewTop : kAreaTop);
      const UINT nID = kSideIds[side];
      // Docking at the view takes the new thickness from the tracked rectangle, at least 1.
      // Docking at the area's edge keeps the bar's thickness, and for the left and right sides
      // calls for a ring to be inserted before the dock bar is looked up.
      if (view) {
        if (side < 2)
          m_nHorzThickness = std::max(1, state.rc.height());
        else
          m_nVertThickness = std::max(1, state.rc.width());
      } else if (side >= 2) {
        CSolDockBar::InsertRing(pSite, 1);
      }
      CSolDockBar* pDock = CSolDockBar::FindDockBar(pSite, view ? std::max(1, state.ring) : 1, nID, true);
      if (!pDock) return TRUE;
      CFrameWnd* pOldFrame = GetParentFrame();
      const bool wasFloating = IsFloating() != FALSE;
      if (view)
        pDock->DockControlBarInEdgeRow(this, true);
      else
        pDock->DockControlBarAsRow(this, side == 0 || side == 2);
      if (!::IsWindow(hWnd)) return TRUE;
      pSite->RecalcLayout();
      if (wasFloating && pOldFrame && pOldFrame != pSite && ::IsWindow(pOldFrame->m_hWnd))
        pOldFrame->RecalcLayout();
      // Nothing is moved or resized by this call. SWP_FRAMECHANGED makes Windows work out the
      // non-client area again for the new place.
      if (::IsWindow(hWnd))
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      return TRUE;
    }
    case kNoChange:
      pSite->DelayRecalcLayout(TRUE);
      return TRUE;
    case kBesideTop:
    case kBesideBottom:
    case kBesideLeft:
    case kBesideRight:
      // The target is checked again, since it may have been destroyed after the step was worked
      // out. The two bars then share its place half and half.
      if (CSolControlBar* pTarget = BarOf(state.target))
        DockBesideBar(50, pTarget, SideOf(state.mode - kBesideTop), true);
      return TRUE;
    case kTab:
    case kTabIntoGroup:
    case kTabAtIndex:
    case kTabAtIndexFromMarker:
      if (CSolControlBar* pTarget = BarOf(state.target))
        pTarget->DockIntoTabbedBar(this, state.TabIndexForMode(), nullptr, true);
      return TRUE;
    default: {
      if (state.mode < kMarkerFrameFirst || state.mode > kMarkerCentre) return FALSE;
      if (!bFinal) return TRUE;  // while dragging the marker's highlight shows the place
      // A marker's mode docks as the classic search's counterpart: the frame's sides as the
      // resizable area's edges, another window's sides as the view's, a bar's sides beside it,
      // its centre into its tabbed group.
      if (state.mode == kMarkerCentre) {
        if (CSolControlBar* pTarget = BarOf(state.target))
          pTarget->DockIntoTabbedBar(this, -1, nullptr, true);
        return TRUE;
      }
      if (state.mode >= kMarkerBesideFirst) {
        if (CSolControlBar* pTarget = BarOf(state.target))
          DockBesideBar(50, pTarget, SideOf(state.mode - kMarkerBesideFirst), true);
        return TRUE;
      }
      // The mode is translated and the function calls itself once. The first frame marker plus 1
      // is side 1 and becomes kAreaBottom; the same offset among the foreign markers becomes
      // kViewBottom.
      DraggingState mapped = state;
      const bool outer = state.mode < kMarkerForeignFirst;
      const int side = state.mode - (outer ? kMarkerFrameFirst : kMarkerForeignFirst);
      mapped.mode = (outer ? kAreaTop : kViewTop) + side;
      mapped.ring = 1;
      // Only the extent across the side matters, so the other one is just 1. A stored thickness of
      // 12 is raised to 30, while 200 stays as it is.
      if (side < 2)
        mapped.rc = {0, 0, 1, std::max(30, m_nHorzThickness)};
      else
        mapped.rc = {0, 0, std::max(30, m_nVertThickness), 1};
      return ApplyDraggingState(mapped, true);
    }
  }
}

// ---- docking beside a bar ---------------------------------------------------------------------

BOOL CSolControlBar::DockBesideBar(int nPercent, CSolControlBar* pTarget, rules::DockSide side,
                                   bool bRecalc) {
  // Here this bar is the one that moves and pTarget stays. The call to DockBesideBarSplit swaps
  // the roles: there the target is the object and the moving bar is the argument.
  if (!pTarget || pTarget == this || !pTarget->m_hWnd || !m_hWnd) return FALSE;
  CFrameWnd* pOldFrame = IsFloating() ? GetParentFrame() : nullptr;
  const HWND hOldFrame = pOldFrame ? pOldFrame->m_hWnd : nullptr;
  if (!pTarget->DockBesideBarSplit(this, side, nPercent)) return FALSE;
  if (bRecalc) {
    CFrameWnd* pFrame = pTarget->GetParentFrame();
    if (pFrame) pFrame->RecalcLayout();
    // Losing its last bar can destroy the old floating frame, so the handle saved before the split
    // is tested before the frame is used.
    if (hOldFrame && ::IsWindow(hOldFrame) && pOldFrame != pFrame) pOldFrame->RecalcLayout();
    CFrameWnd* pSite = pTarget->GetDockSiteFrame();
    if (pSite && pSite != pFrame) pSite->RecalcLayout();
  }
  UpdateOleControlContainerFlags(GetDockSiteFrame());
  return TRUE;
}

BOOL CSolControlBar::DockBesideBarSplit(CSolControlBar* pBar, rules::DockSide side, int nPercent) {
  CFrameWnd* pSite = GetDockSiteFrame();
  if (!pBar || pBar == this || !m_pDockBar || !m_hWnd || !pSite) return FALSE;
  // The bar leaves its old place first: its window goes to the dock site, so that an emptied
  // floating frame takes nothing with it, and a container it leaves collapses (which may move
  // this bar into that container's place).
  // While it moves, hiding and showing it must not set lengths aside or take them back.
  struct InReposition {
    // Clears the flag on every return below, the failed ones included. A flag left behind would
    // keep the bar from handling its lengths normally afterwards.
    CSolControlBar* p;
    ~InReposition() {
      if (::IsWindow(p->m_hWnd)) {
        p->m_nTrackFlags &= ~kInReposition;
        p->m_nPendingLength = 0;
      }
    }
  } guard{pBar};
  pBar->m_nTrackFlags |= kInReposition;
  if (CDockBar* pOld = pBar->m_pDockBar) {
    const HWND hOld = pOld->m_hWnd;
    pBar->ShowWindow(SW_HIDE);
    pBar->SetParent(pSite);
    if (CSolDockBar* pOldSol = DYNAMIC_DOWNCAST(CSolDockBar, pOld); pOldSol && !pOld->m_bFloating) {
      pOldSol->RemoveBarEntry(pBar, -1, 0, false);
      CollapseDockBar(hOld);
    } else {
      pOld->RemoveControlBar(pBar, -1, 0);
    }
    pBar->m_pDockBar = nullptr;
  }
  // Read only now, because the collapse above may have put this bar into a different dock bar than
  // at the start.
  CDockBar* pDock = m_pDockBar;
  if (!pDock || !::IsWindow(m_hWnd)) return FALSE;
  CRect r;
  GetWindowRect(&r);
  pDock->ScreenToClient(&r);
  const rules::BesideSplit split = rules::SplitBeside(ToInt(r), side, nPercent);
  // A stacked pair is laid out in a vertical dock bar, hence the left id, and a pair side by side
  // in a horizontal one. The alignment style given to both bars below follows the same choice.
  const UINT nInnerID = split.stacked ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_TOP;

  auto* pContainer = new CSolDynControlBar;
  const DWORD style = WS_CHILD | WS_VISIBLE | (GetBarStyle() & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY |
                      CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;
  if (!pContainer->Create(L"", pSite, nInnerID, style) || !pContainer->m_pInnerDockBar) {
    if (!pContainer->m_hWnd) delete pContainer;
    return FALSE;
  }
  // The container takes over the target's lengths and thicknesses, so to the outer row nothing
  // changes size.
  pContainer->m_nHorzLength = m_nHorzLength;
  pContainer->m_nHorzThickness = m_nHorzThickness;
  pContainer->m_nVertLength = m_nVertLength;
  pContainer->m_nVertThickness = m_nVertThickness;
  pContainer->m_nFloatWidth = r.Width();
  pContainer->m_nFloatHeight = r.Height();
  pContainer->EnableDocking(CBRS_ALIGN_ANY);
  pContainer->m_pDockSite = m_pDockSite;

  // The container takes this bar's entry and place.
  const int nPos = pDock->FindBar(this);
  // Entry 0 of a dock bar's array is the null that opens the first row, so a real bar is found at
  // 1 or higher.
  if (nPos <= 0) {
    pContainer->DestroyWindow();
    return FALSE;
  }
  m_nTrackFlags |= kInReposition;
  pContainer->m_nTrackFlags |= kInReposition;
  // The entry is replaced where it stands, so the order of the row and the null entries between
  // rows stay as they were.
  pDock->m_arrBars[nPos] = pContainer;
  pContainer->SetParent(pDock);
  pContainer->m_pDockBar = pDock;
  pContainer->MoveWindow(&r, FALSE);

  // Both bars into the container's dock bar, in one row, the new bar first for a top or left split.
  CSolDockDynBar* pInner = pContainer->m_pInnerDockBar;
  CSolControlBar* first = split.newFirst ? pBar : this;
  CSolControlBar* second = split.newFirst ? this : pBar;
  pInner->m_arrBars.RemoveAll();
  // A dock bar's rows are separated by null entries, and the list begins and ends with one. This
  // gives a single row of two bars.
  pInner->m_arrBars.Add(nullptr);
  pInner->m_arrBars.Add(first);
  pInner->m_arrBars.Add(second);
  pInner->m_arrBars.Add(nullptr);
  const DWORD align = split.stacked ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
  for (CSolControlBar* p : {first, second}) {
    p->SetParent(pInner);
    p->m_pDockBar = pInner;
    p->SetBarStyle((p->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | align | CBRS_BORDER_ANY);
    const CRect own = FromInt(p == pBar ? split.newBar : split.target);
    // Length runs along the row and thickness across it. In a stacked pair the height is therefore
    // the length, and side by side it is the width.
    if (split.stacked) {
      p->m_nVertLength = own.Height();
      p->m_nVertThickness = own.Width();
    } else {
      p->m_nHorzLength = own.Width();
      p->m_nHorzThickness = own.Height();
    }
    // The split is in the outer dock bar's coordinates, and subtracting the container's corner
    // makes it relative to the container. With r.left at 100, a half starting at 300 is placed at
    // 200.
    p->SetWindowPos(nullptr, own.left - r.left, own.top - r.top, own.Width(), own.Height(),
                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  }
  // Cleared before the layouts below, so that these already treat all three bars as settled.
  m_nTrackFlags &= ~kInReposition;
  pBar->m_nTrackFlags &= ~kInReposition;
  pContainer->m_nTrackFlags &= ~kInReposition;
  m_nPendingLength = 0;

  if (CFrameWnd* pFrame = pContainer->GetParentFrame()) pFrame->RecalcLayout();
  pContainer->RepositionChildWindow(-1, -1, TRUE);
  pInner->RecalcNestedLayout();
  UpdateOleControlContainerFlags(pSite);
  return TRUE;
}

// ---- tabbed groups ------------------------------------------------------------------------------

BOOL CSolControlBar::DockIntoTabbedBar(CSolControlBar* pBar, int nIndex, CFrameWnd* pFrame, bool bRecalc) {
  if (!pBar || pBar == this || !m_hWnd || !pBar->m_hWnd) return FALSE;
  // Both bars have to agree, and neither may be fixed. All refusals come before the bar is taken
  // out of its old place, so a refused request changes nothing.
  if (!CanTabWith(pBar) || !pBar->CanTabWith(this) || IsFixedMode() || IsFixedDockStyle() ||
      pBar->IsFixedMode() || pBar->IsFixedDockStyle())
    return FALSE;
  CFrameWnd* pSite = GetDockSiteFrame();
  if (!pSite || !m_pDockBar) return FALSE;
  // A page passes the request to its group.
  if (m_pDockBar->IsKindOf(RUNTIME_CLASS(CSolDockDynTabBar))) {
    CWnd* pGroup = m_pDockBar->GetParent();
    return pGroup && pGroup->IsKindOf(RUNTIME_CLASS(CSolDynTabControlBar))
               ? static_cast<CSolDynTabControlBar*>(pGroup)->DockIntoTabbedBar(pBar, nIndex, pFrame, bRecalc)
               : FALSE;
  }
  CFrameWnd* pOldFrame = pBar->IsFloating() ? pBar->GetParentFrame() : nullptr;
  const HWND hOldFrame = pOldFrame ? pOldFrame->m_hWnd : nullptr;
  // The bar leaves its old place first (as for docking beside a bar).
  pBar->m_nTrackFlags |= kInReposition;
  if (CDockBar* pOld = pBar->m_pDockBar) {
    const HWND hOld = pOld->m_hWnd;
    pBar->ShowWindow(SW_HIDE);
    pBar->SetParent(pSite);
    if (CSolDockBar* pOldSol = DYNAMIC_DOWNCAST(CSolDockBar, pOld); pOldSol && !pOld->m_bFloating) {
      pOldSol->RemoveBarEntry(pBar, -1, 0, false);
      CollapseDockBar(hOld);
    } else {
      pOld->RemoveControlBar(pBar, -1, 0);
    }
    pBar->m_pDockBar = nullptr;
  }
  // Every return from here on goes through this, so the bar does not keep its moving flag on
  // failure. The layouts run only on success, and the old floating frame is tested because it may
  // have closed once empty.
  auto finish = [&](BOOL result) {
    if (::IsWindow(pBar->m_hWnd)) {
      pBar->m_nTrackFlags &= ~kInReposition;
      pBar->m_nPendingLength = 0;
    }
    if (result && bRecalc) {
      pSite->RecalcLayout();
      if (hOldFrame && ::IsWindow(hOldFrame) && pOldFrame != pSite) pOldFrame->RecalcLayout();
    }
    return result;
  };
  // An existing group just takes the bar as a page at the given index; no new container is needed.
  if (IsKindOf(RUNTIME_CLASS(CSolDynTabControlBar)))
    return finish(static_cast<CSolDynTabControlBar*>(this)->InsertPage(pBar, nIndex));

  // A new group in this bar's place: the dock site may supply it.
  CDockBar* pDock = m_pDockBar;
  if (!pDock) return finish(FALSE);
  CSolDynTabControlBar* pGroup = nullptr;
  // The address of the pointer is sent, so the dock site can fill in a group of its own class. If
  // it stays null, the standard one is made.
  pSite->SendMessage(g_nMsgCreateTabbedBar, WPARAM(&pGroup), 0);
  if (!pGroup) pGroup = new CSolDynTabControlBar;
  UINT nID = GetDockBarID();
  // A bar whose dock bar is not one of the four sides gets a group created with the top id.
  if (SideIndexOf(nID) < 0) nID = AFX_IDW_DOCKBAR_TOP;
  const DWORD style = WS_CHILD | WS_VISIBLE | (GetBarStyle() & CBRS_ALIGN_ANY) | CBRS_GRIPPER |
                      CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;
  if (!pGroup->Create(L"", pSite, nID, style) || !pGroup->m_pInnerDockBar) {
    if (!pGroup->m_hWnd) delete pGroup;
    return finish(FALSE);
  }
  CRect r;
  GetWindowRect(&r);
  pDock->ScreenToClient(&r);
  pGroup->m_nHorzLength = m_nHorzLength;
  pGroup->m_nHorzThickness = m_nHorzThickness;
  pGroup->m_nVertLength = m_nVertLength;
  pGroup->m_nVertThickness = m_nVertThickness;
  pGroup->m_nFloatWidth = m_nFloatWidth;
  pGroup->m_nFloatHeight = m_nFloatHeight;
  pGroup->EnableDocking(CBRS_ALIGN_ANY);
  pGroup->m_pDockSite = m_pDockSite;
  const int nPos = pDock->FindBar(this);
  if (nPos <= 0) {
    pGroup->DestroyWindow();
    return finish(FALSE);
  }
  m_nTrackFlags |= kInReposition;
  // The group takes over this bar's entry before the bar becomes a page, so the place in the row
  // is never lost.
  pDock->m_arrBars[nPos] = pGroup;
  pGroup->SetParent(pDock);
  pGroup->m_pDockBar = pDock;
  pGroup->MoveWindow(&r, FALSE);
  // This bar is added first and the new one after it, so a new group has a fixed page order and
  // nIndex is not used. This bar then stays the selected page.
  pGroup->InsertPage(this, -1);
  pGroup->InsertPage(pBar, -1);
  pGroup->GetTabBar()->SelectPage(this);
  // The flag is removed from this bar here, while finish does the same for the bar that was moved
  // in.
  m_nTrackFlags &= ~kInReposition;
  m_nPendingLength = 0;
  if (CFrameWnd* pGroupFrame = pGroup->GetParentFrame()) pGroupFrame->RecalcLayout();
  pGroup->RepositionChildWindow(-1, -1, TRUE);
  pGroup->m_pInnerDockBar->RecalcNestedLayout();
  pGroup->SendMessage(WM_NCPAINT);
  UpdateOleControlContainerFlags(pSite);
  return finish(TRUE);
}

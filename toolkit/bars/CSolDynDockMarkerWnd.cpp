/*
 * Runs the popup windows that guide a docking drag. ShowOuterMarkers and UpdateInnerMarkers have
 * g_PaintManager fill one of two static arrays with markers, built through the maker that
 * InstallMarkerWindows sets up. Each marker then polls the pointer with its own timer, repaints
 * when its hover state changes and drops its highlight when the pointer leaves. ShowHighlight
 * makes the highlight window, which works out its rectangle in its constructor and has no window
 * handle when there is none to show. The arrays, the inner target and the host are function-local
 * statics shared by all calls, and DestroyAllMarkers resets them together.
 */
#include "toolkit/bars/CSolDynDockMarkerWnd.h"

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/DockMarkerRules.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

namespace {

constexpr wchar_t kMarkerClass[] = L"Solvane-DynDockMarker";
constexpr wchar_t kHighlightClass[] = L"Solvane-DynDockHighlightWnd";

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  for (const wchar_t* name : {kMarkerClass, kHighlightClass}) {
    WNDCLASSW wc = {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    ::RegisterClassW(&wc);
  }
  done = true;
}

// Returns a reference so that GetHost and DestroyAllMarkers work on the same pointer and can put
// null back into it.
CWnd*& HostSlot() {
  static CWnd* p = nullptr;
  return p;
}

kv::toolkit::IntRect ToInt(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The window is destroyed before its object is deleted. This relies on the marker's empty
// PostNcDestroy: the object must still exist after DestroyWindow for the delete to be valid. Null
// entries are skipped, and the array is emptied so that no dangling pointer stays in it.
void DeleteWindowObjects(CArray<CWnd*, CWnd*>& windows) {
  for (INT_PTR i = 0; i < windows.GetSize(); ++i) {
    CWnd* p = windows[i];
    if (!p) continue;
    if (p->m_hWnd && ::IsWindow(p->m_hWnd)) p->DestroyWindow();
    delete p;
  }
  windows.RemoveAll();
}

class CBarsMarkerWindows : public CSolDockMarkerWindows {
public:
  CWnd* CreateMarkerWindow(CWnd* pParent, int nKind, HBITMAP hNormal, HBITMAP hHover, HRGN hRegion,
                           const CRect& rect) override {
    // The argument order changes here: this method gets the normal bitmap first, the constructor
    // takes the hover bitmap first. A marker without a window is deleted at once, so callers get
    // either a live window or null.
    auto* p = new CSolDynDockMarkerWnd(pParent ? pParent->m_hWnd : nullptr, nKind, hHover, hNormal, hRegion,
                                       rect.left, rect.top, rect.right, rect.bottom);
    if (p->m_hWnd) return p;
    delete p;
    return nullptr;
  }
  void EmptyWindowArray(CArray<CWnd*, CWnd*>& windows) override { DeleteWindowObjects(windows); }
};

bool IsResizableBar(CWnd* p) {
  if (!p || !p->IsKindOf(RUNTIME_CLASS(CSolControlBar))) return false;
  auto* b = static_cast<CSolControlBar*>(p);
  return !b->IsFixedMode() && !b->IsFixedDockStyle();
}

bool ContainsCursor(HWND h, POINT pt) {
  RECT rc;
  return ::IsWindowVisible(h) && ::GetWindowRect(h, &rc) && ::PtInRect(&rc, pt);
}

}  // namespace

// A maker that is already installed stays in place. The static object lives until the program
// ends, so the stored pointer remains valid between drags.
void CSolDynDockMarkerWnd::InstallMarkerWindows() {
  static CBarsMarkerWindows maker;
  if (!CSolDockMarkerWindows::Installed()) CSolDockMarkerWindows::Installed() = &maker;
}

CArray<CWnd*, CWnd*>& CSolDynDockMarkerWnd::OuterMarkers() {
  static CArray<CWnd*, CWnd*> a;
  return a;
}

CArray<CWnd*, CWnd*>& CSolDynDockMarkerWnd::InnerMarkers() {
  static CArray<CWnd*, CWnd*> a;
  return a;
}

// The window the inner markers were last built for, or null. UpdateInnerMarkers compares against
// it to avoid rebuilding them on each move. The handle can outlive its window, so test it with
// IsWindow before use.
HWND& CSolDynDockMarkerWnd::InnerMarkersTarget() {
  static HWND h = nullptr;
  return h;
}

// The host is an empty popup of zero size. If its window has gone, the same CWnd object gets a new
// one. If creation fails the slot returns to null, so the next call starts afresh.
CWnd* CSolDynDockMarkerWnd::GetHost() {
  CWnd*& host = HostSlot();
  if (host && host->m_hWnd && ::IsWindow(host->m_hWnd)) return host;
  RegisterClasses();
  if (!host) host = new CWnd;
  if (!host->CreateEx(WS_EX_TOPMOST, kMarkerClass, L"", WS_POPUP, 0, 0, 0, 0, ::GetDesktopWindow(),
                      nullptr)) {
    delete host;
    host = nullptr;
  }
  return host;
}

CSolDynDockMarkerWnd::CSolDynDockMarkerWnd(HWND hWndTarget, int nMarkerKind, HBITMAP hHover, HBITMAP hNormal,
                                           HRGN hRgn, int left, int top, int right, int bottom)
    : m_pHighlight(nullptr), m_hWndTarget(hWndTarget), m_nMarkerKind(nMarkerKind), m_nHoverState(0) {
  // The handles are attached before anything can fail, so the object holds them on each early
  // return as well. A failed construction shows only as a null m_hWnd, which CreateMarkerWindow
  // tests.
  m_bmpHover.Attach(hHover);
  m_bmpNormal.Attach(hNormal);
  m_rgnShape.Attach(hRgn);
  RegisterClasses();
  CWnd* pHost = GetHost();
  if (!pHost) return;
  if (!CreateEx(WS_EX_TOPMOST, kMarkerClass, L"", WS_POPUP, left, top, right - left, bottom - top,
                pHost->m_hWnd, nullptr))
    return;
  if (m_rgnShape.GetSafeHandle()) {
    // The window takes a copy: the marker keeps its own region.
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, HRGN(m_rgnShape.GetSafeHandle()), nullptr, RGN_COPY);
    // After a successful SetWindowRgn the system owns the copy and it must not be deleted; only a
    // refused copy is still ours to free.
    if (!::SetWindowRgn(m_hWnd, copy, FALSE)) ::DeleteObject(copy);
  }
  // Hovering is polled every 50 ms and not taken from mouse messages, which go to another window
  // while that window holds the capture during a drag. The timer also runs while the marker is
  // hidden; OnHoverTick then returns at once.
  SetTimer(kTimerHover, 50, nullptr);
}

CSolDynDockMarkerWnd::~CSolDynDockMarkerWnd() {
  // The highlight is owned by the host, not by this marker, so it would stay on the screen if the
  // marker went without removing it.
  ShowHighlight(false);
  if (m_hWnd && ::IsWindow(m_hWnd)) CWnd::DestroyWindow();
}

BOOL CSolDynDockMarkerWnd::DestroyWindow() {
  ShowHighlight(false);
  return CWnd::DestroyWindow();
}

int CSolDynDockMarkerWnd::GetTrackingMode() const {
  using kv::toolkit::MarkerTarget;
  MarkerTarget target = MarkerTarget::kNone;
  if (m_hWndTarget) {
    // Only permanent objects count: a target window without a CWnd of its own is treated as a
    // plain window, not as a bar.
    CWnd* p = CWnd::FromHandlePermanent(m_hWndTarget);
    target = p && p->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? MarkerTarget::kBar : MarkerTarget::kWindow;
  }
  return kv::toolkit::MarkerTrackingMode(m_nMarkerKind, target);
}

bool CSolDynDockMarkerWnd::IsKnownKind() const { return kv::toolkit::IsKnownMarkerKind(m_nMarkerKind); }

// An existing highlight is always removed first, so showing it again builds a new one from the
// current target and dragged bar. Returns false only when a highlight was asked for and its window
// could not be made.
bool CSolDynDockMarkerWnd::ShowHighlight(bool bShow) {
  if (m_pHighlight) {
    if (m_pHighlight->m_hWnd && ::IsWindow(m_pHighlight->m_hWnd)) m_pHighlight->DestroyWindow();
    delete m_pHighlight;
    m_pHighlight = nullptr;
  }
  if (!bShow) return true;
  // Keeps at most one highlight up. Pending paints are dispatched here so that the windows
  // uncovered by the old highlight are redrawn before the new one copies the pixels at its place.
  HideHighlightsExcept(this, true);
  m_pHighlight = new CSolDynDockHighlightWnd(this);
  if (!m_pHighlight->m_hWnd) {
    delete m_pHighlight;
    m_pHighlight = nullptr;
    return false;
  }
  // The markers stay above the highlight, where the pointer aims.
  for (CArray<CWnd*, CWnd*>* a : {&OuterMarkers(), &InnerMarkers()})
    for (INT_PTR i = 0; i < a->GetSize(); ++i)
      if (CWnd* p = (*a)[i]; p && p->m_hWnd && ::IsWindowVisible(p->m_hWnd))
        ::SetWindowPos(p->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

void CSolDynDockMarkerWnd::OnHoverTick() {
  if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
  if (m_hWndTarget && !::IsWindow(m_hWndTarget)) {
    // The target went while the bar is dragged: the inner markers go and the drag state is
    // computed again from the pointer.
    ShowMarkers(InnerMarkers(), false);
    if (CSolControlBar* pDragged = CSolControlBar::GetDraggedBar(); pDragged && pDragged->m_hWnd) {
      POINT pt;
      if (::GetCursorPos(&pt)) {
        ::ScreenToClient(pDragged->m_hWnd, &pt);
        const WPARAM keys = (::GetKeyState(VK_CONTROL) & 0x8000) ? (MK_CONTROL | MK_LBUTTON) : 0;
        ::PostMessageW(pDragged->m_hWnd, WM_MOUSEMOVE, keys, MAKELPARAM(pt.x, pt.y));
      }
    }
    return;
  }
  POINT pt;
  // State 1 means the pointer is over this marker, 2 that it is elsewhere or cannot be read. The
  // constructor sets 0, so the first tick on a visible marker always counts as a change and paints
  // it.
  const int state = ::GetCursorPos(&pt) && ::WindowFromPoint(pt) == m_hWnd ? 1 : 2;
  if (state == m_nHoverState) return;
  m_nHoverState = state;
  if (state == 2) ShowHighlight(false);
  Invalidate(TRUE);
  UpdateWindow();
}

LRESULT CSolDynDockMarkerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      // A click must not activate the popup, since that would take the activation away from the
      // window being worked with.
      return MA_NOACTIVATEANDEAT;
    case WM_NCCALCSIZE:
      // Makes the whole window client area, so the bitmap drawn at 0,0 lines up with the window
      // rectangle and the region.
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      if (wParam == kTimerHover) {
        OnHoverTick();
        return 0;
      }
      break;
    case WM_PAINT: {
      CPaintDC dc(this);
      CRect rc;
      GetClientRect(&rc);
      CBitmap& bmp = m_nHoverState == 1 ? m_bmpHover : m_bmpNormal;
      if (bmp.GetSafeHandle()) {
        HDC mem = ::CreateCompatibleDC(dc.GetSafeHdc());
        HGDIOBJ old = ::SelectObject(mem, bmp.GetSafeHandle());
        ::BitBlt(dc.GetSafeHdc(), 0, 0, rc.Width(), rc.Height(), mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
      }
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CSolDynDockMarkerWnd::ShowMarkers(CArray<CWnd*, CWnd*>& markers, bool bShow) {
  for (INT_PTR i = 0; i < markers.GetSize(); ++i) {
    CWnd* p = markers[i];
    if (!p || !p->m_hWnd || !::IsWindow(p->m_hWnd)) continue;
    const bool visible = ::IsWindowVisible(p->m_hWnd) != FALSE;
    if (visible && !bShow) ::ShowWindow(p->m_hWnd, SW_HIDE);
    // Shown without activation, so that the markers appearing in mid-drag do not disturb the
    // active window.
    if (!visible && bShow) ::ShowWindow(p->m_hWnd, SW_SHOWNOACTIVATE);
  }
  // Paints are dispatched at once for all windows of this thread, so the change is visible before
  // the drag goes on. The limit of 256 is needed because WM_PAINT keeps coming for a window that
  // does not validate itself; without it the loop might not end.
  MSG msg;
  for (int guard = 0; guard < 256 && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++guard)
    ::DispatchMessageW(&msg);
}

void CSolDynDockMarkerWnd::ShowAllMarkers(bool bShow) {
  ShowMarkers(OuterMarkers(), bShow);
  ShowMarkers(InnerMarkers(), bShow);
}

// A null pMarker hides every highlight. The cast needs both arrays to hold CSolDynDockMarkerWnd
// objects only, as CreateMarkerWindow makes them.
void CSolDynDockMarkerWnd::HideHighlightsExcept(CSolDynDockMarkerWnd* pMarker, bool bPassPaint) {
  for (CArray<CWnd*, CWnd*>* a : {&OuterMarkers(), &InnerMarkers()})
    for (INT_PTR i = 0; i < a->GetSize(); ++i) {
      auto* p = static_cast<CSolDynDockMarkerWnd*>((*a)[i]);
      if (p && p != pMarker) p->ShowHighlight(false);
    }
  if (bPassPaint) {
    MSG msg;
    for (int guard = 0; guard < 256 && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++guard)
      ::DispatchMessageW(&msg);
  }
}

void CSolDynDockMarkerWnd::DestroyAllMarkers() {
  // The markers go before the host, because destroying an owner window also destroys the popups it
  // owns. Clearing the target at the end makes the next UpdateInnerMarkers build markers again
  // instead of taking the old target as already served.
  DeleteWindowObjects(OuterMarkers());
  DeleteWindowObjects(InnerMarkers());
  CWnd*& host = HostSlot();
  if (host) {
    if (host->m_hWnd && ::IsWindow(host->m_hWnd)) host->DestroyWindow();
    delete host;
    host = nullptr;
  }
  InnerMarkersTarget() = nullptr;
}

void CSolDynDockMarkerWnd::ShowOuterMarkers(CFrameWnd* pFrame, bool bShow) {
  if (!pFrame || !pFrame->m_hWnd) return;
  InstallMarkerWindows();
  // The area the frame's bars leave: the view's place, or the client area without a view.
  CRect free;
  // Both branches must end in screen coordinates, as the markers are popups: GetWindowRect gives
  // them directly, the client rectangle has to be converted.
  const HWND hView = ::GetDlgItem(pFrame->m_hWnd, AFX_IDW_PANE_FIRST);
  if (hView && ::IsWindowVisible(hView)) {
    ::GetWindowRect(hView, &free);
  } else {
    pFrame->GetClientRect(&free);
    pFrame->ClientToScreen(&free);
  }
  g_PaintManager->CreateDockMarkers(nullptr, kv::toolkit::marker::kGroupOuter, free.left, free.top,
                                    free.right, free.bottom, OuterMarkers());
  ShowMarkers(OuterMarkers(), bShow);
}

// Finds the view or bar under the pointer and rebuilds the inner markers only when that target
// changes. While it stays the same the method returns early, so bShow takes effect only on a
// rebuild.
void CSolDynDockMarkerWnd::UpdateInnerMarkers(CFrameWnd* pFrame, bool bShow) {
  CSolControlBar* pDragged = CSolControlBar::GetDraggedBar();
  if (!pFrame || !pFrame->m_hWnd || !pDragged) return;
  InstallMarkerWindows();
  POINT pt;
  HWND target = nullptr;
  bool view = false;
  if (::GetCursorPos(&pt)) {
    CWnd* pUnder = CWnd::FromHandlePermanent(::WindowFromPoint(pt));
    if (pUnder && dynamic_cast<CSolDynDockMarkerWnd*>(pUnder)) return;  // the markers stay
    // Children are walked from the top of the z-order down, and the first visible one under the
    // pointer decides. If it gives no target the search still ends, so a window covered by another
    // is never chosen.
    for (HWND h = ::GetWindow(pFrame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (!ContainsCursor(h, pt)) continue;
      if (::GetDlgCtrlID(h) == AFX_IDW_PANE_FIRST) {
        target = h;
        view = true;
        break;
      }
      CWnd* p = CWnd::FromHandlePermanent(h);
      if (!p) break;
      if (h == InnerMarkersTarget()) {
        target = h;
        break;
      }
      // A dock bar is not a target itself; its children are searched for a bar other than the
      // dragged one. Dock bars with ring number 0 are not searched.
      if (p->IsKindOf(RUNTIME_CLASS(CSolDockBar)) && static_cast<CSolDockBar*>(p)->m_nRingNo != 0) {
        for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
          if (!ContainsCursor(c, pt)) continue;
          CWnd* pc = CWnd::FromHandlePermanent(c);
          if (c == InnerMarkersTarget() ||
              (pc && pc->IsKindOf(RUNTIME_CLASS(CSolControlBar)) && pc != pDragged)) {
            target = c;
            break;
          }
        }
      }
      break;
    }
  }
  HWND& current = InnerMarkersTarget();
  // A destroyed target is forgotten first, so that it is not compared with the new one as if it
  // still existed.
  if (current && !::IsWindow(current)) current = nullptr;
  if (target == current) {
    if (!target) DeleteWindowObjects(InnerMarkers());
    return;
  }
  DeleteWindowObjects(InnerMarkers());
  CWnd* pTarget = target ? CWnd::FromHandlePermanent(target) : nullptr;
  int group = view ? kv::toolkit::marker::kGroupView : kv::toolkit::marker::kGroupBar;
  // Tabbing and docking beside each count only if both bars agree. A negative group means that
  // neither markers nor a target are kept, so the next call examines the bar again.
  if (pTarget && IsResizableBar(pTarget)) {
    auto* pBar = static_cast<CSolControlBar*>(pTarget);
    group =
        kv::toolkit::InnerMarkerGroup(true, pDragged->CanTabWith(pBar) && pBar->CanTabWith(pDragged),
                                      pDragged->CanDockBeside(pBar) && pBar->CanDockBeside(pDragged), view);
    if (group < 0) {
      current = nullptr;
      return;
    }
  }
  current = target;
  if (!target) return;
  CRect rc;
  ::GetWindowRect(target, &rc);
  // FromHandle may give a temporary object, good only for the current message. That suffices
  // because a marker stores the window handle and not the CWnd.
  g_PaintManager->CreateDockMarkers(pTarget ? pTarget : CWnd::FromHandle(target), group, rc.left, rc.top,
                                    rc.right, rc.bottom, InnerMarkers());
  ShowMarkers(InnerMarkers(), bShow);
}

// ---- the highlight -------------------------------------------------------------------------

CSolDynDockHighlightWnd::CSolDynDockHighlightWnd(CSolDynDockMarkerWnd* pMarker) : m_pMarker(pMarker) {
  // Each early return below leaves m_hWnd null, which ShowHighlight takes as "no highlight" and
  // deletes the object.
  CSolControlBar* pDragged = CSolControlBar::GetDraggedBar();
  if (!pMarker || !pDragged) return;
  RegisterClasses();
  CWnd* pHost = CSolDynDockMarkerWnd::GetHost();
  if (!pHost) return;
  using kv::toolkit::MarkerTarget;
  kv::toolkit::IntRect area;
  MarkerTarget target = MarkerTarget::kNone;
  // A marker with a target highlights within that window's rectangle. One without a target belongs
  // to the frame's sides, and its area is worked out from where the outer markers stand.
  if (HWND hTarget = pMarker->GetTarget()) {
    CRect rc;
    ::GetWindowRect(hTarget, &rc);
    area = ToInt(rc);
    CWnd* p = CWnd::FromHandlePermanent(hTarget);
    target = p && p->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? MarkerTarget::kBar : MarkerTarget::kWindow;
  } else {
    std::vector<kv::toolkit::IntRect> outer;
    CArray<CWnd*, CWnd*>& markers = CSolDynDockMarkerWnd::OuterMarkers();
    for (INT_PTR i = 0; i < markers.GetSize(); ++i) {
      CRect rc;
      markers[i]->GetWindowRect(&rc);
      outer.push_back(ToInt(rc));
    }
    if (!kv::toolkit::OuterHighlightArea(outer, area)) return;
  }
  kv::toolkit::IntRect r;
  if (!kv::toolkit::MarkerHighlightRect(pMarker->GetMarkerKind(), area, target, pDragged->m_nHorzThickness,
                                        pDragged->m_nVertThickness, r))
    return;
  if (!CreateEx(WS_EX_TOPMOST, kHighlightClass, L"", WS_POPUP, r.left, r.top, r.width(), r.height(),
                pHost->m_hWnd, nullptr))
    return;
  ::SetWindowPos(m_hWnd, pHost->m_hWnd, 0, 0, 0, 0, 0x53);
}

CSolDynDockHighlightWnd::~CSolDynDockHighlightWnd() {
  if (m_hWnd && ::IsWindow(m_hWnd)) CWnd::DestroyWindow();
}

void CSolDynDockHighlightWnd::Paint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  const int w = rc.Width(), h = rc.Height();
  if (w <= 0 || h <= 0) return;
  // The image is composed on the first paint and kept; later paints only copy it. Composing it
  // again would start from pixels that already contain the highlight.
  if (!m_bmpImage.GetSafeHandle()) {
    BITMAPINFOHEADER bih = {};
    bih.biSize = sizeof bih;
    bih.biWidth = w;
    // A positive height makes a bottom-up bitmap: the first row in bits is the lowest row on the
    // screen.
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = DWORD(w) * DWORD(h);
    void* bits = nullptr;
    HBITMAP hDib = ::CreateDIBSection(dc.GetSafeHdc(), reinterpret_cast<BITMAPINFO*>(&bih), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    HDC mem = hDib ? ::CreateCompatibleDC(dc.GetSafeHdc()) : nullptr;
    // Nothing is cached on failure, so the next WM_PAINT tries again.
    if (!hDib || !mem || !bits) {
      if (hDib) ::DeleteObject(hDib);
      if (mem) ::DeleteDC(mem);
      return;
    }
    HGDIOBJ old = ::SelectObject(mem, hDib);
    ::BitBlt(mem, 0, 0, w, h, dc.GetSafeHdc(), 0, 0, SRCCOPY);
    CSolControlBar* pDragged = CSolControlBar::GetDraggedBar();
    CFrameWnd* pSite = pDragged ? pDragged->GetDockSiteFrame() : nullptr;
    // Without a site frame the layout counts as left to right.
    const bool rtl = pSite && (::GetWindowLongW(pSite->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    const kv::toolkit::HighlightShape shape =
        kv::toolkit::HighlightTabShape(m_pMarker ? m_pMarker->GetMarkerKind() : -1, w, h, rtl);
    ::GdiFlush();
    // The pixels are changed directly in memory, so the GdiFlush above must come first: GDI may
    // batch the BitBlt, and its result has to be in bits before the preview is painted over it.
    g_PaintManager->PaintDockingPreview(
        static_cast<COLORREF*>(bits), w, h, shape.tab,
        CRect(shape.body.left, shape.body.top, shape.body.right, shape.body.bottom),
        CRect(shape.tabRect.left, shape.tabRect.top, shape.tabRect.right, shape.tabRect.bottom), COLORREF(-1),
        COLORREF(-1), 2);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    // Attached only after it has been selected out of mem, since a bitmap can be selected into one
    // device context at a time and the copy below selects it again.
    m_bmpImage.Attach(hDib);
  }
  HDC mem = ::CreateCompatibleDC(dc.GetSafeHdc());
  HGDIOBJ old = ::SelectObject(mem, m_bmpImage.GetSafeHandle());
  ::BitBlt(dc.GetSafeHdc(), 0, 0, w, h, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

LRESULT CSolDynDockHighlightWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATEANDEAT;
    case WM_NCCALCSIZE:
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_NCHITTEST:
      // The pointer goes through to the marker under the highlight (which keeps its hover).
      return HTTRANSPARENT;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

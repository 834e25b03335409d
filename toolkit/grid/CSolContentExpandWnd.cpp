/*
 * Runs the pop-up from activation to teardown. Activate converts the item's rectangle to screen
 * coordinates, has the window rectangle and the regions worked out from it, and only then creates
 * the window, cuts it to its region and shows it without activating it. While it shows, WindowProc
 * forwards the chosen mouse messages to the host, and OnPaint composes the picture in a memory DC,
 * asking the host for the content. m_dwExpandFlags steers all of this. Deactivate destroys the
 * window and puts the members back to their idle values, so the same object can be activated
 * again.
 */
#include "toolkit/grid/CSolContentExpandWnd.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/ToolkitShapes.h"
#include "toolkit/grid/CSolRedirectOleDropTarget.h"
#include "toolkit/grid/rules/ContentExpandGeometry.h"

IMPLEMENT_DYNAMIC(CSolContentExpandWnd, CWnd)

BEGIN_MESSAGE_MAP(CSolContentExpandWnd, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

UINT CSolContentExpandWnd::g_nMsgPaintItemContent =
    ::RegisterWindowMessageW(L"CSolContentExpandWnd::g_nMsgPaintItemContent");

// The result of the registration is not looked at here: Activate and PreCreateWindow both try
// again and report the failure.
CSolContentExpandWnd::CSolContentExpandWnd() {
  ResetState();
  RegisterWindowClass();
}

CSolContentExpandWnd::~CSolContentExpandWnd() {
  Deactivate();
  ReleaseDropTarget();
}

// Can be called any number of times: once the class is known for this module, the call just
// answers TRUE.
BOOL CSolContentExpandWnd::RegisterWindowClass() {
  const HINSTANCE hInstance = AfxGetInstanceHandle();
  WNDCLASSW wc = {};
  if (::GetClassInfoW(hInstance, kClassName, &wc)) return TRUE;
  // CS_SAVEBITS lets the system keep the picture under the pop-up, so that hiding it need not
  // repaint the windows below. The class has no background brush, since OnPaint draws the whole
  // surface.
  wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  return ::RegisterClassW(&wc) != 0;
}

BOOL CSolContentExpandWnd::Activate(const CRect& rcItem, CWnd* pWndHost, DWORD dwFlags,
                                    COleDropTarget* pDropTarget, CWnd* pWndOverride) {
  if (!RegisterWindowClass()) return FALSE;
  // A pop-up already showing is taken down first. This has to come before the members are filled,
  // because Deactivate ends in ResetState, which would wipe them.
  if (m_pWndHost || m_hWnd) Deactivate();
  if (!pWndHost || !::IsWindow(pWndHost->GetSafeHwnd())) return FALSE;
  // While this bit is set PreSubclassWindow leaves the region alone, and Activate applies it after
  // CreateEx. If creation fails, ResetState clears the bit.
  m_nState |= kStateCreating;
  m_pWndHost = pWndHost;
  m_hWndHost = pWndHost->m_hWnd;
  m_dwExpandFlags = dwFlags;
  // A WS_POPUP window is placed in screen coordinates, hence the conversion. BuildShapeRegions may
  // then change m_rcWindow, so it must run before CreateEx reads the position and size.
  m_rcWindow = rcItem;
  pWndHost->ClientToScreen(&m_rcWindow);
  BuildShapeRegions();
  const DWORD dwExStyle = WS_EX_TOPMOST | ((dwFlags & kTransparent) ? WS_EX_TRANSPARENT : 0);
  if (!CreateEx(dwExStyle, kClassName, L"", WS_POPUP, m_rcWindow.left, m_rcWindow.top, m_rcWindow.Width(),
                m_rcWindow.Height(), m_hWndHost, nullptr)) {
    Deactivate();
    return FALSE;
  }
  m_nState &= BYTE(~kStateCreating);
  ApplyWindowRegion(FALSE);
  // The redirecting target belongs to this object, and ReleaseDropTarget deletes it. The caller's
  // pDropTarget is never deleted here.
  if (pDropTarget) m_pDropTarget = new CSolRedirectOleDropTarget(pDropTarget, pWndOverride, this);
  ::SetWindowPos(
      m_hWnd, nullptr, 0, 0, 0, 0,
      SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  // Showing the window sends messages, and WindowProc may deactivate the pop-up during them.
  // ResetState then leaves flags without kNoCapture, so it is the test of m_hWnd that keeps a
  // destroyed window from taking the capture.
  if (!(m_dwExpandFlags & kNoCapture) && m_hWnd) CSolMouseCaptureSink::SetCapture(m_hWnd);
  return TRUE;
}

// Releasing the capture and destroying the window send messages back into WindowProc.
// m_bDeactivating makes a nested call return at once, so that the teardown runs a single time.
void CSolContentExpandWnd::Deactivate() {
  if (m_bDeactivating) return;
  m_bDeactivating = true;
  if (m_hWnd) {
    // The host is invalidated first, while its handle and the flags are still known: ResetState
    // clears both.
    if ((m_dwExpandFlags & kInvalidateHost) && m_hWndHost && ::IsWindow(m_hWndHost))
      ::InvalidateRect(m_hWndHost, nullptr, TRUE);
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ReleaseDropTarget();
    DestroyWindow();
  }
  ResetState();
  m_bDeactivating = false;
}

// Only forgets the drop target and does not delete it. A caller that still holds one has to run
// ReleaseDropTarget first.
void CSolContentExpandWnd::ResetState() {
  m_nState &= BYTE(~(kStateCreating | kStateVertical));
  m_pDropTarget = nullptr;
  m_rcWindow.SetRectEmpty();
  m_rcItem.SetRectEmpty();
  m_pWndHost = nullptr;
  m_hWndHost = nullptr;
  // The value 0x4F is 0x01 + 0x02 + 0x04 + 0x08 + 0x40: the three button-down redirects, the wheel
  // and kContent.
  m_dwExpandFlags = kResetFlags;
  m_rgnDecoration.DeleteObject();
  m_rgnWindow.DeleteObject();
  m_rgnItem.DeleteObject();
  m_brDecoration.DeleteObject();
}

// Reached from Deactivate, from WM_DESTROY and from the destructor. The pointer is cleared after
// the delete, so a repeated call does nothing.
void CSolContentExpandWnd::ReleaseDropTarget() {
  if (!m_pDropTarget) return;
  m_pDropTarget->Revoke();
  delete m_pDropTarget;
  m_pDropTarget = nullptr;
}

BOOL CSolContentExpandWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!RegisterWindowClass()) return FALSE;
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  // Set after the base call, so that a class name chosen there does not win.
  cs.lpszClass = kClassName;
  return TRUE;
}

void CSolContentExpandWnd::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  // Covers a window attached in some way other than Activate, which sets the creating bit and
  // applies the region itself.
  if (!(m_nState & kStateCreating)) ApplyWindowRegion(FALSE);
}

namespace {

// Unites src into dst; a dst without a region takes a copy. False when a region cannot be made.
bool Unite(CRgn& dst, HRGN src) {
  if (!src) return true;
  if (!dst.GetSafeHandle()) {
    // CombineRgn needs a destination region that already exists, so an empty one is made first. An
    // empty result is NULLREGION and not ERROR, so it counts as success.
    if (!dst.CreateRectRgn(0, 0, 0, 0)) return false;
    return ::CombineRgn(static_cast<HRGN>(dst.GetSafeHandle()), src, nullptr, RGN_COPY) != ERROR;
  }
  return ::CombineRgn(static_cast<HRGN>(dst.GetSafeHandle()), static_cast<HRGN>(dst.GetSafeHandle()), src,
                      RGN_OR) != ERROR;
}

}  // namespace

// Turns the computed shapes into regions. On entry m_rcWindow is the item in screen coordinates,
// and on return it is the whole pop-up. m_rcItem and the three regions are relative to the
// pop-up's own corner, as SetWindowRgn and OnPaint need them.
void CSolContentExpandWnd::BuildShapeRegions() {
  m_rgnDecoration.DeleteObject();
  m_rgnWindow.DeleteObject();
  m_rgnItem.DeleteObject();
  const kv::toolkit::ContentExpandShapes s = kv::toolkit::BuildContentExpandShapes(
      {m_rcWindow.left, m_rcWindow.top, m_rcWindow.right, m_rcWindow.bottom}, m_dwExpandFlags);
  m_rcWindow = CRect(s.window.left, s.window.top, s.window.right, s.window.bottom);
  m_rcItem = CRect(s.item.left, s.item.top, s.item.right, s.item.bottom);
  m_nState = BYTE(s.vertical ? (m_nState | kStateVertical) : (m_nState & ~kStateVertical));
  // A shape or dot whose region cannot be made is left out: a missing decoration shows nothing.
  for (const kv::toolkit::ExpandShape& shape : s.shapes) {
    const CSolPaintManagerGlyph* pGlyph = kv::toolkit::GetToolkitShape(shape.shape);
    if (!pGlyph) continue;
    CRgn part;
    CSolPaintManager::CreatePixelRegion(*pGlyph, part, &CSolPaintManager::DefaultPixelRegionFilter, 0);
    if (!part.GetSafeHandle()) continue;
    part.OffsetRgn(shape.x, shape.y);
    if (!Unite(m_rgnDecoration, static_cast<HRGN>(part.GetSafeHandle()))) m_rgnDecoration.DeleteObject();
  }
  for (const kv::toolkit::IntPoint& dot : s.dots) {
    // Each dot is an ellipse in a box of 4 by 4: a dot at (10, 10) gets the box from (8, 8) to
    // (12, 12).
    const HRGN hDot = ::CreateEllipticRgn(dot.x - 2, dot.y - 2, dot.x + 2, dot.y + 2);
    if (!hDot) continue;
    if (!Unite(m_rgnDecoration, hDot)) m_rgnDecoration.DeleteObject();
    ::DeleteObject(hDot);
  }
  const HRGN hDecoration = static_cast<HRGN>(m_rgnDecoration.GetSafeHandle());
  // Here the window is its decoration and nothing else, and m_rgnItem is not made. Without a
  // decoration m_rgnWindow stays without a handle, which ApplyWindowRegion turns into an empty
  // region.
  if (s.region == kv::toolkit::ExpandRegion::kDecoration) {
    if (hDecoration) Unite(m_rgnWindow, hDecoration);
    return;
  }
  if (!m_rgnItem.CreateRectRgnIndirect(&m_rcItem)) return;
  const HRGN hItem = static_cast<HRGN>(m_rgnItem.GetSafeHandle());
  Unite(m_rgnWindow, hItem);
  if (hDecoration) Unite(m_rgnWindow, hDecoration);
  // XOR with the item removes the item's area from the union, along with any decoration lying over
  // it. The OR puts that decoration back, so what remains is exactly the decoration. Without one
  // the region is empty.
  if (s.region == kv::toolkit::ExpandRegion::kHollow && m_rgnWindow.GetSafeHandle()) {
    const HRGN hWindow = static_cast<HRGN>(m_rgnWindow.GetSafeHandle());
    ::CombineRgn(hWindow, hWindow, hItem, RGN_XOR);
    if (hDecoration) ::CombineRgn(hWindow, hWindow, hDecoration, RGN_OR);
  }
}

void CSolContentExpandWnd::ApplyWindowRegion(BOOL bRedraw) {
  if (!m_hWnd) return;
  // The window owns the region it is given: it gets a copy. No region at all (an insertion
  // marker without decorations, or one that could not be built) hides the whole pop-up.
  HRGN hCopy = ::CreateRectRgn(0, 0, 0, 0);
  if (!hCopy) return;
  if (m_rgnWindow.GetSafeHandle())
    ::CombineRgn(hCopy, static_cast<HRGN>(m_rgnWindow.GetSafeHandle()), nullptr, RGN_COPY);
  // After success the system owns hCopy and it must not be deleted or used again. Only a refused
  // region is still ours to free.
  if (!::SetWindowRgn(m_hWnd, hCopy, bRedraw)) ::DeleteObject(hCopy);
}

// Each listed message has a redirect bit of its own. A message not listed, such as one from the
// extra mouse buttons, is never redirected, whatever the flags say.
bool CSolContentExpandWnd::IsRedirected(UINT message) const {
  DWORD bit = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      bit = kRedirectLButtonDown;
      break;
    case WM_MBUTTONDOWN:
      bit = kRedirectMButtonDown;
      break;
    case WM_RBUTTONDOWN:
      bit = kRedirectRButtonDown;
      break;
    case WM_MOUSEWHEEL:
      bit = kRedirectWheel;
      break;
    case WM_MOUSEMOVE:
      bit = kRedirectMouseMove;
      break;
    case WM_LBUTTONUP:
      bit = kRedirectLButtonUp;
      break;
    case WM_MBUTTONUP:
      bit = kRedirectMButtonUp;
      break;
    case WM_RBUTTONUP:
      bit = kRedirectRButtonUp;
      break;
    case WM_LBUTTONDBLCLK:
      bit = kRedirectLButtonDblClk;
      break;
    case WM_MBUTTONDBLCLK:
      bit = kRedirectMButtonDblClk;
      break;
    case WM_RBUTTONDBLCLK:
      bit = kRedirectRButtonDblClk;
      break;
    default:
      return false;
  }
  return (m_dwExpandFlags & bit) != 0;
}

LRESULT CSolContentExpandWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The window can also be destroyed from outside, for instance along with its owner, without
  // Deactivate. The target is therefore revoked here too, while the handle is still valid.
  if (message == WM_DESTROY) ReleaseDropTarget();
  const bool bTeardown = message == WM_DESTROY || message == WM_NCDESTROY;
  // A host destroyed while the pop-up shows: the pop-up hides on its next message.
  if (!bTeardown && !m_bDeactivating && m_hWndHost && !::IsWindow(m_hWndHost)) {
    Deactivate();
    return 0;
  }
  if (m_hWndHost && !bTeardown) {
    if (message == WM_MOUSEACTIVATE && (m_dwExpandFlags & kAnswerMouseActivate)) {
      // The answer sits in bits 24 to 26: 0x03000000 gives 3, MA_NOACTIVATE. Values outside 1 to 4
      // are no valid answer, and the message goes on to the base class.
      const int nAnswer = int((m_dwExpandFlags & kMouseActivateMask) >> 24);
      if (nAnswer >= MA_ACTIVATE && nAnswer <= MA_NOACTIVATEANDEAT) return nAnswer;
    }
    if (IsRedirected(message)) {
      POINT pt;
      ::GetCursorPos(&pt);
      const HWND hWndHost = m_hWndHost;
      ::ScreenToClient(hWndHost, &pt);
      // The position in lParam is relative to the pop-up, so the host gets a new one, made from
      // the current cursor position in its own client coordinates.
      const LPARAM lHost = MAKELPARAM(pt.x, pt.y);
      // Copied before the send: the host may deactivate the pop-up or activate it anew while it
      // handles the message, and either changes m_dwExpandFlags.
      const DWORD dwFlags = m_dwExpandFlags;
      const LRESULT lHostAnswer = ::SendMessageW(hWndHost, message, wParam, lHost);
      if (!(dwFlags & kStayShown)) {
        // The window is destroyed here: nothing after this touches it.
        Deactivate();
        return 0;
      }
      // The host may have taken the pop-up away while it handled the message.
      if (!m_hWnd) return 0;
      // kDefaultAfterRedirect goes before kReturnHostAnswer: with both set, the base class's
      // answer is returned.
      if (dwFlags & kDefaultAfterRedirect) return CWnd::WindowProc(message, wParam, lHost);
      return (dwFlags & kReturnHostAnswer) ? lHostAnswer : 0;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CSolContentExpandWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
  // The whole pop-up is client area: the proposed rectangle stays as it is.
}

// TRUE claims the background as erased. OnPaint builds the full picture in a buffer, and an erase
// before it would flicker.
BOOL CSolContentExpandWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// With every point in the client area, the mouse arrives as the client messages that IsRedirected
// knows, and not as their non-client forms.
LRESULT CSolContentExpandWnd::OnNcHitTest(CPoint) { return HTCLIENT; }

void CSolContentExpandWnd::OnPaint() {
  // Made before the early return, because it validates the update region. Without it Windows would
  // keep sending WM_PAINT. The buffer is declared after it and so is destroyed first, while dc is
  // still open.
  CPaintDC dc(this);
  if (m_dwExpandFlags == 0) return;
  CRect client;
  GetClientRect(&client);
  const bool bFromScreen = (m_dwExpandFlags & kFromScreen) != 0;
  CSolMemoryDC buffer(&dc, &client,
                      bFromScreen ? UINT(CSolMemoryDC::MDCF_BUFFER)
                                  : UINT(CSolMemoryDC::MDCF_BUFFER | CSolMemoryDC::MDCF_FILL_BACKGROUND));
  if (bFromScreen) {
    // What the screen shows under the pop-up, as the pop-up's picture starts.
    const HDC hScreen = ::GetDC(nullptr);
    if (hScreen) {
      CRect screen = client;
      ClientToScreen(&screen);
      ::BitBlt(buffer.GetSafeHdc(), client.left, client.top, client.Width(), client.Height(), hScreen,
               screen.left, screen.top, SRCCOPY);
      ::ReleaseDC(nullptr, hScreen);
    }
  }
  if ((m_dwExpandFlags & kContent) && !(m_dwExpandFlags & kHollow) && !m_rcItem.IsRectEmpty() &&
      buffer.RectVisible(&m_rcItem)) {
    // The request lives on this stack frame, and SendMessage returns only when the host is done.
    // The host must not keep the address.
    CSolContentExpandPaintRequest request = {&buffer, m_rcItem};
    const bool bPainted =
        m_hWndHost && ::IsWindow(m_hWndHost) &&
        ::SendMessageW(m_hWndHost, g_nMsgPaintItemContent, reinterpret_cast<WPARAM>(&request), 0) != 0;
    // No host, or an answer of 0, gives a plain button face over the whole client area.
    if (!bPainted) buffer.FillSolidRect(&client, g_PaintManager->GetColor(COLOR_BTNFACE, this));
  }
  // Drawn last, so that the decoration lies on top of the content. The brush is made on first use
  // and kept until ResetState.
  if (m_rgnDecoration.GetSafeHandle()) {
    if (!m_brDecoration.GetSafeHandle()) m_brDecoration.CreateSolidBrush(RGB(255, 0, 0));
    if (m_brDecoration.GetSafeHandle())
      ::FillRgn(buffer.GetSafeHdc(), static_cast<HRGN>(m_rgnDecoration.GetSafeHandle()),
                static_cast<HBRUSH>(m_brDecoration.GetSafeHandle()));
  }
}

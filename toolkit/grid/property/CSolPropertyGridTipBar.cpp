/*
 * Paints the focused item's name and description at the bottom of the grid control and lets the
 * user drag its top edge to a new height. Paint asks the control's active view for both texts on
 * each pass, so nothing is cached here. A drag lives in WindowProc: a press on the strip takes the
 * capture, moves go to TrackTo, and a release hands the height to the control's layout.
 * m_nPendingHeight links the two halves: -1 means no height is waiting, otherwise it places the
 * inverted line and is used up by the next OnSizeParent.
 */
#include "toolkit/grid/property/CSolPropertyGridTipBar.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxRes.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"
#include "toolkit/grid/property/CSolPropertyGridWnd.h"
#include "toolkit/grid/property/CSolPropertyItem.h"

IMPLEMENT_DYNAMIC(CSolPropertyGridTipBar, CWnd)

namespace {

// A text is drawn only as far as a rectangle can show it: no glyph is narrower than two pixels,
// so longer texts are cut before they reach the text functions, which would measure all of them.
CString VisiblePart(const CString& text, const CRect& rc, int lineHeight, bool multiLine) {
  // A text area 200 wide and 60 high with 15-pixel lines allows 102 characters a line and 6 lines,
  // so 612 in all. The 64-bit product cannot overflow, and even an empty rectangle keeps two
  // characters.
  const int64_t perLine = int64_t(std::max(0, rc.Width())) / 2 + 2;
  const int64_t lines = multiLine ? int64_t(std::max(0, rc.Height())) / std::max(1, lineHeight) + 2 : 1;
  const int64_t limit = perLine * lines;
  if (int64_t(text.GetLength()) <= limit) return text;
  return text.Left(int(limit));
}

// The framework's half-tone pattern: every other pixel.
HBRUSH HalftoneBrush() {
  // Made on the first call and kept for the life of the process, so callers must not delete it.
  // The rows alternate between 0x5555 and 0xAAAA, and the pattern brush has its own copy of the
  // bits, which is why the bitmap can go at once.
  static HBRUSH brush = [] {
    WORD bits[8];
    for (int i = 0; i < 8; ++i) bits[i] = WORD(0x5555 << (i & 1));
    const HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, bits);
    const HBRUSH made = ::CreatePatternBrush(bitmap);
    ::DeleteObject(bitmap);
    return made;
  }();
  return brush;
}

}  // namespace

BOOL CSolPropertyGridTipBar::RegisterWndClass() {
  const HINSTANCE hInstance = AfxGetInstanceHandle() ? AfxGetInstanceHandle() : ::GetModuleHandleW(nullptr);
  WNDCLASSW wc = {};
  // A class that is already registered counts as success, so Create can call this each time.
  if (::GetClassInfoW(hInstance, kClassName, &wc)) return TRUE;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  return ::RegisterClassW(&wc) != 0;
}

CSolPropertyGridTipBar::CSolPropertyGridTipBar(CSolPropertyGridCtrl* pCtrl)
    : m_pCtrl(pCtrl), m_nSplitterHeight(std::min(::GetSystemMetrics(SM_CYFRAME), 3)) {
  // The strip's cursor is looked for in the resource module, then in the executable, and last
  // among the system's own north-south arrows.
  const HINSTANCE module = AfxGetResourceHandle() ? AfxGetResourceHandle() : ::GetModuleHandleW(nullptr);
  m_hCursor = ::LoadCursorW(module, MAKEINTRESOURCEW(CSolPropertyGridCtrl::kSplitterCursorId));
  if (!m_hCursor && module != ::GetModuleHandleW(nullptr))
    m_hCursor =
        ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(CSolPropertyGridCtrl::kSplitterCursorId));
  m_bOwnCursor = m_hCursor != nullptr;
  if (!m_hCursor) m_hCursor = ::LoadCursorW(nullptr, IDC_SIZENS);
}

CSolPropertyGridTipBar::~CSolPropertyGridTipBar() {
  if (m_bOwnCursor && m_hCursor) ::DestroyCursor(m_hCursor);
  m_hCursor = nullptr;
}

BOOL CSolPropertyGridTipBar::Create(CWnd* pParent, BOOL bVisible) {
  if (!RegisterWndClass()) return FALSE;
  // The height of 60 matters although the width is zero: OnSizeParent takes the window's present
  // height when none is pending, so this is the height of the first layout.
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (bVisible ? WS_VISIBLE : 0);
  return CWnd::CreateEx(0, kClassName, L"", style, CRect(0, 0, 0, 60), pParent,
                        CSolPropertyGridCtrl::kTipBarId);
}

CString CSolPropertyGridTipBar::GetTitleText() {
  CSolPropertyGridWnd* view = m_pCtrl ? m_pCtrl->GetActiveView() : nullptr;
  CSolPropertyItem* item = view ? view->ItemFromNode(view->GetFocusNode()) : nullptr;
  return item ? item->GetName() : CString();
}

CString CSolPropertyGridTipBar::GetDescriptionText() {
  CSolPropertyGridWnd* view = m_pCtrl ? m_pCtrl->GetActiveView() : nullptr;
  CSolPropertyItem* item = view ? view->ItemFromNode(view->GetFocusNode()) : nullptr;
  return item ? item->GetDescription() : CString();
}

// The window rectangle is brought into client coordinates, so the new height is its bottom minus
// y. In a bar 60 high, a pointer at y = -40 gives 100, while y = 70 gives -10, which is clamped to
// the minimum of 3.
void CSolPropertyGridTipBar::TrackTo(int y) {
  CRect window;
  GetWindowRect(&window);
  ScreenToClient(&window);
  const int h =
      ClampHeight(int(std::max<int64_t>(INT_MIN, std::min<int64_t>(int64_t(window.bottom) - y, INT_MAX))));
  if (h == m_nPendingHeight) return;
  // The line is erased by inverting the same strip again, so it must go while m_nPendingHeight
  // still holds the old height.
  HideTracker();
  m_nPendingHeight = h;
  ToggleTracker();
}

int CSolPropertyGridTipBar::ClampHeight(int h) const {
  // Should the minimum be larger than the maximum, the minimum wins.
  return std::max(m_nMinHeight, std::min(h, m_nMaxHeight));
}

BOOL CSolPropertyGridTipBar::IsResizable() const {
  return m_nSplitterHeight != 0 && m_nMinHeight != m_nMaxHeight;
}

CRect CSolPropertyGridTipBar::GetSplitterRect() {
  CRect rc(0, 0, 0, 0);
  if (!m_hWnd) return rc;
  GetWindowRect(&rc);
  ScreenToClient(&rc);
  // During a drag the strip sits where the new top edge would be, which may be outside the bar:
  // with a height of 60 and 100 pending, its top is at -40.
  if (m_nPendingHeight >= 0) rc.top = rc.bottom - m_nPendingHeight;
  rc.top = rc.bottom - ClampHeight(rc.Height());
  return CRect(rc.left, rc.top, rc.right, rc.top + m_nSplitterHeight + 1);
}

BOOL CSolPropertyGridTipBar::OnQuerySetCursor(int x, int y) {
  if (!m_hCursor) return FALSE;
  // While a drag runs the cursor stays the same wherever the pointer is.
  if (!m_nTracking && !GetSplitterRect().PtInRect(CPoint(x, y))) return FALSE;
  ::SetCursor(m_hCursor);
  return TRUE;
}

void CSolPropertyGridTipBar::ToggleTracker() {
  m_nFlags ^= kFlagTrackerShown;
  if (!m_hWnd || !m_pCtrl || !m_pCtrl->m_hWnd) return;
  CRect strip = GetSplitterRect();
  MapWindowPoints(m_pCtrl, strip);
  // The strip can lie over the views, so it is drawn on the control's DC, which does not clip out
  // the children. PATINVERT makes the drawing its own undo: a second call with the same strip
  // restores the pixels.
  const HDC hdc = ::GetDCEx(m_pCtrl->m_hWnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (!hdc) return;
  const HGDIOBJ old = ::SelectObject(hdc, HalftoneBrush());
  ::PatBlt(hdc, strip.left, strip.top, strip.Width(), strip.Height(), PATINVERT);
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_pCtrl->m_hWnd, hdc);
}

void CSolPropertyGridTipBar::HideTracker() {
  if (IsTrackerShown()) ToggleTracker();
}

void CSolPropertyGridTipBar::OnSizeParent(AFX_SIZEPARENTPARAMS* pLayout) {
  const CRect free(pLayout->rect);
  if (!free.IsRectEmpty() && (GetStyle() & WS_VISIBLE)) {
    int h;
    if (m_nPendingHeight >= 0) {
      h = m_nPendingHeight;
      // A pending height serves one layout only; later ones keep the window's own height.
      m_nPendingHeight = -1;
    } else {
      CRect window;
      GetWindowRect(&window);
      h = window.Height();
    }
    h = ClampHeight(h);
    if (h > 0) {
      // The bar takes the bottom of the free space and shrinks it for the windows laid out next:
      // with 500 free and a height of 60 it covers 440 to 500 and leaves 440.
      const CRect place(free.left, free.bottom - h, free.right, free.bottom);
      pLayout->rect.bottom -= h;
      pLayout->sizeTotal.cy += h;
      AfxRepositionWindow(pLayout, m_hWnd, &place);
    }
  } else if (free.IsRectEmpty() && pLayout->hDWP) {
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
}

void CSolPropertyGridTipBar::Paint() {
  PAINTSTRUCT ps;
  const HDC target = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientRect(&client);
  {
    CDC screen;
    screen.Attach(target);
    PaintInto(screen, client);
    // The DC belongs to BeginPaint, so it is detached before the CDC's destructor could delete it.
    screen.Detach();
  }
  ::EndPaint(m_hWnd, &ps);
}

// Through a memory DC over the client area, copied to the window when it goes.
void CSolPropertyGridTipBar::PaintInto(CDC& screen, const CRect& client) {
  {
    CSolMemoryDC dc(&screen, &client);
    CSolPaintManager* pm = g_PaintManager.Get();
    bool painted = false;
    // The flat fill is the fallback for a missing paint manager, no custom background, or an erase
    // that reports failure.
    if (pm && pm->PaintCustomBackground(this, 0))
      painted = pm->EraseWindowBackground(TRUE, dc, this, 0) != FALSE;
    if (!painted) dc.FillSolidRect(&client, pm ? pm->GetColor(1000, this) : ::GetSysColor(COLOR_BTNFACE));
    CRect r = client;
    r.top += m_nSplitterHeight;
    if (!r.IsRectEmpty()) {
      const COLORREF shadow = pm ? pm->GetColor(COLOR_BTNSHADOW, this) : ::GetSysColor(COLOR_BTNSHADOW);
      const COLORREF light = pm ? pm->GetColor(COLOR_BTNHIGHLIGHT, this) : ::GetSysColor(COLOR_BTNHIGHLIGHT);
      dc.Draw3dRect(&r, shadow, light);
      // For a client area of 200 by 60 and a strip of 3, the border spans 0,3 to 200,60 and the
      // text gets 5,6 to 195,57.
      r.DeflateRect(5, 3);
    }
    const CString title = GetTitleText();
    // The fonts come from the paint manager, so without one no text is drawn. The description
    // depends on the title too: an item with an empty name shows neither.
    if (!r.IsRectEmpty() && !title.IsEmpty() && pm) {
      const int oldMode = dc.SetBkMode(TRANSPARENT);
      const COLORREF oldColor = dc.SetTextColor(pm->GetColor(COLOR_BTNTEXT, this));
      const HGDIOBJ oldFont =
          ::SelectObject(dc.GetSafeHdc(), pm->GetFont(CSolPaintManager::FONT_BOLD).GetSafeHandle());
      TEXTMETRICW tm = {};
      ::GetTextMetricsW(dc.GetSafeHdc(), &tm);
      const CString shownTitle = VisiblePart(title, r, tm.tmHeight, false);
      CRect measured = r;
      ::DrawTextW(dc.GetSafeHdc(), shownTitle, shownTitle.GetLength(), &measured,
                  DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      CRect titleRect = r;
      ::DrawTextW(dc.GetSafeHdc(), shownTitle, shownTitle.GetLength(), &titleRect,
                  DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      const CString description = GetDescriptionText();
      if (!description.IsEmpty()) {
        // A title 16 pixels high that starts at 6 puts the description at 25.
        r.top += measured.Height() + 3;
        if (!r.IsRectEmpty()) {
          ::SelectObject(dc.GetSafeHdc(), pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle());
          ::GetTextMetricsW(dc.GetSafeHdc(), &tm);
          // The metrics were read again because the line count depends on the normal font.
          // DT_EDITCONTROL leaves out a last line that would be only partly visible.
          const CString shown = VisiblePart(description, r, tm.tmHeight, true);
          ::DrawTextW(dc.GetSafeHdc(), shown, shown.GetLength(), &r,
                      DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        }
      }
      ::SelectObject(dc.GetSafeHdc(), oldFont);
      dc.SetTextColor(oldColor);
      dc.SetBkMode(oldMode);
    }
  }
}

LRESULT CSolPropertyGridTipBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZEPARENT:
      if (lParam) OnSizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam));
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole client area from a memory DC, so a separate erase would only
      // flicker.
      return 1;
    case WM_NCCALCSIZE:
      // The whole window becomes client area, which lets the strip and the border be painted and
      // hit in client coordinates.
      return 0;
    case WM_MOUSEACTIVATE:
      if (!(GetStyle() & WS_TABSTOP)) return MA_NOACTIVATE;
      break;
    case WM_SETCURSOR: {
      CPoint pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      if (OnQuerySetCursor(pt.x, pt.y)) return TRUE;
      break;
    }
    case WM_LBUTTONDOWN: {
      if (m_nTracking) {
        // A second press during a drag abandons it.
        SendMessage(WM_CANCELMODE);
        return 0;
      }
      const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
      if (IsResizable() && GetSplitterRect().PtInRect(pt)) {
        m_nTracking = 1;
        CRect window;
        GetWindowRect(&window);
        // The first line is drawn on the bar's present top edge.
        m_nPendingHeight = window.Height();
        SetCapture();
        ToggleTracker();
        if (m_hCursor) ::SetCursor(m_hCursor);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_nTracking) {
        // The cast keeps the sign: with the capture held, a pointer 40 pixels above the bar
        // arrives as 65496 and has to be read as -40.
        TrackTo(short(HIWORD(lParam)));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (m_nTracking) {
        // The release point counts like a last move: moves in between may have been merged.
        TrackTo(short(HIWORD(lParam)));
        // The calls below can destroy the window, and with kAutoDelete this object as well, so the
        // checks use a local handle before any member is touched.
        const HWND hWnd = m_hWnd;
        // Only a release applies the height: every other end of the drag drops it.
        const int pending = m_nPendingHeight;
        SendMessage(WM_CANCELMODE);
        if (!::IsWindow(hWnd)) return 0;
        m_nPendingHeight = pending;
        if (m_pCtrl) m_pCtrl->RecalcLayout();
        if (!::IsWindow(hWnd)) return 0;
        Invalidate(TRUE);
        UpdateWindow();
        if (m_hCursor) ::SetCursor(m_hCursor);
        return 0;
      }
      break;
    case WM_CANCELMODE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      m_nFlags |= kFlagReleasing;
      // The line is erased first, since its place depends on the pending height dropped below.
      // kFlagReleasing keeps the capture change caused here from sending this message again.
      HideTracker();
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      m_nFlags &= BYTE(~kFlagReleasing);
      if (m_nTracking) m_nPendingHeight = -1;
      m_nTracking = 0;
      return result;
    }
    case WM_CAPTURECHANGED:
      if (m_nTracking && !(m_nFlags & kFlagReleasing) && HWND(lParam) != m_hWnd) SendMessage(WM_CANCELMODE);
      break;
    case WM_ACTIVATEAPP:
      if (!wParam && m_nTracking) SendMessage(WM_CANCELMODE);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CSolPropertyGridTipBar::PostNcDestroy() {
  // The option is read before the base call, and the deletion comes last because no member may be
  // used after it.
  const bool autoDelete = (m_nOptions & kAutoDelete) != 0;
  CWnd::PostNcDestroy();
  if (autoDelete) delete this;
}

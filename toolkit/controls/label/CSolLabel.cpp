/*
 * Paints a static control through an off-screen buffer. OnPaint leaves the frame, bitmap and
 * owner-drawn kinds to the system; for the rest it fills the background and then draws either the
 * icon or the text, which goes through TextFormatFor for its flags and DrawLabelText for its font
 * and colour. WindowProc and SetTextColor invalidate the control when something visible changes. A
 * stored colour of COLORREF(-1) means that none is set, and the paint manager of the current look
 * is asked instead.
 */
#include "toolkit/controls/label/CSolLabel.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolLabel, CStatic)

BEGIN_MESSAGE_MAP(CSolLabel, CStatic)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CSolLabel::CSolLabel() = default;
CSolLabel::~CSolLabel() = default;

void CSolLabel::SetTextColor(BOOL bEnabled, COLORREF clr) {
  (bEnabled ? m_clrTextEnabled : m_clrTextDisabled) = clr;
  // Colours may be set before the window exists; the first paint then picks them up.
  if (GetSafeHwnd()) Invalidate();
}

LRESULT CSolLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_UPDATEUISTATE) return 0;  // keyboard cues would repaint the label in the system's way
  // The base class goes first, so that the new text or enabled state is already stored when the
  // repaint below reads it.
  const LRESULT lResult = CStatic::WindowProc(message, wParam, lParam);
  if (message == WM_SETTEXT || message == WM_ENABLE) {
    // At once, so that the new text is on the screen before the caller goes on.
    Invalidate();
    UpdateWindow();
  }
  return lResult;
}

// Reports the background as erased without drawing, which avoids flicker; OnPaint fills the whole
// client area itself.
BOOL CSolLabel::OnEraseBkgnd(CDC*) { return TRUE; }

UINT CSolLabel::TextFormatFor(DWORD dwStyle, const CString& text) {
  UINT nFormat;
  // The kind is a number in the low bits, not a set of flags, so it has to be masked and compared
  // whole.
  switch (dwStyle & SS_TYPEMASK) {
    case SS_CENTER:
      nFormat = DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      nFormat = DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_LEFTNOWORDWRAP:
      nFormat = DT_LEFT;
      break;
    default:
      nFormat = DT_WORDBREAK;
      break;
  }
  if (text.Find(L'\t') >= 0) nFormat |= DT_EXPANDTABS;
  // DrawText centres vertically only together with DT_SINGLELINE, so the DT_VCENTER of the return
  // line has no effect on other text. With SS_CENTERIMAGE, "OK" becomes one centred line, while
  // "A\r\nB" stays two lines starting at the top.
  if ((dwStyle & SS_CENTERIMAGE) && text.Find(L"\r\n") < 0) nFormat |= DT_VCENTER | DT_SINGLELINE;
  return nFormat | DT_END_ELLIPSIS | DT_VCENTER;
}

void CSolLabel::OnPaint() {
  const DWORD dwStyle = GetStyle();
  switch (dwStyle & SS_TYPEMASK) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_USERITEM:
    case SS_OWNERDRAW:
    case SS_BITMAP:
    case SS_ENHMETAFILE:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
      // This must happen before a CPaintDC exists: its BeginPaint would validate the update region
      // and leave the system nothing to paint.
      Default();
      return;
    default:
      break;
  }
  CPaintDC dcPaint(this);
  CRect rcClient;
  GetClientRect(&rcClient);
  if (!dcPaint.RectVisible(&rcClient)) return;
  CSolMemoryDC dc(&dcPaint, &rcClient, CSolMemoryDC::MDCF_BUFFER | CSolMemoryDC::MDCF_FILL_BACKGROUND);
  CRgn rgnClip;
  rgnClip.CreateRectRgnIndirect(&rcClient);
  dc.SelectClipRgn(&rgnClip);

  CSolPaintManager* pPM = g_PaintManager.Get();
  if (!pPM->PaintCustomBackground(this, 0)) {
    // A background colour of the label's own wins in each branch. Without one, colour 1000 is the
    // fallback, both here and when EraseWindowBackground returns FALSE.
    dc.FillSolidRect(&rcClient, m_clrBackground != COLORREF(-1) ? m_clrBackground : pPM->GetColor(1000));
  } else if (m_clrBackground == COLORREF(-1)) {
    CSolPaintManager::ExcludeChildAreas(dc.GetSafeHdc(), m_hWnd);
    if (!pPM->EraseWindowBackground(TRUE, dc, this, 0)) dc.FillSolidRect(&rcClient, pPM->GetColor(1000));
  } else {
    dc.FillSolidRect(&rcClient, m_clrBackground);
  }

  if ((dwStyle & SS_TYPEMASK) == SS_ICON) {
    if (HICON hIcon = GetIcon()) {
      ICONINFO info = {};
      int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
      if (::GetIconInfo(hIcon, &info)) {
        BITMAP bm = {};
        if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof bm, &bm)) {
          cx = bm.bmWidth;
          cy = bm.bmHeight;
        } else if (info.hbmMask && ::GetObjectW(info.hbmMask, sizeof bm, &bm)) {
          cx = bm.bmWidth;
          // An icon without a colour bitmap stacks its two masks in one bitmap: 32 x 64 there
          // means a 32 x 32 icon.
          cy = bm.bmHeight / 2;
        }
        // GetIconInfo hands over copies of both bitmaps, which would leak on each paint if they
        // were not deleted.
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
      }
      int x = 0, y = 0;
      if (dwStyle & SS_CENTERIMAGE) {
        x = (rcClient.Width() - cx) / 2;
        y = (rcClient.Height() - cy) / 2;
      }
      ::DrawIconEx(dc.GetSafeHdc(), x, y, hIcon, cx, cy, 0, nullptr, DI_NORMAL);
    }
  } else {
    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) DrawLabelText(dc, rcClient, text, TextFormatFor(dwStyle, text), IsWindowEnabled());
  }
  pPM->OnElementPainted(this, 0);
  dc.SelectClipRgn(nullptr);
}

void CSolLabel::DrawLabelText(CDC& dc, const RECT& rect, LPCWSTR lpszText, UINT nFormat, BOOL bEnabled) {
  HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
  if (hFont == nullptr) {
    if (HWND hParent = ::GetParent(m_hWnd))
      hFont = reinterpret_cast<HFONT>(::SendMessageW(hParent, WM_GETFONT, 0, 0));
  }
  if (hFont == nullptr) hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  if (hFont == nullptr) hFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  LOGFONTW lf = {};
  ::GetObjectW(hFont, sizeof lf, &lf);
  // The font found above supplies the face and height, but these four attributes come from the
  // label's fields: a bold font set by WM_SETFONT is drawn at normal weight unless m_bBold is set.
  lf.lfWeight = m_bBold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = m_bItalic;
  lf.lfUnderline = m_bUnderline;
  lf.lfStrikeOut = m_bStrikeOut;
  HFONT hDrawFont = ::CreateFontIndirectW(&lf);
  HDC hdc = dc.GetSafeHdc();
  HGDIOBJ hOldFont = ::SelectObject(hdc, hDrawFont ? hDrawFont : hFont);
  const int nOldMode = ::SetBkMode(hdc, TRANSPARENT);
  const COLORREF clrOld = ::SetTextColor(hdc, GetTextColorForState(bEnabled));
  RECT rc = rect;
  ::DrawTextW(hdc, lpszText, -1, &rc, nFormat);
  ::SetTextColor(hdc, clrOld);
  ::SetBkMode(hdc, nOldMode);
  ::SelectObject(hdc, hOldFont);
  // Only the font made here is deleted, and only after it is deselected; hFont belongs to the
  // control, its parent or the system.
  if (hDrawFont) ::DeleteObject(hDrawFont);
}

COLORREF CSolLabel::GetTextColorForState(BOOL bEnabled) {
  const COLORREF clrStored = bEnabled ? m_clrTextEnabled : m_clrTextDisabled;
  // The stored colour comes first, then the look's, then the system colour.
  if (clrStored != COLORREF(-1)) return clrStored;
  CWindowDC dcScreen(nullptr);
  const COLORREF clrLook =
      g_PaintManager->OverrideControlTextColor(dcScreen, bEnabled, FALSE, FALSE, FALSE, this, 0);
  if (clrLook != COLORREF(-1)) return clrLook;
  return ::GetSysColor(bEnabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
}

/*
 * Paints a push button from scratch on owner-draw requests and keeps the hover state the painting
 * depends on. The style is switched to owner-draw in PreSubclassWindow, after which DrawItem
 * layers background, picture, caption, border and focus rectangle in that order. Mouse moves and
 * the leave notice only flip m_bHighlighted and invalidate; the next DrawItem picks the look from
 * it. SetImage and SetFaceColor work before the window exists too, as they store their values and
 * invalidate only if there is a handle.
 */
#include "platform/mfc/window/CMFCButton.h"

IMPLEMENT_DYNCREATE(CMFCButton, CButton)

BEGIN_MESSAGE_MAP(CMFCButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// A picture at the centre of the rectangle: blended when it has 32 bits (they carry alpha).
void DrawButtonPicture(HDC hdc, HBITMAP bitmap, const RECT& rect)
{
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return;
    const int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    // Integer centring: a 16-pixel picture in a rectangle from 0 to 80 starts at (80 - 16) / 2 =
    // 32. A 100-pixel one starts at -10 and overhangs both sides, since nothing is scaled.
    const int x = rect.left + (rect.right - rect.left - w) / 2;
    const int y = rect.top + (rect.bottom - rect.top - h) / 2;
    HDC source = ::CreateCompatibleDC(hdc);
    if (!source)
        return;
    HGDIOBJ old = ::SelectObject(source, bitmap);
    if (info.bmBitsPixel == 32) {
        // AC_SRC_ALPHA takes the colours as already multiplied by their alpha; the constant 255
        // adds no further fading.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(hdc, x, y, w, h, source, 0, 0, w, h, blend);
    } else {
        ::BitBlt(hdc, x, y, w, h, source, 0, 0, SRCCOPY);
    }
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

}  // namespace

CMFCButton::CMFCButton()
    : m_nFlatStyle(BUTTONSTYLE_3D), m_bTransparent(FALSE), m_bDrawFocus(TRUE), m_hImage(nullptr),
      m_hImageHot(nullptr), m_bAutoDestroy(FALSE), m_clrFace(CLR_INVALID), m_clrText(CLR_INVALID),
      m_hCursor(nullptr), m_bHighlighted(FALSE)
{
}

CMFCButton::~CMFCButton()
{
    ClearImages();
}

// Deletes the pictures only when they are owned, and a handle serving as both normal and hot only
// once. Both fields end up null either way, so a second call does nothing.
void CMFCButton::ClearImages()
{
    if (m_bAutoDestroy) {
        if (m_hImage)
            ::DeleteObject(m_hImage);
        if (m_hImageHot && m_hImageHot != m_hImage)
            ::DeleteObject(m_hImageHot);
    }
    m_hImage = m_hImageHot = nullptr;
}

void CMFCButton::PreSubclassWindow()
{
    // The button draws itself whatever kind of push button the template made.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void CMFCButton::SetImage(HBITMAP hBitmap, BOOL bAutoDestroy, HBITMAP hBitmapHot)
{
    // Handing in the two handles already held must not delete them, so that case only updates the
    // ownership flag.
    if (hBitmap != m_hImage || hBitmapHot != m_hImageHot)
        ClearImages();
    m_hImage = hBitmap;
    m_hImageHot = hBitmapHot;
    m_bAutoDestroy = bAutoDestroy;
    if (m_hWnd)
        Invalidate();
}

void CMFCButton::SetFaceColor(COLORREF crFace, BOOL bRedraw)
{
    m_clrFace = crFace;
    if (bRedraw && m_hWnd)
        Invalidate();
}

void CMFCButton::SetMouseCursorHand()
{
    m_hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // IDC_HAND
}

void CMFCButton::DrawParentBackground(HDC hdc, const RECT& rect)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) {
        ::FillRect(hdc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    POINT origin = {0, 0};
    ::MapWindowPoints(m_hWnd, parent, &origin, 1);
    const int saved = ::SaveDC(hdc);
    ::IntersectClipRect(hdc, rect.left, rect.top, rect.right, rect.bottom);
    // With the button at (40, 25) in its parent the origin moves by (-40, -25), so what the parent
    // draws at its own (40, 25) lands on the button's (0, 0). The clip set before this keeps the
    // parent from painting outside rect, and RestoreDC undoes both.
    POINT old;
    ::OffsetViewportOrgEx(hdc, -origin.x, -origin.y, &old);
    ::SendMessageW(parent, WM_ERASEBKGND, WPARAM(hdc), 0);
    ::SendMessageW(parent, WM_PRINTCLIENT, WPARAM(hdc), PRF_CLIENT);
    ::RestoreDC(hdc, saved);
}

void CMFCButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS)
        return;
    HDC hdc = lpDIS->hDC;
    RECT rc = lpDIS->rcItem;
    const bool pushed = (lpDIS->itemState & ODS_SELECTED) != 0;
    const bool disabled = (lpDIS->itemState & ODS_DISABLED) != 0;

    if (m_bTransparent) {
        DrawParentBackground(hdc, rc);
    } else {
        // Only a brush made here is deleted; the system colour brush is shared and must stay.
        HBRUSH face = m_clrFace == CLR_INVALID ? nullptr : ::CreateSolidBrush(m_clrFace);
        ::FillRect(hdc, &rc, face ? face : ::GetSysColorBrush(COLOR_BTNFACE));
        if (face)
            ::DeleteObject(face);
    }

    HBITMAP picture = (m_bHighlighted || pushed) && m_hImageHot ? m_hImageHot : m_hImage;
    DrawButtonPicture(hdc, picture, rc);

    CString caption;
    GetWindowText(caption);
    if (!caption.IsEmpty()) {
        RECT textRect = rc;
        if (pushed && m_nFlatStyle != BUTTONSTYLE_NOBORDERS)
            ::OffsetRect(&textRect, 1, 1);
        const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
        const COLORREF text = disabled                   ? ::GetSysColor(COLOR_GRAYTEXT)
                              : m_clrText == CLR_INVALID ? ::GetSysColor(COLOR_BTNTEXT)
                                                         : m_clrText;
        const COLORREF oldColor = ::SetTextColor(hdc, text);
        HGDIOBJ oldFont = nullptr;
        if (HFONT font = HFONT(SendMessage(WM_GETFONT)))
            oldFont = ::SelectObject(hdc, font);
        ::DrawTextW(hdc, caption, caption.GetLength(), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (oldFont)
            ::SelectObject(hdc, oldFont);
        ::SetTextColor(hdc, oldColor);
        ::SetBkMode(hdc, oldMode);
    }

    switch (m_nFlatStyle) {
    case BUTTONSTYLE_NOBORDERS:
        break;
    // These two look the same: no edge at rest, a raised one under the mouse, a sunken one while
    // pressed.
    case BUTTONSTYLE_FLAT:
    case BUTTONSTYLE_SEMIFLAT:
        if (pushed || m_bHighlighted)
            ::DrawEdge(hdc, &rc, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        break;
    default:
        ::DrawEdge(hdc, &rc, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        break;
    }

    if (m_bDrawFocus && (lpDIS->itemState & ODS_FOCUS)) {
        RECT focus = rc;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(hdc, &focus);
    }
}

void CMFCButton::OnMouseMove(UINT, CPoint)
{
    // One tracking request yields one WM_MOUSELEAVE, so it is made on the first move and again
    // only after a leave. The highlight is set only when the request succeeds, as otherwise no
    // leave notice would come to clear it.
    if (!m_bHighlighted) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&tme)) {
            m_bHighlighted = TRUE;
            Invalidate(FALSE);
        }
    }
    Default();
}

void CMFCButton::OnMouseLeave()
{
    m_bHighlighted = FALSE;
    Invalidate(FALSE);
    Default();
}

BOOL CMFCButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hCursor && nHitTest == HTCLIENT) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CMFCButton::OnEraseBkgnd(CDC*)
{
    return TRUE;  // DrawItem paints every pixel
}

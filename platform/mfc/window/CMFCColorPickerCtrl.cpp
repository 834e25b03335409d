/*
 * Turns mouse positions into hue, luminance and saturation and paints those three back as a field
 * or a bar. The colour is kept as these numbers: SetColor splits a COLORREF into them, GetColor
 * joins them again, and SelectAt changes luminance in the bar or hue and saturation in the field.
 * A press takes the mouse capture, moves select while it is held, and the release selects once
 * more before giving it up. The conversions between points, HLS and COLORREF come from
 * ColorPickerMath.h; drawing and picking have to use matching ones to agree.
 */
#include "platform/mfc/window/CMFCColorPickerCtrl.h"

#include <cstdint>
#include <vector>

#include "platform/mfc/rules/ColorPickerMath.h"

IMPLEMENT_DYNCREATE(CMFCColorPickerCtrl, CButton)

BEGIN_MESSAGE_MAP(CMFCColorPickerCtrl, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_ERASEBKGND()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

namespace {

// A 32-bit picture of w x h whose pixels the function gives (0x00BBGGRR), copied to (x, y).
template <typename Pixel> void PaintPickerPixels(HDC hdc, int x, int y, int w, int h, Pixel pixel)
{
    if (w <= 0 || h <= 0)
        return;
    std::vector<uint32_t> bits(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            // Red and blue change places: 0x00332211 (red 0x11) becomes 0x00112233.
            const uint32_t c = pixel(col, row);
            // The DIB holds 0x00RRGGBB.
            bits[size_t(row) * size_t(w) + size_t(col)] =
                ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    BITMAPINFO info = {};
    // The negative height makes the DIB top-down, so row 0 of the buffer is the top line.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    ::SetDIBitsToDevice(hdc, x, y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), bits.data(), &info, DIB_RGB_COLORS);
}

}  // namespace

CMFCColorPickerCtrl::CMFCColorPickerCtrl()
    : m_colorType(PICKER), m_pPalette(nullptr), m_dblHue(0), m_dblLum(0.5), m_dblSat(1), m_nLumBarWidth(20)
{
}

CMFCColorPickerCtrl::~CMFCColorPickerCtrl() = default;

void CMFCColorPickerCtrl::PreSubclassWindow()
{
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void CMFCColorPickerCtrl::SetType(COLORTYPE colorType)
{
    m_colorType = colorType;
    if (m_hWnd)
        Invalidate();
}

void CMFCColorPickerCtrl::SetColor(COLORREF color)
{
    const kv::mfc::Hls hls = kv::mfc::ColorRefToHls(color);
    // A grey has no hue of its own; keeping the old one leaves the cross in its column and lets
    // the same hue come back when the saturation rises again.
    if (hls.saturation > 0)
        m_dblHue = hls.hue;
    m_dblSat = hls.saturation;
    m_dblLum = hls.luminance;
    if (m_hWnd)
        Invalidate();
}

COLORREF CMFCColorPickerCtrl::GetColor() const
{
    return COLORREF(kv::mfc::HlsToColorRef({m_dblHue, m_dblLum, m_dblSat}));
}

void CMFCColorPickerCtrl::SetHLS(double hue, double luminance, double saturation, BOOL bInvalidate)
{
    m_dblHue = hue;
    m_dblLum = luminance;
    m_dblSat = saturation;
    if (bInvalidate && m_hWnd)
        Invalidate();
}

void CMFCColorPickerCtrl::GetHLS(double* hue, double* luminance, double* saturation) const
{
    if (hue)
        *hue = m_dblHue;
    if (luminance)
        *luminance = m_dblLum;
    if (saturation)
        *saturation = m_dblSat;
}

void CMFCColorPickerCtrl::SetLuminanceBarWidth(int w)
{
    m_nLumBarWidth = w < 1 ? 1 : w;
    if (m_hWnd)
        Invalidate();
}

void CMFCColorPickerCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS)
        return;
    HDC hdc = lpDIS->hDC;
    const RECT rc = lpDIS->rcItem;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    ::FillRect(hdc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    if (m_colorType == LUMINANCE) {
        const int bar = m_nLumBarWidth < w ? m_nLumBarWidth : w;
        const double hue = m_dblHue, sat = m_dblSat;
        // One colour per row.
        std::vector<uint32_t> rows(size_t(h > 0 ? h : 0));
        // Converting once per row saves work: a bar of 20 by 200 needs 200 conversions, not 4000.
        for (int y = 0; y < h; ++y)
            rows[size_t(y)] = kv::mfc::HlsToColorRef({hue, kv::mfc::LuminanceAt(y, h), sat});
        PaintPickerPixels(hdc, rc.left, rc.top, bar, h, [&](int, int y) { return rows[size_t(y)]; });
        // The marker: a small triangle right of the bar pointing at the current row.
        const int y = rc.top + kv::mfc::LuminanceRow(m_dblLum, h);
        // With a bar of 20 at left 0 the tip is at x 21 and the base at 27, so the marker shows in
        // full only if the control is some 8 pixels wider than the bar.
        const POINT marker[3] = {
            {rc.left + bar + 1, y}, {rc.left + bar + 7, y - 5}, {rc.left + bar + 7, y + 5}};
        HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(BLACK_BRUSH));
        HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
        ::Polygon(hdc, marker, 3);
        ::SelectObject(hdc, oldPen);
        ::SelectObject(hdc, oldBrush);
        return;
    }
    // The field at the middle luminance, where every hue shows at its strongest.
    PaintPickerPixels(hdc, rc.left, rc.top, w, h, [&](int x, int y) {
        return kv::mfc::HlsToColorRef(kv::mfc::FieldColorAt(x, y, w, h, 0.5));
    });
    int cx = 0, cy = 0;
    kv::mfc::FieldPoint({m_dblHue, m_dblLum, m_dblSat}, w, h, cx, cy);
    cx += rc.left;
    cy += rc.top;
    // LineTo leaves out its end point, so the arms cover -6 to -3 and 3 to 6, evenly around a gap
    // that leaves the chosen colour visible.
    HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(hdc, cx - 6, cy, nullptr);
    ::LineTo(hdc, cx - 2, cy);
    ::MoveToEx(hdc, cx + 3, cy, nullptr);
    ::LineTo(hdc, cx + 7, cy);
    ::MoveToEx(hdc, cx, cy - 6, nullptr);
    ::LineTo(hdc, cx, cy - 2);
    ::MoveToEx(hdc, cx, cy + 3, nullptr);
    ::LineTo(hdc, cx, cy + 7);
    ::SelectObject(hdc, oldPen);
}

void CMFCColorPickerCtrl::SelectAt(CPoint point)
{
    RECT rc;
    GetClientRect(&rc);
    if (m_colorType == LUMINANCE) {
        // Only the height counts here, so a press on the marker beside the bar works as well.
        m_dblLum = kv::mfc::LuminanceAt(point.y, rc.bottom);
    } else {
        const kv::mfc::Hls hls = kv::mfc::FieldColorAt(point.x, point.y, rc.right, rc.bottom, m_dblLum);
        m_dblHue = hls.hue;
        m_dblSat = hls.saturation;
    }
    Invalidate(FALSE);
    // Paints at once; WM_PAINT would otherwise wait behind the queued mouse moves and the marker
    // would lag the drag.
    UpdateWindow();
}

void CMFCColorPickerCtrl::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    SetCapture();
    SelectAt(point);
}

void CMFCColorPickerCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if ((nFlags & MK_LBUTTON) && ::GetCapture() == m_hWnd)
        SelectAt(point);
}

void CMFCColorPickerCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (::GetCapture() == m_hWnd) {
        SelectAt(point);
        ::ReleaseCapture();
    }
}

// The second press of a quick pair arrives as a double click, and would be lost if it were not
// treated as a press.
void CMFCColorPickerCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    OnLButtonDown(nFlags, point);
}

BOOL CMFCColorPickerCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

UINT CMFCColorPickerCtrl::OnGetDlgCode()
{
    return DLGC_WANTARROWS;
}

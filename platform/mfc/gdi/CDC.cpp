/*
 * Wraps a Win32 device context behind two handles: m_hDC receives drawing and state changes, while
 * m_hAttribDC answers most queries about attributes, mapping and text metrics. Attach sets both to
 * the same DC, and the SetAttribDC and SetOutputDC calls can split them, after which a getter need
 * not reflect an earlier setter. A CDC deletes its output DC when destroyed, except for the
 * per-thread temporary wrappers made by FromHandle, whose handles are cleared first. Selecting an
 * object returns the previous one, which callers keep in order to restore it before deleting their
 * own.
 */
#include "platform/mfc/gdi/CDC.h"

#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CPalette.h"
#include "platform/mfc/gdi/CPen.h"
#include "platform/mfc/gdi/CRgn.h"

#include <cstdlib>
#include "platform/mfc/base/CThreadLocal.h"

#include <unordered_map>

IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {

// Temporary CDC wrappers of the calling thread; they never own their handle.
struct DCTempMap
{
    // Keyed by handle, so repeated lookups of one HDC on a thread give the same wrapper until the
    // map is cleared.
    std::unordered_map<HDC, CDC*> dcs;
    ~DCTempMap() { clear(); }
    void clear()
    {
        // The entries move to a local map first, so the shared map is already empty while the
        // wrappers are being destroyed.
        auto old = std::move(dcs);
        // A moved-from container has an unspecified content; this makes it definitely empty and
        // reusable.
        dcs.clear();
        for (auto& [h, dc] : old) {
            // Without this reset the CDC destructor would call DeleteDC on a handle the wrapper
            // only borrowed.
            dc->m_hDC = nullptr;
            dc->m_hAttribDC = nullptr;
            delete dc;
        }
    }
};

DCTempMap& ThreadDCs()
{
    static CThreadLocal<DCTempMap> maps;
    return *maps.GetData();
}

}  // namespace

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE) {}

// Only the output DC is deleted. A separate attribute DC set through SetAttribDC is left to
// whoever supplied it, and a CDC whose output handle was detached or released deletes nothing.
CDC::~CDC()
{
    if (m_hDC)
        ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const
{
    const void* self = this;  // null-object idiom, see CGdiObject::GetSafeHandle
    return self ? m_hDC : nullptr;
}

// Returns a borrowed view of hDC, created on first use and cached for the thread. The caller must
// neither delete it nor keep it past DeleteTempMap.
CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    auto it = ThreadDCs().dcs.find(hDC);
    if (it != ThreadDCs().dcs.end())
        return it->second;
    CDC* dc = new CDC;
    dc->m_hDC = dc->m_hAttribDC = hDC;
    ThreadDCs().dcs.emplace(hDC, dc);
    return dc;
}

// Destroys the calling thread's temporary wrappers but not their DCs; pointers obtained earlier
// from FromHandle dangle afterwards.
void CDC::DeleteTempMap()
{
    ThreadDCs().clear();
}

// Takes over hDC for both output and attributes. A handle already held is overwritten without
// being deleted, so detach or delete it first. A null hDC returns FALSE and leaves the current
// handles as they were.
BOOL CDC::Attach(HDC hDC)
{
    if (!hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

// Gives ownership back to the caller: with both handles null, the destructor has nothing left to
// delete.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

// Changes the query side only, so measurements can come from a different device than the one drawn
// on.
void CDC::SetAttribDC(HDC hDC)
{
    m_hAttribDC = hDC;
}
void CDC::SetOutputDC(HDC hDC)
{
    m_hDC = hDC;
}
void CDC::ReleaseAttribDC()
{
    m_hAttribDC = nullptr;
}
// Forgets the output handle without deleting it; the caller needs another copy of the handle to
// free the DC.
void CDC::ReleaseOutputDC()
{
    m_hDC = nullptr;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach runs before the Win32 call and clears both members, so a second DeleteDC returns
    // FALSE and the destructor does not delete again.
    return ::DeleteDC(Detach());
}

BOOL CDC::CreateDC(LPCWSTR lpszDriverName, LPCWSTR lpszDeviceName, LPCWSTR lpszOutput, const void* lpInitData)
{
    return Attach(
        ::CreateDCW(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEW*>(lpInitData)));
}

// An information context answers queries about a device but cannot be drawn on.
BOOL CDC::CreateIC(LPCWSTR lpszDriverName, LPCWSTR lpszDeviceName, LPCWSTR lpszOutput, const void* lpInitData)
{
    return Attach(
        ::CreateICW(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEW*>(lpInitData)));
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // A null pDC gives a memory DC compatible with the screen. Its initial surface is a single
    // monochrome pixel, so a bitmap has to be selected before useful drawing.
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}
// A positive nSavedDC is a level returned by SaveDC, and a negative one counts back from the
// current state, so -1 undoes the latest save. Levels saved after the restored one are discarded.
BOOL CDC::RestoreDC(int nSavedDC)
{
    return ::RestoreDC(m_hDC, nSavedDC);
}
int CDC::GetDeviceCaps(int nIndex) const
{
    return ::GetDeviceCaps(m_hAttribDC, nIndex);
}

// Shared path for the typed overloads. A missing DC or object gives nullptr and leaves the
// selection alone; otherwise the previous object comes back wrapped through
// CGdiObject::FromHandle.
CGdiObject* CDC::SelectGdiObject(HGDIOBJ hObject)
{
    if (!m_hDC || !hObject)
        return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, hObject));
}

CPen* CDC::SelectObject(CPen* pPen)
{
    // The downcast relies on GDI returning the object of the same kind that was replaced, here the
    // old pen.
    return static_cast<CPen*>(SelectGdiObject(pPen->GetSafeHandle()));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return static_cast<CBrush*>(SelectGdiObject(pBrush->GetSafeHandle()));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return static_cast<CFont*>(SelectGdiObject(pFont->GetSafeHandle()));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return static_cast<CBitmap*>(SelectGdiObject(pBitmap->GetSafeHandle()));
}

// Skips SelectGdiObject because for a region GDI returns a complexity code such as SIMPLEREGION,
// not the previous object's handle. GDI clips with a copy, so pRgn stays the caller's.
int CDC::SelectObject(CRgn* pRgn)
{
    return int(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, pRgn->GetSafeHandle())));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return SelectGdiObject(pObject->GetSafeHandle());
}

// Works on raw handles and creates no wrapper, unlike the pointer overloads.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    return m_hDC && hObject ? ::SelectObject(m_hDC, hObject) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return SelectGdiObject(::GetStockObject(nIndex));
}

// Palettes need their own Win32 call because SelectObject does not accept them. The colours take
// effect only after RealizePalette.
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    HPALETTE old = ::SelectPalette(m_hDC, static_cast<HPALETTE>(pPalette->GetSafeHandle()), bForceBackground);
    return CPalette::FromHandle(old);
}

UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

// Asks the output DC, not the attribute DC, since that is where SelectObject puts its objects.
CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return ::SetBkColor(m_hDC, crColor);
}
COLORREF CDC::GetBkColor() const
{
    // Reads the attribute DC, while SetBkColor writes the output DC; the two agree only as long as
    // both handles name the same DC.
    return ::GetBkColor(m_hAttribDC);
}
int CDC::SetBkMode(int nBkMode)
{
    return ::SetBkMode(m_hDC, nBkMode);
}
int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hAttribDC);
}
COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return ::SetTextColor(m_hDC, crColor);
}
COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hAttribDC);
}
int CDC::SetROP2(int nDrawMode)
{
    return ::SetROP2(m_hDC, nDrawMode);
}
int CDC::GetROP2() const
{
    return ::GetROP2(m_hAttribDC);
}
int CDC::SetPolyFillMode(int nPolyFillMode)
{
    return ::SetPolyFillMode(m_hDC, nPolyFillMode);
}
int CDC::SetStretchBltMode(int nStretchMode)
{
    return ::SetStretchBltMode(m_hDC, nStretchMode);
}
UINT CDC::SetTextAlign(UINT nFlags)
{
    return ::SetTextAlign(m_hDC, nFlags);
}
UINT CDC::GetTextAlign() const
{
    return ::GetTextAlign(m_hAttribDC);
}
int CDC::SetTextCharacterExtra(int nCharExtra)
{
    return ::SetTextCharacterExtra(m_hDC, nCharExtra);
}
COLORREF CDC::GetNearestColor(COLORREF crColor) const
{
    return ::GetNearestColor(m_hAttribDC, crColor);
}

int CDC::SetMapMode(int nMapMode)
{
    return ::SetMapMode(m_hDC, nMapMode);
}
int CDC::GetMapMode() const
{
    return ::GetMapMode(m_hAttribDC);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Start value for the result: if the call fails, the caller receives (0, 0), which cannot be
    // told apart from a real origin at zero.
    POINT old = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::SetViewportOrg(POINT point)
{
    return SetViewportOrg(point.x, point.y);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    POINT old = {0, 0};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const
{
    POINT p = {0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

// Extents take effect only in MM_ISOTROPIC and MM_ANISOTROPIC, so SetMapMode comes first. In
// MM_ISOTROPIC set the window extent before the viewport extent, because GDI adjusts the viewport
// to keep the units square.
CSize CDC::SetViewportExt(int cx, int cy)
{
    SIZE old = {0, 0};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return CSize(old);
}

CSize CDC::SetViewportExt(SIZE size)
{
    return SetViewportExt(size.cx, size.cy);
}

CSize CDC::GetViewportExt() const
{
    SIZE s = {0, 0};
    ::GetViewportExtEx(m_hAttribDC, &s);
    return CSize(s);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::SetWindowOrg(POINT point)
{
    return SetWindowOrg(point.x, point.y);
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    POINT old = {0, 0};
    ::OffsetWindowOrgEx(m_hDC, nWidth, nHeight, &old);
    return CPoint(old);
}

CPoint CDC::GetWindowOrg() const
{
    POINT p = {0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    SIZE old = {0, 0};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return CSize(old);
}

CSize CDC::SetWindowExt(SIZE size)
{
    return SetWindowExt(size.cx, size.cy);
}

CSize CDC::GetWindowExt() const
{
    SIZE s = {0, 0};
    ::GetWindowExtEx(m_hAttribDC, &s);
    return CSize(s);
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    ::DPtoLP(m_hAttribDC, lpPoints, nCount);
}
// Treats the RECT as two consecutive points, (left, top) and (right, bottom). The result is not
// normalised: in a mapping mode whose y axis points up, top can end up greater than bottom.
void CDC::DPtoLP(LPRECT lpRect) const
{
    ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    ::LPtoDP(m_hAttribDC, lpPoints, nCount);
}
void CDC::LPtoDP(LPRECT lpRect) const
{
    ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// Sizes convert as vectors: the difference of two converted points, so that origins
// drop out and the signs of the mapping mode are kept.
void CDC::DPtoLP(LPSIZE lpSize) const
{
    // Suppose a window origin of 100 with one unit per pixel: device 0 and 10 become 100 and 110,
    // and their difference gives the wanted 10.
    POINT pts[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::DPtoLP(m_hAttribDC, pts, 2);
    // The stored size is never negative: where the y axis is flipped and a height of 10 maps to
    // -10, 10 is written back.
    lpSize->cx = std::abs(pts[1].x - pts[0].x);
    lpSize->cy = std::abs(pts[1].y - pts[0].y);
}

void CDC::LPtoDP(LPSIZE lpSize) const
{
    // The same two-point method in the other direction, again writing back absolute values.
    POINT pts[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::LPtoDP(m_hAttribDC, pts, 2);
    lpSize->cx = std::abs(pts[1].x - pts[0].x);
    lpSize->cy = std::abs(pts[1].y - pts[0].y);
}

void CDC::DPtoHIMETRIC(LPSIZE lpSize) const
{
    // 2540 HIMETRIC units per inch.
    lpSize->cx = ::MulDiv(lpSize->cx, 2540, ::GetDeviceCaps(m_hAttribDC, LOGPIXELSX));
    // MulDiv keeps a 64-bit product and rounds to nearest. At 96 pixels per inch, 10 pixels give
    // 25400 / 96 = 264.58, stored as 265. Only the device resolution counts; the mapping mode has
    // no influence.
    lpSize->cy = ::MulDiv(lpSize->cy, 2540, ::GetDeviceCaps(m_hAttribDC, LOGPIXELSY));
}

void CDC::HIMETRICtoDP(LPSIZE lpSize) const
{
    // Inverse of DPtoHIMETRIC up to rounding: at 96 pixels per inch, 265 units give 25440 / 2540 =
    // 10.02, stored as 10 pixels.
    lpSize->cx = ::MulDiv(lpSize->cx, ::GetDeviceCaps(m_hAttribDC, LOGPIXELSX), 2540);
    lpSize->cy = ::MulDiv(lpSize->cy, ::GetDeviceCaps(m_hAttribDC, LOGPIXELSY), 2540);
}

// Fails unless SetGraphicsMode has first switched the DC to GM_ADVANCED.
BOOL CDC::SetWorldTransform(const XFORM* pXform)
{
    return ::SetWorldTransform(m_hDC, pXform);
}
BOOL CDC::ModifyWorldTransform(const XFORM* pXform, DWORD iMode)
{
    return ::ModifyWorldTransform(m_hDC, pXform, iMode);
}
BOOL CDC::GetWorldTransform(XFORM* pXform) const
{
    return ::GetWorldTransform(m_hAttribDC, pXform);
}
int CDC::SetGraphicsMode(int iMode)
{
    return ::SetGraphicsMode(m_hDC, iMode);
}

// Clipping belongs to the output side, so this query and the visibility tests use m_hDC and not
// m_hAttribDC.
int CDC::GetClipBox(LPRECT lpRect) const
{
    return ::GetClipBox(m_hDC, lpRect);
}
int CDC::SelectClipRgn(CRgn* pRgn)
{
    // GDI copies the region, so pRgn may be changed or deleted afterwards. A CRgn without a handle
    // passes null, which removes the clip region. Region coordinates are in device units.
    return ::SelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()));
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    // nMode combines the region with the current clip area, for example RGN_AND or RGN_DIFF; a
    // null region is valid only with RGN_COPY.
    return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()), nMode);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2);
}

int CDC::ExcludeClipRect(LPCRECT r)
{
    return ExcludeClipRect(r->left, r->top, r->right, r->bottom);
}
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
}
int CDC::IntersectClipRect(LPCRECT r)
{
    return IntersectClipRect(r->left, r->top, r->right, r->bottom);
}
int CDC::OffsetClipRgn(int x, int y)
{
    return ::OffsetClipRgn(m_hDC, x, y);
}
BOOL CDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}
BOOL CDC::PtVisible(POINT point) const
{
    return PtVisible(point.x, point.y);
}
BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    return ::RectVisible(m_hDC, lpRect);
}

// Reads the attribute DC, whereas MoveTo and LineTo move the position of the output DC.
CPoint CDC::GetCurrentPosition() const
{
    POINT p = {0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &p);
    return CPoint(p);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::MoveTo(POINT point)
{
    return MoveTo(point.x, point.y);
}
// Draws up to but not including the end point, then makes that point the current position, so
// successive calls join up.
BOOL CDC::LineTo(int x, int y)
{
    return ::LineTo(m_hDC, x, y);
}
BOOL CDC::LineTo(POINT point)
{
    return LineTo(point.x, point.y);
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

// s and e only give the directions from the ellipse's centre at which the arc starts and ends;
// they need not lie on the curve.
BOOL CDC::Arc(LPCRECT r, POINT s, POINT e)
{
    return Arc(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    return ::Polyline(m_hDC, lpPoints, nCount);
}
// Takes one start point plus three points per curve, so two joined curves need nCount = 7.
BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount)
{
    return ::PolyBezier(m_hDC, lpPoints, DWORD(nCount));
}
// Starts at the current position and so takes three points per curve, 6 for two curves, and moves
// the position to the last one.
BOOL CDC::PolyBezierTo(const POINT* lpPoints, int nCount)
{
    return ::PolyBezierTo(m_hDC, lpPoints, DWORD(nCount));
}
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}
BOOL CDC::Rectangle(LPCRECT r)
{
    return Rectangle(r->left, r->top, r->right, r->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}

// p holds the width and height of the corner ellipse, not a position.
BOOL CDC::RoundRect(LPCRECT r, POINT p)
{
    return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return ::Ellipse(m_hDC, x1, y1, x2, y2);
}
BOOL CDC::Ellipse(LPCRECT r)
{
    return Ellipse(r->left, r->top, r->right, r->bottom);
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    return ::Polygon(m_hDC, lpPoints, nCount);
}

// nCount is the number of polygons, not of points: with lpPolyCounts {3, 4} it is 2, and lpPoints
// must hold 7 points.
BOOL CDC::PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount)
{
    return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount);
}

// Uses the given brush without selecting it. The right and bottom edges are not painted, so
// adjacent rectangles do not overlap.
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}

// Inverting the same rectangle a second time restores the original pixels.
void CDC::InvertRect(LPCRECT lpRect)
{
    ::InvertRect(m_hDC, lpRect);
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    return ::FillRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()),
                     static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}

BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
{
    return ::FrameRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()),
                      static_cast<HBRUSH>(pBrush->GetSafeHandle()), nWidth, nHeight);
}

BOOL CDC::InvertRgn(CRgn* pRgn)
{
    return ::InvertRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()));
}
BOOL CDC::PaintRgn(CRgn* pRgn)
{
    return ::PaintRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // An opaque ExtTextOut fills with the background colour without any brush; the
    // colour is left changed, as callers of this helper expect.
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // Converts size to edges: x = 10 and cx = 20 give left 10 and right 30. A negative size puts
    // the second edge before the first, which Draw3dRect uses for its right and bottom lines.
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // Passes width and height, since the other overload expects a size rather than a far corner.
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // For x = 10, y = 10, cx = 20, cy = 10 this top line covers columns 10 to 28 of row 10,
    // leaving the top right corner for the other colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // Extends back from the far edge: in the same example it runs from 30 to 29, which is column
    // 29 over the full height.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    // Row 19 over the full width, so the bottom left corner also gets clrBottomRight. That colour
    // remains as the DC's background colour.
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

// Drawn with XOR, so repeating the call with the same rectangle erases it.
void CDC::DrawFocusRect(LPCRECT lpRect)
{
    ::DrawFocusRect(m_hDC, lpRect);
}
// lpRect is writable because BF_ADJUST in nFlags shrinks it to the area inside the edge.
BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
}

BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState)
{
    return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}
BOOL CDC::DrawIcon(POINT point, HICON hIcon)
{
    return DrawIcon(point.x, point.y, hIcon);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush)
{
    // DST_ICON is added here, so nFlags should carry only DSS_ state bits; another DST_ type would
    // merge into a different value. The icon travels in the data argument, no callback is needed,
    // and hBrush matters only with DSS_MONO.
    return ::DrawStateW(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, size.cx,
                        size.cy, nFlags | DST_ICON);
}

// Gives CLR_INVALID for a point outside the clip area.
COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}
COLORREF CDC::GetPixel(POINT point) const
{
    return GetPixel(point.x, point.y);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    return ::SetPixel(m_hDC, x, y, crColor);
}
COLORREF CDC::SetPixel(POINT point, COLORREF crColor)
{
    return SetPixel(point.x, point.y, crColor);
}
// Reports only success, which spares GDI from returning the colour actually drawn as SetPixel
// does.
BOOL CDC::SetPixelV(int x, int y, COLORREF crColor)
{
    return ::SetPixelV(m_hDC, x, y, crColor);
}

// pMesh is untyped because dwMode decides its elements: GRADIENT_RECT for the two rectangle modes,
// GRADIENT_TRIANGLE for triangles. The elements index into pVertices.
BOOL CDC::GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode)
{
    return ::GdiGradientFill(m_hDC, pVertices, nVertices, pMesh, nMeshElements, dwMode);
}

// Drawing calls between this and EndPath are recorded instead of painted. Filling, stroking or
// clipping needs the finished path and uses it up.
BOOL CDC::BeginPath()
{
    return ::BeginPath(m_hDC);
}
BOOL CDC::EndPath()
{
    return ::EndPath(m_hDC);
}
BOOL CDC::AbortPath()
{
    return ::AbortPath(m_hDC);
}
BOOL CDC::CloseFigure()
{
    return ::CloseFigure(m_hDC);
}
BOOL CDC::FillPath()
{
    return ::FillPath(m_hDC);
}
BOOL CDC::StrokePath()
{
    return ::StrokePath(m_hDC);
}
// A single step because FillPath or StrokePath alone would discard the path before the other could
// use it.
BOOL CDC::StrokeAndFillPath()
{
    return ::StrokeAndFillPath(m_hDC);
}
BOOL CDC::SelectClipPath(int nMode)
{
    return ::SelectClipPath(m_hDC, nMode);
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // A null source suits raster operations that read no source, such as BLACKNESS or WHITENESS.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

// A width or height whose sign differs between source and destination mirrors the image along that
// axis.
BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                         int ySrc, int nSrcWidth, int nSrcHeight, UINT clrTransparent)
{
    // The source handle is read without a null test, so unlike BitBlt this requires a valid
    // pSrcDC.
    return ::GdiTransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->m_hDC, xSrc, ySrc,
                               nSrcWidth, nSrcHeight, clrTransparent);
}

BOOL CDC::AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend)
{
    // Also requires a non-null pSrcDC. With AC_SRC_ALPHA in blend, the source colours must already
    // be multiplied by their alpha.
    return ::GdiAlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->m_hDC, xSrc, ySrc, nSrcWidth,
                           nSrcHeight, blend);
}

BOOL CDC::TextOut(int x, int y, LPCWSTR lpszString, int nCount)
{
    return ::TextOutW(m_hDC, x, y, lpszString, nCount);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    // Passing the stored length avoids a scan for the terminator.
    return TextOut(x, y, str.GetString(), str.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCWSTR lpszString, UINT nCount,
                     LPINT lpDxWidths)
{
    return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths)
{
    return ExtTextOut(x, y, nOptions, lpRect, str.GetString(), UINT(str.GetLength()), lpDxWidths);
}

// An nCount of -1 means a null-terminated string. With DT_CALCRECT nothing is drawn and lpRect
// receives the size needed, which is why it is writable.
int CDC::DrawText(LPCWSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
}

// The text is writable because DT_MODIFYSTRING lets the call store the shortened string with its
// ellipsis back into the buffer.
int CDC::DrawTextEx(LPWSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams)
{
    return ::DrawTextExW(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
}

// Measures with the font selected in the attribute DC, in logical units.
CSize CDC::GetTextExtent(LPCWSTR lpszString, int nCount) const
{
    SIZE s = {0, 0};
    ::GetTextExtentPoint32W(m_hAttribDC, lpszString, nCount, &s);
    return CSize(s);
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent(str.GetString(), str.GetLength());
}

// Measures with the output DC's font instead, which matters once the two handles differ.
CSize CDC::GetOutputTextExtent(const CString& str) const
{
    SIZE s = {0, 0};
    ::GetTextExtentPoint32W(m_hDC, str.GetString(), str.GetLength(), &s);
    return CSize(s);
}

CSize CDC::GetTabbedTextExtent(LPCWSTR lpszString, int nCount, int nTabPositions,
                               LPINT lpnTabStopPositions) const
{
    // The API packs both sizes into one value, width in the low word and height in the high word:
    // 0x00100040 means 64 wide and 16 high.
    return CSize(
        DWORD(::GetTabbedTextExtentW(m_hAttribDC, lpszString, nCount, nTabPositions, lpnTabStopPositions)));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRICW lpMetrics) const
{
    return ::GetTextMetricsW(m_hAttribDC, lpMetrics);
}
int CDC::GetTextFace(int nCount, LPWSTR lpszFacename) const
{
    return ::GetTextFaceW(m_hAttribDC, nCount, lpszFacename);
}

int CDC::GetTextFace(CString& rString) const
{
    // Zero-filled so that a failed call assigns an empty string. The buffer includes the
    // terminator, and a longer face name is cut to fit.
    wchar_t face[LF_FACESIZE] = {};
    int n = ::GetTextFaceW(m_hAttribDC, LF_FACESIZE, face);
    rString = face;
    return n;
}

// lpBuffer needs nLastChar - nFirstChar + 1 entries because both ends are included: 'A' to 'Z'
// takes 26.
BOOL CDC::GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
{
    return ::GetCharWidth32W(m_hAttribDC, nFirstChar, nLastChar, lpBuffer);
}

// lpnFit receives how many characters fit in nMaxExtent; when it is null the limit is ignored. A
// non-null alpDx needs room for nCount running widths.
BOOL CDC::GetTextExtentExPoint(LPCWSTR lpszString, int nCount, int nMaxExtent, LPINT lpnFit, LPINT alpDx,
                               LPSIZE lpSize) const
{
    return ::GetTextExtentExPointW(m_hAttribDC, lpszString, nCount, nMaxExtent, lpnFit, alpDx, lpSize);
}

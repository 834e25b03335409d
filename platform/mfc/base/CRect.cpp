/*
 * Implements rectangle arithmetic on the four RECT fields, partly by hand and partly through the
 * Win32 functions of the same names. Every overload that grows or shrinks ends in the four-sided
 * InflateRect, and shifts by a point or size end in the two-integer OffsetRect. Compound operators
 * change the object itself, while the binary ones work on a copy and return it. Nothing sorts the
 * coordinates on the way in, so a rectangle with swapped sides has a negative Width or Height
 * until NormalizeRect is called.
 */
#include "platform/mfc/base/CRect.h"

#include <utility>

CRect::CRect() noexcept
{
    left = top = right = bottom = 0;
}
CRect::CRect(int l, int t, int r, int b) noexcept
{
    SetRect(l, t, r, b);
}
CRect::CRect(const RECT& srcRect) noexcept
{
    CopyRect(&srcRect);
}
CRect::CRect(LPCRECT lpSrcRect) noexcept
{
    CopyRect(lpSrcRect);
}
CRect::CRect(POINT point, SIZE size) noexcept
{
    // The size is added to the corner: point (10, 20) with size (30, 40) gives 10, 20, 40, 60.
    SetRect(point.x, point.y, point.x + size.cx, point.y + size.cy);
}
CRect::CRect(POINT topLeft, POINT bottomRight) noexcept
{
    SetRect(topLeft, bottomRight);
}

int CRect::Width() const noexcept
{
    return right - left;
}
int CRect::Height() const noexcept
{
    return bottom - top;
}
CSize CRect::Size() const noexcept
{
    return CSize(Width(), Height());
}
CPoint& CRect::TopLeft() noexcept
{
    // Views the adjacent left and top fields as the x and y of a point, so writing through the
    // reference moves that corner of this rectangle.
    return *reinterpret_cast<CPoint*>(&left);
}
CPoint& CRect::BottomRight() noexcept
{
    return *reinterpret_cast<CPoint*>(&right);
}
const CPoint& CRect::TopLeft() const noexcept
{
    return *reinterpret_cast<const CPoint*>(&left);
}
const CPoint& CRect::BottomRight() const noexcept
{
    return *reinterpret_cast<const CPoint*>(&right);
}
CPoint CRect::CenterPoint() const noexcept
{
    // Integer division drops the fraction toward zero: sides 0 and 5 give 2, sides -5 and 0 give
    // -2.
    return CPoint((left + right) / 2, (top + bottom) / 2);
}

BOOL CRect::IsRectEmpty() const noexcept
{
    // Win32 also counts a rectangle as empty when right is less than left or bottom less than top,
    // so this can be true where IsRectNull is false.
    return ::IsRectEmpty(this);
}
BOOL CRect::IsRectNull() const noexcept
{
    return left == 0 && top == 0 && right == 0 && bottom == 0;
}
BOOL CRect::PtInRect(POINT point) const noexcept
{
    // The left and top edges are inside, the right and bottom edges are not: 0, 0, 10, 10 contains
    // (0, 0) but not (10, 10).
    return ::PtInRect(this, point);
}

void CRect::SetRect(int x1, int y1, int x2, int y2) noexcept
{
    left = x1;
    top = y1;
    right = x2;
    bottom = y2;
}
void CRect::SetRect(POINT topLeft, POINT bottomRight) noexcept
{
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}
void CRect::SetRectEmpty() noexcept
{
    SetRect(0, 0, 0, 0);
}
void CRect::CopyRect(LPCRECT lpSrcRect) noexcept
{
    // A null source gives the zero rectangle, which the pointer constructor relies on as well.
    if (lpSrcRect)
        SetRect(lpSrcRect->left, lpSrcRect->top, lpSrcRect->right, lpSrcRect->bottom);
    else
        SetRectEmpty();
}
BOOL CRect::EqualRect(LPCRECT lpRect) const noexcept
{
    return ::EqualRect(this, lpRect);
}

void CRect::InflateRect(int x, int y) noexcept
{
    InflateRect(x, y, x, y);
}
void CRect::InflateRect(SIZE size) noexcept
{
    InflateRect(size.cx, size.cy);
}
void CRect::InflateRect(LPCRECT lpRect) noexcept
{
    // The fields of lpRect are four margins here, not coordinates. Unlike CopyRect, this needs a
    // non-null pointer.
    InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}
void CRect::InflateRect(int l, int t, int r, int b) noexcept
{
    // Positive margins push each side outwards: 10, 10, 20, 20 inflated by 1, 2, 3, 4 becomes 9,
    // 8, 23, 24.
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}
void CRect::DeflateRect(int x, int y) noexcept
{
    InflateRect(-x, -y);
}
void CRect::DeflateRect(SIZE size) noexcept
{
    InflateRect(-size.cx, -size.cy);
}
void CRect::DeflateRect(LPCRECT lpRect) noexcept
{
    DeflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}
void CRect::DeflateRect(int l, int t, int r, int b) noexcept
{
    InflateRect(-l, -t, -r, -b);
}
void CRect::OffsetRect(int x, int y) noexcept
{
    left += x;
    right += x;
    top += y;
    bottom += y;
}
void CRect::OffsetRect(SIZE size) noexcept
{
    OffsetRect(size.cx, size.cy);
}
void CRect::OffsetRect(POINT point) noexcept
{
    OffsetRect(point.x, point.y);
}
void CRect::MoveToY(int y) noexcept
{
    // Height() reads top, so bottom must be set first. With top 10, bottom 30 and y 5, bottom
    // becomes 25 and then top 5.
    bottom = Height() + y;
    top = y;
}
void CRect::MoveToX(int x) noexcept
{
    // Same order as MoveToY: the width has to be taken while left still holds its old value.
    right = Width() + x;
    left = x;
}
void CRect::MoveToXY(int x, int y) noexcept
{
    MoveToX(x);
    MoveToY(y);
}
void CRect::MoveToXY(POINT point) noexcept
{
    MoveToXY(point.x, point.y);
}
void CRect::NormalizeRect() noexcept
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

BOOL CRect::IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept
{
    // When the two do not overlap, Win32 sets this rectangle to zeros and returns FALSE.
    return ::IntersectRect(this, lpRect1, lpRect2);
}
BOOL CRect::UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept
{
    // Win32 leaves an empty source out of the union, so joining with an empty rectangle does not
    // stretch the result.
    return ::UnionRect(this, lpRect1, lpRect2);
}
BOOL CRect::SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) noexcept
{
    // The result has to be one rectangle, so a cut happens only where the second spans the first
    // fully in one direction: 0, 0, 10, 10 less 6, 0, 10, 10 gives 0, 0, 6, 10.
    return ::SubtractRect(this, lpRectSrc1, lpRectSrc2);
}

void CRect::operator=(const RECT& srcRect) noexcept
{
    CopyRect(&srcRect);
}
BOOL CRect::operator==(const RECT& rect) const noexcept
{
    return left == rect.left && top == rect.top && right == rect.right && bottom == rect.bottom;
}
BOOL CRect::operator!=(const RECT& rect) const noexcept
{
    return !(*this == rect);
}
void CRect::operator+=(POINT point) noexcept
{
    OffsetRect(point);
}
void CRect::operator+=(SIZE size) noexcept
{
    OffsetRect(size);
}
void CRect::operator+=(LPCRECT lpRect) noexcept
{
    InflateRect(lpRect);
}
void CRect::operator-=(POINT point) noexcept
{
    OffsetRect(-point.x, -point.y);
}
void CRect::operator-=(SIZE size) noexcept
{
    OffsetRect(-size.cx, -size.cy);
}
void CRect::operator-=(LPCRECT lpRect) noexcept
{
    DeflateRect(lpRect);
}
void CRect::operator&=(const RECT& rect) noexcept
{
    ::IntersectRect(this, this, &rect);
}
void CRect::operator|=(const RECT& rect) noexcept
{
    ::UnionRect(this, this, &rect);
}

CRect CRect::operator+(POINT point) const noexcept
{
    CRect r(*this);
    r.OffsetRect(point);
    return r;
}
CRect CRect::operator-(POINT point) const noexcept
{
    CRect r(*this);
    r.OffsetRect(-point.x, -point.y);
    return r;
}
CRect CRect::operator+(LPCRECT lpRect) const noexcept
{
    CRect r(*this);
    r.InflateRect(lpRect);
    return r;
}
CRect CRect::operator+(SIZE size) const noexcept
{
    CRect r(*this);
    r.OffsetRect(size);
    return r;
}
CRect CRect::operator-(SIZE size) const noexcept
{
    CRect r(*this);
    r.OffsetRect(-size.cx, -size.cy);
    return r;
}
CRect CRect::operator-(LPCRECT lpRect) const noexcept
{
    CRect r(*this);
    r.DeflateRect(lpRect);
    return r;
}
CRect CRect::operator&(const RECT& rect2) const noexcept
{
    CRect r;
    ::IntersectRect(&r, this, &rect2);
    return r;
}
CRect CRect::operator|(const RECT& rect2) const noexcept
{
    CRect r;
    ::UnionRect(&r, this, &rect2);
    return r;
}

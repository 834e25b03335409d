/*
 * Implements point construction, movement, comparison and arithmetic on the inherited x and y. The
 * compound operators and the POINT and SIZE forms of Offset all end in the two-integer Offset,
 * which changes the point in place; the binary operators return new values. Rectangle shifts are
 * passed on to CRect.
 */
#include "platform/mfc/base/CPoint.h"

#include "platform/mfc/base/CRect.h"

CPoint::CPoint() noexcept
{
    x = y = 0;
}
CPoint::CPoint(int initX, int initY) noexcept
{
    x = initX;
    y = initY;
}
CPoint::CPoint(POINT initPt) noexcept
{
    x = initPt.x;
    y = initPt.y;
}
CPoint::CPoint(SIZE initSize) noexcept
{
    x = initSize.cx;
    y = initSize.cy;
}
CPoint::CPoint(LPARAM dwPoint) noexcept
{
    // LOWORD and HIWORD give unsigned words, so the casts restore the sign: 0x0003FFFE becomes x =
    // -2, y = 3. Without them x would be 65534, and negative coordinates do occur on monitors left
    // of or above the primary one.
    x = short(LOWORD(dwPoint));
    y = short(HIWORD(dwPoint));
}

void CPoint::Offset(int xOffset, int yOffset) noexcept
{
    x += xOffset;
    y += yOffset;
}
void CPoint::Offset(POINT point) noexcept
{
    Offset(point.x, point.y);
}
void CPoint::Offset(SIZE size) noexcept
{
    Offset(size.cx, size.cy);
}
void CPoint::SetPoint(int X, int Y) noexcept
{
    x = X;
    y = Y;
}

BOOL CPoint::operator==(POINT point) const noexcept
{
    return x == point.x && y == point.y;
}
BOOL CPoint::operator!=(POINT point) const noexcept
{
    return !(*this == point);
}
void CPoint::operator+=(SIZE size) noexcept
{
    Offset(size);
}
void CPoint::operator-=(SIZE size) noexcept
{
    Offset(-size.cx, -size.cy);
}
void CPoint::operator+=(POINT point) noexcept
{
    Offset(point);
}
void CPoint::operator-=(POINT point) noexcept
{
    Offset(-point.x, -point.y);
}

CPoint CPoint::operator+(SIZE size) const noexcept
{
    return CPoint(x + size.cx, y + size.cy);
}
CPoint CPoint::operator-(SIZE size) const noexcept
{
    return CPoint(x - size.cx, y - size.cy);
}
CPoint CPoint::operator-() const noexcept
{
    return CPoint(-x, -y);
}
CPoint CPoint::operator+(POINT point) const noexcept
{
    return CPoint(x + point.x, y + point.y);
}
CSize CPoint::operator-(POINT point) const noexcept
{
    return CSize(x - point.x, y - point.y);
}
CRect CPoint::operator+(const RECT* lpRect) const noexcept
{
    // Works on a CRect built from the argument, so the caller's rectangle stays unchanged.
    return CRect(lpRect) + *this;
}
CRect CPoint::operator-(const RECT* lpRect) const noexcept
{
    return CRect(lpRect) - *this;
}

/*
 * Implements componentwise arithmetic on a width and height. Results that are sizes or points are
 * built directly, while those that are rectangles are handed to CRect's operators, which shift the
 * rectangle.
 */
#include "platform/mfc/base/CSize.h"

#include "platform/mfc/base/CRect.h"

CSize::CSize() noexcept
{
    cx = cy = 0;
}
CSize::CSize(int initCX, int initCY) noexcept
{
    cx = initCX;
    cy = initCY;
}
CSize::CSize(SIZE initSize) noexcept
{
    cx = initSize.cx;
    cy = initSize.cy;
}
CSize::CSize(POINT initPt) noexcept
{
    cx = initPt.x;
    cy = initPt.y;
}
CSize::CSize(DWORD dwSize) noexcept
{
    // The cast to short keeps the sign of each half: 0xFFFF0005 gives cx 5 and cy -1.
    cx = short(LOWORD(dwSize));
    cy = short(HIWORD(dwSize));
}

BOOL CSize::operator==(SIZE size) const noexcept
{
    return cx == size.cx && cy == size.cy;
}
BOOL CSize::operator!=(SIZE size) const noexcept
{
    return !(*this == size);
}
void CSize::operator+=(SIZE size) noexcept
{
    cx += size.cx;
    cy += size.cy;
}
void CSize::operator-=(SIZE size) noexcept
{
    cx -= size.cx;
    cy -= size.cy;
}
void CSize::SetSize(int CX, int CY) noexcept
{
    cx = CX;
    cy = CY;
}

CSize CSize::operator+(SIZE size) const noexcept
{
    return CSize(cx + size.cx, cy + size.cy);
}
CSize CSize::operator-(SIZE size) const noexcept
{
    return CSize(cx - size.cx, cy - size.cy);
}
CSize CSize::operator-() const noexcept
{
    return CSize(-cx, -cy);
}
CPoint CSize::operator+(POINT point) const noexcept
{
    return CPoint(cx + point.x, cy + point.y);
}
CPoint CSize::operator-(POINT point) const noexcept
{
    return CPoint(cx - point.x, cy - point.y);
}
CRect CSize::operator+(const RECT* lpRect) const noexcept
{
    // The rectangle is moved by this size, not enlarged; a null pointer counts as the zero
    // rectangle.
    return CRect(lpRect) + *this;
}
CRect CSize::operator-(const RECT* lpRect) const noexcept
{
    // Moves the rectangle left and up by this size, so the operands act in reverse order.
    return CRect(lpRect) - *this;
}

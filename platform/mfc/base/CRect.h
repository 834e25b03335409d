// A rectangle (a RECT with geometry). Right and bottom are exclusive, as in Windows.
#pragma once

#include "platform/mfc/base/CPoint.h"
#include "platform/mfc/base/CSize.h"

// Adds no data and no virtual functions to tagRECT, so its layout stays that of a RECT. The
// pointer conversions and the corner references depend on this; keep it so.
class CRect : public tagRECT
{
public:
    CRect() noexcept;
    CRect(int l, int t, int r, int b) noexcept;
    CRect(const RECT& srcRect) noexcept;
    // Null is accepted and gives the zero rectangle.
    CRect(LPCRECT lpSrcRect) noexcept;
    CRect(POINT point, SIZE size) noexcept;
    CRect(POINT topLeft, POINT bottomRight) noexcept;

    int Width() const noexcept;
    int Height() const noexcept;
    CSize Size() const noexcept;
    // The corner references point into this rectangle and are valid only as long as it lives.
    CPoint& TopLeft() noexcept;
    CPoint& BottomRight() noexcept;
    const CPoint& TopLeft() const noexcept;
    const CPoint& BottomRight() const noexcept;
    CPoint CenterPoint() const noexcept;

    // These conversions let a CRect be passed straight to Win32 functions that take a rectangle
    // pointer.
    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    BOOL IsRectEmpty() const noexcept;  // no area
    BOOL IsRectNull() const noexcept;   // all four coordinates zero
    BOOL PtInRect(POINT point) const noexcept;

    void SetRect(int x1, int y1, int x2, int y2) noexcept;
    void SetRect(POINT topLeft, POINT bottomRight) noexcept;
    void SetRectEmpty() noexcept;
    void CopyRect(LPCRECT lpSrcRect) noexcept;
    BOOL EqualRect(LPCRECT lpRect) const noexcept;

    // Each side moves by the given amount, so a width of 10 inflated by x = 2 becomes 14. Negative
    // values shrink.
    void InflateRect(int x, int y) noexcept;
    void InflateRect(SIZE size) noexcept;
    void InflateRect(LPCRECT lpRect) noexcept;
    void InflateRect(int l, int t, int r, int b) noexcept;
    void DeflateRect(int x, int y) noexcept;
    void DeflateRect(SIZE size) noexcept;
    void DeflateRect(LPCRECT lpRect) noexcept;
    void DeflateRect(int l, int t, int r, int b) noexcept;
    void OffsetRect(int x, int y) noexcept;
    void OffsetRect(SIZE size) noexcept;
    void OffsetRect(POINT point) noexcept;
    // The MoveTo functions set the position and keep the size, whereas OffsetRect shifts by a
    // distance.
    void MoveToY(int y) noexcept;
    void MoveToX(int x) noexcept;
    void MoveToXY(int x, int y) noexcept;
    void MoveToXY(POINT point) noexcept;
    // Swaps left with right and top with bottom where they are reversed; call it before Width,
    // Height or PtInRect if the corners may come in any order.
    void NormalizeRect() noexcept;

    // These three store their result in this rectangle, replacing what it held, and return FALSE
    // when that result is empty.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept;
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept;
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) noexcept;

    // Returns nothing, so assignments cannot be chained.
    void operator=(const RECT& srcRect) noexcept;
    BOOL operator==(const RECT& rect) const noexcept;
    BOOL operator!=(const RECT& rect) const noexcept;
    void operator+=(POINT point) noexcept;
    void operator+=(SIZE size) noexcept;
    void operator+=(LPCRECT lpRect) noexcept;  // inflates
    void operator-=(POINT point) noexcept;
    void operator-=(SIZE size) noexcept;
    void operator-=(LPCRECT lpRect) noexcept;  // deflates
    void operator&=(const RECT& rect) noexcept;
    void operator|=(const RECT& rect) noexcept;

    CRect operator+(POINT point) const noexcept;
    CRect operator-(POINT point) const noexcept;
    CRect operator+(LPCRECT lpRect) const noexcept;
    CRect operator+(SIZE size) const noexcept;
    CRect operator-(SIZE size) const noexcept;
    CRect operator-(LPCRECT lpRect) const noexcept;
    CRect operator&(const RECT& rect2) const noexcept;
    CRect operator|(const RECT& rect2) const noexcept;
};

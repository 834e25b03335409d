// A point (a POINT with arithmetic).
#pragma once

#include "platform/mfc/base/Afx.h"

// Declarations are enough here because the types appear only as return types; code that calls
// those operators needs the full definitions.
class CSize;
class CRect;

// Adds no data and no virtual functions to the Win32 structure, so it can be passed where a POINT
// is expected.
class CPoint : public tagPOINT
{
public:
    CPoint() noexcept;
    CPoint(int initX, int initY) noexcept;
    CPoint(POINT initPt) noexcept;
    CPoint(SIZE initSize) noexcept;
    // Explicit, so that an integer is not silently taken for a packed point.
    explicit CPoint(LPARAM dwPoint) noexcept;  // signed low word x, signed high word y

    void Offset(int xOffset, int yOffset) noexcept;
    void Offset(POINT point) noexcept;
    void Offset(SIZE size) noexcept;
    void SetPoint(int X, int Y) noexcept;

    BOOL operator==(POINT point) const noexcept;
    BOOL operator!=(POINT point) const noexcept;
    void operator+=(SIZE size) noexcept;
    void operator-=(SIZE size) noexcept;
    void operator+=(POINT point) noexcept;
    void operator-=(POINT point) noexcept;

    CPoint operator+(SIZE size) const noexcept;
    CPoint operator-(SIZE size) const noexcept;
    CPoint operator-() const noexcept;
    CPoint operator+(POINT point) const noexcept;
    // The difference of two points is a size, while adding a point gives a point.
    CSize operator-(POINT point) const noexcept;
    CRect operator+(const RECT* lpRect) const noexcept;
    CRect operator-(const RECT* lpRect) const noexcept;
};

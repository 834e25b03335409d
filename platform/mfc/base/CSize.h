// A width and height (a SIZE with arithmetic).
#pragma once

#include "platform/mfc/base/Afx.h"

// Forward declarations, because CRect.h includes this header and including it back would be
// circular.
class CPoint;
class CRect;

// Adds no data to tagSIZE, so it can be used wherever a SIZE is expected.
class CSize : public tagSIZE
{
public:
    CSize() noexcept;
    CSize(int initCX, int initCY) noexcept;
    CSize(SIZE initSize) noexcept;
    CSize(POINT initPt) noexcept;
    // Explicit, so that a plain number does not silently become a size. Each half is read as
    // signed.
    explicit CSize(DWORD dwSize) noexcept;  // low word cx, high word cy

    BOOL operator==(SIZE size) const noexcept;
    BOOL operator!=(SIZE size) const noexcept;
    void operator+=(SIZE size) noexcept;
    void operator-=(SIZE size) noexcept;
    void SetSize(int CX, int CY) noexcept;

    CSize operator+(SIZE size) const noexcept;
    CSize operator-(SIZE size) const noexcept;
    CSize operator-() const noexcept;
    CPoint operator+(POINT point) const noexcept;
    CPoint operator-(POINT point) const noexcept;
    CRect operator+(const RECT* lpRect) const noexcept;
    CRect operator-(const RECT* lpRect) const noexcept;
};

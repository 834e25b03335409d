// A brush.
#pragma once

#include "platform/mfc/gdi/CGdiObject.h"

class CBitmap;

class CBrush : public CGdiObject
{
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush();
    explicit CBrush(COLORREF crColor);
    // With an opaque background mode the gaps between hatch lines take the DC's background colour.
    CBrush(int nIndex, COLORREF crColor);  // hatched
    explicit CBrush(CBitmap* pBitmap);     // pattern

    static CBrush* FromHandle(HBRUSH hBrush);
    // Lends the handle without giving it up, so the caller must not delete it.
    operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }

    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    BOOL CreateSysColorBrush(int nIndex);
    // Returns the number of bytes written to the structure, or 0 on failure.
    int GetLogBrush(LOGBRUSH* pLogBrush);
};

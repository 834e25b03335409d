// A font.
#pragma once

#include "platform/mfc/gdi/CGdiObject.h"

class CDC;

// Adds font creation to the handle ownership of CGdiObject; the destructor there deletes the font,
// so it must outlive its selection in any context.
class CFont : public CGdiObject
{
    DECLARE_DYNAMIC(CFont)
public:
    CFont();

    static CFont* FromHandle(HFONT hFont);
    operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }

    BOOL CreateFontIndirect(const LOGFONTW* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename);
    // nPointSize in tenths of a point, converted through the device (the screen when null).
    BOOL CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC = nullptr);
    // Here lfHeight carries tenths of a point, not logical units; the caller's structure is left
    // unchanged.
    BOOL CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC = nullptr);
    int GetLogFont(LOGFONTW* pLogFont);
};

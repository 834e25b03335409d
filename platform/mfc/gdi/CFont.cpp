/*
 * Creates GDI fonts and hands each new handle to the inherited Attach, which takes ownership and
 * turns a null handle into FALSE. The point-size methods funnel into one conversion from tenths of
 * a point to logical units, then into CreateFontIndirect. A failed creation leaves the font held
 * before untouched.
 */
#include "platform/mfc/gdi/CFont.h"

#include "platform/mfc/gdi/CDC.h"

#include <cstdlib>
#include <cwchar>

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

CFont::CFont() = default;

CFont* CFont::FromHandle(HFONT hFont)
{
    // The cast relies on AfxGdiTempObject choosing the wrapper class by handle kind, so the handle
    // must be a font.
    return static_cast<CFont*>(AfxGdiTempObject(hFont));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont)
{
    return Attach(::CreateFontIndirectW(lpLogFont));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename)
{
    return Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality,
                                nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC)
{
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    // The copy stops one short of the array, and the zeroed structure supplies the terminator for
    // long names.
    if (lpszFaceName)
        wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC)
{
    HDC hDC = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
    // Tenths of a point to logical units: through device pixels, so that mapping modes
    // other than MM_TEXT get the same physical size.
    LOGFONTW lf = *lpLogFont;
    // 720 is 72 points per inch times ten: at 96 pixels per inch, 120 (12 points) gives 96 * 120 /
    // 720 = 16 pixels.
    POINT pt = {0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lf.lfHeight, 720)};
    ::DPtoLP(hDC, &pt, 1);
    POINT ptOrg = {0, 0};
    ::DPtoLP(hDC, &ptOrg, 1);
    // Subtracting the converted origin cancels any viewport or window offset, and abs covers modes
    // whose y axis points up. The negative sign asks for character height rather than cell height.
    lf.lfHeight = -std::abs(pt.y - ptOrg.y);
    if (!pDC)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTW* pLogFont)
{
    return GetObject(sizeof(LOGFONTW), pLogFont);
}

/*
 * Wraps the GDI palette calls: the two create methods hand a new handle to Attach, and the others
 * act on the handle held in m_hObject, so a palette must be attached before they are of use.
 */
#include "platform/mfc/gdi/CPalette.h"

IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CPalette::CPalette() = default;

CPalette* CPalette::FromHandle(HPALETTE hPalette)
{
    // The cast is unchecked, so the handle must really be a palette.
    return static_cast<CPalette*>(AfxGdiTempObject(hPalette));
}

BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette)
{
    return Attach(::CreatePalette(lpLogPalette));
}

BOOL CPalette::CreateHalftonePalette(HDC hDC)
{
    return Attach(::CreateHalftonePalette(hDC));
}

int CPalette::GetEntryCount()
{
    WORD n = 0;
    // For a palette, GetObject stores a 16-bit entry count, hence the WORD; a failed call yields
    // 0.
    return GetObject(sizeof(n), &n) ? int(n) : 0;
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const
{
    return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
{
    return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const
{
    return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), crColor);
}

BOOL CPalette::ResizePalette(UINT nNumEntries)
{
    return ::ResizePalette(static_cast<HPALETTE>(m_hObject), nNumEntries);
}

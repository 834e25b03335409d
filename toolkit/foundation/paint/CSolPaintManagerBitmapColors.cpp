// The paint manager's utilities over a bitmap's colours: HSL adjustment, colour counts,
// icons with a transparent colour and regions of glyph pixels.
#include "toolkit/foundation/paint/CSolPaintManager.h"

#include <commctrl.h>

#include <algorithm>

#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "toolkit/foundation/rules/ToolkitColors.h"

namespace {

// A 32-bit DIB pixel (blue in the low byte) as a colour and back.
COLORREF FromPixel(DWORD pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }
// Builds the pixel with red in bits 16 to 23 and blue in the low byte, so RGB(255, 0, 0) becomes
// 0x00FF0000. The high byte comes out as zero.
DWORD ToPixel(COLORREF clr) {
  return (DWORD(GetRValue(clr)) << 16) | (DWORD(GetGValue(clr)) << 8) | GetBValue(clr);
}

// Width times height equals the number of DWORDs just for 32-bit bitmaps, whose rows need no
// padding; the callers here pass 32-bit copies from CopyBitmap. If GetObject fails, bm stays
// zeroed and the count is 0.
size_t PixelCount(HBITMAP hBitmap) {
  BITMAP bm = {};
  ::GetObjectW(hBitmap, sizeof bm, &bm);
  return size_t(bm.bmWidth) * size_t(bm.bmHeight);
}

}  // namespace

// Works on a 32-bit copy and leaves hBitmap unchanged; the caller owns the returned bitmap. A null
// result means either a failure or that all three percentages are zero, so a caller that must tell
// these apart has to test the percentages first.
HBITMAP CSolPaintManager::AdjustBitmapColorsHSL(HBITMAP hBitmap, COLORREF clrKey, COLORREF clrTolerance,
                                                double huePercent, double luminancePercent,
                                                double saturationPercent) {
  if (!hBitmap || (huePercent == 0 && luminancePercent == 0 && saturationPercent == 0)) return nullptr;
  COLORREF* pBits = nullptr;
  HBITMAP hCopy = CopyBitmap(hBitmap, nullptr, &pBits);
  if (!hCopy || !pBits) {
    if (hCopy) ::DeleteObject(hCopy);
    return nullptr;
  }
  DWORD* pPixels = reinterpret_cast<DWORD*>(pBits);
  for (size_t i = 0, n = PixelCount(hCopy); i < n; ++i) {
    const COLORREF clr = FromPixel(pPixels[i]);
    // Colours within the tolerance of the key keep their exact value, so a transparent background
    // still matches its key after the adjustment.
    if (!kv::toolkit::inKeyRange(clr, clrKey, clrTolerance))
      pPixels[i] = ToPixel(AdjustColorHSL(clr, huePercent, luminancePercent, saturationPercent));
  }
  ::GdiFlush();
  return hCopy;
}

// Replaces the bitmap held by the object. The zero percentages are answered with true before the
// helper is called, because the helper returns null for them and that would read as a failure
// here.
bool CSolPaintManager::AdjustBitmapHSL(CBitmap& bitmap, COLORREF clrKey, COLORREF clrTolerance,
                                       double huePercent, double luminancePercent, double saturationPercent) {
  if (!bitmap.GetSafeHandle()) return false;
  if (huePercent == 0 && luminancePercent == 0 && saturationPercent == 0) return true;
  HBITMAP hAdjusted =
      AdjustBitmapColorsHSL(bitmap, clrKey, clrTolerance, huePercent, luminancePercent, saturationPercent);
  if (!hAdjusted) return false;
  // The old bitmap is deleted once the new one exists, so a failed adjustment leaves the object as
  // it was. Attach needs an object without a handle, hence the deletion first.
  bitmap.DeleteObject();
  bitmap.Attach(hAdjusted);
  return true;
}

// Clears the map even when it then fails. The bitmap is read through a 32-bit copy, so one loop
// serves each source depth.
bool CSolPaintManager::CountBitmapColors(HBITMAP hBitmap, CMap<COLORREF, COLORREF, int, int>& counts) {
  counts.RemoveAll();
  COLORREF* pBits = nullptr;
  HBITMAP hCopy = CopyBitmap(hBitmap, nullptr, &pBits);
  if (!hCopy || !pBits) {
    if (hCopy) ::DeleteObject(hCopy);
    return false;
  }
  const DWORD* pPixels = reinterpret_cast<const DWORD*>(pBits);
  // Relies on the map adding an absent colour with a count of zero, which the increment turns into
  // 1.
  for (size_t i = 0, n = PixelCount(hCopy); i < n; ++i) counts[FromPixel(pPixels[i])]++;
  ::DeleteObject(hCopy);
  return true;
}

// Returns the bitmap's colour depth in bits, not the number of colours, and 0 on failure. Up to 8
// bits it lists the colour table, including entries no pixel uses; above that it lists the colours
// found in the pixels.
int CSolPaintManager::CollectBitmapColors(HBITMAP hBitmap, CArray<COLORREF, COLORREF>& colors,
                                          bool bRemoveDuplicates) {
  colors.RemoveAll();
  BITMAP bm = {};
  if (!hBitmap || !::GetObjectW(hBitmap, sizeof bm, &bm)) return 0;
  const int nBits = bm.bmPlanes * bm.bmBitsPixel;
  if (nBits > 8) {
    CMap<COLORREF, COLORREF, int, int> counts;
    if (!CountBitmapColors(hBitmap, counts)) return 0;
    // The map's keys are unique, so bRemoveDuplicates has no effect on this path, and the colours
    // come in the map's own order.
    POSITION pos = counts.GetStartPosition();
    while (pos) {
      COLORREF clr;
      int n;
      counts.GetNextAssoc(pos, clr, n);
      colors.Add(clr);
    }
    return nBits;
  }
  HGLOBAL hDib = GetBitmapDIB(hBitmap);
  if (!hDib) return 0;
  const BITMAPINFOHEADER* pHeader = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(hDib));
  const RGBQUAD* pTable = reinterpret_cast<const RGBQUAD*>(pHeader + 1);
  // A table has two to the power of the depth entries: a 4-bit bitmap gives 16. GetBitmapDIB lays
  // the table directly behind the header.
  for (int i = 0; i < (1 << nBits); ++i) {
    const COLORREF clr = RGB(pTable[i].rgbRed, pTable[i].rgbGreen, pTable[i].rgbBlue);
    bool bSeen = false;
    // With bRemoveDuplicates false the loop never runs, bSeen stays false and repeated table
    // entries are kept.
    for (INT_PTR j = 0; bRemoveDuplicates && j < colors.GetSize() && !bSeen; ++j) bSeen = colors[j] == clr;
    if (!bSeen) colors.Add(clr);
  }
  ::GlobalUnlock(hDib);
  ::GlobalFree(hDib);
  return nBits;
}

// The caller owns the icon and must destroy it. pArea picks a part of the bitmap; null takes it
// whole.
HICON CSolPaintManager::CreateIconFromBitmap(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pArea,
                                             bool bMapGreys) {
  COLORREF* pBits = nullptr;
  HBITMAP hCopy = CopyBitmap(hBitmap, pArea, &pBits);
  if (!hCopy || !pBits) {
    if (hCopy) ::DeleteObject(hCopy);
    return nullptr;
  }
  BITMAP bm = {};
  ::GetObjectW(hCopy, sizeof bm, &bm);
  DWORD* pPixels = reinterpret_cast<DWORD*>(pBits);
  if (bMapGreys) {
    const CSolPaintManagerSystem& system = CSolPaintManagerSystem::Get();
    struct Replacement {
      COLORREF grey;
      COLORREF to;
    } replacements[3] = {{RGB(128, 128, 128), system.SysColor(COLOR_BTNSHADOW)},
                         {RGB(192, 192, 192), system.SysColor(COLOR_BTNFACE)},
                         {RGB(223, 223, 223), system.SysColor(COLOR_3DLIGHT)}};
    for (size_t i = 0, n = size_t(bm.bmWidth) * size_t(bm.bmHeight); i < n; ++i) {
      COLORREF clr = FromPixel(pPixels[i]);
      // Transparent pixels must keep their exact colour, since the image list finds them by
      // comparing with clrTransparent.
      if (clr == clrTransparent) continue;
      for (const Replacement& r : replacements)
        if (r.grey != clrTransparent && r.to != r.grey && clr == r.grey) clr = r.to;
      pPixels[i] = ToPixel(clr);
    }
    ::GdiFlush();
  }
  HICON hIcon = nullptr;
  // A temporary list of one image builds the mask from the transparent colour. The icon and the
  // list have their own copies of the pixels, so both the list and hCopy can be released before
  // returning.
  HIMAGELIST hList = ::ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR32 | ILC_MASK, 1, 0);
  if (hList) {
    if (::ImageList_AddMasked(hList, hCopy, clrTransparent) >= 0)
      hIcon = ::ImageList_GetIcon(hList, 0, ILD_NORMAL);
    ::ImageList_Destroy(hList);
  }
  ::DeleteObject(hCopy);
  return hIcon;
}

// The filter returns true for pixels to leave out. An empty glyph or a null filter leaves the
// region without a handle, whereas a filter that rejects each pixel leaves a valid but empty
// region.
void CSolPaintManager::CreatePixelRegion(const CSolPaintManagerGlyph& glyph, CRgn& region,
                                         PixelFilter pFilter, LPARAM lValue) {
  region.DeleteObject();
  if (glyph.GetWidth() <= 0 || glyph.GetHeight() <= 0 || !pFilter) return;
  if (!region.CreateRectRgn(0, 0, 0, 0)) return;
  for (int y = 0; y < glyph.GetHeight(); ++y) {
    for (int x = 0; x < glyph.GetWidth(); ++x) {
      if (pFilter(glyph, x, y, glyph.GetColorIndex(x, y), lValue)) continue;
      HRGN hPixel = ::CreateRectRgn(x, y, x + 1, y + 1);
      if (!hPixel) return;  // keeps what was built so far
      ::CombineRgn(region, region, hPixel, RGN_OR);
      ::DeleteObject(hPixel);
    }
  }
}

// Leaves out the pixels of colour index 0, so the region covers the rest of the glyph.
bool CSolPaintManager::DefaultPixelRegionFilter(const CSolPaintManagerGlyph&, int, int, UINT nColorIndex,
                                                LPARAM) {
  return nColorIndex == 0;
}

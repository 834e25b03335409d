// The paint manager's bitmap services: copies, DIB blocks, BMP images through archives,
// regions from bitmaps and transparent drawing.
#include "toolkit/foundation/paint/CSolPaintManager.h"

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CMemFile.h"
#include "toolkit/foundation/rules/BmpBlock.h"
#include "toolkit/foundation/rules/ToolkitColors.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The positive height makes the rows bottom-up: the first row in memory is the lowest on screen.
// CreateBitmapRegion depends on this when it turns y into a row.
HBITMAP CSolPaintManager::CreateDib32(HDC hDC, int cx, int cy, void** ppBits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = cx;
  info.bmiHeader.biHeight = cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return ::CreateDIBSection(hDC, &info, DIB_RGB_COLORS, ppBits, nullptr, 0);
}

// Copies the whole bitmap or the part in pArea; the caller deletes the result. With ppBits the
// copy is a 32-bit DIB section whose pixels can be reached through the pointer, which stays valid
// as long as the copy exists. Without it the copy has the format of the source. The source must
// not be selected into another device context, since GDI allows a bitmap in just one at a time.
HBITMAP CSolPaintManager::CopyBitmap(HBITMAP hBitmap, const RECT* pArea, COLORREF** ppBits) {
  BITMAP bm = {};
  if (!hBitmap || !::GetObjectW(hBitmap, sizeof bm, &bm)) return nullptr;
  RECT area = pArea ? *pArea : RECT{0, 0, bm.bmWidth, bm.bmHeight};
  const int cx = area.right - area.left, cy = area.bottom - area.top;
  // An empty or inverted area gives null, and *ppBits is then left untouched, so callers set their
  // pointer to null beforehand.
  if (cx <= 0 || cy <= 0) return nullptr;
  HDC hScreen = ::GetDC(nullptr);
  HDC hSource = ::CreateCompatibleDC(hScreen);
  HDC hTarget = ::CreateCompatibleDC(hScreen);
  HBITMAP hCopy = nullptr;
  if (ppBits) {
    void* pBits = nullptr;
    hCopy = CreateDib32(hScreen, cx, cy, &pBits);
    *ppBits = static_cast<COLORREF*>(pBits);
  } else {
    // A new memory DC holds a one-pixel monochrome bitmap, and a compatible bitmap takes its
    // format from what is selected. Without this selection the copy would be monochrome.
    HGDIOBJ hOld = ::SelectObject(hSource, hBitmap);
    hCopy = ::CreateCompatibleBitmap(hSource, cx, cy);
    ::SelectObject(hSource, hOld);
  }
  ::ReleaseDC(nullptr, hScreen);
  if (hCopy && hSource && hTarget) {
    // Both bitmaps are taken out again after the blit, because the DCs are deleted below while the
    // bitmaps live on. The flush completes the drawing before the caller reads the pixels
    // directly.
    HGDIOBJ hOldSource = ::SelectObject(hSource, hBitmap);
    HGDIOBJ hOldTarget = ::SelectObject(hTarget, hCopy);
    ::BitBlt(hTarget, 0, 0, cx, cy, hSource, area.left, area.top, SRCCOPY);
    ::SelectObject(hTarget, hOldTarget);
    ::SelectObject(hSource, hOldSource);
    ::GdiFlush();
  }
  if (hSource) ::DeleteDC(hSource);
  if (hTarget) ::DeleteDC(hTarget);
  return hCopy;
}

// Returns one block with the info header, the colour table and the pixel rows behind each other;
// the caller releases it with GlobalFree. Null means a bad handle, no memory or no rows read. The
// bitmap must not be selected into a device context, as GetDIBits requires.
HGLOBAL CSolPaintManager::GetBitmapDIB(HBITMAP hBitmap, HPALETTE hPalette) {
  BITMAP bm = {};
  if (!hBitmap || !::GetObjectW(hBitmap, sizeof bm, &bm)) return nullptr;
  const WORD nBits = WORD(bm.bmPlanes * bm.bmBitsPixel);
  // Depths up to 8 bits carry a full table, 256 entries for 8 bits; deeper bitmaps have none.
  const DWORD nColors = nBits <= 8 ? (1u << nBits) : 0;
  // Rows are padded to whole DWORDs. A row of 10 pixels at 24 bits has 240 bits: (240 + 31) / 32
  // gives 8 DWORDs, so 32 bytes.
  const DWORD nStride = DWORD((bm.bmWidth * nBits + 31) / 32 * 4);
  const DWORD nImage = nStride * DWORD(bm.bmHeight);
  const SIZE_T nTotal = sizeof(BITMAPINFOHEADER) + nColors * sizeof(RGBQUAD) + nImage;
  HGLOBAL hDib = ::GlobalAlloc(GMEM_FIXED, nTotal);
  if (!hDib) return nullptr;
  BITMAPINFOHEADER* pHeader = static_cast<BITMAPINFOHEADER*>(::GlobalLock(hDib));
  std::memset(pHeader, 0, sizeof *pHeader);
  pHeader->biSize = sizeof(BITMAPINFOHEADER);
  pHeader->biWidth = bm.bmWidth;
  pHeader->biHeight = bm.bmHeight;
  pHeader->biPlanes = 1;
  pHeader->biBitCount = nBits;
  pHeader->biCompression = BI_RGB;
  HDC hDC = ::GetDC(nullptr);
  // The palette goes into the DC before GetDIBits, which may need it to translate palette indexes
  // into the colours of the table. The previous one is put back before the DC is released.
  HPALETTE hOldPalette = ::SelectPalette(
      hDC, hPalette ? hPalette : static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
  ::RealizePalette(hDC);
  // This offset must agree with the sizes added up in nTotal, or GetDIBits would write past the
  // block.
  BYTE* pBits = reinterpret_cast<BYTE*>(pHeader) + sizeof(BITMAPINFOHEADER) + nColors * sizeof(RGBQUAD);
  const int nRows = ::GetDIBits(hDC, hBitmap, 0, UINT(bm.bmHeight), pBits,
                                reinterpret_cast<BITMAPINFO*>(pHeader), DIB_RGB_COLORS);
  ::SelectPalette(hDC, hOldPalette, FALSE);
  ::ReleaseDC(nullptr, hDC);
  // GetDIBits may leave the size at zero for uncompressed images. StoreBitmap takes its byte count
  // from this field, so it has to be filled in.
  if (pHeader->biSizeImage == 0) pHeader->biSizeImage = nImage;
  ::GlobalUnlock(hDib);
  if (nRows == 0) {
    ::GlobalFree(hDib);
    return nullptr;
  }
  return hDib;
}

namespace {

// Writes a BMP file image: the file header, then the block from GetBitmapDIB as it stands. When no
// block can be made it returns false before anything is written.
bool StoreBitmap(CArchive& ar, HBITMAP hBitmap) {
  HGLOBAL hDib = CSolPaintManager::GetBitmapDIB(hBitmap);
  if (!hDib) return false;
  const BITMAPINFOHEADER* pHeader = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(hDib));
  const DWORD nColors = pHeader->biBitCount <= 8 ? (1u << pHeader->biBitCount) : 0;
  const DWORD nBlock = pHeader->biSize + nColors * sizeof(RGBQUAD) + pHeader->biSizeImage;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfSize = nBlock + kv::toolkit::kBmpFileHeaderSize;
  // The pixels start behind both headers and the table. For an 8-bit bitmap that is the file
  // header plus 40 plus 256 * 4 = 1024 bytes.
  file.bfOffBits = kv::toolkit::kBmpFileHeaderSize + pHeader->biSize + nColors * sizeof(RGBQUAD);
  ar.Write(&file, kv::toolkit::kBmpFileHeaderSize);
  ar.Write(pHeader, nBlock);
  ::GlobalUnlock(hDib);
  ::GlobalFree(hDib);
  return true;
}

// Reads up to nWanted bytes; the buffer grows with what actually arrives, so a size claimed
// by a header costs no memory the data does not fill.
std::vector<BYTE> ReadUpTo(CArchive& ar, DWORD nWanted) {
  std::vector<BYTE> bytes;
  const DWORD kChunk = 64 * 1024;
  while (bytes.size() < nWanted) {
    const size_t nOld = bytes.size();
    // Asks for at most one chunk each time: 150000 wanted bytes are read as 65536, 65536 and
    // 18928.
    const DWORD nStep = std::min<DWORD>(kChunk, nWanted - DWORD(nOld));
    bytes.resize(nOld + nStep);
    const UINT nRead = ar.Read(bytes.data() + nOld, nStep);
    // Trims the buffer to the bytes that arrived, so its size tells the caller the real length. A
    // short read then ends the loop.
    bytes.resize(nOld + nRead);
    if (nRead < nStep) break;
  }
  return bytes;
}

// With nImageSize zero the data begins with a BMP file header, which supplies the block size and
// the pixel offset. Otherwise the data is a bare block of that many bytes, and fileOffset stays
// empty.
HBITMAP LoadBitmap(CArchive& ar, DWORD nImageSize) {
  std::optional<uint32_t> fileOffset;
  DWORD nBlock = nImageSize;
  if (nImageSize == 0) {
    BYTE header[kv::toolkit::kBmpFileHeaderSize];
    if (ar.Read(header, sizeof header) != sizeof header) return nullptr;
    const auto file = kv::toolkit::ReadBmpFileHeader(header, sizeof header);
    // Sizes not above the header's own are refused, as the unsigned subtraction below would
    // otherwise give zero or wrap round to a huge number.
    if (!file || file->fileSize <= kv::toolkit::kBmpFileHeaderSize) return nullptr;
    nBlock = file->fileSize - kv::toolkit::kBmpFileHeaderSize;
    fileOffset = file->pixelOffset;
  }
  const std::vector<BYTE> block = ReadUpTo(ar, nBlock);
  // The check gets the number of bytes actually read, not the number claimed. From here on the
  // sizes and offsets come from its result.
  const auto layout = kv::toolkit::CheckBmpBlock(block.data(), block.size(), fileOffset);
  if (!layout) return nullptr;
  // The header and colour table the section is made from, with the used-colour count that
  // was checked, and room behind it so that the system reads no further than our copy.
  std::vector<BYTE> info(std::max<size_t>(layout->infoSize, layout->headerSize + 12 + 256 * sizeof(RGBQUAD)));
  // Just infoSize bytes are copied; the vector was created zeroed, so the spare room behind them
  // holds zeros.
  std::memcpy(info.data(), block.data(), layout->infoSize);
  BITMAPINFOHEADER* pHeader = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  pHeader->biClrUsed = layout->bitCount <= 8 ? layout->colorCount : 0;
  // Drops the size stated by the data; the section's real size is asked for after it has been
  // created.
  pHeader->biSizeImage = 0;
  void* pBits = nullptr;
  HDC hDC = ::GetDC(nullptr);
  HBITMAP hBitmap =
      ::CreateDIBSection(hDC, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &pBits, nullptr, 0);
  ::ReleaseDC(nullptr, hDC);
  if (!hBitmap || !pBits) {
    if (hBitmap) ::DeleteObject(hBitmap);
    return nullptr;
  }
  // The section's own size is a second limit on the copy. With an imageSize of 4000 and a section
  // of 3600 bytes, no more than 3600 are written.
  DIBSECTION section = {};
  size_t nRoom = layout->imageSize;
  if (::GetObjectW(hBitmap, sizeof section, &section) && section.dsBmih.biSizeImage)
    nRoom = std::min<size_t>(nRoom, section.dsBmih.biSizeImage);
  // The lower of copySize and the room is taken, so neither an image with few bytes nor a small
  // section is overrun.
  std::memcpy(pBits, block.data() + layout->pixelOffset, std::min(layout->copySize, nRoom));
  ::GdiFlush();
  return hBitmap;
}

}  // namespace

// hBitmap is the input when storing and the output when loading. Loading overwrites the handle
// without deleting an earlier bitmap, so the caller must release that first. nImageSize has no
// effect when storing.
bool CSolPaintManager::ArchiveBitmap(CArchive& ar, HBITMAP& hBitmap, DWORD nImageSize) {
  if (ar.IsStoring()) return StoreBitmap(ar, hBitmap);
  hBitmap = LoadBitmap(ar, nImageSize);
  return hBitmap != nullptr;
}

// Expects a complete BMP file image, file header included, which the zero passed to ArchiveBitmap
// stands for. The caller owns the bitmap.
HBITMAP CSolPaintManager::ReadBitmapFromBuffer(const void* pBuffer, DWORD nSize) {
  if (!pBuffer || nSize == 0) return nullptr;
  HBITMAP hBitmap = nullptr;
  try {
    // The cast is needed because CMemFile takes a writable pointer; the archive is opened for
    // loading and does not write. A buffer attached without a growth size is not freed by the
    // file.
    CMemFile file(static_cast<BYTE*>(const_cast<void*>(pBuffer)), nSize);
    CArchive ar(&file, CArchive::load, 4096);
    ArchiveBitmap(ar, hBitmap, 0);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    // Closing the archive may throw after the bitmap was made, so the handle is deleted here
    // instead of being returned.
    if (hBitmap) ::DeleteObject(hBitmap);
    hBitmap = nullptr;
  }
  return hBitmap;
}

// A bitmap resource holds the info header, table and pixels without a file header. The resource's
// size is therefore passed on, which selects the bare-block path of LoadBitmap.
HBITMAP CSolPaintManager::ReadBitmapFromResource(HINSTANCE hModule, HRSRC hResource) {
  if (!hResource) return nullptr;
  HGLOBAL hData = ::LoadResource(hModule, hResource);
  const DWORD nSize = ::SizeofResource(hModule, hResource);
  const void* pData = hData ? ::LockResource(hData) : nullptr;
  if (!pData || nSize == 0) return nullptr;
  HBITMAP hBitmap = nullptr;
  try {
    CMemFile file(static_cast<BYTE*>(const_cast<void*>(pData)), nSize);
    CArchive ar(&file, CArchive::load, 4096);
    ArchiveBitmap(ar, hBitmap, nSize);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    hBitmap = nullptr;
  }
  ::FreeResource(hData);
  return hBitmap;
}

// Builds the region of the pixels outside the key range, as one rectangle for each horizontal run.
// A bitmap that matches the key throughout gives an empty region, and a failed copy gives null.
// The caller owns the region.
HRGN CSolPaintManager::CreateBitmapRegion(HBITMAP hBitmap, COLORREF clrKey, COLORREF clrTolerance) {
  COLORREF* pPixels = nullptr;
  HBITMAP hCopy = CopyBitmap(hBitmap, nullptr, &pPixels);
  if (!hCopy || !pPixels) {
    if (hCopy) ::DeleteObject(hCopy);
    return nullptr;
  }
  BITMAP bm = {};
  ::GetObjectW(hCopy, sizeof bm, &bm);
  // Each channel compared with the same channel of the key (the DIB's blue byte with blue).
  auto inKey = [&](DWORD pixel) {
    return kv::toolkit::inKeyRange(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF), clrKey,
                                   clrTolerance);
  };
  const DWORD kGrowBy = 200;
  const DWORD kCombineEvery = 2000;
  std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + kGrowBy * sizeof(RECT));
  DWORD nCapacity = kGrowBy;
  // The header is looked up anew on each use, because resizing the buffer may move it and leave an
  // old pointer dangling.
  auto header = [&] { return reinterpret_cast<RGNDATAHEADER*>(buffer.data()); };
  auto reset = [&] {
    RGNDATAHEADER* h = header();
    h->dwSize = sizeof(RGNDATAHEADER);
    h->iType = RDH_RECTANGLES;
    h->nCount = 0;
    h->nRgnSize = 0;
    ::SetRect(&h->rcBound, INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  };
  reset();
  HRGN hResult = ::CreateRectRgn(0, 0, 0, 0);
  // Joins the collected rectangles to the result and empties the list. Without the test for zero,
  // an empty list with its inverted bounds would reach ExtCreateRegion. The capacity is kept, so
  // the next batch reuses the buffer.
  auto flush = [&] {
    if (header()->nCount == 0) return;
    HRGN hPart = ::ExtCreateRegion(nullptr, DWORD(sizeof(RGNDATAHEADER) + header()->nCount * sizeof(RECT)),
                                   reinterpret_cast<RGNDATA*>(buffer.data()));
    if (hPart) {
      ::CombineRgn(hResult, hResult, hPart, RGN_OR);
      ::DeleteObject(hPart);
    }
    reset();
  };
  const DWORD* pBits = reinterpret_cast<const DWORD*>(pPixels);
  for (int y = 0; y < bm.bmHeight; ++y) {
    // In a bitmap 10 pixels high, y = 0 reads row 9 of memory and y = 9 reads row 0.
    const DWORD* pRow = pBits + size_t(bm.bmHeight - 1 - y) * size_t(bm.bmWidth);  // bottom-up rows
    for (int x = 0; x < bm.bmWidth; ++x) {
      if (inKey(pRow[x])) continue;
      // The run goes from x0 up to, not including, the x where the inner loop stops. In a row of
      // key, solid, solid, key it spans 1 to 3. The outer ++x then passes over the pixel at 3,
      // already known to match the key.
      const int x0 = x;
      while (x < bm.bmWidth && !inKey(pRow[x])) ++x;
      if (header()->nCount == nCapacity) {
        nCapacity += kGrowBy;
        buffer.resize(sizeof(RGNDATAHEADER) + nCapacity * sizeof(RECT));
      }
      RECT* pRects = reinterpret_cast<RECT*>(buffer.data() + sizeof(RGNDATAHEADER));
      RGNDATAHEADER* h = header();
      ::SetRect(&pRects[h->nCount], x0, y, x, y + 1);
      // The bounds start inverted, with the largest value at left and top and the smallest at
      // right and bottom, so the first rectangle sets all four sides.
      h->rcBound.left = std::min<LONG>(h->rcBound.left, x0);
      h->rcBound.top = std::min<LONG>(h->rcBound.top, y);
      h->rcBound.right = std::max<LONG>(h->rcBound.right, x);
      h->rcBound.bottom = std::max<LONG>(h->rcBound.bottom, y + 1);
      // A batch ends at 2000 rectangles, which also bounds the buffer: it grows in steps of 200
      // and is emptied when it reaches 2000.
      if (++h->nCount == kCombineEvery) flush();
    }
  }
  // Adds the last batch, which is usually below the limit and would otherwise be lost.
  flush();
  ::DeleteObject(hCopy);
  return hResult;
}

// Draws through a monochrome mask and a colour copy of the target size. The source is read once
// into dcColor, and the mask is made from that copy, so both have been stretched alike.
void CSolPaintManager::DrawTransparentBitmap(CDC& dc, int x, int y, int cx, int cy, CDC& dcSource,
                                             int xSource, int ySource, int cxSource, int cySource,
                                             COLORREF clrTransparent) {
  if (cx <= 0 || cy <= 0) return;
  CDC dcColor, dcMask;
  CBitmap bmpColor, bmpMask;
  if (!dcColor.CreateCompatibleDC(&dc) || !dcMask.CreateCompatibleDC(&dc) ||
      !bmpColor.CreateCompatibleBitmap(&dc, cx, cy) || !bmpMask.CreateBitmap(cx, cy, 1, 1, nullptr))
    return;
  CBitmap* pOldColor = dcColor.SelectObject(&bmpColor);
  CBitmap* pOldMask = dcMask.SelectObject(&bmpMask);
  // Equal sizes need no stretching; a negative source width or height also means copying at the
  // target size.
  if ((cxSource == cx && cySource == cy) || cxSource < 0 || cySource < 0)
    dcColor.BitBlt(0, 0, cx, cy, &dcSource, xSource, ySource, SRCCOPY);
  else
    dcColor.StretchBlt(0, 0, cx, cy, &dcSource, xSource, ySource, cxSource, cySource, SRCCOPY);
  // Blitting colour to monochrome turns pixels of the background colour into 1 and the others into
  // 0, so the mask has ones where the image is transparent.
  dcColor.SetBkColor(clrTransparent);
  dcMask.BitBlt(0, 0, cx, cy, &dcColor, 0, 0, SRCCOPY);
  // Going back to colour, ones take the background colour and zeros the text colour. Black and
  // white therefore blacken the transparent pixels under SRCAND and keep the rest.
  dcColor.SetBkColor(RGB(0, 0, 0));
  dcColor.SetTextColor(RGB(255, 255, 255));
  dcColor.BitBlt(0, 0, cx, cy, &dcMask, 0, 0, SRCAND);
  // The opposite colours on the target: ones become white and keep what is there, zeros become
  // black and clear the place for the image. SRCPAINT then adds the colour copy, whose transparent
  // parts are black and change nothing.
  const COLORREF clrOldBk = dc.SetBkColor(RGB(255, 255, 255));
  const COLORREF clrOldText = dc.SetTextColor(RGB(0, 0, 0));
  dc.BitBlt(x, y, cx, cy, &dcMask, 0, 0, SRCAND);
  dc.BitBlt(x, y, cx, cy, &dcColor, 0, 0, SRCPAINT);
  dc.SetBkColor(clrOldBk);
  dc.SetTextColor(clrOldText);
  // The bitmaps are declared after the DCs and so destroyed before them. They must be deselected
  // first, since GDI does not delete a bitmap that is still selected.
  dcColor.SelectObject(pOldColor);
  dcMask.SelectObject(pOldMask);
}

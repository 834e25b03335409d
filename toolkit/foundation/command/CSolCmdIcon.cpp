/*
 * Holds one toolbar or menu image as either a keyed bitmap or an icon, and paints it, scales it,
 * recolours it into a shadow, and saves or loads it. A bitmap takes precedence: while one is held,
 * m_hIcon is just a cached conversion of it, built by GetIcon and dropped when the image or the
 * paint manager's settings change. The shadow icon is a second cache, built on demand from
 * GetBitmapCopy and dropped when the image, shadow colour or factor changes. The object owns its
 * GDI handles, so assignments either copy a handle or take it over, and the free helpers clear
 * handle and size together.
 */
#include "toolkit/foundation/command/CSolCmdIcon.h"

#include <vector>

#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/IconRules.h"

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/gdi/CDC.h"

CSolCmdIcon::CSolCmdIcon() = default;

// AssignIcon releases the handles already held before it stores the new one, so the members must
// be null before this body runs. The same holds for the other constructors that assign.
CSolCmdIcon::CSolCmdIcon(HICON hIcon, BOOL bCopy) { AssignIcon(hIcon, bCopy); }

CSolCmdIcon::CSolCmdIcon(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pRcSource, BOOL bCopy) {
  AssignBitmap(hBitmap, clrTransparent, pRcSource, bCopy);
}

CSolCmdIcon::CSolCmdIcon(const CSolCmdIcon& other) { Assign(other); }

CSolCmdIcon& CSolCmdIcon::operator=(const CSolCmdIcon& other) {
  Assign(other);
  return *this;
}

CSolCmdIcon::~CSolCmdIcon() { Empty(); }

// A cached icon or shadow does not affect the answer for a bitmap image, and a shadow alone never
// makes the image non-empty.
BOOL CSolCmdIcon::IsEmpty() const { return !m_hBitmap && !m_hIcon; }

void CSolCmdIcon::DropShadow() {
  if (m_hShadow) ::DestroyIcon(m_hShadow);
  m_hShadow = nullptr;
  m_sizeShadow = CSize(0, 0);
}

void CSolCmdIcon::FreeIconPart() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  m_hIcon = nullptr;
  m_sizeIcon = CSize(0, 0);
}

void CSolCmdIcon::FreeBitmapPart() {
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  m_sizeBitmap = CSize(0, 0);
}

// Also returns the shadow settings to their defaults. COLORREF(-1) stands for no shadow colour and
// turns the shadow off, so callers that want to keep the settings must set them again afterwards.
void CSolCmdIcon::Empty() {
  FreeBitmapPart();
  FreeIconPart();
  DropShadow();
  m_clrShadow = COLORREF(-1);
  m_dShadowFactor = 1.4;
}

// For an icon the system reports the centre as the hotspot, so doubling it gives the size: a
// hotspot of 16 means 32 pixels. A hotspot of 128 would give 256 % 256 = 0, so when the low seven
// bits of either coordinate are zero the size is read from the bitmap instead.
CSize CSolCmdIcon::MeasureIcon(HICON hIcon) {
  if (!hIcon) return CSize(0, 0);
  ICONINFO info = {};
  if (!::GetIconInfo(hIcon, &info)) return CSize(0, 0);
  CSize size((2 * int(info.xHotspot)) % 256, (2 * int(info.yHotspot)) % 256);
  if ((info.xHotspot & 0x7F) == 0 || (info.yHotspot & 0x7F) == 0) {
    BITMAP bm = {};
    HBITMAP hFrom = info.hbmColor ? info.hbmColor : info.hbmMask;
    if (hFrom && ::GetObjectW(hFrom, sizeof bm, &bm)) size = CSize(bm.bmWidth, bm.bmHeight);
  }
  // GetIconInfo hands out fresh bitmaps that the caller must delete. Each use of it in this class
  // has to do so, or GDI handles leak.
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return size;
}

// With bCopy false the object takes over hIcon and destroys it later, so the caller must not. A
// null hIcon leaves the image empty.
void CSolCmdIcon::AssignIcon(HICON hIcon, BOOL bCopy) {
  DropShadow();
  FreeBitmapPart();
  // Handing back the handle already held must stop here, because FreeIconPart would destroy it. If
  // that handle was the cached conversion of a bitmap, the bitmap is gone by now and the icon
  // becomes the image itself.
  if (!bCopy && hIcon == m_hIcon) return;
  FreeIconPart();
  if (!hIcon) return;
  if (!bCopy) {
    m_hIcon = hIcon;
  } else {
    ICONINFO info = {};
    if (::GetIconInfo(hIcon, &info)) {
      m_hIcon = ::CreateIconIndirect(&info);
      if (info.hbmColor) ::DeleteObject(info.hbmColor);
      if (info.hbmMask) ::DeleteObject(info.hbmMask);
    }
  }
  // If the copy failed, m_hIcon is null and this yields a size of 0 by 0.
  m_sizeIcon = MeasureIcon(m_hIcon);
}

// pRcSource is used just when copying; a bitmap that is taken over is kept whole. The cached icon
// and shadow go first because both derive from the old image.
void CSolCmdIcon::AssignBitmap(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pRcSource, BOOL bCopy) {
  FreeIconPart();
  DropShadow();
  if (!hBitmap) {
    FreeBitmapPart();
    return;
  }
  // The bitmap is already held, so freeing it would destroy the new image too. The key colour
  // alone changes, and the icon cache dropped above is rebuilt with it.
  if (hBitmap == m_hBitmap && !pRcSource) {
    m_clrTransparent = clrTransparent;
    return;
  }
  HBITMAP hNew = hBitmap;
  if (bCopy) {
    // The copy is made before the old bitmap is released, so a part of the held bitmap can be cut
    // out of itself. If copying fails, the old bitmap and its key colour stay.
    hNew = CSolPaintManager::CopyBitmap(hBitmap, pRcSource);
    if (!hNew) return;
  }
  FreeBitmapPart();
  m_hBitmap = hNew;
  m_clrTransparent = clrTransparent;
  BITMAP bm = {};
  if (::GetObjectW(m_hBitmap, sizeof bm, &bm)) m_sizeBitmap = CSize(bm.bmWidth, bm.bmHeight);
}

// Copies the bitmap or, failing that, the icon, plus the shadow settings. The source's caches are
// not copied; this object builds its own when they are needed.
void CSolCmdIcon::Assign(const CSolCmdIcon& other) {
  if (&other == this) return;
  DropShadow();
  // Testing the bitmap first matters, since a source bitmap may carry a cached icon that must not
  // be mistaken for the image.
  if (other.m_hBitmap) {
    FreeIconPart();
    AssignBitmap(other.m_hBitmap, other.m_clrTransparent, nullptr, TRUE);
  } else {
    FreeBitmapPart();
    AssignIcon(other.m_hIcon, TRUE);
  }
  m_clrShadow = other.m_clrShadow;
  m_dShadowFactor = other.m_dShadowFactor;
}

CSize CSolCmdIcon::GetSize() const {
  if (m_hBitmap) return m_sizeBitmap;
  if (m_hIcon) return m_sizeIcon;
  return CSize(0, 0);
}

// The returned icon stays owned by this object. For a bitmap image, bReplaceSysColors counts on
// the call that builds the icon; later calls return the cached one until it is dropped.
HICON CSolCmdIcon::GetIcon(BOOL bReplaceSysColors) {
  if (m_hIcon || !m_hBitmap) return m_hIcon;
  m_hIcon = CSolPaintManager::CreateIconFromBitmap(m_hBitmap, m_clrTransparent, nullptr,
                                                   bReplaceSysColors != FALSE);
  m_sizeIcon = m_hIcon ? m_sizeBitmap : CSize(0, 0);
  return m_hIcon;
}

void CSolCmdIcon::SyncWithPaintManager() {
  if (CSolPaintManager* pm = g_PaintManager.Get()) {
    SetShadowColor(pm->GetIconShadowColor());
    SetShadowFactor(pm->GetIconShadowFactor());
  }
  // With a bitmap, the icon is a cache that may hold replaced system colours, so it is dropped and
  // rebuilt at the next GetIcon. Without one, the icon is the image and must stay.
  if (m_hBitmap) FreeIconPart();
}

// The cached shadow is dropped only on a real change, so repeated calls with the same colour cost
// no rebuild. The previous colour is returned so that a caller can restore it.
COLORREF CSolCmdIcon::SetShadowColor(COLORREF clr) {
  const COLORREF old = m_clrShadow;
  if (clr != old) {
    m_clrShadow = clr;
    DropShadow();
  }
  return old;
}

double CSolCmdIcon::SetShadowFactor(double factor) {
  const double old = m_dShadowFactor;
  if (factor != old) {
    m_dShadowFactor = factor;
    DropShadow();
  }
  return old;
}

namespace {

// The depth the painting is for: the paint managers' display-depth seam when a test set it,
// else the device context's.
int DcBitsPerPixel(HDC hDC) {
  if (CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel)
    return CSolPaintManagerSystem::Get().DisplayBitsPerPixel();
  return ::GetDeviceCaps(hDC, BITSPIXEL) * ::GetDeviceCaps(hDC, PLANES);
}

// A DIB pixel (0x00RRGGBB) and a COLORREF (0x00BBGGRR) hold the same channels swapped.
inline COLORREF Swap(COLORREF c) { return RGB(GetBValue(c), GetGValue(c), GetRValue(c)); }

HBITMAP CreateDib32(int cx, int cy, COLORREF** ppBits) {
  void* pBits = nullptr;
  HBITMAP h = CSolPaintManager::CreateDib32(nullptr, cx, cy, &pBits);
  // The pixel pointer is cleared on failure, so callers can test either the handle or the pointer.
  if (ppBits) *ppBits = h ? static_cast<COLORREF*>(pBits) : nullptr;
  return h;
}

bool ColorsOf(HBITMAP hBitmap, CArray<COLORREF, COLORREF>& colors) {
  return CSolPaintManager::CollectBitmapColors(hBitmap, colors, true) != 0;
}

bool Holds(const CArray<COLORREF, COLORREF>& colors, COLORREF c) {
  for (INT_PTR i = 0; i < colors.GetSize(); ++i)
    if ((colors[i] & 0xFFFFFF) == (c & 0xFFFFFF)) return true;
  return false;
}

}  // namespace

// On success the caller owns hBitmap and must delete it; *ppBits points into that bitmap and dies
// with it. On failure hBitmap is null and the other outputs are untouched. No member is changed.
BOOL CSolCmdIcon::GetBitmapCopy(HBITMAP& hBitmap, COLORREF& clrTransparent,
                                CArray<COLORREF, COLORREF>* pColors, COLORREF** ppBits) {
  hBitmap = nullptr;
  if (IsEmpty()) return FALSE;
  CArray<COLORREF, COLORREF> colors;
  HBITMAP hNew = nullptr;
  COLORREF* pBits = nullptr;
  COLORREF clr = m_clrTransparent;
  if (m_hBitmap) {
    if (ppBits || pColors) ColorsOf(m_hBitmap, colors);
    if (ppBits) {
      // A caller asking for the pixels intends to edit them, so a key colour that the image does
      // not use is picked. No visible pixel can then be taken for a transparent one at the start.
      // If no such colour is found, the call fails.
      const auto chosen = kv::toolkit::ChooseTransparentColor([&](uint32_t c) { return Holds(colors, c); });
      if (!chosen) return FALSE;
      // Without pixel access the existing key is kept, and an image that has none is refused.
      clr = *chosen;
    } else if (clr == COLORREF(-1)) {
      return FALSE;
    }
    hNew = CSolPaintManager::CopyBitmap(m_hBitmap, nullptr, &pBits);
    if (!hNew || !pBits) {
      if (hNew) ::DeleteObject(hNew);
      return FALSE;
    }
    if (ppBits && clr != m_clrTransparent && m_clrTransparent != COLORREF(-1)) {
      // Pixels in the old key colour are moved to the new one so they stay transparent. The keys
      // are swapped first because the pixels are in DIB order: RGB(255, 0, 128) is 0x008000FF as a
      // COLORREF but 0x00FF0080 as a pixel.
      const COLORREF from = Swap(m_clrTransparent), to = Swap(clr);
      const size_t n = size_t(m_sizeBitmap.cx) * size_t(m_sizeBitmap.cy);
      for (size_t i = 0; i < n; ++i)
        if ((pBits[i] & 0xFFFFFF) == (from & 0xFFFFFF)) pBits[i] = to;
    }
  } else {
    ICONINFO info = {};
    if (!::GetIconInfo(m_hIcon, &info)) return FALSE;
    ColorsOf(info.hbmColor ? info.hbmColor : info.hbmMask, colors);
    const auto chosen = kv::toolkit::ChooseTransparentColor([&](uint32_t c) { return Holds(colors, c); });
    const CSize size = m_sizeIcon;
    if (chosen && size.cx > 0 && size.cy > 0) {
      clr = *chosen;
      hNew = CreateDib32(size.cx, size.cy, &pBits);
    }
    if (hNew) {
      const size_t n = size_t(size.cx) * size_t(size.cy);
      // The whole bitmap starts in the key colour, so whatever the icon does not paint over
      // remains transparent.
      for (size_t i = 0; i < n; ++i) pBits[i] = Swap(clr);
      HDC hdc = ::CreateCompatibleDC(nullptr);
      HGDIOBJ old = ::SelectObject(hdc, hNew);
      ::DrawIconEx(hdc, 0, 0, m_hIcon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
      ::GdiFlush();
      // White mask pixels mark the transparent area and are set to the key exactly, whatever
      // drawing left there. The rows of the bitmap run from the bottom, so mask row 0 of a
      // 16-pixel icon is bitmap row 15. GDI has to be flushed before the bits are touched
      // directly.
      if (info.hbmMask && info.hbmColor) {
        HDC hMask = ::CreateCompatibleDC(nullptr);
        HGDIOBJ oldMask = ::SelectObject(hMask, info.hbmMask);
        for (int y = 0; y < size.cy; ++y)
          for (int x = 0; x < size.cx; ++x)
            if ((::GetPixel(hMask, x, y) & 0xFFFFFF) == 0xFFFFFF)
              pBits[size_t(size.cy - 1 - y) * size.cx + x] = Swap(clr);
        ::SelectObject(hMask, oldMask);
        ::DeleteDC(hMask);
      }
      ::SelectObject(hdc, old);
      ::DeleteDC(hdc);
    }
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (!hNew) return FALSE;
  }
  hBitmap = hNew;
  clrTransparent = clr;
  if (ppBits) *ppBits = pBits;
  if (pColors) {
    pColors->RemoveAll();
    // The key comes first in the list, and the loop skips it so that it is not listed twice.
    pColors->Add(clr);
    for (INT_PTR i = 0; i < colors.GetSize(); ++i)
      if ((colors[i] & 0xFFFFFF) != (clr & 0xFFFFFF)) pColors->Add(colors[i]);
  }
  return TRUE;
}

// Ownership of the returned icon passes to the caller and this object ends up empty, shadow
// settings included. That also happens when converting a bitmap fails and null is returned.
HICON CSolCmdIcon::ExtractIcon(BOOL bReplaceSysColors) {
  if (IsEmpty()) return nullptr;
  DropShadow();
  HICON hIcon = nullptr;
  if (m_hBitmap) {
    hIcon = CSolPaintManager::CreateIconFromBitmap(m_hBitmap, m_clrTransparent, nullptr,
                                                   bReplaceSysColors != FALSE);
    FreeIconPart();
    FreeBitmapPart();
  } else {
    hIcon = m_hIcon;
    // Clearing the member keeps Empty below from destroying the icon that is being handed out.
    m_hIcon = nullptr;
    m_sizeIcon = CSize(0, 0);
  }
  Empty();
  return hIcon;
}

// Works on a private copy with a fresh key, recolours each pixel that is not the key through
// ShadowPixel, and turns the result into m_hShadow. Asking for pBits is what makes GetBitmapCopy
// choose that unused key.
BOOL CSolCmdIcon::BuildShadowIcon() {
  DropShadow();
  if (m_clrShadow == COLORREF(-1) || IsEmpty()) return FALSE;
  HBITMAP hCopy = nullptr;
  COLORREF clr = 0;
  COLORREF* pBits = nullptr;
  if (!GetBitmapCopy(hCopy, clr, nullptr, &pBits)) return FALSE;
  BITMAP bm = {};
  ::GetObjectW(hCopy, sizeof bm, &bm);
  const size_t n = size_t(bm.bmWidth) * size_t(bm.bmHeight);
  const COLORREF key = Swap(clr) & 0xFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    if ((pBits[i] & 0xFFFFFF) == key) continue;
    pBits[i] = Swap(kv::toolkit::ShadowPixel(Swap(pBits[i] & 0xFFFFFF), m_clrShadow, m_dShadowFactor));
  }
  m_hShadow = CSolPaintManager::CreateIconFromBitmap(hCopy, clr);
  m_sizeShadow = m_hShadow ? CSize(bm.bmWidth, bm.bmHeight) : CSize(0, 0);
  ::DeleteObject(hCopy);
  return m_hShadow != nullptr;
}

// The icon stays owned by this object. A failed build leaves m_hShadow null, so the next call
// tries again.
HICON CSolCmdIcon::GetShadowIcon() {
  if (m_clrShadow == COLORREF(-1)) return nullptr;
  if (!m_hShadow) BuildShadowIcon();
  return m_hShadow;
}

// Style 1 draws disabled, 2 draws a single-colour shape with hBrush, 3 draws the shadow icon, and
// other values draw the image as it is.
BOOL CSolCmdIcon::Paint(HDC hDC, POINT pt, int nStyle, HBRUSH hBrush) {
  if (!hDC) return FALSE;
  if (nStyle == 3) {
    // The shadow needs more than 8 bits per pixel; at 8 or fewer, or when no shadow can be made,
    // style 3 falls back to the brush-filled shape of style 2.
    if (g_PaintManager.IsWin2000OrLater() && DcBitsPerPixel(hDC) > 8) {
      if (HICON hShadow = GetShadowIcon()) {
        return ::DrawIconEx(hDC, pt.x, pt.y, hShadow, m_sizeShadow.cx, m_sizeShadow.cy, 0, nullptr,
                            DI_NORMAL);
      }
    }
    nStyle = 2;
  }
  HICON hIcon = GetIcon(TRUE);
  if (!hIcon) return FALSE;
  const CSize size = GetSize();
  UINT flags = DST_ICON;
  if (nStyle == 1) flags |= DSS_DISABLED;
  if (nStyle == 2) flags |= DSS_MONO;
  return ::DrawStateW(hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, size.cx, size.cy,
                      flags);
}

int CSolCmdIcon::GetBitsPerPixel() const {
  BITMAP bm = {};
  if (m_hBitmap) return ::GetObjectW(m_hBitmap, sizeof bm, &bm) ? bm.bmBitsPixel : 0;
  if (!m_hIcon) return 0;
  ICONINFO info = {};
  if (!::GetIconInfo(m_hIcon, &info)) return 0;
  // An icon without a colour bitmap consists of its mask alone, which has one bit per pixel.
  int bpp = 1;
  if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof bm, &bm)) bpp = bm.bmBitsPixel;
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return bpp;
}

// Adds to the map without clearing it, so the colours of several images can be gathered in one.
// Each colour maps to itself, and repeats fall on the same entry.
void CSolCmdIcon::GetColorMap(CMap<COLORREF, COLORREF, COLORREF, COLORREF>& colors) const {
  CArray<COLORREF, COLORREF> found;
  if (m_hBitmap) {
    ColorsOf(m_hBitmap, found);
  } else if (m_hIcon) {
    ICONINFO info = {};
    if (!::GetIconInfo(m_hIcon, &info)) return;
    ColorsOf(info.hbmColor ? info.hbmColor : info.hbmMask, found);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
  }
  for (INT_PTR i = 0; i < found.GetSize(); ++i) colors.SetAt(found[i], found[i]);
}

namespace {

// The icon's colour pixels as 0xAARRGGBB, top row first, when it has a colour bitmap of 32
// bits with some alpha; empty otherwise.
std::vector<uint32_t> AlphaPixelsOf(const ICONINFO& info, int& cx, int& cy) {
  std::vector<uint32_t> pixels;
  BITMAP bm = {};
  if (!info.hbmColor || !::GetObjectW(info.hbmColor, sizeof bm, &bm) || bm.bmBitsPixel != 32) return pixels;
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > 1024 || bm.bmHeight > 1024) return pixels;
  cx = bm.bmWidth;
  cy = bm.bmHeight;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = cx;
  // A negative height asks for rows from the top, which is the order the callers index by.
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  pixels.resize(size_t(cx) * size_t(cy));
  HDC hdc = ::GetDC(nullptr);
  const int rows = ::GetDIBits(hdc, info.hbmColor, 0, UINT(cy), pixels.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, hdc);
  bool hasAlpha = false;
  for (uint32_t p : pixels) hasAlpha = hasAlpha || (p >> 24) != 0;
  // A 32-bit bitmap whose alpha bytes are all zero is treated as having no alpha, since reading it
  // literally would make the whole icon invisible.
  if (rows != cy || !hasAlpha) pixels.clear();
  return pixels;
}

}  // namespace

// Returns a new icon that the caller owns, or null when the icon has no usable alpha or a step
// fails. AssignScaled takes null as the signal to scale through a key colour instead.
HICON CSolCmdIcon::ScaleAlphaIcon(HICON hIcon, int cx, int cy) {
  ICONINFO info = {};
  if (!hIcon || !::GetIconInfo(hIcon, &info)) return nullptr;
  int sw = 0, sh = 0;
  const std::vector<uint32_t> pixels = AlphaPixelsOf(info, sw, sh);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (pixels.empty()) return nullptr;
  const std::vector<uint32_t> scaled =
      kv::toolkit::ScaleAlphaPixels(pixels.data(), pixels.size(), sw, sh, cx, cy);
  if (scaled.empty()) return nullptr;
  COLORREF* pBits = nullptr;
  HBITMAP hColor = CreateDib32(cx, cy, &pBits);
  if (!hColor) return nullptr;
  // The DIB section's rows run from the bottom.
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x)
      pBits[size_t(cy - 1 - y) * size_t(cx) + size_t(x)] = scaled[size_t(y) * size_t(cx) + size_t(x)];
  // The mask covers what is fully transparent, for drawing that ignores the alpha.
  const int stride = (cx + 15) / 16 * 2;
  // Rows of a one-bit bitmap are padded to 16 bits: a width of 20 gives (20 + 15) / 16 * 2 = 4
  // bytes. The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1 of its row.
  std::vector<BYTE> mask(size_t(stride) * size_t(cy), 0);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x)
      if ((scaled[size_t(y) * size_t(cx) + size_t(x)] >> 24) == 0)
        mask[size_t(y) * size_t(stride) + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
  HBITMAP hMask = ::CreateBitmap(cx, cy, 1, 1, mask.data());
  ICONINFO made = {};
  made.fIcon = TRUE;
  made.hbmColor = hColor;
  made.hbmMask = hMask;
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
  // made.
  HICON hScaled = hMask ? ::CreateIconIndirect(&made) : nullptr;
  ::DeleteObject(hColor);
  if (hMask) ::DeleteObject(hMask);
  return hScaled;
}

// The old image is cleared once the arguments pass, so a later failure leaves this object empty.
// The source must be a different object, because clearing would wipe it.
BOOL CSolCmdIcon::AssignScaled(const CSolCmdIcon& source, int cx, int cy) {
  if (source.IsEmpty() || cx < 1 || cy < 1 || &source == this) return FALSE;
  Empty();
  if (source.GetSize() == CSize(cx, cy)) {
    Assign(source);
    return !IsEmpty();
  }
  if (!source.IsBitmap()) {
    // An icon with an alpha channel is scaled on its own pixels: keyed through a transparent
    // colour, its soft edge would keep a fringe of that colour.
    if (HICON hScaled = ScaleAlphaIcon(source.m_hIcon, cx, cy)) {
      AssignIcon(hScaled, FALSE);
      return !IsEmpty();
    }
  }
  // GetBitmapCopy is not const but changes no member, so the source stays as it was.
  CSolCmdIcon& src = const_cast<CSolCmdIcon&>(source);
  HBITMAP hCopy = nullptr;
  COLORREF clr = 0;
  if (!src.GetBitmapCopy(hCopy, clr)) return FALSE;
  BITMAP bm = {};
  ::GetObjectW(hCopy, sizeof bm, &bm);
  // The bitmap is made compatible with the screen because a new memory DC holds a monochrome
  // bitmap, and a bitmap compatible with that would lose the colours.
  HDC hScreen = ::GetDC(nullptr);
  HBITMAP hScaled = ::CreateCompatibleBitmap(hScreen, cx, cy);
  ::ReleaseDC(nullptr, hScreen);
  if (!hScaled) {
    ::DeleteObject(hCopy);
    return FALSE;
  }
  {
    CDC dcDest, dcSrc;
    dcDest.Attach(::CreateCompatibleDC(nullptr));
    dcSrc.Attach(::CreateCompatibleDC(nullptr));
    HGDIOBJ oldDest = ::SelectObject(dcDest.m_hDC, hScaled);
    HGDIOBJ oldSrc = ::SelectObject(dcSrc.m_hDC, hCopy);
    // Transparent source pixels are skipped by the draw below, so the target must already hold the
    // key colour for them to stay transparent.
    dcDest.FillSolidRect(0, 0, cx, cy, clr);
    CSolPaintManager::DrawTransparentBitmap(dcDest, 0, 0, cx, cy, dcSrc, 0, 0, bm.bmWidth, bm.bmHeight, clr);
    ::SelectObject(dcDest.m_hDC, oldDest);
    ::SelectObject(dcSrc.m_hDC, oldSrc);
    ::DeleteDC(dcDest.Detach());
    ::DeleteDC(dcSrc.Detach());
  }
  ::DeleteObject(hCopy);
  if (source.IsBitmap()) {
    AssignBitmap(hScaled, clr, nullptr, TRUE);
  } else {
    // A temporary image converts the keyed bitmap to an icon, and ExtractIcon passes it on without
    // a copy. An icon source therefore remains an icon after scaling.
    CSolCmdIcon scaled(hScaled, clr, nullptr, TRUE);
    AssignIcon(scaled.ExtractIcon(), FALSE);
  }
  ::DeleteObject(hScaled);
  return !IsEmpty();
}

// Makes an image filled with its own key colour, fully transparent until something is drawn on it.
// COLORREF(-1) selects magenta as the key.
BOOL CSolCmdIcon::CreateColorImage(COLORREF clr, int cx, int cy, COLORREF** ppBits) {
  if (cx <= 0 || cy <= 0) return FALSE;
  Empty();
  if (clr == COLORREF(-1)) clr = RGB(255, 0, 255);
  COLORREF* pBits = nullptr;
  HBITMAP h = CreateDib32(cx, cy, &pBits);
  if (!h) return FALSE;
  for (size_t i = 0; i < size_t(cx) * size_t(cy); ++i) pBits[i] = Swap(clr);
  // The bitmap is taken over rather than copied, which keeps pBits valid for the caller as long as
  // this image holds it.
  AssignBitmap(h, clr, nullptr, FALSE);
  if (ppBits) *ppBits = pBits;
  return TRUE;
}

BOOL CSolCmdIcon::CreateColorImageWithMark(COLORREF clrMark, COLORREF clrBack, int cx, int cy,
                                           COLORREF** ppBits, bool bCheck) {
  if (cx <= 0 || cy <= 0) return FALSE;
  if (clrMark == COLORREF(-1)) clrMark = g_PaintManager.Get() ? g_PaintManager->GetColor(1010) : RGB(0, 0, 0);
  // The default key is magenta, but a magenta mark gets light green behind it; otherwise the mark
  // would equal the key and vanish.
  if (clrBack == COLORREF(-1)) clrBack = clrMark == RGB(255, 0, 255) ? RGB(128, 255, 128) : RGB(255, 0, 255);
  COLORREF* pBits = nullptr;
  if (!CreateColorImage(clrBack, cx, cy, &pBits)) return FALSE;
  CDC dc;
  dc.Attach(::CreateCompatibleDC(nullptr));
  // The mark is drawn straight into the held bitmap. The bitmap must be selected out again
  // afterwards, as it cannot be selected into two DCs at once.
  HGDIOBJ old = ::SelectObject(dc.m_hDC, m_hBitmap);
  if (bCheck)
    CSolPaintManager::DrawCheckMark(dc, cx / 2 - 3, cy / 2 - 3, clrMark);
  else
    CSolPaintManager::DrawRadioDot(dc, cx / 2 - 3, cy / 2 - 3, clrMark);
  ::SelectObject(dc.m_hDC, old);
  ::DeleteDC(dc.Detach());
  if (ppBits) *ppBits = pBits;
  return TRUE;
}

BOOL CSolCmdIcon::CreateColorImageFramed(COLORREF clrMark, COLORREF clrBack, int cx, int cy,
                                         COLORREF** ppBits) {
  // True selects the check mark; CreateColorImageMarked passes false and gets the radio dot.
  return CreateColorImageWithMark(clrMark, clrBack, cx, cy, ppBits, true);
}

BOOL CSolCmdIcon::CreateColorImageMarked(COLORREF clrMark, COLORREF clrBack, int cx, int cy,
                                         COLORREF** ppBits) {
  return CreateColorImageWithMark(clrMark, clrBack, cx, cy, ppBits, false);
}

// A record starts with a kind byte: 0 for empty, 1 for a bitmap followed by its key colour, 2 for
// an icon. Loading must read the fields in exactly the order they are stored. Shadow settings are
// not part of the record, so loading resets them through Empty.
void CSolCmdIcon::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    if (IsEmpty()) {
      ar << BYTE(0);
      return;
    }
    if (m_hBitmap) {
      ar << BYTE(1);
      HBITMAP h = m_hBitmap;
      CSolPaintManager::ArchiveBitmap(ar, h);
      ar << DWORD(m_clrTransparent);
      return;
    }
    ICONINFO info = {};
    ::GetIconInfo(m_hIcon, &info);
    ar << BYTE(2);
    // The flags tell the loader which bitmaps follow: an icon with both colour and mask stores 1 +
    // 2 + 4 = 7, one with just a mask stores 5.
    ar << BYTE((info.fIcon ? 1 : 0) | (info.hbmColor ? 2 : 0) | (info.hbmMask ? 4 : 0));
    ar << DWORD(info.xHotspot) << DWORD(info.yHotspot);
    if (info.hbmColor) CSolPaintManager::ArchiveBitmap(ar, info.hbmColor);
    if (info.hbmMask) CSolPaintManager::ArchiveBitmap(ar, info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return;
  }
  Empty();
  BYTE kind = 0;
  ar >> kind;
  // A record may end anywhere: the archive then throws, and whatever was loaded before that
  // point is freed on the way out, so a truncated record costs no GDI object.
  HBITMAP hBitmap = nullptr, hColor = nullptr, hMask = nullptr;
  auto freeLoaded = [&] {
    for (HBITMAP* p : {&hBitmap, &hColor, &hMask}) {
      if (*p) ::DeleteObject(*p);
      *p = nullptr;
    }
  };
  try {
    if (kind & 1) {
      CSolPaintManager::ArchiveBitmap(ar, hBitmap);
      DWORD clr = 0;
      ar >> clr;
      if (hBitmap) AssignBitmap(hBitmap, COLORREF(clr), nullptr, FALSE);
      hBitmap = nullptr;  // owned by the image now
    } else if (kind & 2) {
      BYTE flags = 0;
      DWORD x = 0, y = 0;
      ar >> flags >> x >> y;
      if (flags & 2) CSolPaintManager::ArchiveBitmap(ar, hColor);
      if (flags & 4) CSolPaintManager::ArchiveBitmap(ar, hMask);
      ICONINFO info = {};
      info.fIcon = (flags & 1) != 0;
      info.xHotspot = x;
      info.yHotspot = y;
      info.hbmColor = hColor;
      info.hbmMask = hMask;
      // An icon needs at least its mask; bitmaps that make none leave the image empty.
      HICON hIcon = hMask ? ::CreateIconIndirect(&info) : nullptr;
      // The icon has its own copies of the bitmaps, so the loaded ones are freed here. This also
      // nulls the handles, so the catch block cannot free them a second time.
      freeLoaded();
      if (hIcon) AssignIcon(hIcon, FALSE);
    }
  } catch (...) {
    freeLoaded();
    throw;
  }
}

#include "toolkit/foundation/command/CSolCmdIcon.h"

#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

CSolCmdIcon::CSolCmdIcon() = default;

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

void CSolCmdIcon::Empty() {
  FreeBitmapPart();
  FreeIconPart();
  DropShadow();
  m_clrShadow = COLORREF(-1);
  m_dShadowFactor = 1.4;
}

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
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return size;
}

void CSolCmdIcon::AssignIcon(HICON hIcon, BOOL bCopy) {
  DropShadow();
  FreeBitmapPart();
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
  m_sizeIcon = MeasureIcon(m_hIcon);
}

void CSolCmdIcon::AssignBitmap(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pRcSource, BOOL bCopy) {
  FreeIconPart();
  DropShadow();
  if (!hBitmap) {
    FreeBitmapPart();
    return;
  }
  if (hBitmap == m_hBitmap && !pRcSource) {
    m_clrTransparent = clrTransparent;
    return;
  }
  HBITMAP hNew = hBitmap;
  if (bCopy) {
    hNew = CSolPaintManager::CopyBitmap(hBitmap, pRcSource);
    if (!hNew) return;
  }
  FreeBitmapPart();
  m_hBitmap = hNew;
  m_clrTransparent = clrTransparent;
  BITMAP bm = {};
  if (::GetObjectW(m_hBitmap, sizeof bm, &bm)) m_sizeBitmap = CSize(bm.bmWidth, bm.bmHeight);
}

void CSolCmdIcon::Assign(const CSolCmdIcon& other) {
  if (&other == this) return;
  DropShadow();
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
  if (m_hBitmap) FreeIconPart();
}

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

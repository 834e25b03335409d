// The image of a command: an icon handle, or a bitmap with a transparent colour (from which
// an icon is made on demand). Profiles own one per command that has an image.
#pragma once

#include <windows.h>
// The shell header defines ExtractIcon as a name for its own function; included here and the name
// taken back, the member below keeps its name whatever a file includes before or after this one.
#include <shellapi.h>
#undef ExtractIcon

#include "platform/mfc/base/CArray.h"
#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/CSize.h"

class CArchive;

class CSolCmdIcon {
public:
  CSolCmdIcon();
  // Copies the icon, or takes it over when bCopy is FALSE.
  explicit CSolCmdIcon(HICON hIcon, BOOL bCopy = TRUE);
  CSolCmdIcon(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pRcSource = nullptr, BOOL bCopy = TRUE);
  CSolCmdIcon(const CSolCmdIcon& other);
  CSolCmdIcon& operator=(const CSolCmdIcon& other);
  virtual ~CSolCmdIcon();

  virtual BOOL IsEmpty() const;
  virtual void Empty();
  virtual void Assign(const CSolCmdIcon& other);
  virtual void AssignIcon(HICON hIcon, BOOL bCopy);
  // A copy goes into a new 32-bit DIB section (the source rectangle only, when given).
  virtual void AssignBitmap(HBITMAP hBitmap, COLORREF clrTransparent, const RECT* pRcSource, BOOL bCopy);
  virtual CSize GetSize() const;
  BOOL IsBitmap() const { return m_hBitmap != nullptr; }
  HBITMAP GetBitmap() const { return m_hBitmap; }
  COLORREF GetTransparentColor() const { return m_clrTransparent; }
  // The icon; for a bitmap image one made from it and kept (null on failure).
  virtual HICON GetIcon(BOOL bReplaceSysColors = FALSE);

  // A new 32-bit copy of the image (the caller owns it) with its transparent colour. With a
  // pixel pointer asked for, the colour is chosen free of the image's colours and the old
  // transparent pixels take it; pColors receives the image's colours, that colour first.
  virtual BOOL GetBitmapCopy(HBITMAP& hBitmap, COLORREF& clrTransparent,
                             CArray<COLORREF, COLORREF>* pColors = nullptr, COLORREF** ppBits = nullptr);
  // The caller owns the icon and this object is empty afterwards.
  virtual HICON ExtractIcon(BOOL bReplaceSysColors = FALSE);
  virtual HICON GetShadowIcon();
  virtual BOOL BuildShadowIcon();
  // Style 0 normal, 1 disabled (embossed), 2 monochrome with the brush, 3 shadow (as 2 on
  // 8 bits per pixel or fewer).
  virtual BOOL Paint(HDC hDC, POINT pt, int nStyle = 0, HBRUSH hBrush = nullptr);
  virtual int GetBitsPerPixel() const;
  // Adds every distinct colour of the image (the bitmap, or the icon's colour bitmap, or its
  // mask when it has none) to the set, each as its own key and value.
  virtual void GetColorMap(CMap<COLORREF, COLORREF, COLORREF, COLORREF>& colors) const;
  virtual BOOL AssignScaled(const CSolCmdIcon& source, int cx, int cy);
  virtual BOOL CreateColorImage(COLORREF clr, int cx, int cy, COLORREF** ppBits = nullptr);
  virtual BOOL CreateColorImageFramed(COLORREF clrMark, COLORREF clrBack, int cx, int cy,
                                      COLORREF** ppBits = nullptr);
  virtual BOOL CreateColorImageMarked(COLORREF clrMark, COLORREF clrBack, int cx, int cy,
                                      COLORREF** ppBits = nullptr);
  // Stores or loads the image as a kind byte and a bitmap or icon record.
  virtual void Serialize(CArchive& ar);

  // The shadow parameters follow the paint manager's look.
  virtual void SyncWithPaintManager();
  virtual void OnSysColorChange() { SyncWithPaintManager(); }
  virtual void OnSettingChange(WPARAM, LPARAM) { SyncWithPaintManager(); }
  virtual void OnDisplayChange(int, int, int) { SyncWithPaintManager(); }
  virtual void OnThemeChanged(WPARAM, LPARAM) { SyncWithPaintManager(); }

  COLORREF GetShadowColor() const { return m_clrShadow; }
  COLORREF SetShadowColor(COLORREF clr);
  double GetShadowFactor() const { return m_dShadowFactor; }
  double SetShadowFactor(double factor);

  // The size of an icon: twice its hotspot, or its bitmaps' size when the hotspot's low
  // seven bits are zero.
  static CSize MeasureIcon(HICON hIcon);
  // A new icon of the given size scaled from an icon whose colour bitmap has an alpha
  // channel, the alpha kept; null for an icon without one (or on failure).
  static HICON ScaleAlphaIcon(HICON hIcon, int cx, int cy);

private:
  BOOL CreateColorImageWithMark(COLORREF clrMark, COLORREF clrBack, int cx, int cy, COLORREF** ppBits,
                                bool bCheck);
  void DropShadow();
  void FreeIconPart();
  void FreeBitmapPart();

  HBITMAP m_hBitmap = nullptr;
  COLORREF m_clrTransparent = COLORREF(-1);
  CSize m_sizeBitmap;
  HICON m_hIcon = nullptr;
  CSize m_sizeIcon;
  HICON m_hShadow = nullptr;
  CSize m_sizeShadow;
  COLORREF m_clrShadow = COLORREF(-1);
  double m_dShadowFactor = 1.4;
};

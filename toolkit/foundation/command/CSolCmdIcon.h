// The image of a command: an icon handle, or a bitmap with a transparent colour (from which
// an icon is made on demand). Profiles own one per command that has an image.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CSize.h"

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

private:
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

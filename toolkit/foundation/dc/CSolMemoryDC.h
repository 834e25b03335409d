// The toolkit's double buffer: a paint handler draws into this DC in the target's own
// logical coordinates and the picture is copied to the target in one block when the object
// is flushed or destroyed, whatever window or viewport origin the drawing left in it. A
// printing target is drawn on directly.
#pragma once

#include <functional>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CDC.h"

class CWnd;

class CSolMemoryDC : public CDC {
public:
  enum {
    MDCF_BUFFER = 0x01,
    MDCF_FILL_BACKGROUND = 0x02,
    MDCF_MONOCHROME = 0x04,
    MDCF_DIB32 = 0x08,
    MDCF_NO_TRANSFER = 0x10,
    MDCF_COPY_TARGET = 0x20,
    MDCF_INVERT = 0x40,  // the copy back inverts the colours (NOTSRCCOPY)
  };

  CSolMemoryDC(CDC* pTarget = nullptr, const RECT* pRect = nullptr,
               UINT nFlags = MDCF_BUFFER | MDCF_FILL_BACKGROUND);
  ~CSolMemoryDC() override;

  void Init(CDC* pTarget, const RECT* pRect = nullptr, UINT nFlags = MDCF_BUFFER | MDCF_FILL_BACKGROUND);
  void Flush(bool bCopyBack = true);
  void Release() { Flush(false); }

  bool IsBuffered() const { return m_bBuffered; }
  // Whether the copy back inverts the colours (MDCF_INVERT), changeable until the flush.
  void SetInvert(bool bInvert) { m_bInvert = bInvert; }
  // The first byte of the 32-bit DIB section's rows (bottom-up) while buffered with
  // MDCF_DIB32, else null.
  void* GetBits() const { return m_pBits; }
  const CRect& GetRect() const { return m_rect; }

  // What makes the DIB sections of MDCF_DIB32 buffers: the system's CreateDIBSection, which
  // tests replace to see the fallback when it fails.
  typedef HBITMAP (*PFNCREATEDIBSECTION)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD);
  static PFNCREATEDIBSECTION& DibSectionFunction();

private:
  void CopyBackMirrored();
  CBitmap m_bitmap;
  HDC m_hBufferDC;  // our own DC, kept from the first buffered Init to destruction
  HGDIOBJ m_hOldObject;
  CDC* m_pTarget;
  CRect m_rect;
  bool m_bBuffered;
  bool m_bRightToLeft;  // the buffer mirrors like the target: copied back in device pixels
  bool m_bInvert;
  void* m_pBits;
  POINT m_ptWindowOrg;  // the buffer's origins as Init left them, which the copy back uses
  POINT m_ptViewportOrg;
};

// A WM_PAINT handler around its drawing: begins the paint of pWnd and, unless the client area
// is empty, hands paint a double buffer of the client area (not filled: paint draws all of it)
// and the client rectangle; the picture goes to the window in one block and the paint ends.
void SolPaintBuffered(CWnd* pWnd, const std::function<void(CDC& dc, const CRect& rcClient)>& paint);

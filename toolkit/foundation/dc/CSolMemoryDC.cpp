#include "toolkit/foundation/dc/CSolMemoryDC.h"

#include <utility>

#include "platform/mfc/window/CWnd.h"

CSolMemoryDC::PFNCREATEDIBSECTION& CSolMemoryDC::DibSectionFunction() {
  static PFNCREATEDIBSECTION pfn = ::CreateDIBSection;
  return pfn;
}

CSolMemoryDC::CSolMemoryDC(CDC* pTarget, const RECT* pRect, UINT nFlags)
    : m_hBufferDC(nullptr),
      m_hOldObject(nullptr),
      m_pTarget(nullptr),
      m_rect(0, 0, 0, 0),
      m_bBuffered(false),
      m_bRightToLeft(false),
      m_bInvert(false),
      m_pBits(nullptr),
      m_ptWindowOrg{0, 0},
      m_ptViewportOrg{0, 0} {
  if (pTarget) Init(pTarget, pRect, nFlags);
}

CSolMemoryDC::~CSolMemoryDC() {
  Flush(true);
  m_bitmap.DeleteObject();
  // The CDC base deletes the buffer DC (Flush left it in m_hDC).
}

void CSolMemoryDC::Init(CDC* pTarget, const RECT* pRect, UINT nFlags) {
  Flush(true);
  if (!pTarget) return;
  m_pTarget = pTarget;
  m_bBuffered = (nFlags & MDCF_BUFFER) && !pTarget->IsPrinting();
  m_bInvert = (nFlags & MDCF_INVERT) != 0;
  if (pRect)
    m_rect = *pRect;
  else
    pTarget->GetClipBox(&m_rect);

  bool bHaveBuffer = false;
  if (m_bBuffered) {
    if (!m_hBufferDC) m_hBufferDC = ::CreateCompatibleDC(pTarget->m_hDC);
    m_hDC = m_hAttribDC = m_hBufferDC;
    DWORD dwLayout = ::GetLayout(pTarget->m_hAttribDC);
    if (dwLayout == GDI_ERROR) dwLayout = 0;
    const bool bRtl = (dwLayout & LAYOUT_RTL) != 0;
    m_bRightToLeft = bRtl && !(nFlags & MDCF_NO_TRANSFER);
    CRect device = m_rect;
    if (!(nFlags & MDCF_NO_TRANSFER)) {
      if (bRtl) std::swap(device.left, device.right);
      pTarget->LPtoDP(reinterpret_cast<LPPOINT>(&device), 2);
    }
    const int cx = device.right - device.left, cy = device.bottom - device.top;
    m_bitmap.DeleteObject();
    if (nFlags & MDCF_MONOCHROME) {
      m_bitmap.CreateBitmap(cx, cy, 1, 1, nullptr);
    } else if (nFlags & MDCF_DIB32) {
      BITMAPINFO info = {};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = cx;
      info.bmiHeader.biHeight = cy;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      void* pBits = nullptr;
      HBITMAP hDib = DibSectionFunction()(pTarget->GetSafeHdc(), &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
      if (hDib && pBits) {
        m_bitmap.Attach(hDib);
        m_pBits = pBits;
      } else if (hDib) {
        ::DeleteObject(hDib);
      }
    } else {
      m_bitmap.CreateCompatibleBitmap(pTarget, cx, cy);
    }
    bHaveBuffer = m_bitmap.GetSafeHandle() != nullptr;
    if (bHaveBuffer) {
      m_hOldObject = ::SelectObject(m_hDC, m_bitmap.m_hObject);
      // A compatible DC takes the target's layout with it, mirrored within the width it had
      // then; set afresh, the layout mirrors within the buffer's bitmap.
      ::SetLayout(m_hDC, 0);
      if (!(nFlags & MDCF_NO_TRANSFER)) ::SetLayout(m_hDC, dwLayout);
      if (!(nFlags & MDCF_NO_TRANSFER)) {
        SetMapMode(pTarget->GetMapMode());
        if (bRtl) std::swap(device.left, device.right);
        pTarget->DPtoLP(reinterpret_cast<LPPOINT>(&device), 2);
        SetWindowOrg(m_rect.left, m_rect.top);
        if (bRtl) {
          // Mirrored, the area's right edge must meet the bitmap's left edge, as the target's
          // meets its device left edge. Where a window origin lands in a mirrored DC is
          // measured rather than assumed, and the origin moved by what it is off.
          POINT edge = {m_rect.right, m_rect.top};
          ::LPtoDP(m_hDC, &edge, 1);
          if (edge.x != 0) SetWindowOrg(m_rect.left + edge.x, m_rect.top);
        }
      }
      ::GetWindowOrgEx(m_hDC, &m_ptWindowOrg);
      ::GetViewportOrgEx(m_hDC, &m_ptViewportOrg);
    } else {
      // Without a bitmap there is nothing to draw into and copy back: the picture goes
      // straight to the target instead, as for a printer.
      m_bBuffered = false;
      m_pBits = nullptr;
    }
  }
  if (!m_bBuffered) {
    // Borrowed handles, given back by Flush; our own buffer DC stays in m_hBufferDC.
    m_hDC = pTarget->m_hDC;
    m_hAttribDC = pTarget->m_hAttribDC;
    m_bPrinting = pTarget->m_bPrinting;
  }
  if (nFlags & MDCF_COPY_TARGET) {
    if (m_bBuffered)
      BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), pTarget, m_rect.left, m_rect.top,
             SRCCOPY);
  } else if ((nFlags & MDCF_FILL_BACKGROUND) && m_bBuffered) {
    FillSolidRect(&m_rect, ::GetBkColor(pTarget->m_hAttribDC));
  }
}

void CSolMemoryDC::Flush(bool bCopyBack) {
  if (!m_pTarget) return;
  if (m_bBuffered) {
    if (bCopyBack) {
      // A painter that moved an origin and left it so must not shift the picture: the copy
      // takes the buffer's pixels where Init laid the area out.
      const int nSaved = ::SaveDC(m_hDC);
      ::SetWindowOrgEx(m_hDC, m_ptWindowOrg.x, m_ptWindowOrg.y, nullptr);
      ::SetViewportOrgEx(m_hDC, m_ptViewportOrg.x, m_ptViewportOrg.y, nullptr);
      if (m_bRightToLeft)
        CopyBackMirrored();
      else
        m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left,
                          m_rect.top, m_bInvert ? NOTSRCCOPY : SRCCOPY);
      ::RestoreDC(m_hDC, nSaved);
    }
    ::SelectObject(m_hDC, m_hOldObject);
  }
  // Forget borrowed handles so that destruction deletes only our own DC.
  m_hDC = m_hAttribDC = m_hBufferDC;
  m_bPrinting = FALSE;
  m_pTarget = nullptr;
  m_hOldObject = nullptr;
  m_rect.SetRectEmpty();
  m_bBuffered = false;
  m_bRightToLeft = false;
  m_bInvert = false;
  m_pBits = nullptr;
}

void CSolMemoryDC::CopyBackMirrored() {
  // A block copy between two mirrored DCs is mirrored again on the way, so the area is
  // copied in device pixels instead: each DC maps the area's corners to its own pixels, then
  // both are set to plain device coordinates for the copy.
  POINT target[2] = {{m_rect.right, m_rect.top}, {m_rect.left, m_rect.bottom}};
  POINT buffer[2] = {{m_rect.right, m_rect.top}, {m_rect.left, m_rect.bottom}};
  ::LPtoDP(m_pTarget->m_hAttribDC, target, 2);
  ::LPtoDP(m_hDC, buffer, 2);
  const int nTarget = ::SaveDC(m_pTarget->m_hDC);
  const int nBuffer = ::SaveDC(m_hDC);
  for (HDC hDC : {m_pTarget->m_hDC, m_hDC}) {
    ::SetLayout(hDC, 0);
    ::SetMapMode(hDC, MM_TEXT);
    ::SetWindowOrgEx(hDC, 0, 0, nullptr);
    ::SetViewportOrgEx(hDC, 0, 0, nullptr);
  }
  ::BitBlt(m_pTarget->m_hDC, target[0].x, target[0].y, target[1].x - target[0].x, target[1].y - target[0].y,
           m_hDC, buffer[0].x, buffer[0].y, m_bInvert ? NOTSRCCOPY : SRCCOPY);
  ::RestoreDC(m_hDC, nBuffer);
  ::RestoreDC(m_pTarget->m_hDC, nTarget);
}

void SolPaintBuffered(CWnd* pWnd, const std::function<void(CDC& dc, const CRect& rcClient)>& paint) {
  PAINTSTRUCT ps;
  HDC hPaint = ::BeginPaint(pWnd->GetSafeHwnd(), &ps);
  CRect client;
  pWnd->GetClientRect(&client);
  if (!client.IsRectEmpty()) {
    CDC target;
    target.Attach(hPaint);
    {
      CSolMemoryDC dc(&target, &client, CSolMemoryDC::MDCF_BUFFER);
      paint(dc, client);
    }
    target.Detach();
  }
  ::EndPaint(pWnd->GetSafeHwnd(), &ps);
}

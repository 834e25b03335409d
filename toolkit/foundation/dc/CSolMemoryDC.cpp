#include "toolkit/foundation/dc/CSolMemoryDC.h"

#include <utility>

bool CSolMemoryDC::s_bFailDibSectionForTesting = false;

CSolMemoryDC::CSolMemoryDC(CDC* pTarget, const RECT* pRect, UINT nFlags)
    : m_hBufferDC(nullptr),
      m_hOldObject(nullptr),
      m_pTarget(nullptr),
      m_rect(0, 0, 0, 0),
      m_bBuffered(false),
      m_pBits(nullptr) {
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
    CRect device = m_rect;
    if (!(nFlags & MDCF_NO_TRANSFER)) {
      ::SetLayout(m_hDC, dwLayout);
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
      HBITMAP hDib = s_bFailDibSectionForTesting ? nullptr
                                                 : ::CreateDIBSection(pTarget->GetSafeHdc(), &info,
                                                                      DIB_RGB_COLORS, &pBits, nullptr, 0);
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
      if (!(nFlags & MDCF_NO_TRANSFER)) {
        SetMapMode(pTarget->GetMapMode());
        if (bRtl) std::swap(device.left, device.right);
        pTarget->DPtoLP(reinterpret_cast<LPPOINT>(&device), 2);
        SetWindowOrg(m_rect.left, m_rect.top);
      }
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
    if (bCopyBack)
      m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left,
                        m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldObject);
  }
  // Forget borrowed handles so that destruction deletes only our own DC.
  m_hDC = m_hAttribDC = m_hBufferDC;
  m_bPrinting = FALSE;
  m_pTarget = nullptr;
  m_hOldObject = nullptr;
  m_rect.SetRectEmpty();
  m_bBuffered = false;
  m_pBits = nullptr;
}

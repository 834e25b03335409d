/*
 * Gives a popup window its opening animation, its shadows and its basic message handling.
 * CaptureScreenUnder copies the screen while the window is still hidden, and StartAnimation starts
 * a timer whose ticks advance the step and invalidate the window. Until the last step, WM_PAINT
 * mixes that copy with a picture of the finished content; afterwards it calls PaintContent
 * directly. The screen copy outlives the other animation bitmaps because PaintShadows needs it as
 * the ground to darken. Clock and colour depth are read through function pointers that can be
 * replaced.
 */
#include "toolkit/controls/popup/CSolPopupBaseWnd.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/controls/popup/CSolSoundPlayer.h"
#include "toolkit/controls/rules/PopupAnimationRules.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

namespace {

DWORD SystemClock() { return ::GetTickCount(); }

int ScreenBits() {
  HDC hdc = ::GetDC(nullptr);
  // Without a screen DC, full colour is assumed.
  const int bits = hdc ? ::GetDeviceCaps(hdc, BITSPIXEL) * ::GetDeviceCaps(hdc, PLANES) : 32;
  if (hdc) ::ReleaseDC(nullptr, hdc);
  return bits;
}

// A top-down 32-bit DIB section; null when it cannot be made.
HBITMAP MakeDib(int cx, int cy, uint32_t** ppBits) {
  *ppBits = nullptr;
  // The limit also keeps the byte count within 32 bits: 16384 x 16384 pixels of 4 bytes are 1 GiB.
  if (cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = cx;
  // A negative height puts the top row first, so pixel (x, y) is at index y * cx + x; rows of
  // 32-bit pixels need no padding.
  info.bmiHeader.biHeight = -cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP hbm = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  if (hbm) *ppBits = static_cast<uint32_t*>(p);
  return hbm;
}

void DeleteBitmap(HBITMAP& hbm) {
  if (hbm) ::DeleteObject(hbm);
  // The caller's handle is cleared through the reference, so a second call does nothing.
  hbm = nullptr;
}

// Blits from a bitmap into a DC through a temporary memory DC.
void BlitFrom(HDC hdcDest, int x, int y, int cx, int cy, HBITMAP hbm, int xSrc, int ySrc) {
  HDC hdcMem = ::CreateCompatibleDC(hdcDest);
  if (!hdcMem) return;
  // A bitmap can be selected into only one DC at a time, so hbm must not be selected elsewhere
  // during this call.
  HGDIOBJ old = ::SelectObject(hdcMem, hbm);
  ::BitBlt(hdcDest, x, y, cx, cy, hdcMem, xSrc, ySrc, SRCCOPY);
  ::SelectObject(hdcMem, old);
  ::DeleteDC(hdcMem);
}

// A device-dependent copy of part of a DC.
HBITMAP CopyArea(HDC hdcSrc, int x, int y, int cx, int cy) {
  if (cx <= 0 || cy <= 0) return nullptr;
  // Made from the source DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
  // with it would be monochrome too.
  HBITMAP hbm = ::CreateCompatibleBitmap(hdcSrc, cx, cy);
  if (!hbm) return nullptr;
  HDC hdcMem = ::CreateCompatibleDC(hdcSrc);
  HGDIOBJ old = ::SelectObject(hdcMem, hbm);
  ::BitBlt(hdcMem, 0, 0, cx, cy, hdcSrc, x, y, SRCCOPY);
  ::SelectObject(hdcMem, old);
  ::DeleteDC(hdcMem);
  return hbm;
}

}  // namespace

// ---- CSolPopupShadow -------------------------------------------------------------------

BOOL CSolPopupShadow::Paint(CDC& dc, const CRect& rc, const CRect& rcScreen, const CRect& rcOther, int nSize,
                            int nLowest, int nHighest, BOOL bSave, BOOL bTint, BOOL bOffscreen) {
  m_rc = rc;
  m_rcScreen = rcScreen;
  m_rcOther = rcOther;
  m_nSize = nSize;
  m_nLowest = nLowest;
  m_nHighest = nHighest;
  // 0x01 keeps the finished strips for later paints, 0x02 allows the look's shadow colour.
  m_nFlags = BYTE((bSave ? 0x01 : 0) | (bTint ? 0x02 : 0));
  (void)bOffscreen;  // the shadow is always composed in a buffer of its own
  return PaintShadow(dc);
}

// Dropping the strips makes the next PaintShadow compute them again.
void CSolPopupShadow::Destroy() {
  DeleteBitmap(m_hbmRight);
  DeleteBitmap(m_hbmBottom);
}

BOOL CSolPopupShadow::PaintShadow(CDC& dc) {
  const int s = m_nSize;
  if (s <= 0 || m_rc.IsRectEmpty()) return TRUE;
  HDC hdc = dc.GetSafeHdc();
  const int w = m_rc.Width(), h = m_rc.Height();
  // Saved strips are reused without comparing them with the rectangle or the background, so
  // Destroy has to be called first when either has changed. For a 200 x 100 rectangle and size 4,
  // the right strip is 4 x 104 at x = 200 and the bottom one 204 x 4 at y = 100; they share the 4
  // x 4 corner.
  if (m_hbmRight && m_hbmBottom) {
    BlitFrom(hdc, m_rc.right, m_rc.top, s, h + s, m_hbmRight, 0, 0);
    BlitFrom(hdc, m_rc.left, m_rc.bottom, w + s, s, m_hbmBottom, 0, 0);
    ++m_nRestored;
    return TRUE;
  }
  uint32_t* bits = nullptr;
  // The buffer covers the rectangle and its strips and starts as a copy of the DC, because the
  // shadow is worked into the pixels already there.
  HBITMAP hbm = MakeDib(w + s, h + s, &bits);
  if (!hbm) return FALSE;
  HDC hdcMem = ::CreateCompatibleDC(hdc);
  HGDIOBJ old = ::SelectObject(hdcMem, hbm);
  ::BitBlt(hdcMem, 0, 0, w + s, h + s, hdc, m_rc.left, m_rc.top, SRCCOPY);
  ::GdiFlush();
  // The pixels are touched directly from here on, so the GdiFlush above has to finish the pending
  // blit first.
  const PixelView view{bits, w + s, h + s};
  if (CSolPopupBaseWnd::DisplayBitsFunction()() <= 8) {
    PaintLowColorShadowPixels(view, {0, 0, w, h}, s);
  } else {
    COLORREF tint = COLORREF(-1);
    if ((m_nFlags & 0x02) && g_PaintManager.Get()) tint = g_PaintManager.Get()->GetMenuShadowColor();
    // A COLORREF keeps red in the low byte while a DIB pixel keeps blue there, so the two change
    // places: RGB(16, 32, 48) is 0x00302010 as a COLORREF and becomes 0x00102030.
    const uint32_t tintPixel =
        tint == COLORREF(-1)
            ? 0
            : (uint32_t(GetRValue(tint)) << 16 | uint32_t(GetGValue(tint)) << 8 | GetBValue(tint));
    IntRect skip;
    const bool hasSkip = !m_rcOther.IsRectEmpty();
    if (hasSkip) {
      // Moves the other rectangle from screen to buffer coordinates. With the content at (300,
      // 200) and a button from (300, 176) to (380, 200), the result is {0, -24, 80, 0}.
      skip = {m_rcOther.left - m_rcScreen.left, m_rcOther.top - m_rcScreen.top,
              m_rcOther.right - m_rcScreen.left, m_rcOther.bottom - m_rcScreen.top};
    }
    PaintShadowPixels(view, {0, 0, w, h}, s, m_nLowest, m_nHighest, tint != COLORREF(-1), tintPixel,
                      hasSkip ? &skip : nullptr);
  }
  ::BitBlt(hdc, m_rc.right, m_rc.top, s, h + s, hdcMem, w, 0, SRCCOPY);
  ::BitBlt(hdc, m_rc.left, m_rc.bottom, w + s, s, hdcMem, 0, h, SRCCOPY);
  ::SelectObject(hdcMem, old);
  ::DeleteDC(hdcMem);
  ::DeleteObject(hbm);
  ++m_nComputed;
  // The strips are read back from the target DC, so a part that its clip region kept out is saved
  // as it stands there. Destroy first frees a strip left over without its partner.
  if (m_nFlags & 0x01) {
    Destroy();
    m_hbmRight = CopyArea(hdc, m_rc.right, m_rc.top, s, h + s);
    m_hbmBottom = CopyArea(hdc, m_rc.left, m_rc.bottom, w + s, s);
  }
  return TRUE;
}

// ---- CSolPopupBaseWnd ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CSolPopupBaseWnd, CWnd)

DWORD CSolPopupBaseWnd::s_dwLastTick = 0;

// Returns a reference to the pointer, so that a caller can assign another clock. The static inside
// the function is set up on first use, whatever the order of initialisation between source files.
DWORD (*&CSolPopupBaseWnd::ClockFunction())() {
  static DWORD (*pfn)() = SystemClock;
  return pfn;
}

DWORD CSolPopupBaseWnd::Now() { return ClockFunction()(); }

int (*&CSolPopupBaseWnd::DisplayBitsFunction())() {
  static int (*pfn)() = ScreenBits;
  return pfn;
}

CSolPopupBaseWnd::CSolPopupBaseWnd() {
  m_rcExclude.SetRectEmpty();
  m_nAnimationKind = CSolPopupMenuWnd::g_nDefAnimationKind;
  // During construction, calls reach this class's own AdjustAnimationKind; a derived version takes
  // part only when StartAnimation runs this again.
  CSolPopupBaseWnd::InitAnimation();
}

CSolPopupBaseWnd::~CSolPopupBaseWnd() {
  DeleteBitmap(m_hbmScreen);
  DeleteBitmap(m_hbmFinal);
  DeleteBitmap(m_hbmOutput);
}

BOOL CSolPopupBaseWnd::IsRightToLeft() const { return FALSE; }
LPARAM CSolPopupBaseWnd::GetCombinedAreaCookie() const { return m_bCookieQuery ? m_lCookie : 0; }
BOOL CSolPopupBaseWnd::IsCombinedWithParentItem() const { return FALSE; }
BOOL CSolPopupBaseWnd::IsNoTrackingMode() const { return FALSE; }
void CSolPopupBaseWnd::AdjustAnimationKind(int&) {}
BOOL CSolPopupBaseWnd::IsShadowEnabled() const { return CSolPopupMenuWnd::g_bShowShadows; }
void CSolPopupBaseWnd::PaintContent(CDC&, BOOL) {}

CSolPopupBaseWnd::CContentBuffer::CContentBuffer(HWND hWnd, CDC& target, BOOL bDoubleBuffer)
    : m_hdcTarget(target.GetSafeHdc()), m_hdc(m_hdcTarget) {
  ::GetClientRect(hWnd, &m_rcClient);
  if (bDoubleBuffer) {
    m_hdc = ::CreateCompatibleDC(m_hdcTarget);
    // At least 1 x 1, since an empty client area would otherwise yield a monochrome bitmap.
    m_hbm = ::CreateCompatibleBitmap(m_hdcTarget, std::max(1, m_rcClient.Width()),
                                     std::max(1, m_rcClient.Height()));
    if (m_hdc && m_hbm) {
      // The buffer starts as a copy of the target, so that whatever the content leaves unpainted
      // goes back unchanged.
      m_oldBmp = ::SelectObject(m_hdc, m_hbm);
      ::BitBlt(m_hdc, 0, 0, m_rcClient.Width(), m_rcClient.Height(), m_hdcTarget, 0, 0, SRCCOPY);
      m_bBuffered = TRUE;
    } else {
      if (m_hdc) ::DeleteDC(m_hdc);
      if (m_hbm) ::DeleteObject(m_hbm);
      // If the DC or the bitmap cannot be made, painting goes straight to the target.
      m_hdc = m_hdcTarget;
      m_hbm = nullptr;
    }
  }
  m_dc.Attach(m_hdc);
}

void CSolPopupBaseWnd::CContentBuffer::Finish() {
  // The handles are gone after the first call, so later calls must do nothing.
  if (m_bFinished) return;
  m_bFinished = TRUE;
  // Detached so that m_dc does not delete the handle: it is either the caller's DC or the one
  // deleted below.
  m_dc.Detach();
  if (m_bBuffered) {
    ::BitBlt(m_hdcTarget, 0, 0, m_rcClient.Width(), m_rcClient.Height(), m_hdc, 0, 0, SRCCOPY);
    ::SelectObject(m_hdc, m_oldBmp);
    ::DeleteObject(m_hbm);
    ::DeleteDC(m_hdc);
  }
}
BOOL CSolPopupBaseWnd::IsHelpMode() const { return FALSE; }

int CSolPopupBaseWnd::GetShadowSize() const {
  if (!IsShadowEnabled()) return 0;
  return g_PaintManager.Get() ? g_PaintManager.Get()->GetMenuShadowSize() : 4;
}

void CSolPopupBaseWnd::GetContentClientRect(CRect& rc) const {
  if (m_hWnd)
    ::GetClientRect(m_hWnd, &rc);
  else
    rc.SetRectEmpty();
}

void CSolPopupBaseWnd::InitAnimation() {
  m_nStep = m_nPreviousStep = 0;
  int kind = m_nAnimationKind;
  AdjustAnimationKind(kind);
  // Turns the setting, which may be random, into the kind to run at this colour depth. Bit 0x01 of
  // the state means finished, so a popup without animation counts as finished from the start.
  m_nAnimationKind = ResolveAnimationKind(kind, DisplayBitsFunction()(), uint32_t(std::rand()));
  if (m_nAnimationKind == kAnimNone)
    m_nAnimationState |= 0x01;
  else
    m_nAnimationState &= ~0x01;
}

void CSolPopupBaseWnd::StartAnimation() {
  InitAnimation();
  if (m_nAnimationKind == kAnimNone) return;
  if (m_hWnd) ::SetTimer(m_hWnd, kTimerAnimation, kAnimationTickMs, nullptr);
  // The first tick measures its elapsed time from here.
  s_dwLastTick = Now();
}

void CSolPopupBaseWnd::CaptureScreenUnder() {
  FreeScreenUnder();
  // Once the window is visible, the screen would show the popup itself instead of what lies under
  // it.
  if (!m_hWnd || ::IsWindowVisible(m_hWnd)) return;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  uint32_t* bits = nullptr;
  m_hbmScreen = MakeDib(rc.Width(), rc.Height(), &bits);
  if (!m_hbmScreen) return;
  HDC hdcScreen = ::GetDC(nullptr);
  HDC hdcMem = ::CreateCompatibleDC(hdcScreen);
  HGDIOBJ old = ::SelectObject(hdcMem, m_hbmScreen);
  ::BitBlt(hdcMem, 0, 0, rc.Width(), rc.Height(), hdcScreen, rc.left, rc.top, SRCCOPY);
  ::SelectObject(hdcMem, old);
  ::DeleteDC(hdcMem);
  ::ReleaseDC(nullptr, hdcScreen);
  m_pScreenBits = bits;
}

void CSolPopupBaseWnd::FreeScreenUnder() {
  DeleteBitmap(m_hbmScreen);
  m_pScreenBits = nullptr;
}

void CSolPopupBaseWnd::FreeAnimationBitmaps() {
  // The screen copy stays: the shadows darken it until the window's resources go.
  DeleteBitmap(m_hbmFinal);
  DeleteBitmap(m_hbmOutput);
  m_pFinalBits = m_pOutputBits = nullptr;
  // With the size back to zero and no final bitmap, the next animation frame builds the pictures
  // again.
  m_sizeBitmaps = CSize(0, 0);
}

void CSolPopupBaseWnd::OnAnimationTick() {
  // A timer message can still arrive after the end; it only stops the timer.
  if (IsAnimationDone()) {
    if (m_hWnd) ::KillTimer(m_hWnd, kTimerAnimation);
    return;
  }
  // The subtraction is done in unsigned 32 bits before widening, so it survives the wrap of the
  // tick count: from 0xFFFFFFF0 to 0x00000010 gives 32 ms.
  const int ticks = TicksSince(int64_t(Now() - s_dwLastTick));
  const bool done = AdvanceAnimation(m_nAnimationKind, m_nStep, m_nPreviousStep, ticks);
  if (done) {
    m_nAnimationState |= 0x01;
    // The sound belongs to the end of the animation and plays once, as the event is cleared below
    // even when nothing was played.
    if (!IsNoTrackingMode() && m_nSoundEvent) {
      if (CSolSoundPlayer* pPlayer = CSolSoundPlayerHolder::Get()) pPlayer->PlayMenuSound(m_nSoundEvent);
    }
    m_nSoundEvent = 0;
    if (m_hWnd) ::KillTimer(m_hWnd, kTimerAnimation);
    // InitAnimation overwrote the field with the resolved kind; the default is put back so that
    // the next animation resolves it afresh.
    m_nAnimationKind = CSolPopupMenuWnd::g_nDefAnimationKind;
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    if (done)
      FreeAnimationBitmaps();
    else
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  s_dwLastTick = Now();
  // Called last, when timer, state and bitmaps are settled; no member is used after it.
  if (done) OnAnimationDone();
}

void CSolPopupBaseWnd::PaintAnimationFrame(CDC& dc) {
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  const int w = rc.Width(), h = rc.Height();
  if (w <= 0 || h <= 0) return;
  HDC hdc = dc.GetSafeHdc();
  const int kind = m_nAnimationKind;
  if (kind == kAnimNone || kind == kAnimRandom) {
    PaintContent(dc, TRUE);
    return;
  }
  // The pictures are built on the first frame and again if the window changes size; the other
  // frames only combine them.
  if (!m_hbmFinal || m_sizeBitmaps != CSize(w, h)) {
    DeleteBitmap(m_hbmFinal);
    DeleteBitmap(m_hbmOutput);
    m_hbmFinal = MakeDib(w, h, &m_pFinalBits);
    m_hbmOutput = MakeDib(w, h, &m_pOutputBits);
    if (!m_hbmFinal || !m_hbmOutput) {
      DeleteBitmap(m_hbmFinal);
      DeleteBitmap(m_hbmOutput);
      return;
    }
    m_sizeBitmaps = CSize(w, h);
    if (m_hbmScreen) {
      BITMAP bm = {};
      ::GetObject(m_hbmScreen, sizeof(bm), &bm);
      // The pictures are combined pixel by pixel, so a screen copy of another size cannot be used.
      if (bm.bmWidth != w || bm.bmHeight != h) FreeScreenUnder();
    }
    if (!m_hbmScreen) {
      // Shown already (an expansion): its own pixels stand for the screen.
      m_hbmScreen = MakeDib(w, h, &m_pScreenBits);
      if (m_hbmScreen) {
        HDC hdcMem = ::CreateCompatibleDC(hdc);
        HGDIOBJ old = ::SelectObject(hdcMem, m_hbmScreen);
        ::BitBlt(hdcMem, 0, 0, w, h, hdc, 0, 0, SRCCOPY);
        ::SelectObject(hdcMem, old);
        ::DeleteDC(hdcMem);
      }
    }
    if (!m_hbmScreen) return;
    ::GdiFlush();
    // What the content leaves unpainted (the shadow strips of the window) fades from the
    // screen to the screen, not to black.
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) m_pOutputBits[i] = m_pFinalBits[i] = m_pScreenBits[i];
    HDC hdcMem = ::CreateCompatibleDC(hdc);
    HGDIOBJ old = ::SelectObject(hdcMem, m_hbmFinal);
    CDC dcFinal;
    dcFinal.Attach(hdcMem);
    // Painted once for the whole animation, and without double buffering because the target is
    // already off the screen.
    PaintContent(dcFinal, FALSE);
    dcFinal.Detach();
    ::SelectObject(hdcMem, old);
    ::DeleteDC(hdcMem);
    ::GdiFlush();
  }
  const ConstPixelView screen{m_pScreenBits, w, h}, final{m_pFinalBits, w, h};
  const PixelView out{m_pOutputBits, w, h};
  switch (kind) {
    case kAnimFade:
    case kAnimBoxes:
    case kAnimCircles:
    case kAnimHoles:
      ComposeFrame(kind, m_nStep, screen, final, out);
      ::GdiFlush();
      BlitFrom(hdc, 0, 0, w, h, m_hbmOutput, 0, 0);
      break;
    case kAnimNoise:
      // The screen is not passed here: the noise goes on from the output of the previous frame,
      // which began as the screen copy, and so needs the previous step too. Two rand calls are
      // joined because one yields only 15 bits on Windows.
      ComposeNoise(
          m_nStep, m_nPreviousStep, final, out,
          [](void*) { return uint32_t(std::rand()) << 8 ^ uint32_t(std::rand()); }, nullptr);
      ::GdiFlush();
      BlitFrom(hdc, 0, 0, w, h, m_hbmOutput, 0, 0);
      break;
    case kAnimAtOnce:
      BlitFrom(hdc, 0, 0, w, h, m_hbmFinal, 0, 0);
      break;
    case kAnimExpand:
      PaintExpandFrame(hdc, w, h);
      break;
    default: {
      // The screen copy goes down first, so that it shows wherever the moving picture does not
      // reach yet.
      BlitFrom(hdc, 0, 0, w, h, m_hbmScreen, 0, 0);
      const FramePlacement p = MovingFramePlacement(kind, m_nStep, w, h, m_nCombinedSide);
      // A popup joined to its button moves out of it: the button's part stands still.
      const int saved = ::SaveDC(hdc);
      // The button's rectangle is drawn in its final form and then clipped out, so that the
      // picture cannot pass over it. m_rcExclude is in screen coordinates and is converted in a
      // copy.
      if ((m_nPopupFlags & kCombined) && m_nCombinedSide && !m_rcExclude.IsRectEmpty()) {
        CRect rcEx = m_rcExclude;
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rcEx.left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rcEx.right));
        BlitFrom(hdc, rcEx.left, rcEx.top, rcEx.Width(), rcEx.Height(), m_hbmFinal, rcEx.left, rcEx.top);
        ::ExcludeClipRect(hdc, rcEx.left, rcEx.top, rcEx.right, rcEx.bottom);
      }
      HDC hdcMem = ::CreateCompatibleDC(hdc);
      HGDIOBJ old = ::SelectObject(hdcMem, m_hbmFinal);
      if (p.stretch) {
        ::SetStretchBltMode(hdc, COLORONCOLOR);
        // A stretched picture may still have no width or height at an early step; then only the
        // screen shows.
        if (p.dest.width() > 0 && p.dest.height() > 0)
          ::StretchBlt(hdc, p.dest.left, p.dest.top, p.dest.width(), p.dest.height(), hdcMem, 0, 0, w, h,
                       SRCCOPY);
      } else {
        ::BitBlt(hdc, p.dest.left, p.dest.top, w, h, hdcMem, 0, 0, SRCCOPY);
      }
      ::SelectObject(hdcMem, old);
      ::DeleteDC(hdcMem);
      ::RestoreDC(hdc, saved);
      break;
    }
  }
}

// Without items, PaintExpandFrame stretches the whole picture instead of moving rows.
void CSolPopupBaseWnd::GetExpandEffectItems(std::vector<CRect>&, std::vector<bool>&) const {}

void CSolPopupBaseWnd::PaintExpandFrame(HDC hdc, int w, int h) {
  std::vector<CRect> rects;
  std::vector<bool> wasHidden;
  GetExpandEffectItems(rects, wasHidden);
  std::vector<IntRect> items;
  items.reserve(rects.size());
  for (const CRect& rc : rects) items.push_back({rc.left, rc.top, rc.right, rc.bottom});
  const auto slices = ExpandEffectSlices(items, wasHidden, m_nStep, w, h, m_nCombinedSide == 2);
  // What lies under the popup shows where the stack does not reach yet.
  BlitFrom(hdc, 0, 0, w, h, m_hbmScreen, 0, 0);
  HDC hdcMem = ::CreateCompatibleDC(hdc);
  HGDIOBJ old = ::SelectObject(hdcMem, m_hbmFinal);
  if (items.empty()) {
    // Relies on ExpandEffectSlices returning at least one slice even for an empty item list.
    const IntRect& d = slices.front().dest;
    ::SetStretchBltMode(hdc, COLORONCOLOR);
    if (d.width() > 0 && d.height() > 0)
      ::StretchBlt(hdc, d.left, d.top, d.width(), d.height(), hdcMem, 0, 0, w, h, SRCCOPY);
  } else {
    // Each item's rows go across the whole content, so that the frame at its sides moves
    // with it; the frame above the first item rides on top of the stack and the frame below
    // the last item under it.
    CRect content;
    GetContentClientRect(content);
    const int left = content.left, width = content.Width();
    // The items must be in order from top to bottom, as the first and last give the frame heights.
    // For content from 2 to 202 and items from 5 to 196, above is 3 and below is 6; an item
    // reaching outside the content gives 0, not a negative height.
    const int above = std::max(0, items.front().top - int(content.top));
    const int below = std::max(0, int(content.bottom) - items.back().bottom);
    const int stackTop = slices.front().dest.top, stackBottom = slices.back().dest.bottom;
    ::BitBlt(hdc, left, stackTop - above, width, above, hdcMem, left, items.front().top - above, SRCCOPY);
    for (const ExpandSlice& s : slices)
      if (s.dest.height() > 0)
        ::BitBlt(hdc, left, s.dest.top, width, s.dest.height(), hdcMem, left, s.source.top, SRCCOPY);
    ::BitBlt(hdc, left, stackBottom, width, below, hdcMem, left, items.back().bottom, SRCCOPY);
  }
  ::SelectObject(hdcMem, old);
  ::DeleteDC(hdcMem);
}

void CSolPopupBaseWnd::PaintShadows(CDC& dc, BOOL bExcludeShadow) {
  const int s = GetShadowSize();
  // While the animation runs, its frames own the window's pixels, so the shadows wait for its end.
  if (s <= 0 || !IsAnimationDone()) return;
  HDC hdc = dc.GetSafeHdc();
  // The rectangle is taken by value, so the caller keeps its client coordinates. Each call
  // converts one corner, reading two neighbouring fields as a POINT.
  auto toScreen = [&](CRect rc) {
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rc.left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rc.right));
    return rc;
  };
  CRect rcContent;
  GetContentClientRect(rcContent);
  const CRect rcScreen = toScreen(rcContent);
  const bool combined = (m_nPopupFlags & kCombined) && m_nCombinedSide && !m_rcExclude.IsRectEmpty();
  CRect rcEx(0, 0, 0, 0), rcExScreen(0, 0, 0, 0);
  if (combined) {
    rcExScreen = m_rcExclude;
    rcEx = m_rcExclude;
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rcEx.left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rcEx.right));
  }
  // The strips right of and below a rectangle hold what the screen showed before the popup
  // opened: the shadow darkens that. Each rectangle's strips stay off the other rectangle of
  // a joined shape, which shows the button's face or the items.
  auto restoreStrips = [&](const CRect& rc, const CRect& rcKeep) {
    // Without a screen copy, the shadow darkens whatever the strips show now.
    if (!m_hbmScreen) return;
    const int saved = ::SaveDC(hdc);
    if (!rcKeep.IsRectEmpty()) ::ExcludeClipRect(hdc, rcKeep.left, rcKeep.top, rcKeep.right, rcKeep.bottom);
    // Source and target positions are equal because the copy was taken from the window's corner
    // and the client area covers the whole window.
    BlitFrom(hdc, rc.right, rc.top, s, rc.Height() + s, m_hbmScreen, rc.right, rc.top);
    BlitFrom(hdc, rc.left, rc.bottom, rc.Width() + s, s, m_hbmScreen, rc.left, rc.bottom);
    ::RestoreDC(hdc, saved);
  };
  // The button's shadow comes before the content's, and each is painted with the other rectangle
  // clipped out, so that neither falls on the joined shape.
  if (combined && bExcludeShadow) {
    restoreStrips(rcEx, rcContent);
    const int saved = ::SaveDC(hdc);
    ::ExcludeClipRect(hdc, rcContent.left, rcContent.top, rcContent.right, rcContent.bottom);
    m_shadowExclude.Paint(dc, rcEx, rcExScreen, rcScreen, s, 75, 100, TRUE, TRUE, FALSE);
    ::RestoreDC(hdc, saved);
  }
  restoreStrips(rcContent, rcEx);
  const int saved = ::SaveDC(hdc);
  if (combined) ::ExcludeClipRect(hdc, rcEx.left, rcEx.top, rcEx.right, rcEx.bottom);
  // An empty rectangle tells the shadow that there is no second shape to leave out.
  m_shadow.Paint(dc, rcContent, rcScreen, combined ? rcExScreen : CRect(0, 0, 0, 0), s, 75, 100, TRUE, TRUE,
                 FALSE);
  ::RestoreDC(hdc, saved);
}

LRESULT CSolPopupBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      // Neither answer activates the popup, so the active window stays as it is. Without tracking,
      // the popup is raised to topmost and still gets the click; otherwise the system discards the
      // mouse message.
      if (IsNoTrackingMode()) {
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return MA_NOACTIVATE;
      }
      return MA_NOACTIVATEANDEAT;
    case WM_ERASEBKGND:
      // Claims the erase without drawing, to avoid flicker before WM_PAINT.
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      if (hdc) {
        CDC dc;
        dc.Attach(hdc);
        if (IsAnimationDone())
          PaintContent(dc, TRUE);
        else
          PaintAnimationFrame(dc);
        // EndPaint must release this DC, so the CDC has to let go of it before its destructor
        // would delete it.
        dc.Detach();
      }
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      return 0;
    case WM_NCCALCSIZE:
      // Leaving the proposed rectangle unchanged makes the client area as large as the window. The
      // screen copy, taken at window size, and the shadow strips depend on that.
      return 0;
    case WM_SIZE: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return r;
    }
    case WM_TIMER:
      if (wParam == kTimerAnimation) {
        OnAnimationTick();
        return 0;
      }
      // Other timers go on to the base class.
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

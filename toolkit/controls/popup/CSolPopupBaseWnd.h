// The base of the toolkit's popup windows (the popup menu, its colour variant and the menu
// tip): the exclude rectangle and track point, the joining of the popup with its exclude
// area, the opening animation over three 32-bit DIB sections driven by a 30 ms timer, and
// the drop shadows. Derived classes paint their content through PaintContent.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CRgn.h"
#include "platform/mfc/window/CWnd.h"

class CSolPopupBaseWnd;

// The shadow of one rectangle of a popup: computed once per showing over a 32-bit DIB of the
// screen, then restored from the saved right and bottom strips on later paints.
class CSolPopupShadow {
public:
  CSolPopupShadow() = default;
  ~CSolPopupShadow() { Destroy(); }
  CSolPopupShadow(const CSolPopupShadow&) = delete;
  CSolPopupShadow& operator=(const CSolPopupShadow&) = delete;

  // rc in the DC's coordinates, rcScreen the same in screen coordinates, rcOther the other
  // rectangle of a combined shape (screen; empty: none). TRUE when painted or nothing to do.
  BOOL Paint(CDC& dc, const CRect& rc, const CRect& rcScreen, const CRect& rcOther, int nSize, int nLowest,
             int nHighest, BOOL bSave, BOOL bTint, BOOL bOffscreen);
  void Destroy();

  // How often the shadow was computed, and restored from its saved strips.
  int GetComputeCount() const { return m_nComputed; }
  int GetRestoreCount() const { return m_nRestored; }

private:
  BOOL PaintShadow(CDC& dc);

  HBITMAP m_hbmRight = nullptr, m_hbmBottom = nullptr;
  CRect m_rc, m_rcScreen, m_rcOther;
  int m_nSize = 0, m_nLowest = 75, m_nHighest = 100;
  BYTE m_nFlags = 0;  // 0x01 save the strips, 0x02 tint
  int m_nComputed = 0, m_nRestored = 0;
};

class CSolPopupBaseWnd : public CWnd {
  DECLARE_DYNCREATE(CSolPopupBaseWnd)
public:
  // Paints a popup's combined area: cookie, DC, popup, exclude rectangle (client
  // coordinates), combined side.
  typedef void (*PCOMBINEDAREAPAINTER)(LPARAM lCookie, CDC& dc, CSolPopupBaseWnd& popup,
                                       const CRect& rcExclude, int nCombinedSide);
  enum : UINT {
    kTimerAnimation = 666,
    kTimerTip = 669,
  };
  enum : BYTE {
    kHasExclude = 0x01,
    kCombined = 0x02,
  };

  CSolPopupBaseWnd();
  ~CSolPopupBaseWnd() override;

  // Virtual operations in slot order.
  virtual BOOL IsRightToLeft() const;
  virtual LPARAM GetCombinedAreaCookie() const;
  virtual BOOL IsCombinedWithParentItem() const;
  virtual BOOL IsNoTrackingMode() const;
  virtual void InitAnimation();
  virtual void StartAnimation();
  virtual void AdjustAnimationKind(int& nKind);
  virtual void FreeAnimationBitmaps();
  virtual BOOL IsShadowEnabled() const;
  virtual void PaintAnimationFrame(CDC& dc);
  virtual int GetShadowSize() const;
  virtual void PaintContent(CDC& dc, BOOL bDoubleBuffer);
  virtual void GetContentClientRect(CRect& rc) const;
  virtual BOOL IsHelpMode() const;

  // The screen under the window, taken before it is shown: the animation blends from it and
  // the shadows darken it.
  void CaptureScreenUnder();
  void FreeScreenUnder();

  BOOL IsAnimationDone() const { return (m_nAnimationState & 0x01) != 0; }
  int GetAnimationKind() const { return m_nAnimationKind; }
  int GetAnimationStep() const { return m_nStep; }

  // The clock of the animation and the key filter (milliseconds); tests replace it.
  static DWORD (*&ClockFunction())();
  static DWORD Now();
  // The display depth the animation and shadows see; tests replace it.
  static int (*&DisplayBitsFunction())();

  CRect m_rcExclude;
  CPoint m_ptTrack;
  BYTE m_nPopupFlags = 0;
  LPARAM m_lCookie = 0;
  PCOMBINEDAREAPAINTER m_pfnCombinedAreaPainter = nullptr;
  BOOL m_bCookieQuery = FALSE;
  int m_nAnimationKind = 0;
  int m_nSoundEvent = 0;
  int m_nCombinedSide = 0;
  CSize m_sizeContent{1, 1};
  CSolPopupShadow m_shadow, m_shadowExclude;

protected:
  // The double buffer of a PaintContent: a memory DC over a bitmap of the client area's size
  // that starts with what the target shows and goes back to it in one block (Finish, or the
  // end of the object). Without double buffering, or when no buffer can be made, the content
  // is drawn straight onto the target.
  class CContentBuffer {
  public:
    CContentBuffer(HWND hWnd, CDC& target, BOOL bDoubleBuffer);
    ~CContentBuffer() { Finish(); }
    CContentBuffer(const CContentBuffer&) = delete;
    CContentBuffer& operator=(const CContentBuffer&) = delete;

    CDC& GetDC() { return m_dc; }
    HDC GetSafeHdc() const { return m_hdc; }
    void Finish();

  private:
    CDC m_dc;
    HDC m_hdcTarget, m_hdc;
    HBITMAP m_hbm = nullptr;
    HGDIOBJ m_oldBmp = nullptr;
    CRect m_rcClient;
    BOOL m_bBuffered = FALSE, m_bFinished = FALSE;
  };

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The tick of timer 666; derived classes learn the end through OnAnimationDone.
  void OnAnimationTick();
  virtual void OnAnimationDone() {}
  // Paints the shadows of the content and, with bExcludeShadow (a root popup) when the popup
  // is joined to its exclude area, the exclude area's shadow, each kept off the other.
  void PaintShadows(CDC& dc, BOOL bExcludeShadow = TRUE);
  // The rows the expand effect stacks: each displayed item's rectangle (client coordinates,
  // top to bottom) and whether it was hidden before the expansion. None: the whole image
  // grows instead.
  virtual void GetExpandEffectItems(std::vector<CRect>& rects, std::vector<bool>& wasHidden) const;

  int m_nStep = 0, m_nPreviousStep = 0;
  BYTE m_nAnimationState = 0;  // 0x01 done
  static DWORD s_dwLastTick;

private:
  // One frame of the expand effect at the current step, over the screen copy.
  void PaintExpandFrame(HDC hdc, int w, int h);

  uint32_t* m_pScreenBits = nullptr;
  uint32_t* m_pFinalBits = nullptr;
  uint32_t* m_pOutputBits = nullptr;
  HBITMAP m_hbmScreen = nullptr, m_hbmFinal = nullptr, m_hbmOutput = nullptr;
  CSize m_sizeBitmaps;
};

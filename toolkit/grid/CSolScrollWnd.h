// The toolkit's scrolling window: keeps a scroll position per axis, decides which bars a total
// content size needs, turns scroll-bar codes, the wheel and requests to bring a point into view
// into position changes, and paints its content shifted by the position, through a memory DC
// by default. Its bars are its own (WS_HSCROLL / WS_VSCROLL) or scroll-bar controls that
// GetScrollBarCtrl names; every bar operation goes to whichever serves the axis. Derived
// windows give the sizes and paint the content; the base has nothing to scroll.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CPoint.h"
#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CSize.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/common/CSolMouseCaptureSink.h"

class CDC;
class CSolScrollBar;

class CSolScrollWnd : public CWnd, public CSolMouseCaptureSink {
  DECLARE_DYNCREATE(CSolScrollWnd)
public:
  CSolScrollWnd();
  ~CSolScrollWnd() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  virtual CSize GetScrollTotalSize();
  virtual CSize GetScrollPageSize(int nDirection);
  virtual CSize GetScrollLineSize(int nDirection);
  // The client rectangle less the docked child bars; with bDoLayout the bars are moved there.
  virtual CRect& CalcClientLayout(CRect& rc, BOOL bDoLayout, const RECT* pRectClient = nullptr);
  virtual CRect& GetDataRect(CRect& rc);
  CRect GetDataRect() {
    CRect rc;
    return GetDataRect(rc);
  }
  virtual BOOL CanHideScrollBar(BOOL bHorz);
  virtual BOOL IsScrollBarVisible(BOOL bHorz);
  virtual void EnableScrollBarCtrl(int nBar, BOOL bEnable);
  virtual BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw);
  virtual void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
  virtual BOOL IsThumbTrackEnabled(BOOL bHorz);
  virtual int GetScrollLimit(int nBar);
  virtual int GetScrollInfoFields(int nBar, int* pMin, int* pMax, int* pPage, int* pPos, int* pTrackPos);
  virtual int GetScrollPos(int nBar, BOOL bTrack);
  virtual int SetScrollPos(int nBar, int nPos, BOOL bRedraw);
  virtual CPoint GetScrollPosPair();
  virtual CPoint GetPaintOffset();
  virtual void ScrollToPosition(int x, int y);
  virtual void CalcScrollBarState(int cx, int cy, CSize& needBars, CSize& range, CPoint& pos,
                                  BOOL bInsideClient);
  virtual CSize GetScrollBarThickness();
  virtual BOOL GetClientSizeWithoutBars(CSize& size, CSize& barSizes);
  virtual int GetWheelLines(UINT nFlags, short zDelta, int x, int y);
  virtual BOOL OnMouseWheelScroll(UINT nFlags, short zDelta, int x, int y);
  virtual BOOL OnScrollCode(UINT nCodes, int nPos, BOOL bDoScroll);
  virtual BOOL ScrollBy(int dx, int dy, BOOL bDoScroll);
  virtual void UpdateScrollBars();
  virtual void ScrollContent(int dx, int dy, const RECT* pRect, const RECT* pClip);
  virtual void ScrollPointIntoView(int x, int y);
  virtual void InvalidateContent(BOOL bErase);
  virtual void UpdateNow();
  virtual void Redraw();
  virtual void PaintScrollClient(CDC& dc);

  // The first switch byte.
  enum : BYTE {
    kBlitOnScroll = 0x01,
    kSkipEraseBackground = 0x02,
    kBufferedPaint = 0x04,
    kInvalidateOnScroll = 0x08,
    kEraseOnScrollInvalidate = 0x10,
    kUpdateAfterScroll = 0x20,
    kUpdateOnRedraw = 0x40,
    kInvalidateOnRedraw = 0x80,
  };
  // The second switch byte.
  enum : BYTE {
    kEraseOnRedraw = 0x01,
    kUse32BitScrollInfo = 0x02,
  };
  BYTE m_nSwitches = 0x8E;
  BYTE m_nSwitches2 = 0x02;
  int m_nUpdateDepth = 0;

  bool Switch(BYTE bit) const { return (m_nSwitches & bit) != 0; }
  bool Switch2(BYTE bit) const { return (m_nSwitches2 & bit) != 0; }
  void SetSwitch(BYTE bit, bool on) { m_nSwitches = BYTE(on ? (m_nSwitches | bit) : (m_nSwitches & ~bit)); }
  void SetSwitch2(BYTE bit, bool on) {
    m_nSwitches2 = BYTE(on ? (m_nSwitches2 | bit) : (m_nSwitches2 & ~bit));
  }

  // The toolkit scroll-bar control that serves an axis (0 horizontal, 1 vertical), if any.
  CSolScrollBar* GetSolScrollBar(int nBar) const;

protected:
  // Keeps the nesting counter right on every way out of UpdateScrollBars.
  struct UpdateDepthGuard {
    explicit UpdateDepthGuard(int& n) : m_n(n) { ++m_n; }
    ~UpdateDepthGuard() { --m_n; }
    int& m_n;
  };
  // The size the bars are laid out for: the parent's when it answers WM_RECALCPARENT (bInside
  // FALSE), else the client area's without the bars. FALSE when there is none; the bars are
  // then turned off where the window has a data area.
  BOOL MeasureForScrollBars(CSize& size, CSize& barSizes, BOOL& bInside);
  // The two bars' corners, when both axes are served by toolkit scroll-bar controls.
  void SyncPeerBars();
  // The item window's scroll mode of an axis for the scroll-code steps; -1 for a plain window.
  virtual int ScrollCodeMode(BOOL bHorz);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnSysColorChange();
  afx_msg void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
  afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThemeChanged();
  DECLARE_MESSAGE_MAP()
};

// The toolkit's floating frame: the class library's floating dock frame with its whole
// non-client area drawn and hit-tested by the toolkit. The caption is the hosted bar's (its
// title and its caption buttons), the border sizes the bar through the frame's own sizing loop,
// and the frame keeps its caption on its monitor's work area. Geometry: MiniFrameRules.h.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CMiniDockFrameWnd.h"
#include "platform/mfc/window/CToolTipCtrl.h"
#include "toolkit/controls/common/CSolMouseCaptureSink.h"

class CControlBar;
class CSolControlBar;

class CSolMiniDockFrameWnd : public CMiniDockFrameWnd, public CSolMouseCaptureSink {
  DECLARE_DYNCREATE(CSolMiniDockFrameWnd)
public:
  CSolMiniDockFrameWnd();
  ~CSolMiniDockFrameWnd() override;

  // Makes the toolkit's docking frames float their bars in this class.
  static void RegisterAsToolkitClass();

  BOOL Create(CWnd* pParent, DWORD dwBarStyle) override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  // The client rectangle grows by the border all round and by the caption at the top.
  void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0) override;
  // Sizes the frame around its floating dock bar with the toolkit's non-client sizes.
  void RecalcLayout(BOOL bNotify = TRUE) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The hosted toolkit bar: the first child of the floating dock bar, when it is one.
  CSolControlBar* GetControlBar() const;
  // The first bar of the floating dock bar, toolkit or not.
  CControlBar* GetFirstBar() const;
  bool IsResizing() const { return m_nResizeHit != 0; }

  // The caption's text: the hosted bar's; for a plain container the title of its one visible
  // bar (none with several); without a toolkit bar the frame's own text.
  void GetFrameCaptionText(CString& text) const;
  // The non-client geometry of this frame (window-relative), for the hosted bar's buttons.
  const CRect& GetCaptionRect() const { return m_rcCaption; }

  CToolTipCtrl m_wndToolTip;
  CRect m_rcCloseButton;
  bool m_bCloseButtonHover;
  CRect m_rcCaption;
  int m_nResizeHit;
  CRect m_rcResizeStart;

protected:
  LRESULT OnNcHitTestAt(CPoint ptScreen);
  void OnNcPaintFrame();
  void OnSizeFrame(UINT nType, int cx, int cy);
  void OnWindowPosChangedFrame(const WINDOWPOS* pPos);
  bool OnNcLButtonDownFrame(UINT nHit, CPoint pt);
  bool OnNcRButtonDownFrame(UINT nHit, CPoint pt);
  void OnTimerFrame(UINT_PTR nID);
  void UpdateCloseButtonHover(CPoint ptScreen);

  // The sizing loop: a nested message loop while a border is dragged.
  void BeginResize(int nHit, CPoint ptScreen);
  void EndResize();
  void ResizeTo(CPoint ptScreen);

private:
  CPoint m_ptLastResize;
  bool m_bInResizeStep;
  bool m_bInTopCorrection;
};

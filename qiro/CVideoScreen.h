// The black child window over the dialog's video frame that hosts one player. It turns the
// server's notifications into the state of the dialog's seek bar and volume slider, moves the seek
// bar while the medium plays, and relays every notification to the dialog.
#pragma once

#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/window/CFrameWnd.h"

class CFFMPlayer;
class CMediaProgress;
class CSliderCtrl;

class CVideoScreen : public CFrameWnd {
public:
  // The timer that follows the playing position.
  static constexpr UINT_PTR kPositionTimer = 1234;
  static constexpr UINT kPositionPeriodMs = 200;

  CVideoScreen();
  ~CVideoScreen() override;

  BOOL DestroyWindow() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  BOOL Create(CWnd* pParent);
  // Takes the player (owned from now on).
  void SetPlayer(CFFMPlayer* player);

  int m_nId = 1;
  CBrush m_brBlack;
  CMediaProgress* m_pSeekBar = nullptr;
  CSliderCtrl* m_pVolumeSlider = nullptr;
  CFFMPlayer* m_pPlayer = nullptr;
  // 0 only while the timer writes a position onto the seek bar: the dialog seeks while it is 1.
  int m_bTracking = 1;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnPlayerNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()
};

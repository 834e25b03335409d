// The media player's main dialog (template 102): a path or address, play, pause, resume, stop,
// a seek bar and a volume slider, three rates, stretch, show, a range start, the volume's fade,
// resizing that keeps the video area's margins, and clones of itself that play through the same
// server. It owns at most one video screen at a time; every server command goes through that
// screen's player.
#pragma once

#include "platform/mfc/window/CDialogEx.h"
#include "platform/mfc/window/CSliderCtrl.h"
#include "qiro/CMediaProgress.h"

class CFFMPlayer;
class CVideoScreen;

class CQiroDlg : public CDialogEx {
public:
  explicit CQiroDlg(CWnd* pParent = nullptr);
  ~CQiroDlg() override;

  CVideoScreen* m_pScreen = nullptr;
  CMediaProgress m_wndSeekBar;
  CSliderCtrl m_wndVolume;
  double m_dRate = 1.0;
  CRect m_rcClientInit;
  CRect m_rcFrameInit;
  CRect m_rcSeekBarInit;
  CRect m_rcVolumeInit;
  HICON m_hIcon = nullptr;
  // A clone runs modeless: ending it destroys its window and frees it.
  BOOL m_bClone = FALSE;

  // The current screen's player, or null.
  CFFMPlayer* Player() const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPlayerNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBrowse();
  afx_msg void OnShow();
  afx_msg void OnPlay();
  afx_msg void OnPause();
  afx_msg void OnResume();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnFade();
  afx_msg void OnSlow();
  afx_msg void OnNormal();
  afx_msg void OnFast();
  afx_msg void OnStop();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClone();
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnClose();
  afx_msg void OnStretch();
  afx_msg void OnApply();

private:
  // Stops the current player, when there is a screen with a player.
  void StopPlayer();
  // Takes the current screen away: its window destroyed (the screen and its player free themselves).
  void RemoveScreen();
  void SetRate(double rate);
  // Ends the dialog: a clone destroys itself, the main dialog ends its modal run.
  void EndQiroDialog(int result);

  DECLARE_MESSAGE_MAP()
};

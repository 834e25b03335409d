// The media auto-play prompt: a small tool window whose play/pause and stop buttons drive the
// page's automatic media sequence through its target window (the link layer's page window). The
// play/pause picture follows the sequence's state; when the window goes it tells the target
// (the book notification with code 64) so that the owner forgets it. Escape, Enter and the close
// box all stop a running sequence and destroy the window.
#pragma once

#include <windows.h>

#include "panels/dialogs/PlayerAutoRules.h"
#include "platform/mfc/window/CDialog.h"
#include "reader/skin/CHoverButton.h"

class CPlayerAutoDlg : public CDialog {
  DECLARE_DYNAMIC(CPlayerAutoDlg)
public:
  enum { kTemplateId = 30731, kPlayPauseId = 6031, kStopId = 6032, kBookNotify = 0x464, kGoneCode = 64 };
  CPlayerAutoDlg();
  ~CPlayerAutoDlg() override;

  // Written by the owner: up while a sequence it started runs.
  bool m_started = false;
  // The window the commands go to; not owned.
  CWnd* m_pTarget = nullptr;

  int GetState() const { return m_rules.state(); }
  void SetState(int state);
  afx_msg void OnPlayPause();
  afx_msg void OnStop();

  CHoverButton m_playPause;
  CHoverButton m_stopButton;
  // The picture the play/pause button shows now (472 play, 473 pause).
  unsigned m_playPicture = kv::panels::kPlayPicture;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnClose();

private:
  void Apply(const kv::panels::AutoPlayPromptState::Effect& effect);
  void SendToTarget(unsigned command);
  kv::panels::AutoPlayPromptState m_rules;

  DECLARE_MESSAGE_MAP()
};

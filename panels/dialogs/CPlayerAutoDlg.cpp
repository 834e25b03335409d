/*
 * Connects two buttons to a rule object that decides what a click means. Each click goes to
 * m_rules, which sends commands to the target through a callback and returns an Effect that Apply
 * turns into a new picture or a repaint. The window deletes itself in PostNcDestroy, so it must be
 * created with new.
 */
#include "panels/dialogs/CPlayerAutoDlg.h"

#include "panels/dialogs/PlayerAutoResource.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"

IMPLEMENT_DYNAMIC(CPlayerAutoDlg, CDialog)

BEGIN_MESSAGE_MAP(CPlayerAutoDlg, CDialog)
ON_COMMAND(IDC_PLAYER_PLAY, OnPlayPause)
ON_COMMAND(IDC_PLAYER_STOP, OnStop)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CPlayerAutoDlg::CPlayerAutoDlg() : CDialog(kTemplateId) {}
CPlayerAutoDlg::~CPlayerAutoDlg() = default;

void CPlayerAutoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PLAYER_PLAY, m_playPause);
  DDX_Control(pDX, IDC_PLAYER_STOP, m_stopButton);
}

BOOL CPlayerAutoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_pTarget && m_pTarget->GetSafeHwnd()) {
    RECT target = {}, self = {};
    ::GetWindowRect(m_pTarget->GetSafeHwnd(), &target);
    ::GetWindowRect(m_hWnd, &self);
    // Puts the window 15 pixels inside the target's right edge and keeps its own top: a right edge
    // of 1000 and a width of 200 give a left of 785.
    const int width = self.right - self.left;
    ::SetWindowPos(m_hWnd, nullptr, target.right - width - 15, self.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_playPause.m_stateCount = 3;
  m_stopButton.m_stateCount = 3;
  m_playPause.LoadBitmap(IDB_PLAYER_PLAY);
  m_stopButton.LoadBitmap(IDB_PLAYER_STOP);
  m_playPicture = IDB_PLAYER_PLAY;
  return TRUE;
}

void CPlayerAutoDlg::SendToTarget(unsigned command) {
  // The send is synchronous, so the target has handled the command before the rules continue.
  if (m_pTarget && m_pTarget->GetSafeHwnd()) ::SendMessageW(m_pTarget->GetSafeHwnd(), WM_COMMAND, command, 0);
}

void CPlayerAutoDlg::Apply(const kv::panels::AutoPlayPromptState::Effect& effect) {
  // A picture of 0 means no change.
  if (effect.picture && m_playPause.GetSafeHwnd()) {
    m_playPicture = effect.picture;
    m_playPause.LoadBitmap(effect.picture);
    m_playPause.Invalidate();
  }
  if (effect.redraw && m_hWnd) Invalidate();
}

void CPlayerAutoDlg::SetState(int state) { Apply(m_rules.setState(state)); }

void CPlayerAutoDlg::OnPlayPause() {
  // m_started is passed as a function, so the rules read its value at the moment they ask, even
  // after a command has changed it.
  Apply(m_rules.playPause([this](unsigned command) { SendToTarget(command); }, [this] { return m_started; }));
}

void CPlayerAutoDlg::OnStop() {
  Apply(m_rules.stop([this](unsigned command) { SendToTarget(command); }));
}

void CPlayerAutoDlg::OnClose() {
  // The stop goes out while the window still exists; after DestroyWindow this object is deleted
  // and must not be touched.
  OnStop();
  DestroyWindow();
}

// A modeless window: these keys end it as the close box does, so the owner's pointer goes with it.
void CPlayerAutoDlg::OnOK() { OnClose(); }
void CPlayerAutoDlg::OnCancel() { OnClose(); }

void CPlayerAutoDlg::PostNcDestroy() {
  if (m_pTarget && m_pTarget->GetSafeHwnd())
    ::SendMessageW(m_pTarget->GetSafeHwnd(), kBookNotify, kGoneCode, 0);
  delete this;
}

/*
 * Connects the dialog's controls to at most one current screen and its player. OnPlay builds the
 * chain from dialog to screen to player; commands go down it through Player(), and notifications
 * climb back as window messages from player to screen to dialog. Stopping a player can dispatch a
 * queued message, so m_pScreen has to be compared or looked up again afterwards. The places
 * recorded in OnInitDialog are the basis for each later resize.
 */
#include "qiro/CQiroDlg.h"

#include <optional>
#include <string_view>

#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "qiro/CAboutDlg.h"
#include "qiro/CFFMPlayer.h"
#include "qiro/CVideoScreen.h"
#include "qiro/DialogRules.h"
#include "qiro/MediaServerPipe.h"
#include "qiro/PlayerCommands.h"
#include "qiro/QiroMessages.h"
#include "qiro/QiroResource.h"

BEGIN_MESSAGE_MAP(CQiroDlg, CDialogEx)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
ON_WM_DESTROY()
ON_MESSAGE(WM_QIRO_PLAYER_NOTIFY, OnPlayerNotify)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_SHOW, OnShow)
ON_BN_CLICKED(IDC_PLAY, OnPlay)
ON_BN_CLICKED(IDC_PAUSE, OnPause)
ON_BN_CLICKED(IDC_RESUME, OnResume)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_FADE, OnFade)
ON_BN_CLICKED(IDC_SLOW, OnSlow)
ON_BN_CLICKED(IDC_NORMAL, OnNormal)
ON_BN_CLICKED(IDC_FAST, OnFast)
ON_BN_CLICKED(IDC_STOP, OnStop)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_CLONE, OnClone)
ON_WM_ACTIVATE()
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_STRETCH, OnStretch)
ON_BN_CLICKED(IDC_APPLY, OnApply)
END_MESSAGE_MAP()

namespace {

kv::qiro::LayoutRect ToLayout(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
CRect FromLayout(const kv::qiro::LayoutRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

CQiroDlg::CQiroDlg(CWnd* pParent) : CDialogEx(IDD_QIRO_DIALOG, pParent) {
  m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CQiroDlg::~CQiroDlg() = default;

// Looked up at each use instead of being kept, because the screen's pointer turns null when the
// player is destroyed first.
CFFMPlayer* CQiroDlg::Player() const { return m_pScreen ? m_pScreen->m_pPlayer : nullptr; }

void CQiroDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VOLUME, m_wndVolume);
  DDX_Control(pDX, IDC_SEEKBAR, m_wndSeekBar);
}

BOOL CQiroDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  CString about;
  about.LoadString(IDS_ABOUTBOX);
  CMenu* systemMenu = GetSystemMenu(FALSE);
  if (systemMenu && !about.IsEmpty()) {
    systemMenu->AppendMenu(MF_SEPARATOR);
    systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  CheckDlgButton(IDC_SHOW, BST_CHECKED);
  CheckDlgButton(IDC_FADE, BST_UNCHECKED);
  // Both stay disabled until the screen hears that a medium with a positive duration has opened.
  m_wndSeekBar.EnableWindow(FALSE);
  m_wndVolume.EnableWindow(FALSE);
  GetClientRect(&m_rcClientInit);
  // GetWindowRect answers in screen coordinates, so the place is converted to the dialog's own.
  // These places are taken once and OnSize computes from them each time, which keeps errors from
  // adding up over many resizes. A missing control leaves its rectangle empty.
  auto placeOf = [this](CWnd* control, CRect* place) {
    if (!control) return;
    control->GetWindowRect(place);
    ScreenToClient(place);
  };
  placeOf(GetDlgItem(IDC_VIDEO_FRAME), &m_rcFrameInit);
  placeOf(&m_wndSeekBar, &m_rcSeekBarInit);
  placeOf(&m_wndVolume, &m_rcVolumeInit);
  return TRUE;
}

void CQiroDlg::StopPlayer() {
  if (CFFMPlayer* player = Player()) player->Stop();
}

void CQiroDlg::RemoveScreen() {
  CVideoScreen* screen = m_pScreen;
  // Cleared before the window goes: destroying the player may run Stop, which can dispatch a
  // message, and its handler must find no screen rather than a half-destroyed one.
  m_pScreen = nullptr;
  if (screen && screen->m_hWnd) screen->DestroyWindow();
}

void CQiroDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // The system uses the low four bits of a WM_SYSCOMMAND id for itself, so they are masked off
  // before comparing.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  CDialogEx::OnSysCommand(nID, lParam);
}

void CQiroDlg::OnPaint() {
  if (!IsIconic()) {
    CDialogEx::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  CRect client;
  GetClientRect(&client);
  // Centres the icon, rounding up: a client 37 wide and an icon 32 wide give (37 - 32 + 1) / 2 =
  // 3.
  const int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

LRESULT CQiroDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

void CQiroDlg::OnBrowse() {
  CFileDialog dialog(TRUE, L"mp4", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     L"MP4 files (*.mp4)|*.mp4|MP3 files (*.mp3)|*.mp3|All files (*.*)|*.*||", this);
  dialog.m_ofn.lpstrTitle = L"Video file";
  if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_PATH, dialog.GetPathName());
}

void CQiroDlg::OnShow() {
  if (!m_pScreen || !m_pScreen->m_hWnd) return;
  if (IsDlgButtonChecked(IDC_SHOW)) {
    m_pScreen->ShowWindow(SW_SHOW);
    // The server draws the picture, so it is asked to do so again once the window is visible.
    if (CFFMPlayer* player = Player()) player->Refresh();
  } else {
    m_pScreen->ShowWindow(SW_HIDE);
  }
}

void CQiroDlg::OnStretch() {
  if (!m_pScreen) return;
  // The box and the setting are opposites: checked means stretch, so keep-aspect is sent as 0.
  if (CFFMPlayer* player = Player()) player->SetKeepAspect(IsDlgButtonChecked(IDC_STRETCH) ? 0 : 1);
}

void CQiroDlg::OnPlay() {
  // The old screen goes before the path is checked, so a path that is refused below leaves the
  // dialog without a screen.
  if (m_pScreen && m_pScreen->m_hWnd) RemoveScreen();
  const int start = static_cast<int>(GetDlgItemInt(IDC_RANGE_START, nullptr, TRUE));
  const int end = static_cast<int>(GetDlgItemInt(IDC_RANGE_END, nullptr, TRUE));
  CString path;
  GetDlgItemText(IDC_PATH, path);
  // An HTTP address skips the disk check; anything else must name something that exists.
  if (!kv::qiro::IsHttpAddress(std::wstring_view(path.GetString(), path.GetLength()))) {
    if (path.IsEmpty() || ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return;
  }
  const BOOL stretch = IsDlgButtonChecked(IDC_STRETCH);
  CRect frame;
  CWnd* frameControl = GetDlgItem(IDC_VIDEO_FRAME);
  if (!frameControl) return;
  // The video frame control supplies the screen's place, converted to dialog coordinates because
  // the screen is a child of the dialog.
  frameControl->GetWindowRect(&frame);
  ScreenToClient(&frame);

  auto* screen = new CVideoScreen;
  screen->m_pSeekBar = &m_wndSeekBar;
  screen->m_pVolumeSlider = &m_wndVolume;
  if (!screen->Create(this)) return;  // a frame whose creation fails has freed itself
  // Recorded only once the window exists, so a failed creation leaves no dangling pointer here.
  m_pScreen = screen;
  screen->SetWindowPos(nullptr, frame.left, frame.top, frame.Width(), frame.Height(),
                       SWP_NOZORDER | SWP_SHOWWINDOW);
  auto* player = new CFFMPlayer(stretch ? 0 : 1);
  // Must come before the player's Create. If its window cannot be made the player frees itself,
  // and its destructor then clears the screen's pointer through the slot set here; if only the
  // server is out of reach, the screen goes on owning the player.
  screen->SetPlayer(player);
  if (!player->Create(screen->m_hWnd, frame)) return;
  // A new player starts at 1.0. Setting the rate before Play matters because the play command
  // carries the player's rate.
  if (m_dRate != 1.0) player->SetRate(m_dRate);
  player->Play(path, start, end);
}

void CQiroDlg::OnPause() {
  if (CFFMPlayer* player = Player(); player && g_hMediaPipe) player->Pause();
}

void CQiroDlg::OnResume() {
  if (CFFMPlayer* player = Player(); player && g_hMediaPipe) player->Resume();
}

void CQiroDlg::OnStop() {
  if (!m_pScreen || !m_pScreen->m_hWnd) return;
  // Kept only for the comparison after StopPlayer. If m_pScreen has changed by then, this pointer
  // may be stale and must not be used.
  CVideoScreen* screen = m_pScreen;
  StopPlayer();
  // Stop dispatches one message, which may have taken the screen away already.
  if (m_pScreen == screen) RemoveScreen();
}

void CQiroDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // The message's own arguments are not used for the seek; the target is what the bar shows. While
  // the screen's timer writes to the bar m_bTracking is 0, so following playback does not cause
  // seeks.
  if (m_pScreen && m_pScreen->m_pSeekBar && m_pScreen->m_bTracking == 1) {
    const int position = m_pScreen->m_pSeekBar->GetPos();
    CFFMPlayer* player = Player();
    if (player && g_hMediaPipe && position != player->GetPosition()) {
      const int reached = player->Seek(position);
      // The screen is looked up again before the answer is shown. For a paused player that answer
      // is the position reached.
      if (m_pScreen && m_pScreen->m_pSeekBar) m_pScreen->m_pSeekBar->SetPos(reached);
    }
  }
  CDialogEx::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CQiroDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (m_pScreen && m_pScreen->m_pVolumeSlider) {
    const int position = m_pScreen->m_pVolumeSlider->GetPos();
    // The slider runs opposite to the volume: position 0 is volume 100, and position 30 is volume
    // 70.
    if (CFFMPlayer* player = Player(); player && g_hMediaPipe) player->SetVolume(100 - position);
  }
  CDialogEx::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CQiroDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == IDT_FADE && m_pScreen) {
    // The fade follows the seek bar, not the time since the box was checked, so it holds still
    // while the position does. At 5000 ms the volume is 25 and the slider stands at 75.
    const kv::qiro::FadeStep step = kv::qiro::FadeAt(m_wndSeekBar.GetPos());
    if (CFFMPlayer* player = Player()) player->SetVolume(step.volume);
    // Moving the slider from code sends no WM_VSCROLL, which is why the player was given the
    // volume directly.
    m_wndVolume.SetPos(step.slider);
    m_wndVolume.Invalidate();
  }
  CDialogEx::OnTimer(nIDEvent);
}

void CQiroDlg::OnFade() {
  if (IsDlgButtonChecked(IDC_FADE)) {
    SetTimer(IDT_FADE, 200);
  } else {
    // The volume stays where the last step left it.
    KillTimer(IDT_FADE);
  }
}

void CQiroDlg::SetRate(double rate) {
  // Remembered for players made later, as well as applied to the current one.
  m_dRate = rate;
  if (CFFMPlayer* player = Player()) player->SetRate(rate);
}

void CQiroDlg::OnSlow() { SetRate(0.5); }
void CQiroDlg::OnNormal() { SetRate(1.0); }
void CQiroDlg::OnFast() { SetRate(2.0); }

void CQiroDlg::OnApply() {
  if (!m_pScreen) return;
  const int start = static_cast<int>(GetDlgItemInt(IDC_RANGE_START, nullptr, TRUE));
  if (CFFMPlayer* player = Player(); player && g_hMediaPipe) player->Seek(start);
}

LRESULT CQiroDlg::OnPlayerNotify(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  // The screen replaces lParam with its own id, 1 by default, before relaying these codes.
  if ((code == kQiroEnded || code == kQiroError) && lParam == 1 && m_pScreen && m_pScreen->m_hWnd) {
    CVideoScreen* screen = m_pScreen;
    StopPlayer();
    // This runs inside messages sent by the player and the screen, both still on the call stack.
    // Their handlers must therefore use no member after the relay.
    if (m_pScreen == screen) RemoveScreen();
  }
  return 0;
}

void CQiroDlg::OnSize(UINT nType, int cx, int cy) {
  CDialogEx::OnSize(nType, cx, cy);
  CWnd* frameControl = m_hWnd ? GetDlgItem(IDC_VIDEO_FRAME) : nullptr;
  // Before the first places are known (the dialog is sized while it is made) there is nothing to keep.
  if (cx <= 0 || cy <= 0 || !frameControl || m_rcClientInit.IsRectEmpty()) return;
  CRect client;
  GetClientRect(&client);
  kv::qiro::DialogLayoutInit init{ToLayout(m_rcClientInit), ToLayout(m_rcFrameInit),
                                  ToLayout(m_rcSeekBarInit), ToLayout(m_rcVolumeInit)};
  std::optional<kv::qiro::DialogLayout> layout = kv::qiro::ResizeLayout(ToLayout(client), init);
  // No layout means the dialog has become too small; the controls keep their last places.
  if (!layout) return;
  const CRect frame = FromLayout(layout->frame);
  // The frame control moves even without a screen, since OnPlay takes the next screen's place from
  // it.
  frameControl->MoveWindow(&frame, TRUE);
  if (m_pScreen && m_pScreen->m_hWnd) {
    m_pScreen->MoveWindow(&frame, TRUE);
    // Moving the screen resizes the player's window through the screen's OnSize; the server has to
    // be told the new size separately.
    if (CFFMPlayer* player = Player()) player->Resize(frame.Width(), frame.Height());
    m_pScreen->Invalidate();
  }
  if (m_wndSeekBar.m_hWnd) {
    const CRect seekBar = FromLayout(layout->seekBar);
    m_wndSeekBar.MoveWindow(&seekBar, TRUE);
  }
  if (m_wndVolume.m_hWnd) {
    const CRect volume = FromLayout(layout->volume);
    m_wndVolume.MoveWindow(&volume, TRUE);
  }
  Invalidate();
}

void CQiroDlg::OnClone() {
  auto* clone = new CQiroDlg(this);
  // Set before the window exists, because both ending the dialog and freeing it branch on this
  // flag.
  clone->m_bClone = TRUE;
  // No parent window: the application's main window (the first dialog) owns the clone.
  if (!clone->Create(IDD_QIRO_DIALOG, nullptr)) delete clone;
}

void CQiroDlg::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialogEx::OnActivate(nState, pWndOther, bMinimized);
}

void CQiroDlg::OnClose() {
  // The Stop made again during destruction returns at once if this one succeeded.
  StopPlayer();
  CDialogEx::OnClose();
}

// For a clone, DestroyWindow ends in PostNcDestroy, which deletes the object, so nothing may touch
// the dialog after this call.
void CQiroDlg::EndQiroDialog(int result) {
  if (m_bClone) {
    // A modeless clone ended as a modal dialog would only hide, its timers running.
    DestroyWindow();
  } else {
    EndDialog(result);
  }
}

void CQiroDlg::OnOK() {
  StopPlayer();
  if (m_bClone) {
    EndQiroDialog(IDOK);
  } else {
    CDialogEx::OnOK();
  }
}

void CQiroDlg::OnCancel() {
  StopPlayer();
  if (m_bClone) {
    EndQiroDialog(IDCANCEL);
  } else {
    CDialogEx::OnCancel();
  }
}

void CQiroDlg::OnDestroy() {
  // WM_DESTROY reaches the parent before its children are destroyed, so the player can still be
  // stopped here.
  StopPlayer();
  KillTimer(IDT_FADE);
  // The screen goes with this window's children, and frees itself.
  m_pScreen = nullptr;
  CDialogEx::OnDestroy();
}

void CQiroDlg::PostNcDestroy() {
  CDialogEx::PostNcDestroy();
  // Only clones come from new; the main dialog is a local variable of InitInstance and must not be
  // deleted.
  if (m_bClone) delete this;
}

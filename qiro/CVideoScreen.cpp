/*
 * Hosts the player's window and stands between it and the dialog. Notifications set up or reset
 * the borrowed seek bar and volume slider and start or end a timer, which asks the player for its
 * position and shows it on the bar. The screen owns its player: SetPlayer links the two so that
 * either may go first, and OnDestroy or the destructor frees a player that is left.
 */
#include "qiro/CVideoScreen.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CSliderCtrl.h"
#include "qiro/CFFMPlayer.h"
#include "qiro/CMediaProgress.h"
#include "qiro/MediaServerPipe.h"
#include "qiro/QiroMessages.h"

BEGIN_MESSAGE_MAP(CVideoScreen, CFrameWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_MESSAGE(WM_QIRO_PLAYER_NOTIFY, OnPlayerNotify)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVideoScreen::CVideoScreen() { m_brBlack.CreateSolidBrush(RGB(0, 0, 0)); }

CVideoScreen::~CVideoScreen() {
  // A player whose window never came to be is still ours to free.
  if (m_pPlayer) {
    CFFMPlayer* player = m_pPlayer;
    m_pPlayer = nullptr;
    // Unlinked first, so the player's destructor does not write back into this object.
    player->m_ppOwnerSlot = nullptr;
    delete player;
  }
  m_brBlack.DeleteObject();
}

BOOL CVideoScreen::DestroyWindow() { return CFrameWnd::DestroyWindow(); }

BOOL CVideoScreen::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  return CFrameWnd::PreCreateWindow(cs);
}

int CVideoScreen::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0);
  return 0;
}

BOOL CVideoScreen::Create(CWnd* pParent) {
  LPCWSTR windowClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                            ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
  return CFrameWnd::Create(windowClass, L"Tavro Media Player", WS_CHILD, CRect(0, 0, 0, 0), pParent, nullptr,
                           WS_EX_TOOLWINDOW, nullptr);
}

void CVideoScreen::SetPlayer(CFFMPlayer* player) {
  m_pPlayer = player;
  // Lets the player's destructor null m_pPlayer here. A player held earlier is not freed by this
  // call.
  if (player) player->m_ppOwnerSlot = &m_pPlayer;
}

void CVideoScreen::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // The screen gets its first size before it has a player, so there may be nothing to fit yet.
  if (cx <= 0 || cy <= 0 || !m_hWnd || !m_pPlayer || !m_pPlayer->m_hWnd) return;
  m_pPlayer->MoveWindow(0, 0, cx, cy, TRUE);
  m_pPlayer->ShowWindow(SW_SHOW);
}

LRESULT CVideoScreen::OnPlayerNotify(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  LPARAM relayed = lParam;
  switch (code) {
    case kQiroPlaying:
      // Setting a timer id that is already running replaces it, so the opened and playing
      // notifications together still leave one timer.
      SetTimer(kPositionTimer, kPositionPeriodMs);
      relayed = m_nId;
      break;
    case kQiroPaused:
      KillTimer(kPositionTimer);
      relayed = m_nId;
      break;
    case kQiroOpened:
      relayed = m_nId;
      // Without a positive duration the bar has no usable range, so both controls stay as they
      // are.
      if (lParam <= 0) break;
      if (m_pSeekBar) {
        m_pSeekBar->SetRange32(0, m_pPlayer ? m_pPlayer->m_nDuration : static_cast<int>(lParam));
        m_pSeekBar->EnableWindow(TRUE);
        m_pSeekBar->SetPos(0);
      }
      if (m_pVolumeSlider) {
        m_pVolumeSlider->SetRange(0, 100, FALSE);
        m_pVolumeSlider->SetLineSize(1);
        m_pVolumeSlider->EnableWindow(TRUE);
        // Slider position 0 stands for volume 100, the volume a new player starts with.
        m_pVolumeSlider->SetPos(0);
        m_pVolumeSlider->Invalidate();
      }
      SetTimer(kPositionTimer, kPositionPeriodMs);
      break;
    case kQiroEnded:
    case kQiroError:
      relayed = m_nId;
      KillTimer(kPositionTimer);
      if (m_pSeekBar) {
        m_pSeekBar->EnableWindow(FALSE);
        m_pSeekBar->SetPos(0);
      }
      if (m_pVolumeSlider) {
        m_pVolumeSlider->EnableWindow(FALSE);
        m_pVolumeSlider->SetPos(0);
        m_pVolumeSlider->Invalidate();
      }
      break;
    default:
      break;
  }
  // The dialog may destroy this screen while it handles the relayed message, so no member may be
  // used after the send.
  HWND parent = ::GetParent(m_hWnd);
  if (parent) ::SendMessageW(parent, WM_QIRO_PLAYER_NOTIFY, wParam, relayed);
  return 0;
}

void CVideoScreen::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kPositionTimer && m_pSeekBar && m_pPlayer && g_hMediaPipe) {
    // Each tick costs one exchange with the server, every 200 ms while the timer runs.
    const int position = m_pPlayer->GetPosition();
    if (m_pSeekBar->m_hWnd && position != m_pSeekBar->GetPos()) {
      // Lowered around SetPos so that the dialog does not take this move for a request to seek.
      m_bTracking = 0;
      m_pSeekBar->SetPos(position);
      m_bTracking = 1;
    }
  }
  CFrameWnd::OnTimer(nIDEvent);
}

BOOL CVideoScreen::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  // The window class has no background brush, so the black comes from here.
  pDC->FillRect(&client, &m_brBlack);
  CFrameWnd::OnEraseBkgnd(pDC);
  return TRUE;
}

void CVideoScreen::OnMouseMove(UINT nFlags, CPoint point) { CFrameWnd::OnMouseMove(nFlags, point); }

void CVideoScreen::OnDestroy() {
  KillTimer(kPositionTimer);
  if (m_pPlayer) {
    CFFMPlayer* player = m_pPlayer;
    // Detached before the player is destroyed: its destructor may call Stop, which can dispatch a
    // message, and handlers here must then find no player.
    m_pPlayer = nullptr;
    player->m_ppOwnerSlot = nullptr;
    if (player->m_hWnd) {
      player->DestroyWindow();  // the player frees itself with its window
    } else {
      delete player;
    }
  }
  CFrameWnd::OnDestroy();
}

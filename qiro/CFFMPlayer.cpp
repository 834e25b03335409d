/*
 * Turns calls on a player window into text commands for the media server and takes the server's
 * notifications back in. Commands go through Send over the pipe handle g_hMediaPipe, which is
 * global, and a positive reply to a pause, resume or stop moves the state kept here. Create comes
 * before Play: it makes the window whose handle Play passes on and starts the server. Play's reply
 * then supplies the id that the later commands carry, while kPlaying is set by the opened
 * notification or an accepted Resume.
 */
#include "qiro/CFFMPlayer.h"

#include "platform/mfc/base/AfxApp.h"
#include "qiro/MediaServerPipe.h"
#include "qiro/PlayerCommands.h"
#include "qiro/QiroMessages.h"

BEGIN_MESSAGE_MAP(CFFMPlayer, CFrameWnd)
ON_MESSAGE(WM_QIRO_PLAYER_NOTIFY, OnPlayerNotify)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

LPCWSTR PlayerWindowClass() {
  // With no background brush the system does not erase this window, so it does not wipe the
  // picture the server draws.
  return AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr,
                             nullptr);
}

}  // namespace

CFFMPlayer::CFFMPlayer(int keepAspect) : m_bKeepAspect(keepAspect) {}

CFFMPlayer::~CFFMPlayer() {
  // Copied first, because the Stop below points m_pGoneFlag at a flag of its own for a while. The
  // copy belongs to a Stop further up the stack whose dispatched message led here.
  bool* gone = m_pGoneFlag;
  if (m_nState != kStopped) Stop();
  if (gone) *gone = true;
  // The slot is cleared only while it still names this player, so a holder that has already let go
  // or taken another is left alone.
  if (m_ppOwnerSlot && *m_ppOwnerSlot == this) *m_ppOwnerSlot = nullptr;
}

BOOL CFFMPlayer::DestroyWindow() { return CFrameWnd::DestroyWindow(); }

BOOL CFFMPlayer::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return CFrameWnd::PreCreateWindow(cs);
}

int CFFMPlayer::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0);
  return 0;
}

void CFFMPlayer::OnDestroy() { CFrameWnd::OnDestroy(); }

BOOL CFFMPlayer::Create(HWND hostWnd, const RECT& rect) {
  m_hNotifyWnd = hostWnd;
  if (!CFrameWnd::Create(PlayerWindowClass(), L"Tavro Media Player Object", WS_CHILD, CRect(0, 0, 0, 0),
                         CWnd::FromHandle(hostWnd), nullptr, 0, nullptr))
    return FALSE;
  SetWindowPos(nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_SHOWWINDOW);
  return StartMediaServer();
}

int CFFMPlayer::Send(const std::wstring& command) { return TransactMediaServer(CString(command.c_str())); }

int CFFMPlayer::Play(const CString& path, int startMs, int endMs) {
  if (!g_hMediaPipe && !ConnectMediaServerPipe()) return 0;
  std::wstring address;
  if (!kv::qiro::SendableAddress(std::wstring(path.GetString(), path.GetLength()), &address)) return 0;
  const int window = kv::qiro::WindowField(reinterpret_cast<intptr_t>(m_hWnd));
  int reply = Send(kv::qiro::PlayCommand(window, address, startMs, endMs, kv::qiro::RatePercent(m_dRate),
                                         m_nVolume, m_bKeepAspect));
  // Zero or a negative reply leaves the earlier id in place.
  if (reply > 0) m_nPlayerId = reply;
  return reply;
}

int CFFMPlayer::Stop() {
  // A stopped player has nothing to stop: a second Stop (Cancel, then the window's destruction)
  // would only cost another half second.
  if (!g_hMediaPipe || m_nState == kStopped) return 0;
  Pause();
  // The server's notification of the pause may be waiting: take at most one pending message,
  // without waiting for one (the queue may be empty at exit) and without swallowing the end of
  // the message loop.
  bool gone = false;
  bool* outer = m_pGoneFlag;
  // The flag lives on the stack because the dispatched message may delete this object. Nested
  // Stops chain through the saved outer pointer.
  m_pGoneFlag = &gone;
  MSG msg;
  // The null window means a message for any window of this thread, so nearly any handler may run
  // here.
  if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  if (gone) {
    // The message destroyed this player (its destructor has stopped it).
    if (outer) *outer = true;
    return 0;
  }
  m_pGoneFlag = outer;
  ::Sleep(500);
  // The dispatched message may itself have stopped the player; a second command is then not sent.
  if (m_nState == kStopped) return 0;
  int reply = Send(kv::qiro::StopCommand(m_nPlayerId));
  if (reply > 0) m_nState = kStopped;
  return reply;
}

int CFFMPlayer::Pause() {
  if (!g_hMediaPipe) return 0;
  int reply = Send(kv::qiro::PauseCommand(m_nPlayerId));
  if (reply > 0) m_nState = kPaused;
  return reply;
}

int CFFMPlayer::Resume() {
  if (!g_hMediaPipe) return 0;
  int reply = Send(kv::qiro::ResumeCommand(m_nPlayerId));
  if (reply > 0) m_nState = kPlaying;
  return reply;
}

int CFFMPlayer::Seek(int positionMs) {
  if (!g_hMediaPipe) return 0;
  int reply = Send(kv::qiro::SeekCommand(m_nPlayerId, positionMs));
  // While paused the answer is the position asked for after the seek, not the command's own reply.
  if (m_nState == kPaused) {
    ::Sleep(100);
    return GetPosition();
  }
  return reply;
}

int CFFMPlayer::GetPosition() {
  if (!g_hMediaPipe || m_nState == kStopped) return 0;
  return Send(kv::qiro::PositionQuery(m_nPlayerId));
}

int CFFMPlayer::SetVolume(int volume) {
  // Kept even without a server, since the next Play sends it along.
  m_nVolume = volume;
  if (!g_hMediaPipe) return 0;
  return Send(kv::qiro::VolumeCommand(m_nPlayerId, volume));
}

int CFFMPlayer::SetRate(double rate) {
  if (!g_hMediaPipe) {
    m_dRate = rate;
    return 0;
  }
  const bool playing = m_nState == kPlaying;
  if (playing) Pause();
  // Read after the pause, so that the position does not run on while the rate changes; the Seek
  // below returns to it.
  const int position = GetPosition();
  ::Sleep(100);
  m_dRate = rate;
  int reply = Send(kv::qiro::RateCommand(m_nPlayerId, kv::qiro::RatePercent(rate)));
  Seek(position);
  ::Sleep(100);
  if (playing) Resume();
  return reply;
}

int CFFMPlayer::SetKeepAspect(int keepAspect) {
  m_bKeepAspect = keepAspect;
  if (!g_hMediaPipe) return 0;
  return Send(kv::qiro::StretchCommand(m_nPlayerId, keepAspect));
}

int CFFMPlayer::Resize(int width, int height) {
  if (!g_hMediaPipe) return 0;
  return Send(kv::qiro::ResizeCommand(m_nPlayerId, width, height));
}

int CFFMPlayer::Refresh() {
  if (!g_hMediaPipe) return 0;
  return Send(kv::qiro::RefreshCommand(m_nPlayerId));
}

LRESULT CFFMPlayer::OnPlayerNotify(WPARAM wParam, LPARAM lParam) {
  if (static_cast<int>(wParam) == kQiroOpened) {
    // Stored before the relay, because the host reads m_nDuration while it handles this
    // notification.
    m_nDuration = static_cast<int>(lParam);
    m_nState = kPlaying;
  }
  // The host may destroy this player before the call returns, so no member may be used after it.
  if (m_hNotifyWnd) ::SendMessageW(m_hNotifyWnd, WM_QIRO_PLAYER_NOTIFY, wParam, lParam);
  return 0;
}

void CFFMPlayer::OnPaint() {
  // The server draws the picture; the program never paints here.
  ::ValidateRect(m_hWnd, nullptr);
  // A paused picture is not drawn anew by playback, so the server is asked for it again.
  if (m_nState == kPaused) Refresh();
}

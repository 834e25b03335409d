/*
 * Turns playback calls into text commands for the media server and mirrors the outcome in state,
 * playerId and a pair of position and clock. Play needs the window from Create and the path from
 * SetFile; its first success yields the player id. Until the server's kMediaOpened notice sets
 * opened, Pause, Stop, Seek, SetMute and position queries do nothing. SyncTo records a known
 * position with its time, from which GetPosition can estimate without asking the server. Server
 * notices arrive in OnServerNotify and are passed on to the notify window.
 */
#include "media/FFmpegObject.h"

#include <string>

#include "media/MediaBackendChoice.h"
#include "media/MediaClock.h"
#include "media/MediaLevels.h"
#include "media/MediaPositionClock.h"
#include "media/MediaServer.h"
#include "media/MediaServerProtocol.h"
#include "media/MediaText.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/AfxMsgMap.h"
#include "platform/mfc/window/CPaintDC.h"

using namespace kv::media;

namespace {

// Windows 7 repaints a resized server picture only when asked.
bool NeedsRefreshAfterResize() {
  // Worked out once per process; a failed version query counts as no.
  static const bool needs = [] {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExW(&version)) return false;
#pragma GCC diagnostic pop
    return version.dwMajorVersion == 6 && version.dwMinorVersion == 1;
  }();
  return needs;
}

}  // namespace

BEGIN_MESSAGE_MAP(FFmpegObject, CFrameWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_MEDIA_NOTIFY, OnServerNotify)
ON_WM_PAINT()
END_MESSAGE_MAP()

FFmpegObject::FFmpegObject(HWND owner, int, int, bool stretch) : MediaObject(owner), stretch(stretch) {}

FFmpegObject::~FFmpegObject() {
  // The stop command goes out while the window the server renders into still exists.
  Close();
  if (GetSafeHwnd()) DestroyWindow();
}

bool FFmpegObject::Create(HWND parent, const RECT* rect, int id) {
  LPCWSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
  bool created = CFrameWnd::Create(windowClass, L"Tavro Media Player Object", WS_CHILD, CRect(0, 0, 0, 0),
                                   CWnd::FromHandle(parent), nullptr, 0, nullptr) != FALSE;
  bool result = false;
  if (created) {
    // The window is created empty and gets its place here; without a player id SetRect moves only
    // the window and sends no resize.
    SetRect(rect, false);
    result = MediaServerStart();
  }
  notifyWindow = parent;
  mediaId = id;
  return result;
}

int FFmpegObject::OnCreate(LPCREATESTRUCT create) {
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return 0;
}

bool FFmpegObject::HasServerPlayer() const { return MediaServerConnected() && playerId != 0; }

int FFmpegObject::Request(const std::string& command) {
  return MediaServerRequest(MediaTextOfUtf8(command.data(), command.size()));
}

void FFmpegObject::SyncTo(int positionMs) {
  syncPosition = positionMs;
  syncClock = MediaClockNow();
}

void FFmpegObject::Close() {
  // Clearing the id makes a second Close, such as the destructor's, send no further stop command.
  if (playerId != 0) {
    Request(StopCommand(playerId));
    playerId = 0;
  }
  opened = false;
  state = kMediaStateClosed;
}

bool FFmpegObject::SetFile(CString path) {
  clipPath = path;
  return true;
}

int FFmpegObject::Play() {
  if (clipPath.IsEmpty() || !MediaServerConnected()) return 0;
  // A paused or stopped clip still has its server player, so it is resumed under the same id
  // instead of being started anew. If the server refuses, the state stays as it was and the host
  // hears nothing.
  if (state == kMediaStatePaused || state == kMediaStateStopped) {
    if (Request(ResumeCommand(playerId)) > 0) {
      int old = state;
      SyncTo(QueryServerPosition());
      state = kMediaStatePlaying;
      // Sent, not posted: the host has handled the code before Play returns. Resuming from a pause
      // reports kMediaPlaying, from a stop kMediaOpened.
      if (MediaWindowAlive(notifyWindow))
        ::SendMessageW(notifyWindow, WM_MEDIA_NOTIFY, old == kMediaStatePaused ? kMediaPlaying : kMediaOpened,
                       mediaId);
    }
    return 0;
  }
  if (state == kMediaStatePlaying) return 0;
  uint32_t window = WindowField(reinterpret_cast<uintptr_t>(GetSafeHwnd()));
  int reply =
      Request(PlayCommand(window, MediaUtf8(clipPath), start, end, RatePercent(rate), volume, !stretch));
  // A positive reply is the new player's id. With any other reply the state stays closed, so a
  // later Play tries again.
  if (reply > 0) {
    SyncTo(0);
    playerId = static_cast<uint32_t>(reply);
    state = kMediaStatePlaying;
  }
  return 0;
}

void FFmpegObject::Pause() {
  if (!opened || !HasServerPlayer() || state != kMediaStatePlaying) return;
  if (Request(PauseCommand(playerId)) > 0) {
    SyncTo(QueryServerPosition());
    state = kMediaStatePaused;
  }
}

int FFmpegObject::Stop() {
  if (!opened || !HasServerPlayer()) return 0;
  // Stopping is a pause and a rewind; the server keeps the player, which is what lets Play resume
  // it. On a clip already paused, Pause does nothing and only the seek is sent.
  Pause();
  Seek(0.0, false);
  state = kMediaStateStopped;
  return 0;
}

int FFmpegObject::StopAtEnd() { return Stop(); }

void FFmpegObject::SetRepeatCount(int count) {
  repeatCount = count;
  playCount = 0;
}

void FFmpegObject::SetVolume(int v) {
  // The clamped value is kept even without a server player, because the next PlayCommand carries
  // it.
  volume = ClampServerVolume(v);
  muted = volume == 0;
  if (HasServerPlayer()) Request(VolumeCommand(playerId, volume));
}

void FFmpegObject::SetRate(double r) {
  int percent = ServerRatePercent(r);
  // Derived from the percentage, so GetRate reports what the server is told: 150 percent is kept
  // as 1.5.
  rate = percent / 100.0;
  if (HasServerPlayer()) Request(RateCommand(playerId, percent));
}

void FFmpegObject::SetStretch(bool flag) {
  stretch = flag;
  if (HasServerPlayer()) Request(StretchCommand(playerId, flag));
}

void FFmpegObject::SetRect(const RECT* rect, bool) {
  if (!rect || !GetSafeHwnd()) return;
  SetWindowPos(nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (HasServerPlayer()) Request(ResizeCommand(playerId, rect->right - rect->left, rect->bottom - rect->top));
}

void FFmpegObject::GetRect(RECT* out) {
  if (!out) return;
  *out = RECT{};
  if (!GetSafeHwnd()) return;
  GetWindowRect(out);
  // GetWindowRect gives screen coordinates; the conversion yields the parent's client coordinates,
  // the same ones SetRect takes.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(out);
}

void FFmpegObject::Refresh(bool visible) {
  if (GetSafeHwnd()) ShowWindow(visible ? SW_SHOW : SW_HIDE);
  if (HasServerPlayer()) Request(RefreshCommand(playerId));
}

bool FFmpegObject::IsVisible() { return GetSafeHwnd() && IsWindowVisible(); }

void FFmpegObject::Seek(double seconds, bool) {
  if (!opened || !HasServerPlayer()) return;
  int ms = ServerSeekMs(seconds);
  // When the server refuses the seek, the old position and clock stay in force for the estimate.
  if (Request(SeekCommand(playerId, ms)) > 0) SyncTo(ms);
}

int FFmpegObject::QueryServerPosition() {
  if (!opened || !HasServerPlayer()) return 0;
  return Request(PositionQuery(playerId));
}

double FFmpegObject::GetPosition() {
  if (!opened || !HasServerPlayer()) return 0.0;
  ServerPositionEstimate estimate =
      EstimateServerPosition(state == kMediaStatePlaying, syncPosition, syncClock, MediaClockNow());
  if (!estimate.askServer) return estimate.seconds;
  // Resynchronizes, so the next estimate counts from this reply; a reply of 2500 ms returns 2.5.
  SyncTo(QueryServerPosition());
  return syncPosition / 1000.0;
}

void FFmpegObject::SetMute(bool mute) {
  if (!opened || !HasServerPlayer()) return;
  muted = mute;
  Request(MuteCommand(playerId, mute));
}

bool FFmpegObject::GetDuration(double* out) {
  // The duration is 0 until kMediaOpened brings a length; until then the caller gets false and its
  // variable is left untouched.
  if (duration == 0 || !out) return false;
  *out = duration / 1000.0;
  return true;
}

void FFmpegObject::RefreshAfterResize() {
  if (NeedsRefreshAfterResize() && HasServerPlayer()) Request(RefreshCommand(playerId));
}

void FFmpegObject::OnPaint() {
  // Needed even though nothing is drawn with it: constructing it validates the window, without
  // which Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (HasServerPlayer() && state == kMediaStatePaused) Request(PausedRefreshCommand(playerId));
}

LRESULT FFmpegObject::OnServerNotify(WPARAM code, LPARAM value) {
  switch (static_cast<int>(code)) {
    case kMediaOpened:
      // The value is the clip's length in ms. Zero or less leaves opened unchanged, yet the host
      // is still notified.
      if (value > 0) {
        SyncTo(start);
        duration = static_cast<int>(value);
        opened = true;
      }
      if (MediaWindowAlive(notifyWindow))
        ::PostMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaOpened, mediaId);
      break;
    case kMediaEnded: {
      bool closes = EndOfMediaCloses(repeatCount, &playCount);
      if (MediaWindowAlive(notifyWindow)) {
        ::PostMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaEnded, mediaId);
        // Posted after kMediaEnded, so the host sees the end before the close.
        if (closes) ::PostMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaClose, 0);
      }
      break;
    }
    case kMediaClose:
      if (MediaWindowAlive(notifyWindow)) ::PostMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaClose, mediaId);
      break;
    default:  // 201 and 202 are the back end's own to send
      break;
  }
  return 1;
}

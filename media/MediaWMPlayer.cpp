/*
 * Plays one clip by pairing a frame window with a back end chosen from the probe's results and the
 * clip's parameters. Create makes the window first, because the back end needs its handle, and
 * then places it according to the window type; Load hands over the file and its settings. The
 * player and the frame both point to the back end, but the frame deletes it. Most other methods
 * forward to the back end, and without one they do nothing or return a default.
 */
#include "media/MediaWMPlayer.h"

#include <algorithm>

#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MediaPlayParams.h"
#include "media/CMediaFrame.h"
#include "media/FFmpegObject.h"
#include "media/LibVlc.h"
#include "media/MP3Object.h"
#include "media/MediaBackendChoice.h"
#include "media/MediaPlayRecord.h"
#include "media/MediaPlayerRules.h"
#include "media/MediaProbe.h"
#include "media/MediaText.h"
#include "media/VLCObject.h"
#include "media/WMObject.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWnd.h"

using namespace kv::media;

namespace {

MediaObject* MakeBackend(const BackendChoice& choice, HWND frame) {
  switch (choice.backend) {
    case MediaBackend::kServer:
      return new FFmpegObject(frame, 0, 0, choice.flag);
    case MediaBackend::kDirectShow:
      return new MP3Object(frame, 0, 0);
    case MediaBackend::kVlc:
      // The choice alone is not enough: without a loaded library no object is made, and the caller
      // gets null.
      return LibVlc() ? new VLCObject(frame, 0, 0, choice.flag) : nullptr;
    case MediaBackend::kControl:
      return new WMObject(frame, choice.flag);
    default:
      return nullptr;
  }
}

}  // namespace

MediaWMPlayer::~MediaWMPlayer() {
  if (!frame) return;
  // Cleared before the window goes, so that the frame's teardown finds no pointer to a player that
  // is being destroyed.
  frame->player = nullptr;
  if (frame->GetSafeHwnd()) frame->DestroyWindow();  // the frame deletes itself and the back end
}

bool MediaWMPlayer::Create(CWnd* parent, int left, int top, int right, int bottom) {
  // A second call changes nothing, even if the first one made a frame without a back end.
  if (backend || frame) return true;
  BackendChoiceInputs in;
  // The flags are 0 until the probe has written them, so a clip created earlier sees the server
  // and DirectShow as unusable.
  in.serverUsable = g_mediaBackendFlags.serverUsable != 0;
  in.directShowUsable = g_mediaBackendFlags.directShowUsable != 0;
  in.useWmp = g_mediaBackendFlags.useWmp;
  in.windowType = params->windowType;
  in.kind = params->mediaType;
  in.showControls = params->showControls != 0;
  HWND parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
  // Both checks are passed as callbacks, so libvlc is loaded and the control's version asked for
  // only if the choice calls for them.
  const BackendChoice choice = ChooseMediaBackend(
      in, [] { return LoadLibVlc(); }, [parentWindow] { return GetWmpVersion(parentWindow); });
  if (choice.backend == MediaBackend::kNone) return false;

  RECT rect = {left, top, right, bottom};
  const int type = params->windowType;
  CMediaFrame* made = new CMediaFrame(params);
  RECT backendRect = {0, 0, 0, 0};
  BOOL created = FALSE;
  RECT monitorRect = {0, 0, 0, 0};
  // Type 1 covers the monitor of the parent window, type 0 floats as a popup, and the other types
  // are child windows.
  if (type == 1) {
    MONITORINFO monitor = {sizeof monitor};
    // With no monitor found, the primary screen's size is used below.
    HMONITOR m = ::MonitorFromWindow(parentWindow, MONITOR_DEFAULTTONULL);
    if (!m || !::GetMonitorInfoW(m, &monitor))
      monitor.rcMonitor = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    monitorRect = monitor.rcMonitor;
    created = made->CreateMediaWindow(parent, WS_POPUP, nullptr);
    backendRect = RECT{0, 0, monitorRect.right - monitorRect.left, monitorRect.bottom - monitorRect.top};
  } else if (type == 0) {
    DWORD style = WS_POPUP | WS_BORDER;
    if (params->titleBar) style |= WS_CAPTION | WS_SYSMENU;
    const CString title = MediaTextOfUtf8(params->title.data(), params->title.size());
    created = made->CreateMediaWindow(parent, style, title);
    if (created) {
      // The frame's creation drops the border: the style is given again.
      made->ModifyStyle(0, style, SWP_FRAMECHANGED);
      made->ModifyStyleEx(0, WS_EX_TOOLWINDOW, SWP_FRAMECHANGED);
    }
    // A floating clip takes its size from the parameters and not from the rectangle passed in.
    backendRect = RECT{0, 0, params->winX2 - params->winX1, params->winY2 - params->winY1};
  } else {
    // Type 2 ignores the caller's rectangle and gets an empty one.
    if (type == 2) rect = RECT{0, 0, 0, 0};
    created = made->CreateMediaWindow(parent, WS_CHILD, nullptr);
    backendRect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  }
  if (!created) return false;  // a frame whose window failed has deleted itself
  // Stored only after the window exists, so a failed attempt leaves frame null and Create can be
  // called again.
  frame = made;
  frame->player = this;
  frame->SetNotifyWindow(parent);
  frame->mediaId = params->annotNum;
  backend = MakeBackend(choice, frame->GetSafeHwnd());
  frame->backend = backend;
  // A back end whose own Create fails still leaves the frame: the clip then does not play.
  if (backend) backend->Create(frame->GetSafeHwnd(), &backendRect, params->annotNum);

  if (type == 1) {
    const RECT& r = monitorRect;
    frame->SetWindowPos(&CWnd::wndTopMost, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
  } else if (type == 0) {
    // Made at the clip's size first, so that its border (window size minus client size) can be read.
    frame->SetWindowPos(nullptr, 0, 0, std::max(1, (int)backendRect.right),
                        std::max(1, (int)backendRect.bottom), SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    RECT window, client;
    frame->GetWindowRect(&window);
    frame->GetClientRect(&client);
    // A window 326 wide with a client area 320 wide has 6 of border, which the placement takes
    // into account.
    const int borderW = (window.right - window.left) - (client.right - client.left);
    const int borderH = (window.bottom - window.top) - (client.bottom - client.top);
    MediaRect floating;
    floating.left = params->winX1, floating.top = params->winY1, floating.right = params->winX2,
    floating.bottom = params->winY2;
    RECT p = {0, 0, 0, 0};
    // The parent's client area is converted to screen coordinates, the ones a popup is placed in;
    // without a parent it stays empty.
    if (parentWindow) {
      ::GetClientRect(parentWindow, &p);
      ::MapWindowPoints(parentWindow, nullptr, reinterpret_cast<POINT*>(&p), 2);
    }
    MediaRect parentOnScreen;
    parentOnScreen.left = p.left, parentOnScreen.top = p.top, parentOnScreen.right = p.right,
    parentOnScreen.bottom = p.bottom;
    const MediaRect placed =
        PlaceFloatingFrame(floating, borderW, borderH, parentOnScreen, params->windowPosition);
    frame->SetWindowPos(nullptr, placed.left, placed.top, placed.right - placed.left,
                        placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    // Child windows are placed but stay hidden until Show.
    frame->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
  if (type != 2 || params->showControls != 0) frame->CreateToolbar(rect);
  return true;
}

bool MediaWMPlayer::Load() {
  if (!backend) return false;
  // A clip that is already playing is left alone: neither its file nor its settings are given
  // again.
  if (IsPlaying()) return true;
  backend->SetFile(MediaTextOfUtf8(params->filePath.data(), params->filePath.size()));
  // The repeat count is given every time; duration, volume and start position only when their
  // flags are set.
  const LoadSettings s = MediaLoadSettings(*params);
  backend->SetRepeatCount(s.repeatCount);
  if (s.setPlayDuration) backend->SetPlayDuration(s.playDuration);
  if (s.setVolume) backend->SetVolume(s.volume);
  if (s.seek) backend->Seek(s.seekTo, false);
  return true;
}

void MediaWMPlayer::SetRect(RECT rect) {
  if (!frame || !frame->GetSafeHwnd() || params->windowType == 1 || frame->InFullScreen())
    return;  // full screen stays
  RECT now;
  frame->GetWindowRect(&now);
  // GetWindowRect gives screen coordinates, while a child is placed relative to its parent. With
  // the parent's client origin at 100,200, a child at 110,220 on screen becomes 10,20, which can
  // be compared with rect.
  if (HWND parent = ::GetParent(frame->GetSafeHwnd()))
    if (frame->GetStyle() & WS_CHILD) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
  if (!::EqualRect(&now, &rect))
    frame->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void MediaWMPlayer::Show(bool show, bool keepPlaying) {
  if (!frame) return;
  // Hiding without keepPlaying also takes the file away from the back end, unless it has none.
  if (!show && !keepPlaying && backend && !backend->GetFile().IsEmpty()) backend->SetFile(CString());
  frame->ShowMedia(show ? TRUE : FALSE);
}

void MediaWMPlayer::Seek(double seconds) {
  if (backend) backend->Seek(seconds, false);
}
double MediaWMPlayer::GetPosition() { return backend ? backend->GetPosition() : 0.0; }
double MediaWMPlayer::GetDuration() {
  double seconds = 0.0;
  // 0 stands both for a missing back end and for a duration it could not give.
  return backend && backend->GetDuration(&seconds) ? seconds : 0.0;
}
int MediaWMPlayer::GetVolume() { return backend ? backend->GetVolume() : 0; }
void MediaWMPlayer::SetVolume(int volume) {
  if (backend) backend->SetVolume(volume);
}
double MediaWMPlayer::GetRate() { return backend ? backend->GetRate() : 0.0; }
void MediaWMPlayer::SetRate(double rate) {
  if (backend) backend->SetRate(rate);
}
void MediaWMPlayer::Play() {
  if (backend) backend->Play();
}
void MediaWMPlayer::Stop() {
  if (!backend) return;
  // Controller type 2 ends through StopAtEnd, the others through a plain Stop.
  if (ControllerType(*params) == 2)
    backend->StopAtEnd();
  else
    backend->Stop();
}
void MediaWMPlayer::Pause() {
  if (backend) backend->Pause();
}
bool MediaWMPlayer::IsVisible() { return backend && backend->IsVisible(); }
// The frame still belongs to the player; the result is null before a successful Create.
CWnd* MediaWMPlayer::GetHostWindow() { return frame; }
int MediaWMPlayer::GetMediaState() { return backend ? backend->GetState() : -1; }

bool MediaWMPlayer::RunScript(CString text) {
  const std::string script = MediaUtf8(text);
  bool hasPosition = false;
  int ms = 0;
  // False means that the text is not a seek script. A recognised one returns true even if it holds
  // no position or there is no back end to move.
  if (!ParseSeekScript(script, &hasPosition, &ms)) return false;
  if (hasPosition && backend) {
    // A paused clip stays paused at its new position; in any other state it is started before the
    // seek.
    if (backend->GetState() != kMediaStatePaused) backend->Play();
    // The script's milliseconds become seconds: 2500 gives 2.5.
    backend->Seek(ms / 1000.0, true);
    // Posted and not sent, so the frame handles it after this call, with the position in ms as the
    // message's last parameter.
    if (frame && frame->GetSafeHwnd()) frame->PostMessage(WM_MEDIA_NOTIFY, kMediaBeforeSegment, ms);
  }
  return true;
}

#include "media/MP3Object.h"

// After the class library's headers: DirectShow's header brings macros (SubclassWindow) and, unless
// told not to, deprecations of the C library's string functions.
#define NO_DSHOW_STRSAFE
#include <dshow.h>

#include "media/MediaBackendChoice.h"
#include "media/MediaClock.h"
#include "media/MediaPositionClock.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/AfxMsgMap.h"

using namespace kv::media;

namespace {

template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(MP3Object, CWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_MEDIA_NOTIFY, OnGraphEvent)
END_MESSAGE_MAP()

MP3Object::MP3Object(HWND owner, int startMs, int endMs)
    : MediaObject(owner), range(AdjustClipRange(startMs, endMs)) {}

MP3Object::~MP3Object() {
  Close();
  if (GetSafeHwnd()) DestroyWindow();
}

bool MP3Object::Create(HWND parent, const RECT* rect, int id) {
  bool result = false;
  LPCWSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
  if (CWnd::Create(windowClass, L"Tavro Media Player Object", WS_CHILD, CRect(0, 0, 0, 0),
                   CWnd::FromHandle(parent), 0)) {
    SetRect(rect, false);
    if (SUCCEEDED(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     reinterpret_cast<void**>(&graph)))) {
      graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
      graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
      graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
      graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
      graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
      if (events) {
        events->SetNotifyWindow(reinterpret_cast<OAHWND>(GetSafeHwnd()), WM_MEDIA_NOTIFY,
                                reinterpret_cast<LONG_PTR>(this));
        result = true;
      }
    }
  }
  notifyWindow = parent;
  mediaId = id;
  return result;
}

int MP3Object::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return 0;
}

void MP3Object::ReleaseGraph() {
  if (events) events->SetNotifyWindow(0, 0, 0);
  Release(position);
  Release(seeking);
  Release(audio);
  Release(events);
  Release(control);
  Release(graph);
}

void MP3Object::Close() {
  if (control) control->Stop();
  ReleaseGraph();
  opened = false;
  state = kMediaStateClosed;
}

bool MP3Object::SetFile(CString path) {
  clipPath = path;
  opened = false;
  if (!graph) return false;
  // A file that does not render (missing, cut, not media) leaves nothing to play: the clip is
  // not opened, and every later operation does nothing.
  if (FAILED(graph->RenderFile(path, nullptr))) return false;
  opened = true;
  state = kMediaStateReady;
  if (seeking) {
    seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    LONGLONG length = 0;
    if (SUCCEEDED(seeking->GetDuration(&length))) duration = length;
    if (!range.Whole()) {
      LONGLONG from = ReferenceTimeOfMs(range.startMs), to = ReferenceTimeOfMs(range.endMs);
      const DWORD flags = AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame;
      seeking->SetPositions(&from, flags, &to, flags);
    }
  }
  return opened;
}

void MP3Object::AdvanceSync() {
  long now = MediaClockNow();
  syncPosition = AdvancedPosition(state == kMediaStatePlaying, syncPosition, syncClock, now, rate);
  syncClock = now;
}

int MP3Object::Play() {
  if (!opened) return 0;
  bool ran = SUCCEEDED(control->Run());
  int old = state;
  state = kMediaStatePlaying;
  syncClock = MediaClockNow();
  if (MediaWindowAlive(notifyWindow))
    ::SendMessageW(notifyWindow, WM_MEDIA_NOTIFY, old == kMediaStatePaused ? kMediaPlaying : kMediaOpened,
                   mediaId);
  return ran ? 1 : 0;
}

int MP3Object::Stop() {
  if (!opened) return 0;
  control->Stop();
  state = kMediaStateStopped;
  return 0;
}

int MP3Object::StopAtEnd() {
  if (!opened) return 0;
  control->Pause();
  control->Stop();
  state = kMediaStateStopped;
  return 0;
}

void MP3Object::Pause() {
  if (!opened) return;
  control->Pause();
  AdvanceSync();
  state = kMediaStatePaused;
  if (MediaWindowAlive(notifyWindow)) ::SendMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaPaused, mediaId);
}

void MP3Object::SetRepeatCount(int count) {
  repeatCount = count;
  playCount = 0;
}

void MP3Object::SetVolume(int v) {
  volume = ClampVolume(v);
  muted = volume == 0;
  if (opened && audio) audio->put_Volume(DirectShowVolumeLevel(volume));
}

double MP3Object::GetRate() {
  double value = 1.0;
  if (!opened || !position || FAILED(position->get_Rate(&value))) return 1.0;
  return value;
}

void MP3Object::SetRate(double r) {
  if (!opened) return;
  AdvanceSync();
  rate = r;
  if (position) position->put_Rate(r);
}

void MP3Object::SetRect(const RECT* rect, bool) {
  if (!rect || !GetSafeHwnd()) return;
  SetWindowPos(nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MP3Object::GetRect(RECT* out) {
  if (!out) return;
  *out = RECT{};
  if (!GetSafeHwnd()) return;
  GetWindowRect(out);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(out);
}

void MP3Object::Refresh(bool visible) {
  if (GetSafeHwnd()) ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

bool MP3Object::IsVisible() { return GetSafeHwnd() && IsWindowVisible(); }

void MP3Object::Seek(double seconds, bool) {
  if (!opened || !position) return;
  if (SUCCEEDED(position->put_CurrentPosition(seconds))) {
    syncPosition = seconds;
    syncClock = MediaClockNow();
  }
}

double MP3Object::GetPosition() {
  if (!opened) return 0.0;
  return AdvancedPosition(state == kMediaStatePlaying, syncPosition, syncClock, MediaClockNow(), rate);
}

void MP3Object::SetMute(bool mute) {
  if (!opened) return;
  muted = mute;
  if (mute) {
    if (audio) audio->put_Volume(DirectShowMutedLevel());
  } else {
    SetVolume(volume);
  }
}

bool MP3Object::GetDuration(double* out) {
  if (duration == 0 || !out) return false;
  *out = SecondsOfReferenceTime(duration);
  return true;
}

LRESULT MP3Object::OnGraphEvent(WPARAM, LPARAM) {
  if (!events) return 1;
  long code = 0;
  LONG_PTR first = 0, second = 0;
  // Each event is taken once; the loop ends when the queue is empty (or the graph gone).
  while (events && SUCCEEDED(events->GetEvent(&code, &first, &second, 0))) {
    events->FreeEventParams(code, first, second);
    if (code == EC_COMPLETE) {
      bool closes = EndOfMediaCloses(repeatCount, &playCount);
      if (MediaWindowAlive(notifyWindow)) {
        ::PostMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaEnded, mediaId);
        if (closes) ::PostMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaClose, 0);
      }
    }
  }
  return 1;
}

/*
 * Plays one clip through libvlc in a child window of the clip's frame. The constructor picks the
 * libvlc instance, Create makes the window and ties a player to it, SetFile hands the player its
 * media and Play starts it; Close undoes the player and media but leaves the instance to the
 * destructor. libvlc reports back through OnVlcEvent on a thread of its own, so the fields it
 * changes are atomic and its news is posted as WM_MEDIA_NOTIFY. A first start takes a detour
 * through OnOpened, on the window's thread, before the frame hears of it.
 */
#include "media/VLCObject.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/MediaAspect.h"
#include "media/MediaBackendChoice.h"
#include "media/MediaClock.h"
#include "media/MediaPositionClock.h"
#include "media/MediaText.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/AfxMsgMap.h"

using namespace kv::media;

namespace {

// Holds a reference of its own beside the one each whole-clip object retains, so the instance
// outlives the last of those objects and the next one reuses it.
libvlc_instance_t* gShared = nullptr;

// AttachPlayer and Close both walk this list, so each event attached is also detached.
const int kEvents[] = {kVlcEventPlaying, kVlcEventPaused, kVlcEventStopped, kVlcEventEndReached};

// Times of zero or less add no option. A startMs of 1500 becomes "--start-time=1.500", since
// libvlc takes seconds here.
libvlc_instance_t* NewInstance(const LibVlcApi* vlc, int startMs, int endMs) {
  std::vector<std::string> args = {"--no-plugins-cache", "--no-spu", "--no-sub-autodetect-file"};
  char buffer[64];
  if (startMs > 0) {
    std::snprintf(buffer, sizeof buffer, "--start-time=%.3f", startMs / 1000.0);
    args.push_back(buffer);
  }
  if (endMs > 0) {
    std::snprintf(buffer, sizeof buffer, "--stop-time=%.3f", endMs / 1000.0);
    args.push_back(buffer);
  }
  // These pointers go into the strings of args, so they are collected only after the last
  // push_back, which could move the strings.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return vlc->new_instance(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

BEGIN_MESSAGE_MAP(VLCObject, CWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_MEDIA_NOTIFY, OnOpened)
END_MESSAGE_MAP()

libvlc_instance_t* VLCObject::SharedInstance() { return gShared; }

// The choice of instance rests on the adjusted range, not on the raw arguments. If libvlc does not
// load, vlc and instance stay null and Create answers false.
VLCObject::VLCObject(HWND owner, int startMs, int endMs, bool keepAspect)
    : MediaObject(owner), vlc(nullptr), range(AdjustClipRange(startMs, endMs)), keepAspect(keepAspect) {
  if (!LoadLibVlc()) return;
  vlc = LibVlc();
  if (range.Whole()) {
    if (!gShared) gShared = NewInstance(vlc, 0, 0);
    instance = gShared;
    // The destructor releases one reference whichever way the instance came, so a shared one needs
    // this extra count.
    if (instance) vlc->retain(instance);
  } else {
    instance = NewInstance(vlc, range.startMs, range.endMs);
  }
}

// Player and media go before the instance they were made from, and the window goes last because
// libvlc draws into it until the player has stopped.
VLCObject::~VLCObject() {
  Close();
  if (instance) vlc->release(instance);
  instance = nullptr;
  if (GetSafeHwnd()) {
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
}

bool VLCObject::Create(HWND parent, const RECT* rect, int id) {
  if (!instance) return false;
  LPCWSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
  if (CWnd::Create(windowClass, L"Tavro Media Player Object", WS_CHILD, CRect(0, 0, 0, 0),
                   CWnd::FromHandle(parent), 0))
    SetRect(rect, false);
  // The target window and id are set before the player is attached, because events may arrive from
  // then on.
  notifyWindow = parent;
  mediaId = id;
  return AttachPlayer();
}

int VLCObject::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  // Takes the sunken edge off, so the picture fills the whole window; SWP_FRAMECHANGED makes
  // Windows work out the frame again.
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return 0;
}

bool VLCObject::AttachPlayer() {
  if (!player) player = vlc->media_player_new(instance);
  if (!player) return false;
  eventManager = vlc->media_player_event_manager(player);
  if (eventManager)
    for (int event : kEvents) vlc->event_attach(eventManager, event, OnVlcEvent, this);
  vlc->media_player_set_hwnd(player, GetSafeHwnd());
  // With libvlc's own mouse and key handling off, input over the picture is left to the
  // application's windows.
  vlc->video_set_mouse_input(player, 0);
  vlc->video_set_key_input(player, 0);
  return true;
}

// Events are detached before the stop, so closing sends the frame no kMediaClose. Pointers are
// nulled as they are released, which lets StopAtEnd and the destructor both call this, even twice.
void VLCObject::Close() {
  if (!vlc) return;
  if (player) {
    if (eventManager)
      for (int event : kEvents) vlc->event_detach(eventManager, event, OnVlcEvent, this);
    eventManager = nullptr;
    vlc->media_player_stop(player);
    vlc->media_player_release(player);
    player = nullptr;
  }
  if (media) vlc->media_release(media);
  media = nullptr;
  state = kMediaStateStopped;
}

bool VLCObject::SetFile(CString path) {
  if (!vlc || !instance) return false;
  // This drops only the object's own reference; a player that still has the old media holds
  // another until it is given the new one.
  if (media) vlc->media_release(media);
  media = nullptr;
  clipPath = path;
  media = vlc->media_new_path(instance, MediaUtf8(path).c_str());
  if (!media) return false;
  if (player) {
    vlc->media_player_set_media(player, media);
  } else {
    player = vlc->media_player_new_from_media(media);
  }
  return true;
}

// Records a position and the clock time it was true at, the base from which GetPosition estimates.
// It is taken afresh after a start, a resume and a rate change. The player must exist.
void VLCObject::SyncNow() {
  syncPosition = static_cast<int>(vlc->media_player_get_time(player));
  syncClock = MediaClockNow();
}

// Answers 1 only when a fresh start was accepted. A resume, a clip already playing, a missing
// player and a refusal all give 0. On a resume, state stays paused until the Playing event, which
// reads it to tell a resume from a first start.
int VLCObject::Play() {
  if (!player) return 0;
  if (state == kMediaStatePaused) {
    vlc->media_player_set_pause(player, 0);
    SyncNow();
    return 0;
  }
  if (vlc->media_player_is_playing(player)) return 0;
  int result = vlc->media_player_play(player);
  SyncNow();
  return result == 0 ? 1 : 0;
}

int VLCObject::Stop() {
  if (!player) return 0;
  state = kMediaStateStopped;  // the Stopped event that follows was asked for
  vlc->media_player_stop(player);
  return 0;
}

int VLCObject::StopAtEnd() {
  if (player && vlc->media_player_get_state(player) == kVlcEnded) {
    // An ended libvlc player does not start again: a new one takes the clip.
    CString path = clipPath;
    Close();
    // The player comes before the file, so SetFile finds one already tied to the window and events
    // and just hands it the media. Nothing plays until the next Play, whose Playing event counts
    // as a first start because Close left state at stopped.
    AttachPlayer();
    SetFile(path);
    return 0;
  }
  return Stop();
}

void VLCObject::Pause() {
  if (!player) return;
  if (vlc->media_player_is_playing(player)) vlc->media_player_set_pause(player, 1);
  state = kMediaStatePaused;
}

// The answer is the media's MRL, in URL form, not the path given to SetFile; StopAtEnd reloads
// from clipPath for that reason.
CString VLCObject::GetFile() {
  if (!media) return CString();
  const char* mrl = vlc->media_get_mrl(media);
  return mrl ? MediaTextOfUtf8(mrl, std::strlen(mrl)) : CString();
}

// Asks libvlc itself rather than reading state, which follows events and requests. A player that
// has not started yet and one in error both come out as closed.
int VLCObject::GetState() {
  if (!player) return kMediaStateClosed;
  switch (vlc->media_player_get_state(player)) {
    case kVlcOpening:
      return kMediaStateWaiting;
    case kVlcBuffering:
      return kMediaStateBuffering;
    case kVlcPlaying:
      return kMediaStatePlaying;
    case kVlcPaused:
      return kMediaStatePaused;
    case kVlcStopped:
      return kMediaStateStopped;
    case kVlcEnded:
      return kMediaStateEnded;
    default:
      return kMediaStateClosed;
  }
}

// Restarts the count of finished plays, so a new limit applies from here on.
void VLCObject::SetRepeatCount(int count) {
  repeatCount = count;
  playCount = 0;
}

int VLCObject::GetVolume() { return player ? vlc->audio_get_volume(player) : 50; }

void VLCObject::SetVolume(int v) {
  if (player) vlc->audio_set_volume(player, v);
}

double VLCObject::GetRate() { return player ? vlc->media_player_get_rate(player) : 1.0; }

void VLCObject::SetRate(double r) {
  if (!player) return;
  vlc->media_player_set_rate(player, static_cast<float>(r));
  SyncNow();
}

void VLCObject::SetRect(const RECT* rect, bool) {
  if (!rect || !GetSafeHwnd()) return;
  MediaRect fitted{rect->left, rect->top, rect->right, rect->bottom};
  if (keepAspect && player)
    fitted = FitToAspect(fitted, vlc->video_get_width(player, 0), vlc->video_get_height(player, 0));
  SetWindowPos(nullptr, fitted.left, fitted.top, fitted.Width(), fitted.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The result is in the parent's client coordinates, the same ones SetRect takes, so OnOpened can
// feed it straight back.
void VLCObject::GetRect(RECT* out) {
  if (!out) return;
  *out = RECT{};
  if (!GetSafeHwnd()) return;
  GetWindowRect(out);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(out);
}

void VLCObject::Refresh(bool visible) {
  if (GetSafeHwnd()) ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

bool VLCObject::IsVisible() { return GetSafeHwnd() && IsWindowVisible(); }

void VLCObject::Seek(double seconds, bool) {
  if (!player) return;
  int ms = VlcSeekMs(seconds);
  // A segment's own instance plays only its range: the position is only estimated.
  if (range.Whole()) vlc->media_player_set_time(player, ms);
  // The requested time becomes the base of the estimate, because libvlc seeks asynchronously and
  // may still report the old time for a while.
  syncPosition = ms;
  syncClock = MediaClockNow();
}

double VLCObject::GetPosition() {
  if (!player) return 0.0;
  // libvlc's own time moves in coarse steps during playback, so a running clip is estimated from
  // the last sync; otherwise its reported time is used.
  if (vlc->media_player_is_playing(player))
    return VlcEstimatedPosition(syncPosition, syncClock, MediaClockNow(), vlc->media_player_get_rate(player));
  return vlc->media_player_get_time(player) / 1000.0;
}

// libvlc answers -1 when the mute state is unknown, which counts as not muted here.
bool VLCObject::IsMuted() { return player && vlc->audio_get_mute(player) == 1; }

void VLCObject::SetMute(bool mute) {
  if (player) vlc->audio_set_mute(player, mute ? 1 : 0);
}

bool VLCObject::GetDuration(double* out) {
  if (!media || !out) return false;
  long long ms = vlc->media_get_duration(media);
  if (ms < 0) return false;  // not known yet
  *out = ms / 1000.0;
  return true;
}

// Posting does not wait. A send from libvlc's thread could deadlock with a window thread that is
// inside a libvlc call waiting for that thread.
void VLCObject::Post(HWND window, int code, LPARAM value) {
  HWND notify = notifyWindow;
  if (notify && ::IsWindow(notify) && window) ::PostMessageW(window, WM_MEDIA_NOTIFY, code, value);
}

void VLCObject::OnVlcEvent(const libvlc_event_t* event, void* data) {
  auto* self = static_cast<VLCObject*>(data);
  if (!event || !self) return;
  HWND notify = self->notifyWindow;
  switch (event->type) {
    case kVlcEventPlaying: {
      // The exchange reads the old state and sets the new one in a single step, so a pause or stop
      // from the window's thread cannot fall between the two.
      int old = self->state.exchange(kMediaStatePlaying);
      if (old == kMediaStatePaused) {
        self->Post(notify, kMediaPlaying, self->mediaId);
      } else {
        // The volume and the picture's fit need the window's thread: 205 goes there first.
        self->Post(self->m_hWnd, kMediaOpened, self->mediaId);
      }
      break;
    }
    case kVlcEventPaused:
      self->state = kMediaStatePaused;
      self->Post(notify, kMediaPaused, self->mediaId);
      break;
    case kVlcEventStopped:
      if (self->state != kMediaStateStopped) self->Post(notify, kMediaClose, self->mediaId);
      break;
    case kVlcEventEndReached: {
      int plays = self->playCount;
      // The count goes through a plain int because the function takes an int pointer and playCount
      // is atomic.
      bool closes = EndOfMediaCloses(self->repeatCount, &plays);
      self->playCount = plays;
      // Posted messages keep their order, so the frame handles the end of the clip before the
      // close that may follow.
      self->Post(notify, kMediaEnded, self->mediaId);
      if (closes) self->Post(notify, kMediaClose, 0);
      break;
    }
    default:
      break;
  }
}

// Runs on the window's thread. The picture's size may be unknown when the window is first placed,
// so the current rectangle is fitted again here before the frame is told.
LRESULT VLCObject::OnOpened(WPARAM code, LPARAM) {
  if (static_cast<int>(code) != kMediaOpened) return 0;
  HWND notify = notifyWindow;
  if (!notify || !::IsWindow(notify)) return 0;
  if (player) vlc->audio_set_volume(player, 100);
  if (keepAspect) {
    RECT rect;
    GetRect(&rect);
    SetRect(&rect, false);
  }
  ::SendMessageW(notify, WM_MEDIA_NOTIFY, kMediaOpened, mediaId);
  return 0;
}

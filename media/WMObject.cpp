/*
 * Plays a clip through the system's media control, hosted in a child window and driven over COM.
 * Create builds the chain in order: host window, control, player interface, event sink, then the
 * settings and controls interfaces that the later methods use. Those methods answer a default or
 * do nothing when their interface is missing, so an object whose Create failed can still be called
 * and destroyed. The sink carries the control's events to the frame and also holds the repeat
 * limit, the play duration and the last reported state. Close takes the chain down, events first.
 */
#include "media/WMObject.h"

#include <wmp.h>

#include <cwchar>

#include "media/CWMPEventDispatch.h"
#include "media/MediaAspect.h"
#include "media/MediaClipFile.h"
#include "media/MediaLevels.h"
#include "media/MediaText.h"
#include "media/MediaTrace.h"

using namespace kv::media;

namespace {

// The player interface the control is asked for first ({0E6B01D1-...}); this build's headers
// do not declare it. The control's own player interface and the older one follow it.
struct IWMPPlayer2Interface : public IWMPCore {
  // Calls go by position in the interface's table, so these methods must keep this order and
  // number, including the ones not called here. Dropping or moving one would send later calls to
  // the wrong method.
  virtual HRESULT STDMETHODCALLTYPE get_enabled(VARIANT_BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_enabled(VARIANT_BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_fullScreen(VARIANT_BOOL* full) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_fullScreen(VARIANT_BOOL full) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_enableContextMenu(VARIANT_BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_enableContextMenu(VARIANT_BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_uiMode(BSTR mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_uiMode(BSTR* mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_stretchToFit(VARIANT_BOOL* stretch) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_stretchToFit(VARIANT_BOOL stretch) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_windowlessVideo(VARIANT_BOOL* windowless) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_windowlessVideo(VARIANT_BOOL windowless) = 0;
};

// Each id must stay paired with the interface type that Player casts its answer to.
const IID kIidPlayer2 = {0x0e6b01d1, 0xd407, 0x4c85, {0xbf, 0x5f, 0x1c, 0x01, 0xf6, 0x15, 0x02, 0x80}};
const IID kIidPlayer4 = {0x6c497d62, 0x8919, 0x413c, {0x82, 0xdb, 0xe9, 0x35, 0xfb, 0x3e, 0xc5, 0x84}};
const IID kIidPlayer = {0x6bf52a4f, 0x394a, 0x11d3, {0xb1, 0x53, 0x00, 0xc0, 0x4f, 0x79, 0xfa, 0xa6}};

// The media control, and the older media player control when it is missing.
constexpr const wchar_t* kControlNames[] = {L"{6BF52A52-394A-11d3-B153-00C04F79FAA6}",
                                            L"{22D6F312-B0F6-11D0-94AB-0080C74C7E95}"};

// PictureSize and GetDuration read the current media only in this open state; before it, both
// answer unknown.
constexpr WMPOpenState kMediaOpen = wmposMediaOpen;  // 13

// Takes the pointer by reference and nulls it, so a second release does nothing.
template <class T>
void ReleaseInterface(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// A BSTR for the length of a call.
class BstrText {
public:
  // Null text or a failed allocation leaves value null, which Made reports; freeing null is
  // allowed.
  explicit BstrText(const wchar_t* text) : value(::SysAllocString(text)) {}
  ~BstrText() { ::SysFreeString(value); }
  // A copy would free the same string twice.
  BstrText(const BstrText&) = delete;
  BstrText& operator=(const BstrText&) = delete;
  operator BSTR() const { return value; }
  bool Made() const { return value != nullptr; }

private:
  BSTR value;
};

// Takes over the string and frees it, so callers must not use it afterwards. Null gives an empty
// text.
std::wstring TakeText(BSTR text) {
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return out;
}

// A setting the control does not have (it answers E_NOTIMPL) is no failure: the control plays
// without it.
bool Configured(HRESULT hr) { return SUCCEEDED(hr) || hr == E_NOTIMPL; }

}  // namespace

// The player interface in whichever version the control answered, under one counted reference.
struct WMObject::Player {
  // Held as the base interface that the three versions share. Methods outside that base need a
  // cast back to the exact type, chosen by version.
  IWMPCore* core = nullptr;
  int version = 0;  // 2, 4 or 1

  // The first interface the control answers wins, and the reference from QueryInterface is the one
  // kept. If none answers, core stays null and version 0, and Create fails on that.
  explicit Player(IUnknown* control) {
    const struct {
      const IID* iid;
      int version;
    } asks[] = {{&kIidPlayer2, 2}, {&kIidPlayer4, 4}, {&kIidPlayer, 1}};
    for (const auto& ask : asks) {
      void* p = nullptr;
      if (SUCCEEDED(control->QueryInterface(*ask.iid, &p)) && p) {
        switch (ask.version) {
          case 2:
            // p is untyped, so it must first be cast to the very interface that was asked for; the
            // step to the base then follows from that type.
            core = static_cast<IWMPPlayer2Interface*>(p);
            break;
          case 4:
            core = static_cast<IWMPPlayer4*>(p);
            break;
          default:
            core = static_cast<IWMPPlayer*>(p);
            break;
        }
        version = ask.version;
        return;
      }
    }
  }
  ~Player() { ReleaseInterface(core); }

  // The called methods are declared separately in each player interface, not in the shared base,
  // so call is a generic lambda that is given the exact type. Without an interface the answer is
  // E_NOINTERFACE, which Configured counts as a failure.
  template <class Call>
  HRESULT OnPlayer(Call call) {
    switch (version) {
      case 2:
        return call(static_cast<IWMPPlayer2Interface*>(core));
      case 4:
        return call(static_cast<IWMPPlayer4*>(core));
      case 1:
        return call(static_cast<IWMPPlayer*>(core));
      default:
        return E_NOINTERFACE;
    }
  }
  HRESULT PutStretchToFit(VARIANT_BOOL stretch) {
    if (version == 2) return static_cast<IWMPPlayer2Interface*>(core)->put_stretchToFit(stretch);
    if (version == 4) return static_cast<IWMPPlayer4*>(core)->put_stretchToFit(stretch);
    return E_NOTIMPL;  // the older player interface has no such setting
  }
  HRESULT PutUiMode(const wchar_t* mode) {
    BstrText text(mode);
    if (!text.Made()) return E_OUTOFMEMORY;
    return OnPlayer([&](auto* p) { return p->put_uiMode(text); });
  }
};

WMObject::WMObject(HWND owner, bool keepAspect) : MediaObject(owner), keepAspect(keepAspect) {}

// The control is let go while its host window still exists. The handle is checked because the
// window may already have gone with its parent.
WMObject::~WMObject() {
  Close();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

CWMPEventDispatch* WMObject::Sink() const { return sink; }

bool WMObject::Create(HWND parent, const RECT* rect, int mediaId) {
  const RECT at = rect ? *rect : RECT{0, 0, 0, 0};
  // The host window comes first because the control is created inside it. On this and later
  // failures whatever was made stays in the members, for Close and the destructor to clean up.
  if (!ATL::CAxWindowT<ATL::CWindow>::Create(parent, at, nullptr, WS_CHILD)) return false;
  bool made = false;
  for (const wchar_t* name : kControlNames)
    if (!made) made = SUCCEEDED(CreateControl(name));
  if (!made) return false;
  IUnknown* control = nullptr;
  if (FAILED(QueryControl(IID_IUnknown, reinterpret_cast<void**>(&control))) || !control) return false;
  player = new Player(control);
  bool ok = player->core != nullptr;
  if (ok && SUCCEEDED(ATL::CComObject<CWMPEventDispatch>::CreateInstance(&sink))) {
    // CreateInstance hands back an object with a count of zero; this adds the reference that Close
    // releases.
    sink->AddRef();
    sink->player = player->core;
    // The frame's window receives the codes. SetFile and Close silence the sink by clearing this
    // field.
    sink->targetWindow = parent;
    sink->hostWindow = m_hWnd;
    sink->value = mediaId;
  } else {
    ok = false;
  }
  // The control's events: its vtable interface, else its dispatch interface.
  IConnectionPointContainer* points = nullptr;
  if (ok &&
      SUCCEEDED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
    // A failed lookup leaves connection null, so when neither event interface is found the test
    // below turns ok false.
    if (FAILED(points->FindConnectionPoint(kIidWmpEvents, &connection)))
      points->FindConnectionPoint(kDiidWmpOcxEvents, &connection);
    points->Release();
  }
  // The double cast picks one definite base of the sink to pass as its IUnknown. The cookie that
  // comes back is needed to unsubscribe in Close.
  ok =
      ok && connection &&
      SUCCEEDED(connection->Advise(static_cast<IWMPEvents*>(static_cast<CWMPEventDispatch*>(sink)), &cookie));
  control->Release();
  if (!ok) return false;

  // The control shows a bare picture: no buttons, stretched video, no context menu and no input of
  // its own. The older player interface has no stretch setting and answers E_NOTIMPL, which
  // Configured lets pass.
  ok = Configured(player->PutUiMode(L"none")) && Configured(player->PutStretchToFit(VARIANT_TRUE)) &&
       Configured(player->OnPlayer([](auto* p) { return p->put_enableContextMenu(VARIANT_FALSE); })) &&
       Configured(player->OnPlayer([](auto* p) { return p->put_enabled(VARIANT_FALSE); }));
  if (ok && SUCCEEDED(player->core->get_settings(&settings)) && settings)
    ok = Configured(settings->put_enableErrorDialogs(VARIANT_TRUE));
  else
    ok = false;
  ok = ok && SUCCEEDED(player->core->get_controls(&controls)) && controls;
  return ok;
}

// Unsubscribing comes first, so nothing the control does while closing reaches the frame. The sink
// is also cut off by hand, since someone else may still hold a reference to it. Works after a
// partly failed Create and when called twice.
void WMObject::Close() {
  if (connection) {
    if (cookie) connection->Unadvise(cookie);
    cookie = 0;
    ReleaseInterface(connection);
  }
  if (sink) {
    sink->targetWindow = nullptr;
    sink->player = nullptr;
    sink->Release();
    sink = nullptr;
  }
  ReleaseInterface(controls);
  ReleaseInterface(settings);
  if (player) {
    // The control is told to close while the player reference is still held; deleting player then
    // releases it.
    if (player->core) player->core->close();
    delete player;
    player = nullptr;
  }
}

bool WMObject::SetFile(CString path) {
  fileError.clear();
  if (!player) {
    fileError = "the clip has no control";
    return false;
  }
  // The control renders in the window's thread: a cut MP4 is refused before it sees it.
  if (!ClipFileMayRender(std::wstring(static_cast<LPCWSTR>(path)), &fileError)) {
    MediaTrace("WMObject: %s not opened: %s\n", MediaUtf8(path).c_str(), fileError.c_str());
    return false;
  }
  BstrText url(static_cast<LPCWSTR>(path));
  if (!url.Made()) {
    fileError = "the control did not take the clip";
    return false;
  }
  // The control may start a clip by itself as it takes it (Wine's does so at once, inside
  // put_URL): what it reports until it is stopped again is not the frame's.
  const HWND target = sink ? sink->targetWindow : nullptr;
  if (sink) sink->targetWindow = nullptr;
  const bool taken = SUCCEEDED(player->core->put_URL(url));
  if (taken) {
    // GetState falls back on this value, so a start made by the control itself must not linger in
    // it.
    if (sink) sink->state.lastState = kMediaStateStopped;
    if (controls) controls->stop();
  }
  // Restored whether or not the clip was taken; otherwise the frame would hear nothing more from
  // this control.
  if (sink) sink->targetWindow = target;
  if (!taken) fileError = "the control did not take the clip";  // the previous clip stays
  return taken;
}

// 1 means the control accepted the request, not that the clip is already playing.
int WMObject::Play() { return controls && SUCCEEDED(controls->play()) ? 1 : 0; }

int WMObject::Stop() {
  if (controls) controls->stop();
  return 0;
}

int WMObject::StopAtEnd() {
  // Set by hand so that GetState's fallback answers stopped even if the control reports nothing
  // for this stop.
  if (sink) sink->state.lastState = kMediaStateStopped;
  if (controls) controls->stop();
  return 0;
}

void WMObject::Pause() {
  if (controls) controls->pause();
}

CString WMObject::GetFile() {
  BSTR url = nullptr;
  if (!player || FAILED(player->core->get_URL(&url))) return CString();
  return CString(TakeText(url).c_str());
}

int WMObject::GetState() {
  WMPPlayState state = wmppsUndefined;
  if (!player) return kMediaStateClosed;
  // The control's numbers are passed on unchanged: stopped is 1, paused 2 and playing 3, as
  // MediaWMPlayer compares them.
  if (SUCCEEDED(player->core->get_playState(&state))) return static_cast<int>(state);
  // A control that does not answer its state (Wine's) has reported it through its events.
  return sink ? sink->state.lastState : kMediaStateClosed;
}

// The limit lives in the sink, so it has to be set after Create; before that the call has no
// effect.
void WMObject::SetRepeatCount(int count) {
  if (sink) sink->state.repeatLimit = count;
}

void WMObject::SetPlayDuration(double seconds) {
  if (sink) sink->playDuration = seconds;
}

int WMObject::GetVolume() {
  LONG volume = 0;
  if (!settings || FAILED(settings->get_volume(&volume))) return 0;
  return static_cast<int>(volume);
}

void WMObject::SetVolume(int volume) {
  if (settings) settings->put_volume(volume);
}

double WMObject::GetRate() {
  double rate = 1.0;
  if (!settings || FAILED(settings->get_rate(&rate))) return 1.0;
  return rate;
}

void WMObject::SetRate(double rate) {
  if (settings) settings->put_rate(rate);
}

// Sound without a picture has a size of 0 by 0, which counts as unknown, so SetRect then uses the
// rectangle as given. Both outputs are zero whenever the answer is false.
bool WMObject::PictureSize(int* width, int* height) {
  *width = *height = 0;
  WMPOpenState open = wmposUndefined;
  if (!player || FAILED(player->core->get_openState(&open)) || open != kMediaOpen) return false;
  IWMPMedia* media = nullptr;
  if (FAILED(player->core->get_currentMedia(&media)) || !media) return false;
  LONG w = 0, h = 0;
  const bool known =
      SUCCEEDED(media->get_imageSourceWidth(&w)) && SUCCEEDED(media->get_imageSourceHeight(&h));
  media->Release();
  if (!known || w <= 0 || h <= 0) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

void WMObject::SetRect(const RECT* rect, bool repaint) {
  if (!rect || !m_hWnd) return;
  int w = 0, h = 0;
  const bool sized = keepAspect && PictureSize(&w, &h);
  MediaRect r;
  r.left = rect->left, r.top = rect->top, r.right = rect->right, r.bottom = rect->bottom;
  if (sized) r = FitToAspect(r, w, h);
  // The host must be moved before the control's window is measured, since that window is sized
  // from it.
  MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint ? TRUE : FALSE);
  if (!sized) return;
  // The control's own window may come out lower or narrower than its host.
  HWND child = GetWindow(GW_CHILD);
  RECT inner;
  if (!child || !::GetClientRect(child, &inner)) return;
  // With a host of 640 by 360 and a control window of 640 by 340, 340 is less than 360, so the
  // rectangle is grown and the host moved a second time. A control window that fills the host ends
  // it here.
  if (inner.bottom - inner.top < r.Height() || inner.right - inner.left < r.Width()) {
    r = GrowForControlChild(r, w, h);
    MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint ? TRUE : FALSE);
  }
}

void WMObject::GetRect(RECT* out) {
  if (!out) return;
  *out = RECT{};
  if (!m_hWnd) return;
  GetWindowRect(out);
  // Turns screen coordinates into the parent's, treating the rectangle as its two corner points,
  // so the result fits SetRect.
  if (HWND parent = GetParent()) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(out), 2);
}

void WMObject::Refresh(bool visible) {
  if (m_hWnd) ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

bool WMObject::IsVisible() { return m_hWnd && IsWindowVisible(); }

void WMObject::Seek(double seconds, bool refreshWhenPaused) {
  if (!controls) return;
  controls->put_currentPosition(seconds);
  // A paused control may go on showing the old picture after a move; a brief play and pause makes
  // it draw the new position.
  if (refreshWhenPaused && GetState() == kMediaStatePaused) {
    controls->play();
    controls->pause();
  }
}

double WMObject::GetPosition() {
  double seconds = 0;
  if (!controls || FAILED(controls->get_currentPosition(&seconds))) return 0.0;
  return seconds;
}

bool WMObject::IsMuted() {
  VARIANT_BOOL muted = VARIANT_FALSE;
  return settings && SUCCEEDED(settings->get_mute(&muted)) && muted != VARIANT_FALSE;
}

void WMObject::SetMute(bool mute) {
  if (settings) settings->put_mute(mute ? VARIANT_TRUE : VARIANT_FALSE);
}

// Mode 0 hides the control's buttons, 1 shows the small set and other values the full set.
// Failures are ignored, as the clip plays without them.
void WMObject::SetControlsMode(int mode) {
  if (!player) return;
  if (mode == 0) {
    player->PutUiMode(L"none");
  } else if (mode == 1) {
    player->PutUiMode(L"mini");
    player->PutStretchToFit(VARIANT_TRUE);
  } else {
    player->PutUiMode(L"full");
  }
}

bool WMObject::GetDuration(double* out) {
  if (!out || !player) return false;
  WMPOpenState open = wmposUndefined;
  if (FAILED(player->core->get_openState(&open)) || open != kMediaOpen) return false;
  IWMPMedia* media = nullptr;
  if (FAILED(player->core->get_currentMedia(&media)) || !media) return false;
  // Starting at -1 keeps a length that was not filled in from passing as known, while 0 is
  // accepted. out is written only when the length is known.
  double seconds = -1;
  const bool known = SUCCEEDED(media->get_duration(&seconds)) && seconds >= 0;
  media->Release();
  if (known) *out = seconds;
  return known;
}

std::wstring WMObject::VersionInfo() {
  BSTR text = nullptr;
  if (!player || FAILED(player->core->get_versionInfo(&text))) return std::wstring();
  return TakeText(text);
}

int GetWmpVersion(HWND parent) {
  static int version = -1;
  if (version >= 0) return version;
  // Set before the probe is made, so a failure is remembered as 0 and not tried again, and a call
  // that arrives during the probe gets 0 instead of starting another.
  version = 0;
  auto* probe = new WMObject(parent, false);
  const RECT none = {0, 0, 0, 0};
  // The result is not needed: VersionInfo answers as soon as a player interface was found, even if
  // a later step of Create failed, and gives empty text otherwise.
  probe->Create(parent, &none, 0);
  if (probe->m_hWnd) probe->ShowWindow(SW_HIDE);
  version = WmpVersionTimesTen(probe->VersionInfo());  // 0 without a control
  delete probe;                                        // closes the control and destroys its host window
  return version;
}

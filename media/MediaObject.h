// A media back end: one clip played in a child window of the clip's frame, reporting to that
// frame with WM_USER+100 and the media codes. The frame and its tool bar use only these
// operations; the player chooses and makes the back end (MediaBackendChoice) and the frame owns
// it from then on.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"

// The message between back ends, media frames, tool bars and the page host.
constexpr UINT WM_MEDIA_NOTIFY = WM_USER + 100;

// The codes of WM_MEDIA_NOTIFY (first parameter).
enum MediaNotifyCode : int {
  kMediaShowToolbar = 180,
  kMediaHideToolbar = 181,
  kMediaFloatingClosed = 182,
  kMediaMoved = 183,
  kMediaStopped = 184,
  kMediaBeforeSegment = 185,
  kMediaPlace = 191,
  kMediaSegmentLeft = 192,
  kMediaSegmentEntered = 193,
  kMediaLeaveFullScreen = 199,
  kMediaEnterFullScreen = 200,
  kMediaPlaying = 201,
  kMediaPaused = 202,
  kMediaFadeOutTick = 203,
  kMediaFadeInTick = 204,
  kMediaOpened = 205,
  kMediaEnded = 206,
  kMediaSegmentBoundary = 249,
  kMediaRangeEnd = 250,
  kMediaClose = 251,
  kMediaPlayRequest = 252,
  kMediaPauseRequest = 253,
  kMediaStart = 254,
  kMediaRelayout = 260,
};

// The play states a back end answers, numbered as the media control's.
enum MediaPlayState : int {
  kMediaStateClosed = 0,
  kMediaStateStopped = 1,
  kMediaStatePaused = 2,
  kMediaStatePlaying = 3,
  kMediaStateBuffering = 6,
  kMediaStateWaiting = 7,
  kMediaStateEnded = 8,
  kMediaStateReady = 10,
};

// Notifications go only to a window that still exists.
inline bool MediaWindowAlive(HWND window) { return window && ::IsWindow(window); }

class MediaObject {
public:
  explicit MediaObject(HWND owner) : ownerWindow(owner) {}
  MediaObject(const MediaObject&) = delete;
  MediaObject& operator=(const MediaObject&) = delete;
  virtual ~MediaObject() = default;

  // A hidden child of parent at rect (parent client coordinates); parent becomes the notify
  // window and mediaId the second parameter of the notifications.
  virtual bool Create(HWND parent, const RECT* rect, int mediaId) = 0;
  virtual void Close() = 0;
  virtual bool SetFile(CString path) = 0;
  virtual int Play() = 0;
  virtual int Stop() = 0;
  // Stops so that the next Play starts the clip again, also after its end.
  virtual int StopAtEnd() = 0;
  virtual void Pause() = 0;
  virtual CString GetFile() = 0;
  virtual int GetState() = 0;
  // 0 or less: without end. Resets the play count.
  virtual void SetRepeatCount(int count) = 0;
  virtual void SetPlayDuration(double seconds) = 0;
  virtual int GetMaxVolume() = 0;
  virtual int GetVolume() = 0;
  virtual void SetVolume(int volume) = 0;
  virtual double GetRate() = 0;
  virtual void SetRate(double rate) = 0;
  virtual void SetStretch(bool flag) {}
  virtual void SetRect(const RECT* rect, bool repaint) = 0;
  virtual void GetRect(RECT* out) = 0;
  virtual void Refresh(bool visible) = 0;
  virtual bool IsVisible() = 0;
  virtual void Seek(double seconds, bool refreshWhenPaused) = 0;
  virtual double GetPosition() = 0;
  virtual bool IsMuted() = 0;
  virtual void SetMute(bool mute) = 0;
  virtual void SetControlsMode(int mode) = 0;
  virtual bool GetDuration(double* out) = 0;
  virtual void RefreshAfterResize() {}

protected:
  HWND ownerWindow;
};

// The back end that plays sound through a DirectShow filter graph in the viewer's own process:
// used for hidden MP3 clips without controls. Its window is only the graph's event target. Volume
// 0-100 on a logarithmic scale (60 dB per decade below full volume).
#pragma once

#include "media/MediaLevels.h"
#include "media/MediaObject.h"
#include "platform/mfc/window/CWnd.h"

// DirectShow's interfaces; only MP3Object.cpp includes the system's header, whose macros clash
// with the class library's names.
struct IGraphBuilder;
struct IMediaControl;
struct IMediaEventEx;
struct IBasicAudio;
struct IMediaSeeking;
struct IMediaPosition;

class MP3Object : public CWnd, public MediaObject {
public:
  // The segment range to play in ms (0 and 0: the whole clip); a start below 100 ms is 0 and an
  // end from 1 to 99 ms is 100.
  MP3Object(HWND owner, int startMs, int endMs);
  ~MP3Object() override;

  bool Create(HWND parent, const RECT* rect, int mediaId) override;
  void Close() override;
  bool SetFile(CString path) override;
  int Play() override;
  int Stop() override;
  int StopAtEnd() override;
  void Pause() override;
  CString GetFile() override { return clipPath; }
  int GetState() override { return state; }
  void SetRepeatCount(int count) override;
  void SetPlayDuration(double) override {}
  int GetMaxVolume() override { return 100; }
  int GetVolume() override { return volume; }
  void SetVolume(int volume) override;
  double GetRate() override;
  void SetRate(double rate) override;
  void SetRect(const RECT* rect, bool repaint) override;
  void GetRect(RECT* out) override;
  void Refresh(bool visible) override;
  bool IsVisible() override;
  void Seek(double seconds, bool refreshWhenPaused) override;
  double GetPosition() override;
  bool IsMuted() override { return muted; }
  void SetMute(bool mute) override;
  void SetControlsMode(int) override {}
  bool GetDuration(double* out) override;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg LRESULT OnGraphEvent(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  void ReleaseGraph();
  // The sync position moved on by the time played at the rate, when playing.
  void AdvanceSync();

  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  IBasicAudio* audio = nullptr;
  IMediaSeeking* seeking = nullptr;
  IMediaPosition* position = nullptr;
  bool opened = false;
  long long duration = 0;  // 100-nanosecond units
  bool muted = false;
  int volume = 100;
  double rate = 1.0;
  double syncPosition = 0;  // seconds
  long syncClock = 0;       // ms
  int repeatCount = 1;
  int playCount = 0;
  int state = kMediaStateClosed;
  kv::media::ClipRange range;
  CString clipPath;
  HWND notifyWindow = nullptr;
  int mediaId = 0;
};

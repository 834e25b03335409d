// The back end over libvlc, loaded at run time (LibVlc.h): a child window that libvlc draws into,
// one media player, and libvlc's events, which arrive on libvlc's own threads and are only posted
// on as window messages. Constructed only after LoadLibVlc answered true.
#pragma once

#include <atomic>

#include "media/LibVlc.h"
#include "media/MediaLevels.h"
#include "media/MediaObject.h"
#include "platform/mfc/window/CWnd.h"

class VLCObject : public CWnd, public MediaObject {
public:
  // startMs and endMs: the segment range (0 and 0: the whole clip, on the process's shared libvlc
  // instance; a range gets an instance of its own that starts and stops there).
  VLCObject(HWND owner, int startMs, int endMs, bool keepAspect);
  ~VLCObject() override;

  bool Create(HWND parent, const RECT* rect, int mediaId) override;
  void Close() override;
  bool SetFile(CString path) override;
  int Play() override;
  int Stop() override;
  int StopAtEnd() override;
  void Pause() override;
  CString GetFile() override;
  int GetState() override;
  void SetRepeatCount(int count) override;
  void SetPlayDuration(double) override {}
  int GetMaxVolume() override { return 100; }
  int GetVolume() override;
  void SetVolume(int volume) override;
  double GetRate() override;
  void SetRate(double rate) override;
  void SetStretch(bool flag) override { keepAspect = flag; }
  void SetRect(const RECT* rect, bool repaint) override;
  void GetRect(RECT* out) override;
  void Refresh(bool visible) override;
  bool IsVisible() override;
  void Seek(double seconds, bool refreshWhenPaused) override;
  double GetPosition() override;
  bool IsMuted() override;
  void SetMute(bool mute) override;
  void SetControlsMode(int) override {}
  bool GetDuration(double* out) override;

  // The instance every whole-clip object shares (made on first need), for tests.
  static libvlc_instance_t* SharedInstance();

protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg LRESULT OnOpened(WPARAM code, LPARAM value);
  DECLARE_MESSAGE_MAP()

private:
  static void OnVlcEvent(const libvlc_event_t* event, void* self);
  bool AttachPlayer();
  void Post(HWND window, int code, LPARAM value);
  void SyncNow();

  const LibVlcApi* vlc;
  std::atomic<int> repeatCount{1};
  std::atomic<int> playCount{0};
  std::atomic<int> state{kMediaStateClosed};
  int syncPosition = 0;  // ms
  long syncClock = 0;    // ms
  kv::media::ClipRange range;
  libvlc_instance_t* instance = nullptr;
  libvlc_media_player_t* player = nullptr;
  libvlc_media_t* media = nullptr;
  libvlc_event_manager_t* eventManager = nullptr;
  bool keepAspect;
  CString clipPath;
  std::atomic<HWND> notifyWindow{nullptr};
  int mediaId = 0;
};

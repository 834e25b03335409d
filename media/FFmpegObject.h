// The back end that plays a clip through the media server: a hidden child frame window that the
// server renders into and posts its codes to, and one server player driven over the process's
// pipe (MediaServer.h). Volume 0-200, rate 0.5-2.0 in steps of 0.01.
#pragma once

#include <cstdint>
#include <string>

#include "media/MediaObject.h"
#include "platform/mfc/window/CFrameWnd.h"

class FFmpegObject : public CFrameWnd, public MediaObject {
public:
  // The two values in the middle are not used (the server takes no segment range).
  FFmpegObject(HWND owner, int unusedStart, int unusedEnd, bool stretch);
  ~FFmpegObject() override;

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
  int GetMaxVolume() override { return 200; }
  int GetVolume() override { return volume; }
  void SetVolume(int volume) override;
  double GetRate() override { return rate; }
  void SetRate(double rate) override;
  void SetStretch(bool flag) override;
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
  void RefreshAfterResize() override;

  // The server's position in ms ("SEEK|id"), 0 unless opened with a server player.
  int QueryServerPosition();
  uint32_t PlayerId() const { return playerId; }

protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg LRESULT OnServerNotify(WPARAM code, LPARAM value);
  afx_msg void OnPaint();
  // Owned by the frame, which deletes it: the window's end must not delete it again.
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  bool HasServerPlayer() const;
  int Request(const std::string& command);
  void SyncTo(int positionMs);

  uint32_t playerId = 0;
  bool opened = false;
  int duration = 0;  // ms
  bool muted = false;
  int volume = 100;
  double rate = 1.0;
  bool stretch;
  int repeatCount = 1;
  int playCount = 0;
  int state = kMediaStateClosed;
  int syncPosition = 0;  // ms
  long syncClock = 0;    // ms
  int start = 0, end = 0;
  CString clipPath;
  HWND notifyWindow = nullptr;
  int mediaId = 0;
};

// The audio and video player: a media frame (CMediaFrame) holding the clip's back end (the media server,
// DirectShow or libvlc, chosen from the probe's results and the play record), placed by the
// record's window type. The frame runs the clip's playback on the media codes and tells the host.
#pragma once

#include "media/IMediaPlayer.h"

class MediaObject;
class CMediaFrame;

class MediaWMPlayer : public IMediaPlayer {
public:
  using IMediaPlayer::IMediaPlayer;
  ~MediaWMPlayer() override;

  bool Create(CWnd* parent, int left, int top, int right, int bottom) override;
  bool Load() override;
  bool IsReady() override { return true; }
  void SetRect(RECT rect) override;
  void Show(bool show, bool keepPlaying) override;
  void Seek(double seconds) override;
  double GetPosition() override;
  double GetDuration() override;
  int GetVolume() override;
  void SetVolume(int volume) override;
  double GetRate() override;
  void SetRate(double rate) override;
  bool IsPlaying() override { return GetMediaState() == 3; }
  bool IsPaused() override { return GetMediaState() == 2; }
  bool IsStopped() override { return GetMediaState() == 1; }
  void Play() override;
  void Stop() override;
  void Pause() override;
  bool IsVisible() override;
  CWnd* GetHostWindow() override;
  bool RunScript(CString text) override;
  // The back end's play state, -1 without one.
  virtual int GetMediaState();

  MediaObject* Backend() const { return backend; }
  // The frame's window was destroyed (with its parent, for example): the frame and the back end
  // are gone.
  void FrameGone() { frame = nullptr, backend = nullptr; }

private:
  MediaObject* backend = nullptr;  // owned by the frame
  CMediaFrame* frame = nullptr;
};

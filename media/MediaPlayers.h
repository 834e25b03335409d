// The player families of the media subsystem and their factories: audio and video in a media
// frame (MediaWMPlayer), Flash movies (MediaSWFPlayer), zip-packaged HTML pages
// (MediaHTMLPlayer) and frame animations (MediaAnimationPlayer).
#pragma once

#include "media/IMediaPlayer.h"

class MediaObject;

IMediaPlayer* NewMediaWMPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect);
IMediaPlayer* NewMediaSWFPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect);
IMediaPlayer* NewMediaHTMLPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect);
IMediaPlayer* NewMediaAnimationPlayer(MediaPlayParams* params, CWnd* parent, const RECT* rect);

// Flash movies play in the Flash control's host; until this build has one, Create fails and the
// factory says so.
class MediaSWFPlayer : public IMediaPlayer {
public:
  using IMediaPlayer::IMediaPlayer;
  bool Create(CWnd* parent, int left, int top, int right, int bottom) override { return false; }
  bool Load() override { return true; }
  bool IsReady() override { return true; }
  void SetRect(RECT) override {}
  void Show(bool, bool) override {}
  double GetPosition() override { return 0.0; }
  bool IsPlaying() override { return false; }
  void Play() override {}
  void Stop() override {}
  void Pause() override {}
  bool IsVisible() override { return false; }
};

// Zip-packaged HTML pages play in the web dialog; until this build has one, Create fails and the
// factory says so.
class MediaHTMLPlayer : public MediaSWFPlayer {
public:
  using MediaSWFPlayer::MediaSWFPlayer;
};

// Frame animations. Until the animation clip exists the player loads nothing; it keeps its play
// state, visibility, rectangle and rotation, so the link layer drives it like any other.
class MediaAnimationPlayer : public IMediaPlayer {
public:
  using IMediaPlayer::IMediaPlayer;
  bool Create(CWnd* parent, int left, int top, int right, int bottom) override;
  bool Load() override { return true; }
  bool IsReady() override { return true; }
  void SetRect(RECT r) override { rect = r; }
  void SetRotation(int degrees) override { rotation = degrees; }
  bool IsDrawnOnPage() override;
  void Show(bool show, bool keepPlaying) override { visible = show; }
  double GetPosition() override { return 0.0; }
  bool IsPlaying() override { return playState == 1; }
  void Play() override { playState = 1; }
  void Stop() override { playState = 0; }
  void Pause() override { playState = 2; }
  bool IsVisible() override { return visible; }

  RECT rect = {0, 0, 0, 0};
  bool visible = false;
  int playState = 0;  // 0 stopped, 1 playing, 2 paused
  int rotation = 0;
};

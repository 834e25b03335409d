// A media player: the object that shows one clip of a page, whatever its kind. The link layer,
// the book's actions, the player manager and the media windows start, stop, place and query
// players only through this interface. Every player is bound to the clip's play record, which it
// does not own.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"

class CWnd;
class MediaPlayParams;
namespace Gdiplus {
class Graphics;
}

class IMediaPlayer {
public:
  explicit IMediaPlayer(MediaPlayParams* params) : params(params) {}
  IMediaPlayer(const IMediaPlayer&) = delete;
  IMediaPlayer& operator=(const IMediaPlayer&) = delete;
  virtual ~IMediaPlayer() = default;

  // Makes the player's windows in or over parent; the rectangle in parent's client coordinates.
  virtual bool Create(CWnd* parent, int left, int top, int right, int bottom) = 0;
  // Loads the record's clip and applies its play settings.
  virtual bool Load() = 0;
  virtual bool IsReady() = 0;
  virtual void SetRect(RECT rect) = 0;
  virtual void SetRotation(int degrees) {}
  // The player paints into the page through DrawOnPage.
  virtual bool IsDrawnOnPage() { return false; }
  virtual void Show(bool show, bool keepPlaying) = 0;
  virtual void Seek(double seconds) {}
  virtual double GetPosition() = 0;
  virtual double GetDuration() { return 0.0; }
  virtual int GetVolume() { return 50; }
  virtual void SetVolume(int volume) {}
  virtual double GetRate() { return 1.0; }
  virtual void SetRate(double rate) {}
  virtual bool IsPlaying() = 0;
  virtual bool IsPaused() { return !IsPlaying(); }
  virtual bool IsStopped() { return false; }
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual bool IsVisible() = 0;
  // Asked before the page shows its own media menu; true: the player showed one.
  virtual bool OnContextMenu(int screenX, int screenY) { return false; }
  virtual void DrawOnPage(Gdiplus::Graphics* graphics) {}
  virtual void OnTimer(int id) {}
  // The player's frame or dialog; null when it has none.
  virtual CWnd* GetHostWindow() { return nullptr; }
  // Width and height.
  virtual void GetNaturalSize(int* size) { size[0] = size[1] = 0; }
  virtual bool RunScript(CString text) { return false; }

  MediaPlayParams* GetParams() const { return params; }

protected:
  MediaPlayParams* params;
};

// The factories: the player for a record, a parent window and a rectangle; on failure the
// player is deleted, a message box says so, and the answer is null.
using MediaPlayerFactory = IMediaPlayer* (*)(MediaPlayParams* params, CWnd* parent, const RECT* rect);

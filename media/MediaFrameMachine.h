// The media frame's playback state machine on the codes of WM_USER+100, without the window: the
// clip's start offset and play length, repeats, volume fades, segments, closing, and what goes
// on to the host. The frame (CMediaFrame) is its MediaFrameHost: it answers the play record's
// fields, drives the back end, keeps the timers and sends the messages; the window's own work
// (placement, full screen, the tool bar's showing) stays in the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "media/MediaFrameRules.h"
#include "media/MediaSegments.h"

namespace kv::media {

// What the second parameter of a message to the host carries.
enum class HostValue { kRecord, kMediaId, kZero };

class MediaFrameHost {
public:
  virtual ~MediaFrameHost() = default;
  // The play record, under the frame's names.
  virtual double StartOffset() = 0;  // seconds
  virtual double PlayLength() = 0;   // seconds; 0 or less: to the end
  virtual double RepeatCount() = 0;  // 0: without end
  virtual double PlayCount() = 0;
  virtual void SetPlayCount(double count) = 0;
  virtual double FadeDuration() = 0;  // seconds; 0 or less: no fades
  virtual int WindowType() = 0;
  virtual bool AudioBar() = 0;  // window type 2 with its bar (showControls)
  virtual int ToolbarMode() = 0;
  virtual bool IsRendition() = 0;  // the record's action is a rendition
  virtual int SegmentMode() = 0;   // the rendition's subtitle count; above 0: segments
  virtual const std::vector<SegmentRange>& Segments() = 0;
  virtual SegmentPlace Place() = 0;  // current segment and next segment position
  virtual int MediaId() = 0;
  // The back end.
  virtual bool HasBackend() = 0;
  virtual int BackendState() = 0;
  virtual double Position() = 0;  // seconds
  virtual double Rate() = 0;
  virtual bool Duration(double* seconds) = 0;
  virtual void SetVolume(int volume) = 0;
  virtual void Seek(double seconds) = 0;
  virtual void StopAtEnd() = 0;
  virtual void PlayBackend() = 0;
  // The frame.
  virtual void ArmTimer(MediaTimer timer, int elapseMs) = 0;
  virtual void KillTimer(MediaTimer timer) = 0;
  virtual long SendToHost(int code, HostValue value) = 0;
  virtual void PostToHost(int code, HostValue value) = 0;
  virtual void SendToToolbar(int code, long value) = 0;
  virtual bool HasToolbar() = 0;
  virtual void ToolbarRelayout() = 0;
  virtual void ShowFrameOnce() = 0;       // the first opening shows the frame (not for type 2)
  virtual void FitBackendToClient() = 0;  // the back end gets the frame's client rectangle
  virtual void PostToSelf(int code) = 0;  // WM_USER+100 with the media id to the frame itself
  virtual bool InFullScreen() = 0;
  virtual void LeaveFullScreen() = 0;
  virtual void StopExclusivePeers() = 0;
};

class MediaFrameMachine {
public:
  explicit MediaFrameMachine(MediaFrameHost& host) : host_(host) {}

  // Handles a code the machine knows and answers true with its result; false for a code it does
  // not handle (the frame handles it or forwards it).
  bool Handle(int code, intptr_t value, long* result);
  // A timer of the frame expired (already killed by the frame).
  void OnTimer(MediaTimer timer);
  // The menu's commands 33358 Play, 33359 Pause, 33360 Stop: posts 252, 253 or 251 to the host.
  void OnCommand(int command);
  // Whether the menu's Play and Pause are enabled.
  bool PlayEnabled() { return host_.HasBackend() && host_.BackendState() == 2; }
  bool PauseEnabled() { return host_.HasBackend() && host_.BackendState() == 3; }

private:
  class Segments;
  void StopExclusivePeers();
  void Stopped();
  void Paused();
  void Playing();
  void Opened();
  void Ended();
  void RangeEnd();
  void FadeIn();
  void FadeOut();
  void Close(intptr_t value);
  void SegmentBoundary();
  void SegmentSeek(int positionMs);
  FadePlan Fades();
  bool FadesApply();
  void Arm(MediaTimer timer, double mediaSeconds);

  MediaFrameHost& host_;
};

}  // namespace kv::media

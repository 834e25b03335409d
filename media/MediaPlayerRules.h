// The media players' arithmetic and texts, without windows: where a floating frame goes, how a
// play record's settings reach a back end when the clip loads, and the page scripts' seek.
#pragma once

#include <string>

#include "media/MediaAspect.h"

class MediaPlayParams;

namespace kv::media {

// The floating frame's window rectangle in screen coordinates: the record's floating rectangle
// grown by the frame's border (window size minus client size; left and top move out by half of
// it, right and bottom by the rest), placed by windowPosition 0-8 (rows top, middle, bottom;
// columns left, centre, right) in the parent's client rectangle on the screen. Any other
// position gives an empty rectangle at 0, 0.
MediaRect PlaceFloatingFrame(const MediaRect& floating, int borderWidth, int borderHeight,
                             const MediaRect& parentOnScreen, int windowPosition);

// What the audio and video player hands its back end when the clip loads.
struct LoadSettings {
  int repeatCount = 0;  // 0: without end (a record's count below 1.0), else its whole part
  bool setPlayDuration = false;
  double playDuration = 0;
  bool setVolume = false;  // only 0-100 is passed on
  int volume = 0;
  bool seek = false;  // to clipStart, when it is not 0
  double seekTo = 0;
};
LoadSettings MediaLoadSettings(const MediaPlayParams& params);

// A page script for the audio and video player: "tavro_media_seek(ms, ...)". False when the text
// is not one; true otherwise, with *hasPosition telling whether it named a position (ms).
bool ParseSeekScript(const std::string& text, bool* hasPosition, int* ms);

}  // namespace kv::media

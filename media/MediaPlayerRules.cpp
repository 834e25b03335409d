/*
 * Pure calculations on plain values, with no window or player touched, so they can be run alone.
 * Each function works only from its arguments and answers out-of-range input with a defined result
 * instead of an error.
 */
#include "media/MediaPlayerRules.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/document/links/MediaPlayParams.h"

namespace kv::media {

// Only the size of the floating rectangle matters in the end; its own position is replaced. A 300
// x 200 rectangle with a border of 16 x 38 grows to 316 x 238. In a parent of 0, 0, 1000, 800,
// position 5 is column 2, row 1, so left is 1000 - 316 = 684 and top is 400 - 119 = 281.
MediaRect PlaceFloatingFrame(const MediaRect& floating, int borderWidth, int borderHeight,
                             const MediaRect& parentOnScreen, int windowPosition) {
  MediaRect grown = floating;
  grown.left -= borderWidth / 2;
  // The right side takes the remainder, so an odd border loses no pixel: 17 splits into 8 and 9.
  grown.right += borderWidth - borderWidth / 2;
  grown.top -= borderHeight / 2;
  grown.bottom += borderHeight - borderHeight / 2;
  const int w = grown.right - grown.left, h = grown.bottom - grown.top;
  const MediaRect& p = parentOnScreen;
  const int cx = (p.left + p.right) / 2, cy = (p.top + p.bottom) / 2;
  if (windowPosition < 0 || windowPosition > 8) return MediaRect();
  const int column = windowPosition % 3, row = windowPosition / 3;
  const int left = column == 0 ? p.left : column == 1 ? cx - w / 2 : p.right - w;
  const int top = row == 0 ? p.top : row == 1 ? cy - h / 2 : p.bottom - h;
  MediaRect placed;
  placed.left = left;
  placed.top = top;
  placed.right = left + w;
  placed.bottom = top + h;
  return placed;
}

LoadSettings MediaLoadSettings(const MediaPlayParams& params) {
  LoadSettings s;
  const double repeat = params.repeatCount;
  // Not a number, or below 1.0: without end; counts past what an int holds play without end too.
  s.repeatCount = !(repeat >= 1.0) || repeat >= (double)INT_MAX ? 0 : (int)repeat;
  // Any value but 0 is passed on, including the -1 that stands for playing forever.
  s.setPlayDuration = params.duration != 0.0;
  s.playDuration = params.duration;
  s.setVolume = params.volume >= 0 && params.volume <= 100;
  s.volume = params.volume;
  s.seek = params.clipBegin != 0.0;
  s.seekTo = params.clipBegin;
  return s;
}

bool ParseSeekScript(const std::string& text, bool* hasPosition, int* ms) {
  static const char kPrefix[] = "tavro_media_seek(";
  *hasPosition = false;
  *ms = 0;
  if (text.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return false;
  // The parts between the characters "(,)", empty ones skipped; the second is the position.
  int part = 0;
  size_t start = 0;
  std::string second;
  // For "tavro_media_seek(1500, 2)" the first part is the function name and the second "1500",
  // where the loop stops. Empty stretches do not count as parts.
  while (start < text.size() && part < 2) {
    const size_t end = text.find_first_of("(,)", start);
    const size_t stop = end == std::string::npos ? text.size() : end;
    if (stop > start && ++part == 2) second = text.substr(start, stop - start);
    start = stop + 1;
  }
  // A call without arguments is still a seek script, only without a position.
  if (part < 2) return true;
  const size_t first = second.find_first_not_of("\"' ");
  const size_t last = second.find_last_not_of("\"' ");
  second = first == std::string::npos ? std::string() : second.substr(first, last - first + 1);
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
  // mistaken for this call's.
  errno = 0;
  const long value = std::strtol(second.c_str(), nullptr, 10);
  *ms = errno == ERANGE || value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
  *hasPosition = true;
  return true;
}

}  // namespace kv::media

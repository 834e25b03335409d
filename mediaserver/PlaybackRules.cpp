#include "mediaserver/PlaybackRules.h"

#include <algorithm>
#include <cmath>

namespace kv::mediaserver {

namespace {
constexpr long kSilence = -10000;
}

long soundLevel(int volume) {
  if (volume <= 0) return kSilence;
  if (volume >= 100) return 0;
  const double level = std::log10(volume / 100.0) * 6000.0;
  const long rounded = std::lround(level);
  return std::max(rounded, kSilence);
}

double rateFactor(int percent) { return percent / 100.0; }

PictureRect fitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                       bool keepAspect) {
  PictureRect rect{0, 0, std::max(windowWidth, 0), std::max(windowHeight, 0)};
  if (!keepAspect || pictureWidth <= 0 || pictureHeight <= 0 || rect.width == 0 || rect.height == 0)
    return rect;
  // Width for the full height, in 64 bits: sizes up to the system's 32767 each.
  const int64_t widthForHeight = int64_t{rect.height} * pictureWidth / pictureHeight;
  if (widthForHeight <= rect.width) {
    rect.left = static_cast<int>((rect.width - widthForHeight) / 2);
    rect.width = static_cast<int>(widthForHeight);
  } else {
    const int64_t heightForWidth = int64_t{rect.width} * pictureHeight / pictureWidth;
    rect.top = static_cast<int>((rect.height - heightForWidth) / 2);
    rect.height = static_cast<int>(heightForWidth);
  }
  return rect;
}

bool pictureSizePlayable(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  return width * height <= kMaxPicturePixels;
}

}  // namespace kv::mediaserver

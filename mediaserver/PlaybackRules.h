// The arithmetic of playing: the sound level of a volume, the rate, where the picture goes in
// the client's window, and which pictures are too large to play.
#pragma once

#include <cstdint>

namespace kv::mediaserver {

// A volume of 0 to 200 as the sound level in hundredths of a decibel (-10000 is silence). 100
// and above play the clip at its own level (the system's audio renderer cannot amplify); below,
// the level falls by log10(volume / 100) x 60 dB, so halving the volume lowers it by 18 dB, the
// rule of the viewer's own audio back end.
long soundLevel(int volume);

// Rate in percent as a factor of the normal speed.
double rateFactor(int percent);

struct PictureRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The picture's place in a window of the given size: the whole window when stretched or when
// the picture's size is unknown, else the largest rectangle of the picture's shape, centred.
PictureRect fitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                       bool keepAspect);

// Pictures larger than this many pixels are not played: a frame of them takes more memory than
// the server may hold (a 16,000 x 16,000 header asks a gigabyte per frame). 4096 x 4096 plays.
constexpr int64_t kMaxPicturePixels = int64_t{4096} * 4096;
bool pictureSizePlayable(int64_t width, int64_t height);

}  // namespace kv::mediaserver

// The keep-aspect fit of libvlc's and the media control's windows: the picture keeps its
// proportions by narrowing or widening the window around its horizontal centre, at its height.
#pragma once

namespace kv::media {

struct MediaRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const MediaRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
};

// The rectangle with the width (height x pictureWidth / pictureHeight) centred where the given
// one was; unchanged while the picture's size is unknown (either side not above 0) or the width
// already fits. Integer halves, as the window's pixels are.
MediaRect FitToAspect(const MediaRect& rect, int pictureWidth, int pictureHeight);

// The media control draws its picture in a child window that may come out a pixel lower or
// narrower than its host: the host then grows by one pixel at the top and at the bottom and is
// fitted again.
MediaRect GrowForControlChild(const MediaRect& rect, int pictureWidth, int pictureHeight);

}  // namespace kv::media

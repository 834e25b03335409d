#include "media/MediaAspect.h"

#include <climits>

namespace kv::media {

namespace {

int ClampToInt(long long value) {
  return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace

MediaRect FitToAspect(const MediaRect& rect, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return rect;
  long long height = static_cast<long long>(rect.bottom) - rect.top;
  // A window's height is below 2^32 and a picture's width below 2^31, so the product fits; the
  // guard keeps that true whatever the caller passes.
  long long wanted = (height > 0 && pictureWidth > LLONG_MAX / height)
                         ? LLONG_MAX / pictureHeight
                         : height * pictureWidth / pictureHeight;
  long long width = static_cast<long long>(rect.right) - rect.left;
  if (wanted == width) return rect;
  MediaRect fitted = rect;
  long long left = (static_cast<long long>(rect.left) + rect.right) / 2 - wanted / 2;
  fitted.left = ClampToInt(left);
  fitted.right = ClampToInt(left + wanted);
  return fitted;
}

MediaRect GrowForControlChild(const MediaRect& rect, int pictureWidth, int pictureHeight) {
  MediaRect grown = rect;
  if (grown.top > INT_MIN) --grown.top;
  if (grown.bottom < INT_MAX) ++grown.bottom;
  return FitToAspect(grown, pictureWidth, pictureHeight);
}

}  // namespace kv::media

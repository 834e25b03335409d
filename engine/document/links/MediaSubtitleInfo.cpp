/*
 * Holds one subtitle entry with its own copies of the title and points, so the caller keeps what
 * it passed in. While copying, it turns the areas to one orientation, which later point tests rely
 * on.
 */
#include "engine/document/links/MediaSubtitleInfo.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/document/geometry/QuadGeometry.h"

MediaSubtitleInfo::MediaSubtitleInfo(int rangeStartA, int rangeEndA, const ByteString* titleA,
                                     const double* pointsA, int pointCountA, int animationNumA,
                                     int animationDurationA, int mouseOverAnimationNumA,
                                     int mouseOverAnimationDurationA, int colorA, int pageNum, int pageGen)
    : rangeStart(rangeStartA),
      rangeEnd(rangeEndA),
      title(titleA ? titleA->copy() : nullptr),
      page(0),
      pageRefNum(pageNum),
      pageRefGen(pageGen),
      points(nullptr),
      pointCount(0),
      animationNum(animationNumA),
      animationDuration(animationDurationA),
      mouseOverAnimationNum(mouseOverAnimationNumA),
      mouseOverAnimationDuration(mouseOverAnimationDurationA),
      color(colorA) {
  // Without points, the array stays null and the count 0.
  if (!pointsA || pointCountA <= 0) return;
  pointCount = pointCountA;
  points = (double*)memAllocArray(pointCount, 2 * (int)sizeof(double));
  memcpy(points, pointsA, (size_t)pointCount * 2 * sizeof(double));
  // Areas are written top-left, top-right, bottom-left, bottom-right; one written from the
  // bottom up is turned so that every area has the same orientation.
  for (int q = 0; q + 4 <= pointCount; q += 4) {
    double* p = points + 2 * q;
    // For (0,0), (1,0), (0,1), (1,1) the third point lies left of the first edge, so the two rows
    // are swapped to (0,1), (1,1), (0,0), (1,0).
    if (PointSideOfSegment(p[0], p[1], p[2], p[3], p[4], p[5])) {
      double turned[8] = {p[4], p[5], p[6], p[7], p[0], p[1], p[2], p[3]};
      memcpy(p, turned, sizeof turned);
    }
  }
}

MediaSubtitleInfo::~MediaSubtitleInfo() {
  delete title;
  // The array comes from memAllocArray, hence free and not delete.
  free(points);
}

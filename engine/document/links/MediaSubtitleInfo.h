#pragma once

class ByteString;

// One entry of a rendition's subtitle list: a time range of the media tied to a page, a title
// and screen quadrilaterals (four points each, stored counter-clockwise so that a point test
// can use the left side of every edge), with optional animations.
class MediaSubtitleInfo {
public:
  // Copies title (may be null) and points (2 doubles each, may be null); page starts at 0.
  MediaSubtitleInfo(int rangeStart, int rangeEnd, const ByteString* title, const double* points,
                    int pointCount, int animationNum, int animationDuration, int mouseOverAnimationNum,
                    int mouseOverAnimationDuration, int color, int pageNum, int pageGen);
  virtual ~MediaSubtitleInfo();
  MediaSubtitleInfo(const MediaSubtitleInfo&) = delete;
  MediaSubtitleInfo& operator=(const MediaSubtitleInfo&) = delete;

  int rangeStart, rangeEnd;
  ByteString* title;
  int page;  // 1-based; 0 until the link or annotation that shows it fills it in
  int pageRefNum, pageRefGen;
  double* points;  // owned, 2 per point
  int pointCount;
  int animationNum, animationDuration;
  int mouseOverAnimationNum, mouseOverAnimationDuration;
  int color;  // -1 when absent
};

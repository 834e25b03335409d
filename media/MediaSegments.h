// A rendition's subtitle entries played as time segments: which segment the clip is in, when the
// next boundary comes, and what a seek does. The frame keeps the place in the play record and
// does the sending; this is the walk.
#pragma once

#include <vector>

namespace kv::media {

// One subtitle entry's range in ms of media time.
struct SegmentRange {
  int startMs = 0;
  int endMs = 0;
};

// The play record's two fields: the segment being played (-1 none), and twice the index of the
// next segment to wait for (below 0: only the current segment plays, and the clip closes after it).
struct SegmentPlace {
  int* currentSegment;
  int* nextSegmentPosition;
};

// What the walk asks of the frame.
class SegmentHost {
public:
  virtual ~SegmentHost() = default;
  // The back end's position in ms (seconds x 1000 truncated).
  virtual int PositionMs() = 0;
  virtual bool Playing() = 0;
  virtual void SegmentLeft() = 0;     // 192 to the host
  virtual void SegmentEntered() = 0;  // 193 to the host
  virtual void BeforeSegment() = 0;   // 185 to the host: the position lies in a gap
  // The segment timer at so many ms of media time from now (the frame divides by the rate; a
  // boundary already passed fires at once).
  virtual void ArmSegmentTimer(long long mediaMs) = 0;
  // The single segment played to its end (192 sent): the clip closes.
  virtual void CloseAfterSegment() = 0;
  // A seek out of the single segment: the clip closes.
  virtual void CloseOutsideSegment() = 0;
};

// A segment boundary (the segment timer, or at once after playing began).
void OnSegmentBoundary(const SegmentPlace& place, const std::vector<SegmentRange>& segments,
                       SegmentHost& host);

// A seek to positionMs (the segment timer already killed).
void OnSegmentSeek(const SegmentPlace& place, const std::vector<SegmentRange>& segments, int positionMs,
                   SegmentHost& host);

}  // namespace kv::media

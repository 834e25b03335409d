/*
 * Walks a list of time segments against the clip's position, telling the host when a segment is
 * entered or left and arming one timer for the next boundary. A timer boundary and a seek share
 * the same two place fields, which the caller owns and these functions update in place. A seek
 * first chooses the segment from the new position and falls through to the boundary walk when that
 * segment is already over.
 */
#include "media/MediaSegments.h"

namespace kv::media {

namespace {

bool Valid(int index, const std::vector<SegmentRange>& segments) {
  return index >= 0 && static_cast<size_t>(index) < segments.size();
}

long long Until(int targetMs, int positionMs) { return static_cast<long long>(targetMs) - positionMs; }

}  // namespace

void OnSegmentBoundary(const SegmentPlace& place, const std::vector<SegmentRange>& segments,
                       SegmentHost& host) {
  int& current = *place.currentSegment;
  int& next = *place.nextSegmentPosition;
  if (next < 0) {
    if (!Valid(current, segments)) return;
    int position = host.PositionMs();
    if (segments[current].endMs > position) {
      host.ArmSegmentTimer(Until(segments[current].endMs, position));
      return;
    }
    host.SegmentLeft();
    host.CloseAfterSegment();
    return;
  }
  // Each round either waits or moves on to a later entry, so the walk ends within the entries.
  for (;;) {
    if (current >= 0) {
      if (!Valid(current, segments)) return;
      int position = host.PositionMs();
      if (position < segments[current].endMs) {
        host.ArmSegmentTimer(Until(segments[current].endMs, position));
        return;
      }
      host.SegmentLeft();
      // Twice the following index: leaving segment 0 stores 2, and 2 / 2 below gives segment 1.
      next = 2 * current + 2;
      current = -1;
    }
    int k = next / 2;
    if (!Valid(k, segments)) return;
    int position = host.PositionMs();
    if (segments[k].startMs > position) {
      host.ArmSegmentTimer(Until(segments[k].startMs, position));
      return;
    }
    current = k;
    host.SegmentEntered();
    // Read again because the clip may have run on during the call; a segment already over by now
    // is left in the next round.
    position = host.PositionMs();
    if (segments[k].endMs > position) {
      host.ArmSegmentTimer(Until(segments[k].endMs, position));
      return;
    }
  }
}

void OnSegmentSeek(const SegmentPlace& place, const std::vector<SegmentRange>& segments, int positionMs,
                   SegmentHost& host) {
  int& current = *place.currentSegment;
  int& next = *place.nextSegmentPosition;
  const int count = static_cast<int>(segments.size());
  const int p = positionMs;
  bool playing = host.Playing();
  if (next >= 0) {
    int k = next / 2;
    const SegmentRange* e = Valid(k, segments) ? &segments[k] : nullptr;
    if (playing && current >= 0) {
      if (e && e->startMs <= p && p < e->endMs) {
        host.ArmSegmentTimer(Until(e->endMs, p));
        return;
      }
      host.SegmentLeft();
    }
    int i;
    if (e && e->endMs < p) {
      i = k;
      while (i < count && !(segments[i].endMs > p)) ++i;
    } else if (e && e->startMs <= p) {
      i = k;
    } else {
      // Searching backwards, the entry after the last one that ended by p is taken, or entry 0 if
      // none did. With ranges 0-1000, 2000-3000 and 4000-5000, a seek from the third to 1500 stops
      // at j = 0 and gives 1, so the clip waits in the gap before 2000.
      i = 0;
      for (int j = (k < count ? k : count) - 1; j >= 0; --j) {
        if (segments[j].endMs <= p) {
          i = j + 1;
          break;
        }
      }
    }
    if (!Valid(i, segments)) return;
    next = 2 * i;
    if (p < segments[i].startMs) {
      current = -1;
      if (playing) host.ArmSegmentTimer(Until(segments[i].startMs, p));
      host.BeforeSegment();
      return;
    }
    current = i;
    // When not playing, only the place is recorded: no entry is announced and no timer runs.
    if (!playing) return;
    host.SegmentEntered();
    int position = host.PositionMs();
    if (segments[i].endMs > position) {
      host.ArmSegmentTimer(Until(segments[i].endMs, position));
    } else {
      OnSegmentBoundary(place, segments, host);
    }
    return;
  }
  if (current < 0) return;
  if (Valid(current, segments) && segments[current].startMs <= p && p < segments[current].endMs) {
    if (playing) host.ArmSegmentTimer(Until(segments[current].endMs, p));
    return;
  }
  host.CloseOutsideSegment();
}

}  // namespace kv::media

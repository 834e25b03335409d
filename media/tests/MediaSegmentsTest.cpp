/*
 * Drives the walk through a clip's segments with a host that only records, so the order of its
 * requests can be compared as text. The walk keeps its place in two ints owned by the caller: the
 * segment being played, or -1, and the boundary awaited. A timer or a seek moves that place, and
 * the host is then told to send codes, arm the next timer or close the clip. No real time passes:
 * each test sets the position itself.
 */
#include "media/MediaSegments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kv::media;

// Records what the walk asks, in one line per step.
class RecordingHost : public SegmentHost {
public:
  // Stands still until a test changes it, so each expected timer is exactly a boundary less this
  // position.
  int position = 0;
  bool playing = true;
  // The numbers are the codes for a segment left (192), entered (193) and still ahead after a seek
  // (185).
  std::vector<std::string> steps;
  int PositionMs() override { return position; }
  bool Playing() override { return playing; }
  void SegmentLeft() override { steps.push_back("192"); }
  void SegmentEntered() override { steps.push_back("193"); }
  void BeforeSegment() override { steps.push_back("185"); }
  void ArmSegmentTimer(long long ms) override { steps.push_back("timer " + std::to_string(ms)); }
  void CloseAfterSegment() override { steps.push_back("close"); }
  void CloseOutsideSegment() override { steps.push_back("close outside"); }
};

using Steps = std::vector<std::string>;

// In milliseconds, with gaps at 2000-3000 and 4000-6000 for the seeks that land between segments.
const std::vector<SegmentRange> kSegments = {{1000, 2000}, {3000, 4000}, {6000, 6500}};

TEST(MediaSegments, AreEnteredAndLeftAtTheirBoundaries) {
  int current = -1, next = 0;
  RecordingHost host;
  SegmentPlace place{&current, &next};
  host.position = 0;
  OnSegmentBoundary(place, kSegments, host);  // waits for the first segment
  EXPECT_EQ(host.steps, (Steps{"timer 1000"}));
  host.steps.clear();
  host.position = 1000;
  OnSegmentBoundary(place, kSegments, host);
  EXPECT_EQ(host.steps, (Steps{"193", "timer 1000"}));
  EXPECT_EQ(current, 0);
  host.steps.clear();
  host.position = 2010;  // a timer late by 10 ms
  OnSegmentBoundary(place, kSegments, host);
  // The delay is counted from the real position, 3000 - 2010 = 990, so a late timer does not push
  // the later boundaries back.
  EXPECT_EQ(host.steps, (Steps{"192", "timer 990"}));
  EXPECT_EQ(current, -1);
  // The awaited index is twice the segment's number: 2 stands for segment 1, and 6, after three
  // segments, for the end.
  EXPECT_EQ(next, 2);
  host.steps.clear();
  host.position = 7000;  // past the last two at once: each is entered and left
  OnSegmentBoundary(place, kSegments, host);
  EXPECT_EQ(host.steps, (Steps{"193", "192", "193", "192"}));
  EXPECT_EQ(next, 6);
}

TEST(MediaSegments, ASingleSegmentClosesAfterIt) {
  // A next of -1 marks a single segment: nothing is awaited after it, and leaving it closes the
  // clip.
  int current = 1, next = -1;
  RecordingHost host;
  SegmentPlace place{&current, &next};
  host.position = 3500;
  OnSegmentBoundary(place, kSegments, host);
  EXPECT_EQ(host.steps, (Steps{"timer 500"}));
  host.steps.clear();
  host.position = 4000;
  OnSegmentBoundary(place, kSegments, host);
  EXPECT_EQ(host.steps, (Steps{"192", "close"}));
  // A seek out of it closes the clip; one inside re-arms.
  host.steps.clear();
  // The host still reports 4000, so the 800 ms can only come from the seek's own target, 4000 -
  // 3200.
  OnSegmentSeek(place, kSegments, 3200, host);
  EXPECT_EQ(host.steps, (Steps{"timer 800"}));
  host.steps.clear();
  OnSegmentSeek(place, kSegments, 5000, host);
  EXPECT_EQ(host.steps, (Steps{"close outside"}));
}

TEST(MediaSegments, ASeekIntoAGapWaitsForTheNextSegment) {
  int current = 0, next = 0;
  RecordingHost host;
  SegmentPlace place{&current, &next};
  // Leaving segment 0 comes first, then the timer for 3000 - 2500 = 500 ms, and only then the code
  // for waiting.
  OnSegmentSeek(place, kSegments, 2500, host);
  EXPECT_EQ(host.steps, (Steps{"192", "timer 500", "185"}));
  EXPECT_EQ(current, -1);
  EXPECT_EQ(next, 2);
}

TEST(MediaSegments, ASeekIntoASegmentEntersItAtOnce) {
  struct Case {
    int current, next, seek;
    bool playing;
    Steps steps;
    int wantCurrent, wantNext;
  };
  // With nothing left to wait for, next keeps its old value, as in the seek to 9000.
  const Case cases[] = {
      {-1, 0, 3500, true, {"193", "timer 500"}, 1, 2},  // forward past a whole segment
      {-1, 4, 1500, true, {"193", "timer 500"}, 0, 0},  // back before the awaited one
      {0, 0, 1500, true, {"timer 500"}, 0, 0},          // inside the present one: only re-armed
      {-1, 0, 3500, false, {}, 1, 2},                   // paused: the place only
      {-1, 0, 500, true, {"timer 500", "185"}, -1, 0},  // before the first
      {-1, 0, 9000, true, {}, -1, 0},                   // beyond the last: nothing to wait for
      {-1, 8, 500, true, {"timer 500", "185"}, -1, 0},  // an index beyond the entries
  };
  for (const Case& c : cases) {
    int current = c.current, next = c.next;
    RecordingHost host;
    host.playing = c.playing;
    host.position = c.seek;
    OnSegmentSeek(SegmentPlace{&current, &next}, kSegments, c.seek, host);
    SCOPED_TRACE(testing::Message() << "seek " << c.seek << " from " << c.current << "/" << c.next);
    EXPECT_EQ(host.steps, c.steps);
    EXPECT_EQ(current, c.wantCurrent);
    EXPECT_EQ(next, c.wantNext);
  }
}

// Indexes past the list, however large, and an empty list must end the walk without a step, not
// even a close.
TEST(MediaSegments, EntriesTheActionDoesNotHaveEndTheWalk) {
  int current = 7, next = -1;
  RecordingHost host;
  OnSegmentBoundary(SegmentPlace{&current, &next}, kSegments, host);
  current = 9;
  next = 0;
  OnSegmentBoundary(SegmentPlace{&current, &next}, kSegments, host);
  current = -1;
  next = 1 << 30;
  OnSegmentBoundary(SegmentPlace{&current, &next}, kSegments, host);
  OnSegmentBoundary(SegmentPlace{&current, &next}, {}, host);
  EXPECT_TRUE(host.steps.empty());
}

}  // namespace

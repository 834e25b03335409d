#include "book/layout/PageTurnLoop.h"

#include <gtest/gtest.h>

#include <vector>

static bool operator==(const TurnRect& a, const TurnRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static void PrintTo(const TurnRect& r, std::ostream* os) {
  *os << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

namespace {

// A turn that plays a script of steps (changed or not, the update rectangle after it), then
// finishes; or never finishes when the script is empty.
struct ScriptedTurn : PageTurnSteps {
  struct Step {
    int changed;
    TurnRect rect;
  };
  std::vector<Step> script;
  size_t at = 0;
  bool finished = false;
  TurnRect rect = {0, 0, 0, 0};

  bool Step() override {
    if (script.empty()) return true;
    if (at == script.size()) {
      finished = true;
      return true;
    }
    rect = script[at].rect;
    return script[at++].changed != 0;
  }
  bool Finished() const override { return finished; }
  TurnRect UpdateRect() const override { return rect; }
};

// Records the repaints; each costs paintMs on a clock that sleeping moves too.
struct RecordingFrames : PageTurnFrames {
  std::vector<TurnRect> repaints;
  long long clock = 0;
  int paintMs = 0;
  int sleeps = 0;
  void Repaint(const TurnRect& rect) override {
    repaints.push_back(rect);
    clock += paintMs;
  }
  long long NowMs() override { return clock; }
  void SleepMs(int ms) override {
    ++sleeps;
    clock += ms;
  }
};

TEST(PageTurnLoop, RepaintsOnlyTheUnionOfEachStepsPreviousAndNewArea) {
  ScriptedTurn turn;
  turn.script = {{1, {10, 10, 50, 50}},
                 {1, {40, 0, 90, 30}},
                 {0, {0, 0, 500, 500}},
                 {1, {0, 0, 0, 0}},
                 {1, {5, 5, 6, 6}}};
  RecordingFrames frames;
  PageTurnLoopResult r = RunPageTurnLoop(turn, frames, 100, 100000, 100, 200);
  std::vector<TurnRect> expected = {
      {110, 210, 150, 250},  // nothing before: the new area alone
      {110, 200, 190, 250},  // the union of both
      {140, 200, 190, 230},  // the area became empty: the previous one alone
      {105, 205, 106, 206},
  };
  EXPECT_EQ(frames.repaints, expected);
  EXPECT_EQ(r.steps, 6);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(frames.sleeps, 5);  // each step but the finishing one waits for the rest of its 100 ms
}

TEST(PageTurnLoop, WithoutADelayATurnThatNeverFinishesStillEnds) {
  ScriptedTurn turn;  // never finishes
  RecordingFrames frames;
  PageTurnLoopResult r = RunPageTurnLoop(turn, frames, 0, 10, 0, 0);
  EXPECT_TRUE(r.stepLimit);
  EXPECT_EQ(r.steps, maxPageTurnSteps);
  EXPECT_EQ(frames.sleeps, 0);
}

TEST(PageTurnLoop, TheTimeLimitCountsFromTheStart) {
  ScriptedTurn turn;
  for (int i = 0; i < 50; ++i) turn.script.push_back({1, {i, 0, i + 10, 10}});
  RecordingFrames frames;
  frames.paintMs = 30;
  PageTurnLoopResult r = RunPageTurnLoop(turn, frames, 100, 1000, 0, 0);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.steps, 11);  // steps begin at 0, 100, ..., 1000 ms
  EXPECT_TRUE(r.lastStepChanged);
}

TEST(PageTurnLoop, CursorOverAPage) {
  struct Case {
    PointerTarget target;
    PageCursor cursor;
  } cases[] = {
      {{false, false, false, 0}, pageCursorDefault}, {{true, false, true, 0}, pageCursorHand},
      {{false, true, false, 0}, pageCursorHand},     {{false, false, true, 0}, pageCursorAnnotation},
      {{false, false, true, 1}, pageCursorHand},     {{false, false, true, 2}, pageCursorDefault},
  };
  for (const Case& c : cases) EXPECT_EQ(ChoosePageCursor(c.target), c.cursor);
}

}  // namespace

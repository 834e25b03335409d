/*
 * Drives CPageTurnTool as a view would, with drags and then StartFinish and repeated Step calls,
 * and compares its corner, polygons and update rectangle with worked-out values. The expected
 * folds are written once, for the right page of a level spread, and the other orientations are
 * checked by mapping the same numbers. The tool depends on the shared preferences record, so the
 * fixture sets the values the numbers rest on and puts the old ones back. The last test checks no
 * positions, only that extreme input still gives ordered rectangles.
 */
#include "book/pageturn/CPageTurnTool.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using Points = std::vector<TurnPointF>;

// Two pages (0, 0, 200, 300) and (200, 0, 400, 300).
const TurnRect spread = {0, 0, 400, 300};

class PageTurn : public ::testing::Test {
protected:
  void SetUp() override {
    auto& p = PageTurnPreferences();
    // Copied before anything is changed, so that TearDown can undo this setup and whatever a test
    // sets itself.
    saved = p;
    p.PageTurnStep = 5;
    p.PageTurnShowBackSide = 1;
    p.PageTurnDrawShadow = 1;
    // The golden update rectangles contain this 40, so changing it changes them.
    p.PageTurnShadowSize = 40;
    p.PageTurnMinMouseDist = 8;
    p.PageTurnMinMouseMove = 2;
  }
  void TearDown() override { PageTurnPreferences() = saved; }

  kv::settings::ViewerPreferenceRecord saved;
};

Points points(const TurnPointF* p, int count) { return Points(p, p + count); }

std::string text(const Points& points) {
  std::string s;
  for (const TurnPointF& p : points) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  return s;
}

// Points are compared in order, so the same polygon begun at another vertex fails. The size is
// asserted first because the loop indexes both lists; a failed assert leaves this helper only, and
// the test goes on.
void expectPoints(const Points& got, const Points& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what << ": " << text(got);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << what << " point " << i << ": " << text(got);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << what << " point " << i << ": " << text(got);
  }
}

void expectRect(const TurnRect& got, const TurnRect& want, const std::string& what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

// A drag from the press point at the resting corner.
void drag(CPageTurnTool& tool, int x, int y) {
  // This sets the press point the next move is measured from. On a tool already dragged it also
  // moves the mouse far away, so a second target close to the first is not dropped as too small a
  // move.
  tool.DragTo(400, 300);
  tool.DragTo(x, y);
}

// One drag in the normal frame: where the corner is taken, the folded-over part of the page, the
// part it uncovers, and the rectangle to repaint.
struct Golden {
  const char* what;
  TurnPoint to;
  Points back, revealed;
  TurnRect update;
};

// The fold lies midway between the dragged corner and its resting place: 250 and 400 give 325, so
// back and uncovered strip are each 75 wide. A level fold's update rectangle adds 5 around the
// back but 40, the shadow's size, on the fold's side: 325 + 40 = 365. The cut corner gets 40 on
// every side, so 380 to 400 becomes 340 to 440.
const Golden goldens[] = {
    {"a level drag folds halfway",
     {250, 300},
     {{250, 300}, {250, 0}, {325, 0}, {325, 300}},
     {{325, 300}, {325, 0}, {400, 0}, {400, 300}},
     {245, -5, 365, 305}},
    {"a level drag beyond the left page is pulled onto the circle and folds on the spine",
     {-50, 300},
     {{0, 300}, {0, 0}, {200, 0}, {200, 300}},
     {{200, 300}, {200, 0}, {400, 0}, {400, 300}},
     {-5, -5, 240, 305}},
    {"a drag near the corner cuts it off",
     {380, 280},
     {{380, 280}, {400, 280}, {380, 300}},
     {{380, 300}, {400, 280}, {400, 300}},
     {340, 240, 440, 340}},
};

TEST_F(PageTurn, GoldenDragsOfTheRightPage) {
  for (const Golden& g : goldens) {
    // A new tool for each case, so no press point or earlier update rectangle carries over.
    CPageTurnTool tool(spread, 0x11, 400, 300, 2, CPageTurnTool::kindCurl, false);
    drag(tool, g.to.x, g.to.y);
    expectPoints(points(tool.backPolygon, tool.backCount), g.back, g.what);
    expectPoints(points(tool.revealedPolygon, tool.revealedCount), g.revealed, g.what);
    expectRect(tool.GetUpdateRect(), g.update, g.what);
  }
}

// The same drags in the other frames: where the mouse is in the view for a corner at (x, y) of
// the normal turn, and where a point of the normal turn's polygons is shown.
struct Frame {
  const char* what;
  int flags, viewMode;
  bool vertical;
  TurnRect area;
  std::function<TurnPoint(TurnPoint)> mouse;
  std::function<TurnPointF(TurnPointF)> shown;
};

TEST_F(PageTurn, OtherFramesMapTheSameFold) {
  const Frame frames[] = {
      {"mirrored", 0x21, 2, false, spread,
       [](TurnPoint p) {
         // Mirroring is its own inverse, so the same formula places the mouse and the polygons:
         // 250 becomes 150 and back.
         return TurnPoint{400 - p.x, p.y};
       },
       [](TurnPointF p) {
         return TurnPointF{400 - p.x, p.y};
       }},
      {"vertical",
       0x11,
       2,
       true,
       {0, 0, 300, 400},
       [](TurnPoint p) {
         return TurnPoint{p.y, p.x};
       },
       [](TurnPointF p) {
         return TurnPointF{p.y, p.x};
       }},
      {"vertical mirrored",
       0x21,
       2,
       true,
       {0, 0, 300, 400},
       [](TurnPoint p) {
         // The axes are swapped and the turn's direction reversed: the normal corner (250, 300) is
         // dragged at (300, 150).
         return TurnPoint{p.y, 400 - p.x};
       },
       [](TurnPointF p) {
         return TurnPointF{p.y, 400 - p.x};
       }},
      {"single page",
       0x11,
       1,
       false,
       {0, 0, 200, 300},
       [](TurnPoint p) {
         // The view shows one page 200 wide, so the mouse reads 200 less than the fold's
         // coordinates, and the resting corner at 400 is pressed at 200. The polygons stay in the
         // coordinates of the spread, as shown returns them unchanged.
         return TurnPoint{p.x - 200, p.y};
       },
       [](TurnPointF p) { return p; }},
      {"single page vertical",
       0x11,
       1,
       true,
       {0, 0, 300, 200},
       [](TurnPoint p) {
         return TurnPoint{p.y, p.x - 200};
       },
       [](TurnPointF p) {
         return TurnPointF{p.y, p.x};
       }},
  };
  for (const Frame& f : frames) {
    for (const Golden& g : goldens) {
      std::string what = std::string(f.what) + ": " + g.what;
      CPageTurnTool tool(f.area, f.flags, 0, 0, f.viewMode, CPageTurnTool::kindCurl, f.vertical);
      // Whatever the view's shape, the tool must work in the same normal spread; the mapping below
      // relies on it.
      expectRect(tool.area, spread, what);
      TurnPoint rest = f.mouse({400, 300}), to = f.mouse(g.to);
      tool.DragTo(rest.x, rest.y);
      // A refused drag would leave no new fold to compare, so the test stops here.
      ASSERT_EQ(tool.DragTo(to.x, to.y), 1) << what;
      Points back, revealed;
      for (const TurnPointF& p : g.back) back.push_back(f.shown(p));
      for (const TurnPointF& p : g.revealed) revealed.push_back(f.shown(p));
      expectPoints(points(tool.backPolygon, tool.backCount), back, what);
      expectPoints(points(tool.revealedPolygon, tool.revealedCount), revealed, what);
      // The update rectangle is the golden one shown in this frame.
      TurnPointF corners[2] = {f.shown(TurnPointF{(float)g.update.left, (float)g.update.top}),
                               f.shown(TurnPointF{(float)g.update.right, (float)g.update.bottom})};
      // Mirroring swaps left and right, as 245 to 365 becomes 155 to 35, so the bounds of the two
      // corners are taken instead of using them in order.
      expectRect(tool.GetUpdateRect(), PointsBounds(corners, 2), what);
    }
  }
}

// Both directions must give the same corners, because the corner is kept in the normal frame and
// not in the mirrored one.
TEST_F(PageTurn, AutomaticCurlFromRest) {
  for (int flags : {0x10, 0x20}) {
    CPageTurnTool tool(spread, flags, 0, 0, 2, CPageTurnTool::kindCurl, false);
    tool.StartFinish(0);
    // One aim for each of the five steps set in the fixture.
    const TurnPoint aims[] = {{343, 279}, {285, 265}, {225, 258}, {165, 258}, {106, 266}};
    for (const TurnPoint& aim : aims) {
      ASSERT_EQ(tool.Step(), 1);
      EXPECT_EQ(tool.corner.x, aim.x) << flags;
      EXPECT_EQ(tool.corner.y, aim.y) << flags;
      EXPECT_EQ(tool.finished, 0);
    }
    EXPECT_EQ(tool.startAngle, 66);
    EXPECT_EQ(tool.endAngle, 113);
    // The sixth call ends the turn and still returns 1; only a call after that returns 0.
    EXPECT_EQ(tool.Step(), 1);
    EXPECT_EQ(tool.finished, 1);
    EXPECT_EQ(tool.Step(), 0);
  }
}

TEST_F(PageTurn, TheCornerIsKeptWhereAPageCornerCanBe) {
  // The page's spine runs from (200, 0) to (200, 300), its width is 200 and its diagonal about
  // 361. (200, 500) is exactly 200 from the foot, so it is not pulled in, but it is 500 from the
  // head and is refused. (1000, -700) lies about 1281 from the foot; scaled to 200 it gives
  // (324.9, 143.8), cut to (324, 143).
  struct Case {
    const char* what;
    int kind;
    TurnPoint in;
    int accepted;
    TurnPoint out;
  } cases[] = {
      {"inside both circles, as it is", CPageTurnTool::kindCurl, {300, 200}, 1, {300, 200}},
      {"within 2 of the bottom snaps to it", CPageTurnTool::kindCurl, {300, 298}, 1, {300, 300}},
      {"farther than a page width from the spine's foot is pulled back",
       CPageTurnTool::kindCurl,
       {-50, 300},
       1,
       {0, 300}},
      {"below and left of the left page lands on its bottom corner",
       CPageTurnTool::kindCurl,
       {-50, 320},
       1,
       {0, 300}},
      {"farther than the diagonal from the spine's head is refused",
       CPageTurnTool::kindCurl,
       {200, 500},
       0,
       {}},
      {"a slide stays on the bottom, clamped left", CPageTurnTool::kindSlide, {-100, 250}, 1, {0, 300}},
      {"a slide stays on the bottom, clamped right", CPageTurnTool::kindSlide, {500, 100}, 1, {400, 300}},
      {"far away on a diagonal is pulled onto the circle",
       CPageTurnTool::kindCurl,
       {1000, -700},
       1,
       {324, 143}},
  };
  for (const Case& c : cases) {
    CPageTurnTool tool(spread, 0x11, 0, 0, 2, c.kind, false);
    TurnPoint out = {-1, -1};
    EXPECT_EQ(tool.ConstrainCorner(200, 0, 400, 300, c.in.x, c.in.y, out), c.accepted) << c.what;
    // Nothing is expected of out after a refusal, only of the return value.
    if (c.accepted) {
      EXPECT_EQ(out.x, c.out.x) << c.what;
      EXPECT_EQ(out.y, c.out.y) << c.what;
    }
  }
}

TEST_F(PageTurn, DragThresholdsAndTheResting) {
  CPageTurnTool tool(spread, 0x11, 0, 0, 2, CPageTurnTool::kindCurl, false);
  EXPECT_EQ(tool.DragTo(300, 300), 1);  // the press point
  EXPECT_EQ(tool.moveCount, 1);
  // The refused point must not become the new reference: (302, 302) is only 1 away from it, but 8
  // in squared distance from (300, 300), and is accepted next.
  EXPECT_EQ(tool.DragTo(302, 301), 0);  // squared distance 5, below 8
  EXPECT_EQ(tool.moveCount, 1);
  EXPECT_EQ(tool.DragTo(302, 302), 1);  // 8 is taken
  EXPECT_EQ(tool.moveCount, 2);
  EXPECT_EQ(tool.DragTo(330, 300), 1);  // one move of 30: a real drag at once
  EXPECT_GT(tool.moveCount, PageTurnPreferences().PageTurnMinMouseMove);

  // The 2-pixel level band and the resting place within sqrt(18).
  CPageTurnTool level(spread, 0x11, 0, 0, 2, CPageTurnTool::kindCurl, false);
  drag(level, 250, 298);
  expectPoints(points(level.backPolygon, level.backCount), goldens[0].back, "2 above the bottom is level");
  // Three above the bottom is outside the level band, so the corner keeps its own height.
  drag(level, 250, 297);
  EXPECT_EQ(level.backPolygon[0].y, 297);
  CPageTurnTool resting(spread, 0x11, 0, 0, 2, CPageTurnTool::kindCurl, false);
  // 3 * 3 + 3 * 3 = 18 still counts as resting, so no fold appears.
  resting.DragTo(397, 297);
  EXPECT_EQ(resting.revealedCount, 0);
  // This point is outside the resting place, as 16 + 9 = 25, but only 1 away from the last one, so
  // the move itself is dropped.
  resting.DragTo(396, 297);
  EXPECT_EQ(resting.revealedCount, 0);  // within the threshold of the press point
  resting.DragTo(390, 290);
  EXPECT_EQ(resting.revealedCount, 3);
}

TEST_F(PageTurn, RefusedPointsAndUnbuildableFoldsKeepThePolygons) {
  CPageTurnTool tool(spread, 0x11, 0, 0, 2, CPageTurnTool::kindCurl, false);
  drag(tool, 250, 300);
  // A copy, to show that a refused point leaves the corner where it was.
  TPoint corner = tool.corner;
  EXPECT_EQ(tool.DragTo(200, 500), 0);
  EXPECT_EQ(tool.corner.x, corner.x);
  EXPECT_EQ(tool.corner.y, corner.y);
  expectPoints(points(tool.backPolygon, tool.backCount), goldens[0].back, "refused");
  // Below the bottom with a fold that crosses the top left of the spine: no fold is built.
  tool.corner = {397, 304};
  // The corner is set directly because a drag would constrain it first. The fold midway to (400,
  // 300) would meet the bottom near x = 396 and the top near x = -4, far beyond the spine at 200,
  // so the last good polygons must stay.
  tool.ComputeFold();
  expectPoints(points(tool.backPolygon, tool.backCount), goldens[0].back, "unbuildable");
  expectPoints(points(tool.revealedPolygon, tool.revealedCount), goldens[0].revealed, "unbuildable");
}

TEST_F(PageTurn, AutomaticSteps) {
  auto& prefs = PageTurnPreferences();
  // A step count of 0 or below acts as 1.
  for (int steps : {0, -3}) {
    prefs.PageTurnStep = steps;
    CPageTurnTool tool(spread, 0x10, 0, 0, 2, CPageTurnTool::kindCurl, false);
    tool.StartFinish(0);
    EXPECT_EQ(tool.Step(), 1);
    // With a single step there is one stop on the way, and the next call finishes.
    EXPECT_EQ(tool.corner.x, 208);
    EXPECT_EQ(tool.corner.y, 257);
    EXPECT_EQ(tool.Step(), 1);
    EXPECT_EQ(tool.finished, 1);
  }
  // A return travels 50 pixels a step whatever the step count: 200 pixels take four steps.
  for (int steps : {1, 5, 40}) {
    prefs.PageTurnStep = steps;
    CPageTurnTool tool(spread, 0x11, 0, 0, 2, CPageTurnTool::kindCurl, false);
    drag(tool, 200, 300);
    tool.StartFinish(CPageTurnTool::stateReturn);
    // The low digit changes from 1 to 2 for the return while the direction in the high digit
    // stays.
    EXPECT_EQ(tool.flags, 0x12);
    // From 200 back to 400 in strides of 50; the fourth call reaches the end and finishes instead
    // of stopping there.
    for (int x : {250, 300, 350}) {
      EXPECT_EQ(tool.Step(), 1);
      EXPECT_EQ(tool.corner.x, x) << steps;
    }
    EXPECT_EQ(tool.Step(), 1);
    EXPECT_EQ(tool.finished, 1) << steps;
  }
  prefs.PageTurnStep = 4;
  // A completed turn runs to the left page's corner in PageTurnStep steps.
  CPageTurnTool complete(spread, 0x11, 0, 0, 2, CPageTurnTool::kindCurl, false);
  drag(complete, 200, 300);
  complete.StartFinish(CPageTurnTool::stateComplete);
  // From 200 to 0 in four steps is 50 each, with the fourth call finishing.
  const int xs[] = {150, 100, 50};
  for (int x : xs) {
    EXPECT_EQ(complete.Step(), 1);
    EXPECT_EQ(complete.corner.x, x);
  }
  EXPECT_EQ(complete.Step(), 1);
  EXPECT_EQ(complete.finished, 1);
  // Released on its target: finished at once, with nothing to divide.
  CPageTurnTool there(spread, 0x11, 0, 0, 2, CPageTurnTool::kindCurl, false);
  drag(there, 0, 300);
  there.StartFinish(CPageTurnTool::stateComplete);
  EXPECT_EQ(there.Step(), 1);
  EXPECT_EQ(there.finished, 1);
  // Never dragged: the state stays and the turn restarts from the resting corner.
  CPageTurnTool never(spread, 0x10, 0, 0, 2, CPageTurnTool::kindCurl, false);
  // A single call is only the press, so the tool has no drag to complete.
  never.DragTo(300, 250);
  never.StartFinish(CPageTurnTool::stateComplete);
  EXPECT_EQ(never.flags, 0x10);
  EXPECT_EQ(never.corner.x, 400);
  EXPECT_EQ(never.releasePoint.y, 300);
  EXPECT_EQ(never.finishing, 1);
  EXPECT_EQ(never.remaining, -1);
}

// The single page case shows the plain rectangle: 28 to 71 mirrored is 329 to 372, a back from 334
// to 367 with a margin of 5 on each side. The other cases stretch it from there to the area's
// edge, at 400 or, when mirrored, at 0.
TEST_F(PageTurn, TheFirstSlideStepRepaintsToTheAreasEdge) {
  // Without shadows the margin is a plain 5, which the expected numbers assume.
  PageTurnPreferences().PageTurnDrawShadow = 0;
  struct Case {
    const char* what;
    int flags, viewMode;
    bool vertical;
    TurnRect area, first;
  } cases[] = {
      {"normal", 0x10, 2, false, spread, {329, -5, 400, 305}},
      {"mirrored", 0x20, 2, false, spread, {0, -5, 71, 305}},
      {"mirrored, single page: not pushed", 0x20, 1, false, {0, 0, 200, 300}, {28, -5, 71, 305}},
      {"vertical", 0x10, 2, true, {0, 0, 300, 400}, {-5, 329, 305, 400}},
      {"vertical mirrored", 0x20, 2, true, {0, 0, 300, 400}, {-5, 0, 305, 71}},
  };
  for (const Case& c : cases) {
    CPageTurnTool tool(c.area, c.flags, 0, 0, c.viewMode, CPageTurnTool::kindSlide, c.vertical);
    tool.StartFinish(0);
    ASSERT_EQ(tool.Step(), 1) << c.what;
    expectRect(tool.GetUpdateRect(), c.first, c.what);
    ASSERT_EQ(tool.Step(), 1) << c.what;
    // Width plus height is the same when a vertical turn swaps the two, so one sum serves all
    // cases.
    TurnRect second = tool.GetUpdateRect();
    // Later steps repaint only the back and its margin: 66 + 10 by 300 + 10.
    EXPECT_EQ(second.right - second.left + second.bottom - second.top, 76 + 310) << c.what;
  }
}

TEST_F(PageTurn, RigidTurnsDrawTheWholePageAsARectangle) {
  CPageTurnTool tool(spread, 0x11, 0, 0, 2, CPageTurnTool::kindRigid, false);
  // The page is 200 by 300, and this diagonal drag turns it by a quarter: 200 runs down from 280
  // to 480 and 300 runs across from 380 to 680. Only the margin of 5 is added, even though the
  // fixture has shadows on.
  drag(tool, 380, 280);
  // Hinged at the corner: its width along the fold's bottom end, its height along the outer edge.
  expectPoints(points(tool.backPolygon, tool.backCount), {{380, 280}, {380, 480}, {680, 480}, {680, 280}},
               "corner cut");
  expectRect(tool.GetUpdateRect(), {375, 275, 685, 485}, "no shadow band");
  // The fold would be at (100 + 400) / 2 = 250, yet the back reaches 300, because a rigid page
  // keeps its full width of 200.
  drag(tool, 100, 300);
  expectPoints(points(tool.backPolygon, tool.backCount), {{100, 300}, {300, 300}, {300, 0}, {100, 0}},
               "level");
}

TEST_F(PageTurn, HostileCoordinatesGiveAnswers) {
  const int values[] = {INT_MIN, -70000, -1, 0, 1, 399, 401, 70000, INT_MAX};
  // The areas are the usual spread, an empty one, one as wide as int allows and one with its sides
  // reversed.
  const TurnRect areas[] = {spread, {0, 0, 0, 0}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {10, 10, -10, -10}};
  for (const TurnRect& area : areas) {
    for (int kind : {1, 2, 3}) {
      for (int flags : {0x10, 0x21, 0x32}) {
        for (int mode : {1, 2}) {
          for (bool vertical : {false, true}) {
            CPageTurnTool tool(area, flags, 0, 0, mode, kind, vertical);
            // One tool takes all 81 points in turn, so each drag starts from the state the last
            // one left.
            for (int x : values) {
              for (int y : values) tool.DragTo(x, y);
            }
            // The result is not checked; the call only has to return after such drags.
            tool.GetUpdateRect();
            // The low two bits of the flags pass on the state the tool was built with: 0, 1 or 2
            // for these three values.
            tool.StartFinish(flags & 3);
            // The cap keeps the test finite; reaching it without finishing is not counted as a
            // failure.
            for (int i = 0; i < 20 && !tool.finished; ++i) {
              tool.Step();
              TurnRect r = tool.GetUpdateRect();
              EXPECT_LE(r.left, r.right);
            }
          }
        }
      }
    }
  }
}

}  // namespace

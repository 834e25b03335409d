/*
 * Checks the geometry of a small floating frame window with plain numbers: which part a point
 * hits, where the caption and close button sit, how the frame is kept on the work area and what
 * one sizing step makes of it. The rules are free functions on points, sizes and rectangles, so no
 * window is created and the tests share no state. Rectangles are written left, top, right, bottom.
 */
#include "toolkit/bars/rules/MiniFrameRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

TEST(MiniFrameRules, HitZones) {
  // Window 100..300 × 100..250, border 4 × 4, caption 17.
  const IntRect w{100, 100, 300, 250};
  struct Case {
    IntPoint p;
    int code;
  };
  // A corner can reach further along a side than the 4 pixel border: (101, 110) lies 10 pixels
  // below the top and (116, 249) lies 16 from the left, yet both count as corners. The caption
  // starts under the border at 104 and is 17 high, so y = 120 is its last row and 121 is already
  // client.
  const Case cases[] = {
      {{99, 150}, hit::kNowhere},      {{150, 100}, hit::kTop},         {{110, 101}, hit::kTopLeft},
      {{297, 101}, hit::kTopRight},    {{295, 101}, hit::kTop},         {{150, 249}, hit::kBottom},
      {{116, 249}, hit::kBottomLeft},  {{298, 249}, hit::kBottomRight}, {{101, 150}, hit::kLeft},
      {{101, 110}, hit::kTopLeft},     {{101, 240}, hit::kBottomLeft},  {{299, 116}, hit::kTopRight},
      {{299, 234}, hit::kBottomRight}, {{299, 200}, hit::kRight},       {{150, 104}, hit::kCaption},
      {{150, 120}, hit::kCaption},     {{150, 121}, hit::kClient},
  };
  for (const Case& c : cases) EXPECT_EQ(MiniFrameHitTest(w, 4, 4, 17, c.p), c.code) << c.p.x << "," << c.p.y;
}

TEST(MiniFrameRules, FixedModeBarsSizeFromEdgesOnly) {
  // A corner gives way to the top or bottom edge it touches, so a drag there changes one
  // dimension.
  EXPECT_EQ(FixedModeHitCode(hit::kTopLeft, false), hit::kTop);
  EXPECT_EQ(FixedModeHitCode(hit::kBottomRight, false), hit::kBottom);
  EXPECT_EQ(FixedModeHitCode(hit::kLeft, false), hit::kLeft);
  EXPECT_EQ(FixedModeHitCode(hit::kLeft, true), hit::kCaption);  // always horizontal: moves
  EXPECT_EQ(FixedModeHitCode(hit::kClient, true), hit::kClient);
}

TEST(MiniFrameRules, CaptionAndCloseButton) {
  const MiniFrameCaption m = MiniFrameCaptionRects(200, 4, 4, 16, 17);
  // The right end is 200 - 4 = 196 and the bottom 4 + 17 = 21. The close button runs from 196 - 16
  // = 180 to 3 pixels before the caption's end.
  EXPECT_EQ(m.caption, (IntRect{4, 4, 196, 21}));
  EXPECT_EQ(m.closeButton, (IntRect{180, 6, 193, 19}));
  // Two borders of 4 do not fit into a width of 2: plain subtraction would put the right end at
  // -2, left of the start at 4.
  EXPECT_GE(MiniFrameCaptionRects(2, 4, 4, 16, 17).caption.width(), 0);
}

TEST(MiniFrameRules, TheTopStaysOnTheWorkArea) {
  const IntRect work{0, 0, 1024, 738};
  int top = 0;
  // The result tells whether the top had to move, and the last argument receives the corrected
  // value. The lowest top allowed here is 738 - 17 = 721.
  EXPECT_TRUE(CorrectFrameTop(-40, 17, work, top));
  EXPECT_EQ(top, 0);
  EXPECT_FALSE(CorrectFrameTop(300, 17, work, top));
  EXPECT_FALSE(CorrectFrameTop(721, 17, work, top));  // one caption visible
  EXPECT_TRUE(CorrectFrameTop(900, 17, work, top));
  EXPECT_EQ(top, 721);
  // A work area lower than a caption: the top, never above it.
  EXPECT_TRUE(CorrectFrameTop(50, 17, {0, 40, 800, 50}, top));
  EXPECT_EQ(top, 40);
}

TEST(MiniFrameRules, WorkAreaLimits) {
  IntSize clipped;
  EXPECT_FALSE(ClipSizeToWorkArea({300, 200}, {0, 0, 1024, 738}, clipped));
  EXPECT_TRUE(ClipSizeToWorkArea({2000, 200}, {0, 0, 1024, 738}, clipped));
  EXPECT_EQ(clipped, (IntSize{1024, 200}));
  EXPECT_TRUE(ClipSizeToWorkArea({20, 20}, {0, 0, -5, 10}, clipped));  // an inverted area
  EXPECT_EQ(clipped, (IntSize{0, 10}));
  // A frame left on a monitor that was removed comes back, whole, onto the work area.
  EXPECT_EQ(FitOntoWorkArea({3000, 200, 3300, 400}, {0, 0, 1024, 738}), (IntRect{724, 200, 1024, 400}));
  // A frame larger than the work area in both directions is cut down to exactly that area.
  EXPECT_EQ(FitOntoWorkArea({-5000, -5000, 3000, 3000}, {0, 0, 1024, 738}), (IntRect{0, 0, 1024, 738}));
  EXPECT_EQ(LimitResizableFrame({50, 5000}, {120, 80}, {0, 0, 1024, 738}), (IntSize{120, 738}));
}

TEST(MiniFrameRules, SizingSteps) {
  const IntRect r{100, 100, 300, 250};
  struct Case {
    const char* name;
    int hit;
    IntPoint p;
    bool fixed;
    IntRect want;
    bool mirrored;
  };
  // For a mirrored step the dragged distance goes to the opposite edge: the left edge pulled from
  // 100 to 80 moves the right one from 300 to 320, and left stays at 100. The coordinate that a
  // case's edge ignores is given as 0.
  const Case cases[] = {
      {"right edge", hit::kRight, {350, 0}, false, {100, 100, 350, 250}, false},
      {"bottom-right corner", hit::kBottomRight, {350, 300}, false, {100, 100, 350, 300}, false},
      {"left edge past the right one stops at the minimum, right edge kept",
       hit::kLeft,
       {400, 0},
       false,
       {240, 100, 300, 250},
       false},
      {"top edge", hit::kTop, {0, 50}, false, {100, 50, 300, 250}, false},
      {"tool bar corner acts as the bottom edge",
       hit::kBottomLeft,
       {0, 300},
       true,
       {100, 100, 300, 300},
       false},
      {"tool bar left edge is its right edge mirrored",
       hit::kLeft,
       {80, 0},
       true,
       {100, 100, 320, 250},
       true},
      {"tool bar top edge mirrored", hit::kTop, {0, 120}, true, {100, 100, 300, 230}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResizeInput in;
    in.r = r;
    in.hit = c.hit;
    in.point = c.p;
    in.fixedMode = c.fixed;
    in.minWidth = 60;
    in.minHeight = 40;
    const ResizeStep s = ResizeFrameTo(in);
    EXPECT_EQ(s.r, c.want);
    EXPECT_EQ(s.mirrored, c.mirrored);
    EXPECT_GE(s.r.width(), 0);
    EXPECT_GE(s.r.height(), 0);
  }
}

}  // namespace
}  // namespace kv::toolkit

/*
 * Pins the arithmetic behind skinned windows with literal expected values, without opening a
 * window. Many tests are tables: a row holds the inputs and the result, and a loop feeds it to the
 * rule function. The background cases pass through Text, which flattens the list of copies into
 * one string, so a changed count, order or number shows up as a readable difference. The other
 * tests call a rule directly and concentrate on the places where a rule changes its answer: range
 * ends, zero or negative sizes, and values near the integer limits.
 */
#include "reader/rules/SkinWindowRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kv::reader::BackgroundCopies;
using kv::reader::BackgroundCopy;
using kv::reader::SkinRect;

// The copies as "dx,dy,dw,dh<-sx,sy,sw,sh" (with "*" for a tile), one string for a whole case.
std::string Text(const std::vector<BackgroundCopy>& copies) {
  // An empty list gives an empty string, which is how the table below says that nothing is drawn.
  // The order of the copies counts too, since the strings are compared whole.
  std::string s;
  for (const BackgroundCopy& c : copies) {
    if (!s.empty()) s += " ";
    s += std::to_string(c.dx) + "," + std::to_string(c.dy) + "," + std::to_string(c.dw) + "," +
         std::to_string(c.dh) + "<-" + std::to_string(c.sx) + "," + std::to_string(c.sy) + "," +
         std::to_string(c.sw) + "," + std::to_string(c.sh) + (c.tile ? "*" : "");
  }
  return s;
}

TEST(SkinBackground, EachStyleLaysThePictureAsDrawn) {
  struct Case {
    const char* what;
    // width and height are the window's client size, bw and bh the picture's.
    int style, width, height, bw, bh, splitX, splitY, crop;
    const char* copies;
  };
  // Where the numbers come from: the split in rows leaves 0..9 alone, fills 90 - 40 = 50 extra
  // rows from rows 10 and 11, then ends with the last 30. Crop mode 2 keeps 30 columns and takes
  // the other 80 - 30 = 50 from the picture's right end, column 50 on. Centring gives (300 - 100)
  // / 2 = 100 and (100 - 40) / 2 = 30; for the smaller window the same halves become source
  // offsets 20 and 10. Fitting 100 x 40 into 50 columns gives 20 rows.
  const Case cases[] = {
      // Split x -1 on 100 pixels in 300: columns 0..97 stay, 98 and 99 fill 200, then end the row.
      {"split -1, wider", 0, 300, 40, 100, 40, -1, -1, 0,
       "0,0,98,40<-0,0,98,40 98,0,200,40<-98,0,2,40 298,0,2,40<-98,0,2,40"},
      {"split 10, taller", 4, 100, 90, 100, 40, -1, 10, 0,
       "0,0,100,10<-0,0,100,10 0,10,100,50<-0,10,100,2 0,60,100,30<-0,10,100,30"},
      {"natural size when the picture covers the window", 0, 80, 30, 100, 40, -1, -1, 0,
       "0,0,100,40<-0,0,100,40"},
      {"crop mode 2 shows both ends", 0, 80, 40, 100, 40, 30, -1, 2,
       "0,0,30,40<-0,0,30,40 30,0,50,40<-50,0,50,40"},
      {"crop mode 2 wants a split", 0, 80, 40, 100, 40, -1, -1, 2, "0,0,100,40<-0,0,100,40"},
      {"tiled", 1, 250, 90, 100, 40, -1, -1, 0, "0,0,250,90<-0,0,100,40*"},
      {"centred", 2, 300, 100, 100, 40, -1, -1, 0, "100,30,100,40<-0,0,100,40"},
      {"centred, larger than the window: its centre part", 2, 60, 20, 100, 40, -1, -1, 0,
       "0,0,60,20<-20,10,60,20"},
      {"stretched", 3, 300, 100, 100, 40, -1, -1, 0, "0,0,300,100<-0,0,100,40"},
      {"fitted, narrower: proportions kept", 5, 50, 100, 100, 40, -1, -1, 0, "0,0,50,20<-0,0,100,40"},
      {"fitted, wider: side bands", 5, 300, 100, 100, 40, -1, -1, 0,
       "0,0,100,40<-0,0,2,40 100,0,100,40<-0,0,100,40 200,0,100,40<-0,0,2,40"},
      {"fitted, same width", 5, 100, 100, 100, 40, -1, -1, 0, "0,0,100,40<-0,0,100,40"},
      {"no picture", 0, 300, 100, 0, 0, -1, -1, 0, ""},
      {"unknown style", 6, 300, 100, 100, 40, -1, -1, 0, ""},
  };
  for (const Case& c : cases) {
    // The left side is a std::string, so the texts are compared and not the pointers.
    EXPECT_EQ(Text(BackgroundCopies(c.style, c.width, c.height, c.bw, c.bh, c.splitX, c.splitY, c.crop)),
              c.copies)
        << c.what;
  }
}

// Splits and sizes from a skin: whatever they say, every copy reads inside the picture and
// writes inside the client's width (the last copy ends at its right edge).
TEST(SkinBackground, HostileSplitsAndSizesStayInsideThePicture) {
  // 98, 99 and 100 straddle the end of the 100 pixel picture, where a two pixel slice just fits or
  // no longer does.
  const int splits[] = {INT_MIN, -1000, -3, -2, -1, 0, 1, 98, 99, 100, 5000, INT_MAX};
  // Pictures of one, two and three pixels are the tight cases: a split has little or no room
  // there.
  const int widths[] = {1, 2, 3, 100};
  for (int style = 0; style <= 5; ++style) {
    for (int split : splits) {
      for (int bw : widths) {
        for (int window : {1, 2, 50, 300, 100000}) {
          // Window and picture are square and both splits are equal, so one set of loops exercises
          // the two axes and bw is the limit for rows as well as columns.
          for (const BackgroundCopy& c : BackgroundCopies(style, window, window, bw, bw, split, split, 2)) {
            SCOPED_TRACE(testing::Message() << "style " << style << " split " << split << " picture " << bw
                                            << " window " << window);
            EXPECT_GE(c.sx, 0);
            EXPECT_GE(c.sy, 0);
            EXPECT_GT(c.sw, 0);
            EXPECT_GT(c.sh, 0);
            // Added in 64 bits, because an int sum of a huge offset and width could wrap to a
            // negative number and pass the test.
            EXPECT_LE(int64_t(c.sx) + c.sw, bw);
            EXPECT_LE(int64_t(c.sy) + c.sh, bw);
            EXPECT_GE(c.dx, 0);
            EXPECT_GT(c.dw, 0);
          }
        }
      }
    }
  }
  // 98 is the last start that leaves two pixels of 100 to stretch, and both -1 and a split past
  // the end land there. A one pixel picture has no such place, so the result stops at 0.
  EXPECT_EQ(kv::reader::EffectiveSplit(-1, 100), 98);
  EXPECT_EQ(kv::reader::EffectiveSplit(-1, 1), 0);
  EXPECT_EQ(kv::reader::EffectiveSplit(INT_MAX, 100), 98);
}

TEST(SkinResizeBorder, TheOuterFourPixelsGiveTheSizingCodes) {
  struct Case {
    int x, y, code;
  };
  // A 200 x 100 client: HTLEFT 10 ... HTBOTTOMRIGHT 17, 0 inside.
  const Case cases[] = {
      {100, 2, 12},  {100, 97, 15}, {2, 50, 10},   {197, 50, 11}, {1, 1, 13},   {198, 1, 14},
      {1, 98, 16},   {198, 98, 17}, {100, 50, 0},  {4, 4, 0},     {195, 95, 0}, {100, 3, 12},
      {100, 96, 15}, {3, 50, 10},   {196, 50, 11}, {-5, -5, 13},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::reader::ResizeBorderHitCode(200, 100, c.x, c.y), c.code) << c.x << "," << c.y;
  // A client no larger than the border is all border.
  EXPECT_EQ(kv::reader::ResizeBorderHitCode(6, 6, 3, 3), 13);
}

// Percentages round down, so 2 of 3 is 66. A total of zero or less gives 0 instead of a division,
// and a done count outside 0..total is brought back to the nearer end.
TEST(SkinProgress, PercentageAndFilledWidth) {
  struct Case {
    int64_t done, total;
    int percent;
  };
  // The INT64_MAX rows fail if done is simply multiplied by 100 in 64 bits, the 200 << 20 rows if
  // the product is held in 32.
  const Case cases[] = {
      {5, 0, 0},
      {0, 3, 0},
      {1, 3, 33},
      {2, 3, 66},
      {3, 3, 100},
      {7, 100, 7},
      {4, 3, 100},  // a done count above the total is clamped
      {-4, 3, 0},
      {5, -1, 0},
      {INT64_MAX, INT64_MAX, 100},
      {1, INT64_MAX, 0},
      {200LL << 20, 200LL << 20, 100},
      {(200LL << 20) / 2, 200LL << 20, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::reader::ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;

  // 1 % shows the empty bar, 2 % its first 2 %.
  EXPECT_EQ(kv::reader::ProgressFilledWidth(300, 0), 0);
  EXPECT_EQ(kv::reader::ProgressFilledWidth(300, 1), 0);
  // 300 * 2 / 100 = 6.
  EXPECT_EQ(kv::reader::ProgressFilledWidth(300, 2), 6);
  EXPECT_EQ(kv::reader::ProgressFilledWidth(300, 33), 99);
  EXPECT_EQ(kv::reader::ProgressFilledWidth(300, 100), 300);
  // A percentage above 100 fills the bar and no more.
  EXPECT_EQ(kv::reader::ProgressFilledWidth(300, 250), 300);
  // The product of width and percentage does not fit in an int here, so the rule has to compute it
  // in a wider type.
  EXPECT_EQ(kv::reader::ProgressFilledWidth(INT_MAX, 100), INT_MAX);
  EXPECT_EQ(kv::reader::ProgressFilledWidth(-5, 50), 0);

  // A skin's "Transparency" of 500 or -3 is kept within 0 to 100.
  EXPECT_EQ(kv::reader::SkinTransparencyAlpha(100), 255);
  // 50 * 255 / 100 is 127.5, cut to 127.
  EXPECT_EQ(kv::reader::SkinTransparencyAlpha(50), 127);
  EXPECT_EQ(kv::reader::SkinTransparencyAlpha(500), 255);
  EXPECT_EQ(kv::reader::SkinTransparencyAlpha(-3), 0);
}

TEST(SkinAnchor, ModesOneToThreeOnASpan) {
  // A 100-wide window against [1000, 1400), now at 7.
  EXPECT_EQ(kv::reader::AnchoredStart(0, 1000, 1400, 100, 7), 7);
  // Mode 1 takes the low end, mode 2 the middle, 1000 + (400 - 100) / 2 = 1150, and mode 3 the
  // high end, 1400 - 100 = 1300. Modes 0 and 4 leave the window at its present 7.
  EXPECT_EQ(kv::reader::AnchoredStart(1, 1000, 1400, 100, 7), 1000);
  EXPECT_EQ(kv::reader::AnchoredStart(2, 1000, 1400, 100, 7), 1150);
  EXPECT_EQ(kv::reader::AnchoredStart(3, 1000, 1400, 100, 7), 1300);
  EXPECT_EQ(kv::reader::AnchoredStart(4, 1000, 1400, 100, 7), 7);
  // A window larger than the span hangs over both sides alike.
  EXPECT_EQ(kv::reader::AnchoredStart(2, 0, 100, 300, 7), -100);
  // The exact result lies below the int range, so it is held at INT_MIN.
  EXPECT_EQ(kv::reader::AnchoredStart(3, INT_MIN, INT_MIN + 1, INT_MAX, 0), INT_MIN);
}

TEST(SkinHoverButton, PictureIndexAndStateWidth) {
  struct Case {
    int forced;
    bool selected, disabled, hover;
    int index;
  };
  // A forced index of 0 or more beats the flags and is limited to the last of the five pictures.
  // Otherwise selected (2) comes before disabled (3), and disabled before hover (1).
  const Case cases[] = {
      {-1, false, false, false, 0}, {-1, false, false, true, 1}, {-1, true, false, true, 2},
      {-1, true, true, true, 2},    {-1, false, true, true, 3},  {4, true, false, true, 4},
      {0, true, false, true, 0},    {9, false, false, false, 4},  // past the strip: its last picture
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::reader::HoverPictureIndex(c.forced, c.selected, c.disabled, c.hover, 5), c.index)
        << c.forced;
  // One strip holds the states side by side, 250 / 5 = 50 pixels apiece. No states gives 0 instead
  // of a division by zero.
  EXPECT_EQ(kv::reader::HoverStateWidth(250, 5), 50);
  EXPECT_EQ(kv::reader::HoverStateWidth(250, 0), 0);
  EXPECT_EQ(kv::reader::HoverStateWidth(3, 5), 0);
}

TEST(SkinLoadingWindow, SevenFramesThenTheFirstAgain) {
  std::vector<int> shown;
  int frame = 0;
  for (int tick = 0; tick < 9; ++tick) {
    // Frames count from 0 but the picture names from 1, so frame 6 is picture 7 and the one after
    // it is picture 1 again.
    shown.push_back(frame + 1);
    frame = kv::reader::NextLoadingFrame(frame);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1, 2}));
  // A frame below the range restarts the sequence.
  EXPECT_EQ(kv::reader::NextLoadingFrame(-3), 0);
  EXPECT_EQ(kv::reader::LoadingPictureName(0, 0), L"loading\\loading1.png");
  EXPECT_EQ(kv::reader::LoadingPictureName(1, 6), L"loading\\initloading7.png");
}

// A rectangle is cut to the 340 x 50 picture. When no area is left, the result is empty instead of
// a rectangle of zero size.
TEST(SkinImageButton, RectanglesFromASkinAreCutToThePictures) {
  struct Case {
    SkinRect rect;
    bool kept;
    SkinRect clipped;
  };
  const Case cases[] = {
      {{10, 2, 310, 20}, true, {10, 2, 310, 20}},
      {{-20, -5, 30, 10}, true, {0, 0, 30, 10}},                // negative
      {{300, 10, 500, 30}, true, {300, 10, 340, 30}},           // past the picture's edge
      {{10, 10, 10, 30}, false, {}},                            // 0 wide
      {{0, 0, 1000000000, 1000000000}, true, {0, 0, 340, 50}},  // 10^9
      {{400, 0, 500, 10}, false, {}},                           // wholly outside
  };
  for (const Case& c : cases) {
    const auto r = kv::reader::ClipButtonRect(c.rect, 340, 50);
    ASSERT_EQ(r.has_value(), c.kept) << c.rect.left;
    // A rejected rectangle has matched its row by now and has no edges to compare.
    if (!r) continue;
    EXPECT_EQ(r->left, c.clipped.left);
    EXPECT_EQ(r->top, c.clipped.top);
    EXPECT_EQ(r->right, c.clipped.right);
    EXPECT_EQ(r->bottom, c.clipped.bottom);
  }
}

TEST(SkinImageButton, ClipModeTwoHidesAndDeadensWhatLiesLeftOfClipX) {
  // Laid out at 190..230 and moved by -100: it spans 90..130 with clip x 100.
  const SkinRect rect{190, 0, 230, 20};
  // x 95 lies on the moved button but left of the clip, so it is dead. 100 and 129 are the first
  // and last live columns; 130 misses because the right edge is exclusive.
  EXPECT_FALSE(kv::reader::ImageButtonHit(rect, -100, 0, 2, 100, 95, 5));
  EXPECT_TRUE(kv::reader::ImageButtonHit(rect, -100, 0, 2, 100, 100, 5));
  EXPECT_TRUE(kv::reader::ImageButtonHit(rect, -100, 0, 2, 100, 129, 5));
  EXPECT_FALSE(kv::reader::ImageButtonHit(rect, -100, 0, 2, 100, 130, 5));
  EXPECT_TRUE(kv::reader::ImageButtonHit(rect, -100, 0, 0, 100, 95, 5));  // no clip mode
  auto drawn = kv::reader::ImageButtonDrawnRect(rect, -100, 0, 2, 100);
  // An assertion, because the next lines read through drawn and an empty result must end the test
  // first.
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->left, 100);
  EXPECT_EQ(drawn->right, 130);
  EXPECT_FALSE(kv::reader::ImageButtonDrawnRect(rect, -100, 0, 2, 130));  // all of it hidden
  // Without mode 2 the clip x is ignored and the left edge is simply 190 - 100 = 90.
  drawn = kv::reader::ImageButtonDrawnRect(rect, -100, 0, 0, 100);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->left, 90);
  // Offsets from far away do not overflow.
  EXPECT_FALSE(kv::reader::ImageButtonHit(rect, INT_MIN, INT_MIN, 0, -1, INT_MAX, INT_MAX));
}

}  // namespace

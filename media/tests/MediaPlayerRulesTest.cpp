/*
 * Tests three rules with plain values in and out, so no window, player or server is needed: where
 * a floating frame lands in its parent, which load settings are handed on, and which script texts
 * count as seeks. Inputs and expected results sit side by side in tables, and the loops over them
 * print the input that failed.
 */
#include "media/MediaPlayerRules.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/document/links/MediaPlayParams.h"

namespace {

using namespace kv::media;

MediaRect R(int l, int t, int r, int b) {
  MediaRect m;
  m.left = l, m.top = t, m.right = r, m.bottom = b;
  return m;
}

TEST(MediaPlayerRules, FloatingFramePlacesByPosition) {
  // A 320 x 240 clip; the frame's border adds 7 across (3 left, 4 right) and 29 down (14, 15):
  // 327 x 269 in a parent client area at (100, 50)-(1100, 850), centre (600, 450).
  const MediaRect clip = R(0, 0, 320, 240), parent = R(100, 50, 1100, 850);
  // Position is row * 3 + column. The middle is centred with whole-number halves, 600 - 327 / 2 =
  // 437 and 450 - 269 / 2 = 316; the far edges give 1100 - 327 = 773 and 850 - 269 = 581.
  const MediaRect want[] = {
      R(100, 50, 427, 319),  R(437, 50, 764, 319),  R(773, 50, 1100, 319),
      R(100, 316, 427, 585), R(437, 316, 764, 585), R(773, 316, 1100, 585),
      R(100, 581, 427, 850), R(437, 581, 764, 850), R(773, 581, 1100, 850),
  };
  for (int position = 0; position < 9; ++position)
    EXPECT_EQ(PlaceFloatingFrame(clip, 7, 29, parent, position), want[position]) << position;
  EXPECT_EQ(PlaceFloatingFrame(clip, 7, 29, parent, 9), R(0, 0, 0, 0));
  EXPECT_EQ(PlaceFloatingFrame(clip, 7, 29, parent, -1), R(0, 0, 0, 0));
  // A frame larger than its parent is still placed by its own size.
  EXPECT_EQ(PlaceFloatingFrame(R(0, 0, 2000, 10), 0, 0, R(0, 0, 100, 100), 4), R(-950, 45, 1050, 55));
}

TEST(MediaPlayerRules, LoadSettingsPassOnlyWhatTheBackEndTakes) {
  struct Case {
    double repeat;
    int volume;
    double duration, begin;
    int wantRepeat;
    bool setVolume, setDuration, seek;
  };
  // A repeat count loses its fraction (2.7 gives 2); a negative one, or one too large for an int,
  // gives 0. Volume is passed only from 0 to 100, while a duration of -1 is still set.
  const Case cases[] = {
      {0.5, 100, 0, 0, 0, true, false, false}, {2.7, 0, -1, 1.5, 2, true, true, true},
      {1.0, 150, 3, 0, 1, false, true, false}, {0, -1, 0, 0, 0, false, false, false},
      {1e12, 50, 0, 0, 0, true, false, false}, {-3, 101, 0, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    MediaPlayParams p(nullptr);
    p.repeatCount = c.repeat;
    p.volume = c.volume;
    p.duration = c.duration;
    p.clipBegin = c.begin;
    const LoadSettings s = MediaLoadSettings(p);
    EXPECT_EQ(s.repeatCount, c.wantRepeat) << c.repeat;
    EXPECT_EQ(s.setVolume, c.setVolume) << c.volume;
    EXPECT_EQ(s.setPlayDuration, c.setDuration) << c.duration;
    EXPECT_EQ(s.seek, c.seek) << c.begin;
  }
}

TEST(MediaPlayerRules, SeekScripts) {
  struct Case {
    const char* text;
    bool script, hasPosition;
    int ms;
  };
  // The name is matched with its case. An argument that is no number still counts as a position,
  // 0, and one too large stops at INT_MAX.
  const Case cases[] = {
      {"tavro_media_seek(1500,0)", true, true, 1500},
      {"tavro_media_seek( '250' ,1)", true, true, 250},
      {"tavro_media_seek(\"-40\")", true, true, -40},
      {"tavro_media_seek()", true, false, 0},
      {"tavro_media_seek(", true, false, 0},
      {"tavro_media_seek(abc)", true, true, 0},
      {"tavro_media_seek(99999999999999)", true, true, INT_MAX},
      {"Tavro_media_seek(1)", false, false, 0},
      {"play()", false, false, 0},
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    // Both start at values that a text without a position must overwrite, so a parser leaving them
    // untouched fails.
    bool has = true;
    int ms = -1;
    EXPECT_EQ(ParseSeekScript(c.text, &has, &ms), c.script) << c.text;
    EXPECT_EQ(has, c.hasPosition) << c.text;
    EXPECT_EQ(ms, c.ms) << c.text;
  }
}

}  // namespace

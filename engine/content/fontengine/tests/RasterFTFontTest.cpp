#include "engine/content/fontengine/RasterFTFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include FT_OUTLINE_H

namespace {

struct Library {
  FT_Library lib = nullptr;
  Library() { EXPECT_EQ(FT_Init_FreeType(&lib), 0); }
  ~Library() { FT_Done_FreeType(lib); }
};

// An outline of FreeType's own with the given points (tags alternate on and off the curve)
// and contour ends.
struct TestOutline {
  FT_Library lib;
  FT_Outline o;
  TestOutline(FT_Library lib, const std::vector<FT_Vector>& points, const std::vector<int>& ends, int flags)
      : lib(lib) {
    memset(&o, 0, sizeof o);
    EXPECT_EQ(FT_Outline_New(lib, (FT_UInt)points.size(), (FT_Int)ends.size(), &o), 0);
    for (size_t i = 0; i < points.size(); ++i) {
      o.points[i] = points[i];
      o.tags[i] = (char)(i % 3 == 1 ? FT_CURVE_TAG_CONIC : FT_CURVE_TAG_ON);
    }
    for (size_t i = 0; i < ends.size(); ++i) o.contours[i] = (decltype(o.contours[0]))ends[i];
    o.flags |= flags;
  }
  ~TestOutline() { FT_Outline_Done(lib, &o); }
};

void expectSameOutline(const FT_Outline& got, const FT_Outline& want) {
  ASSERT_EQ(got.n_points, want.n_points);
  ASSERT_EQ(got.n_contours, want.n_contours);
  EXPECT_EQ(got.flags & ~FT_OUTLINE_OWNER, want.flags & ~FT_OUTLINE_OWNER);
  for (int i = 0; i < want.n_points; ++i) {
    EXPECT_EQ(got.points[i].x, want.points[i].x) << i;
    EXPECT_EQ(got.points[i].y, want.points[i].y) << i;
    EXPECT_EQ(got.tags[i], want.tags[i]) << i;
  }
  for (int i = 0; i < want.n_contours; ++i) EXPECT_EQ(got.contours[i], want.contours[i]) << i;
}

}  // namespace

// A kept outline comes back as the outline it was made from, written over whatever the glyph
// held before (more points, fewer, none), and one whose points need more than 32 bits is not
// kept.
TEST(RasterFTFont, KeptOutlinesComeBackExactly) {
  Library library;
  const FT_Pos big = 0x7FFFFFFF;
  struct Case {
    const char* what;
    std::vector<FT_Vector> points;
    std::vector<int> ends;
    int flags;
    bool keeps;
  };
  std::vector<Case> cases = {
      {"two contours",
       {{0, 0}, {640, -64}, {1280, 0}, {1280, 900}, {5, 7}, {-300, 20}, {-64, -64}},
       {3, 6},
       FT_OUTLINE_EVEN_ODD_FILL,
       true},
      {"more points than before",
       {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}},
       {8},
       FT_OUTLINE_HIGH_PRECISION,
       true},
      {"fewer points", {{-big, big}, {big, -big - 1}, {0, 0}}, {2}, 0, true},
      {"empty", {}, {}, 0, true},
  };
  // Where FreeType's coordinates are wider than 32 bits.
  if (sizeof(FT_Pos) > 4) {
    const FT_Pos beyond = (FT_Pos)((long long)big + 1);
    cases.push_back({"beyond 32 bits", {{0, 0}, {beyond, 0}, {0, 64}}, {2}, 0, false});
    cases.push_back({"beyond 32 bits below", {{0, 0}, {0, -beyond - 1}, {0, 64}}, {2}, 0, false});
  }
  FT_Glyph glyph = nullptr;
  int pointRoom = 0, contourRoom = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestOutline source(library.lib, c.points, c.ends, c.flags);
    size_t bytes = 0;
    RasterFTFont::KeptOutline* kept = RasterFTFont::keepOutline(source.o, &bytes);
    ASSERT_EQ(kept != nullptr, c.keeps);
    if (!kept) continue;
    // What the budget counts: less than FreeType's own copy of the points alone.
    if (!c.points.empty()) {
      EXPECT_LT(bytes, c.points.size() * (sizeof(FT_Vector) + 1) + 32);
    }
    ASSERT_TRUE(RasterFTFont::expandOutline(library.lib, kept, &glyph, &pointRoom, &contourRoom));
    ASSERT_EQ(glyph->format, FT_GLYPH_FORMAT_OUTLINE);
    expectSameOutline(((FT_OutlineGlyph)glyph)->outline, source.o);
    free(kept);
  }
  FT_Done_Glyph(glyph);
}

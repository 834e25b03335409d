// The page turn's own raster drawing: which pixels each operation writes (centres inside),
// blending, clips, the image mapping and the shadow band, and hostile coordinates.
#include "book/pageturn/TurnRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const uint32_t kWhite = 0xFFFFFFFF;

struct Pixels {
  Pixels(int w, int h) : width(w), height(h), data((size_t)w * h, kWhite) {}
  TurnSurface Surface(int originX = 0, int originY = 0) {
    TurnSurface s;
    s.pixels = data.data();
    s.width = width;
    s.height = height;
    s.stride = width;
    s.originX = originX;
    s.originY = originY;
    s.clip = {0, 0, width, height};
    return s;
  }
  uint32_t At(int x, int y) const { return data[(size_t)y * width + x]; }
  // One character a pixel: '.' untouched, else the letter keyed by the pixel's value.
  std::string Map(const std::vector<std::pair<uint32_t, char>>& keys) const {
    std::string out;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        char c = At(x, y) == kWhite ? '.' : '?';
        for (const auto& k : keys)
          if (At(x, y) == k.first) c = k.second;
        out += c;
      }
      out += '\n';
    }
    return out;
  }
  int width, height;
  std::vector<uint32_t> data;
};

TEST(TurnRaster, FillsThePixelsWhoseCentresLieInside) {
  struct Case {
    const char* name;
    std::vector<TurnPointF> polygon;
    int originX, originY;
    TurnRect clip;
    const char* expected;
  };
  const Case cases[] = {
      {"square on pixel edges",
       {{1, 1}, {4, 1}, {4, 3}, {1, 3}},
       0,
       0,
       {0, 0, 6, 4},
       "......\n.XXX..\n.XXX..\n......\n"},
      // Edges through pixel centres: a centre on the left or top edge is inside, on the right
      // or bottom edge outside.
      {"edges through centres",
       {{0.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 2.5f}, {0.5f, 2.5f}},
       0,
       0,
       {0, 0, 6, 4},
       "XXX...\nXXX...\n......\n......\n"},
      {"moved by the origin",
       {{1, 1}, {4, 1}, {4, 3}, {1, 3}},
       2,
       1,
       {0, 0, 6, 4},
       "......\n......\n...XXX\n...XXX\n"},
      {"kept to the clip",
       {{0, 0}, {6, 0}, {6, 4}, {0, 4}},
       0,
       0,
       {2, 1, 4, 3},
       "......\n..XX..\n..XX..\n......\n"},
      {"triangle", {{0, 0}, {6, 0}, {0, 4}}, 0, 0, {0, 0, 6, 4}, "XXXXX.\nXXXX..\nXX....\nX.....\n"},
      // Even-odd: a bow tie's two halves.
      {"crossing edges",
       {{0, 0}, {6, 4}, {6, 0}, {0, 4}},
       0,
       0,
       {0, 0, 6, 4},
       "X....X\nXX..XX\nXX..XX\nX....X\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels p(6, 4);
    TurnSurface s = p.Surface(c.originX, c.originY);
    s.clip = c.clip;
    FillTurnPolygon(s, c.polygon.data(), (int)c.polygon.size(), 0xFF102030);
    EXPECT_EQ(p.Map({{0xFF102030, 'X'}}), c.expected);
  }
}

TEST(TurnRaster, BlendsStraightAlphaOverWhatIsThere) {
  Pixels p(2, 1);
  p.data[1] = 0xFF000000;
  const TurnPointF all[] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  FillTurnPolygon(p.Surface(), all, 4, 0x80FF0000);
  EXPECT_EQ(p.At(0, 0), 0xFFFF7F7Fu);                // half red over white
  EXPECT_EQ(p.At(1, 0), 0xFF800000u);                // half red over black
  FillTurnPolygon(p.Surface(), all, 4, 0x000000FF);  // fully transparent: nothing
  EXPECT_EQ(p.At(1, 0), 0xFF800000u);
}

TEST(TurnRaster, AnOutlineBlendsEachPixelOnceWhereItsEdgesMeet) {
  Pixels p(9, 8);
  const TurnPointF square[] = {{2, 2}, {7, 2}, {7, 6}, {2, 6}};
  StrokeTurnPolygon(p.Surface(), square, 4, 2.0f, 0x80000000);
  // Two pixels wide, centred on the edges, the corners filled once.
  EXPECT_EQ(p.Map({{0xFF7F7F7F, 'o'}}),
            ".........\n"
            ".ooooooo.\n"
            ".ooooooo.\n"
            ".oo...oo.\n"
            ".oo...oo.\n"
            ".ooooooo.\n"
            ".ooooooo.\n"
            ".........\n");
}

TEST(TurnRaster, AnImageLandsOnItsCornersTurnedAndClipped) {
  // A 2 x 2 image: A B over C D (B, G, R, A bytes).
  const uint8_t bits[] = {0x0A, 0, 0, 0xFF, 0x0B, 0, 0, 0xFF, 0x0C, 0, 0, 0xFF, 0x0D, 0, 0, 0xFF};
  TurnImage image;
  image.bits = bits;
  image.width = image.height = 2;
  image.stride = 8;
  image.bytesPerPixel = 4;
  const std::vector<std::pair<uint32_t, char>> keys = {
      {0xFF00000A, 'A'}, {0xFF00000B, 'B'}, {0xFF00000C, 'C'}, {0xFF00000D, 'D'}};
  struct Case {
    const char* name;
    TPoint corners[3];
    bool clipped;
    const char* expected;
  };
  const Case cases[] = {
      {"stretched twice", {{0, 0}, {4, 0}, {0, 4}}, false, "AABB\nAABB\nCCDD\nCCDD\n"},
      // Upper-left at the top right corner, its top edge going down: a quarter turn clockwise.
      {"turned a quarter", {{4, 0}, {4, 4}, {0, 0}}, false, "CCAA\nCCAA\nDDBB\nDDBB\n"},
      {"turned a half", {{4, 4}, {0, 4}, {4, 0}}, false, "DDCC\nDDCC\nBBAA\nBBAA\n"},
      {"clipped to a triangle", {{0, 0}, {4, 0}, {0, 4}}, true, "AAB.\nAA..\nC...\n....\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels p(4, 4);
    const TurnPointF triangle[] = {{0, 0}, {4, 0}, {0, 4}};
    TurnClip clip = c.clipped ? TurnClip::Polygon(triangle, 3) : TurnClip{};
    EXPECT_TRUE(CopyTurnImage(p.Surface(), image, c.corners, clip));
    EXPECT_EQ(p.Map(keys), c.expected);
  }
  // Collapsed corners draw nothing and say so.
  Pixels p(4, 4);
  const TPoint flat[3] = {{0, 0}, {4, 0}, {8, 0}};
  EXPECT_FALSE(CopyTurnImage(p.Surface(), image, flat, TurnClip{}));
  EXPECT_EQ(p.Map({}), "....\n....\n....\n....\n");
}

TEST(TurnRaster, ImageAlphaIsBlendedStraightOrPremultiplied) {
  const uint8_t straight[] = {0, 0, 0xFF, 0x80};  // red, half covering
  const uint8_t premultiplied[] = {0, 0, 0x80, 0x80};
  const uint8_t rgb[] = {0x30, 0x20, 0x10};
  const TPoint one[3] = {{0, 0}, {1, 0}, {0, 1}};
  struct Case {
    const uint8_t* bits;
    int bytes;
    bool alpha, premultiplied;
    uint32_t expected;
  } cases[] = {{straight, 4, true, false, 0xFFFF7F7F},
               {premultiplied, 4, false, true, 0xFFFF7F7F},
               {straight, 4, false, false, 0xFFFF0000},  // alpha ignored for an opaque format
               {rgb, 3, false, false, 0xFF102030}};
  for (const Case& c : cases) {
    Pixels p(1, 1);
    TurnImage image;
    image.bits = c.bits;
    image.width = image.height = 1;
    image.stride = c.bytes;
    image.bytesPerPixel = c.bytes;
    image.hasAlpha = c.alpha;
    image.premultiplied = c.premultiplied;
    ASSERT_TRUE(CopyTurnImage(p.Surface(), image, one, TurnClip{}));
    EXPECT_EQ(p.At(0, 0), c.expected) << c.bytes << c.alpha << c.premultiplied;
  }
}

TEST(TurnRaster, AShadowFadesAcrossItsBandAlongTheTurnedAxis) {
  // Four steps of darkness over 8 pixels: each step two pixels wide.
  const uint8_t profile[] = {255, 128, 64, 0};
  auto grey = [](uint32_t alpha) {
    uint32_t v = (255 * (255 - alpha) + 127) / 255;
    return 0xFF000000u | v << 16 | v << 8 | v;
  };
  const std::vector<std::pair<uint32_t, char>> keys = {{grey(255), '3'}, {grey(128), '2'}, {grey(64), '1'}};
  struct Case {
    const char* name;
    TPoint origin;
    double degrees;
    bool reversed;
    const char* expected;
  };
  const Case cases[] = {
      // Level: across is x from the origin; the band runs from 1 to 9 and along y from 0 to 2.
      {"level", {0, 0}, 0, false, ".332211..\n.332211..\n.........\n"},
      {"reversed", {0, 0}, 0, true, "...112233\n...112233\n.........\n"},
      // A quarter turn: across runs down the rows, along runs leftward from the origin.
      {"turned", {2, 0}, 90, false, ".........\n33.......\n33.......\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels p(9, 3);
    TurnShadow shadow;
    shadow.origin = c.origin;
    shadow.degrees = c.degrees;
    shadow.start = 1;
    shadow.width = 8;
    shadow.from = 0;
    shadow.length = 2;
    shadow.reversed = c.reversed;
    shadow.alphas = profile;
    shadow.alphaCount = 4;
    DrawTurnShadow(p.Surface(), shadow, TurnClip{});
    EXPECT_EQ(p.Map(keys), c.expected);
  }
}

TEST(TurnRaster, HostileCoordinatesDrawNothingOrStayInside) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const uint8_t bits[] = {0, 0, 0, 0xFF};
  TurnImage image;
  image.bits = bits;
  image.width = image.height = 1;
  image.stride = 4;
  const uint8_t profile[] = {200};
  const std::vector<std::vector<TurnPointF>> polygons = {
      {{nan, 0}, {4, 0}, {4, 4}},
      {{-inf, -inf}, {inf, -inf}, {inf, inf}, {-inf, inf}},
      {{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}},
      {{1, 1}, {1, 1}, {1, 1}},
  };
  for (const auto& polygon : polygons) {
    // A surface with a guard row on each side: nothing may reach it.
    std::vector<uint32_t> guarded(4 * 6, 0x12345678);
    TurnSurface s;
    s.pixels = guarded.data() + 4;
    s.width = s.height = 4;
    s.stride = 4;
    s.clip = {-100, -100, 100, 100};  // wider than the surface: the surface still bounds it
    FillTurnPolygon(s, polygon.data(), (int)polygon.size(), 0xFF000000);
    StrokeTurnPolygon(s, polygon.data(), (int)polygon.size(), 2, 0xFF000000);
    const TPoint corners[3] = {
        {polygon[0].x, polygon[0].y}, {polygon[1].x, polygon[1].y}, {polygon[2].x, polygon[2].y}};
    CopyTurnImage(s, image, corners, TurnClip::Polygon(polygon.data(), (int)polygon.size()));
    TurnShadow shadow;
    shadow.origin = {polygon[0].x, polygon[0].y};
    shadow.degrees = polygon[1].x;
    shadow.width = 1e30;
    shadow.length = 1e30;
    shadow.alphas = profile;
    shadow.alphaCount = 1;
    DrawTurnShadow(s, shadow, TurnClip{});
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(guarded[i], 0x12345678u);
      EXPECT_EQ(guarded[20 + i], 0x12345678u);
    }
  }
}

}  // namespace

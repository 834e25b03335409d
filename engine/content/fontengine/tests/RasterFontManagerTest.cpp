#include "engine/content/fontengine/RasterFontManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontengine/RasterFTFont.h"
#include "engine/content/fontengine/RasterFTFontFile.h"
#include "engine/content/fontengine/RasterFTFontManager.h"
#include "engine/content/fontengine/RasterFont.h"
#include "engine/content/fontengine/RasterFontFile.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "tests/support/FontTestSupport.h"
#include "tests/support/TestTempDir.h"
#include "engine/core/base/ByteString.h"
#include "engine/rasterizer/RasterVectorPath.h"

namespace {
const char* const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const nimbusPfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
const double flipY[4] = {1, 0, 0, -1};  // text space to device space, y downwards

RasterFontFileKey* makeKey(int num, int gen = 0, int extra = -1) {
  return new RasterFontFileKey{num, gen, extra};
}

// The manager dies with its last reference.
struct ManagerHandle {
  RasterFontManager* m;
  explicit ManagerHandle(bool antialias = true) : m(new RasterFontManager(true, false, antialias)) {}
  ~ManagerHandle() { m->release(); }
  RasterFontManager* operator->() { return m; }
};

// What FreeType itself renders for a glyph of a face at 1024 pixels per em under the
// given 16.16 matrix and quarter-pixel offset.
struct Reference {
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<unsigned char> rows;
  bool ok = false;
};

// The glyph's origin is moved by (x8, y8) eighths of a pixel, y downwards.
Reference renderDirect(const Bytes& program, int gid, const FT_Matrix& matrix, int x8, bool antialias,
                       FT_Int32 hintFlags, int y8) {
  Reference r;
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  if (FT_New_Memory_Face(library, program.data(), (FT_Long)program.size(), 0, &face) == 0) {
    FT_Set_Char_Size(face, 0, 65536, 72, 72);
    FT_Matrix m = matrix;
    FT_Vector delta = {x8 * 8, -y8 * 8};
    FT_Set_Transform(face, &m, &delta);
    if (FT_Load_Glyph(face, (FT_UInt)gid, FT_LOAD_NO_BITMAP | hintFlags) == 0 &&
        FT_Render_Glyph(face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      r.left = face->glyph->bitmap_left;
      r.top = face->glyph->bitmap_top;
      r.w = (int)b.width;
      r.h = (int)b.rows;
      int rowBytes = antialias ? r.w : (r.w + 7) / 8;
      for (int y = 0; y < r.h; ++y)
        r.rows.insert(r.rows.end(), b.buffer + y * b.pitch, b.buffer + y * b.pitch + rowBytes);
      r.ok = r.w > 0 && r.h > 0;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return r;
}

void expectSameBitmap(const GlyphBitmap& b, const Reference& r) {
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(b.x, -r.left);
  EXPECT_EQ(b.y, r.top);
  ASSERT_EQ(b.w, r.w);
  ASSERT_EQ(b.h, r.h);
  EXPECT_EQ(0, memcmp(b.data, r.rows.data(), r.rows.size()));
}

int charIndex(const Bytes& program, unsigned c) {
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  int gid = 0;
  if (FT_New_Memory_Face(library, program.data(), (FT_Long)program.size(), 0, &face) == 0) {
    gid = (int)FT_Get_Char_Index(face, c);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return gid;
}
}  // namespace

TEST(RasterFontManager, CIDsAreAddressedDirectlyAfter217) {
  EXPECT_FALSE(RasterFTFontManager::versionUsesCIDs(2, 1, 7));
  EXPECT_TRUE(RasterFTFontManager::versionUsesCIDs(2, 1, 8));
  EXPECT_TRUE(RasterFTFontManager::versionUsesCIDs(2, 2, 0));
  EXPECT_FALSE(RasterFTFontManager::versionUsesCIDs(2, 0, 9));
  EXPECT_TRUE(RasterFTFontManager::versionUsesCIDs(3, 0, 0));
  ManagerHandle manager;
  ASSERT_TRUE(manager->getEngine());
  EXPECT_TRUE(manager->getEngine()->useCIDs);
}

TEST(RasterFontManager, WithoutFreeTypeEveryLoaderFails) {
  RasterFontManager* manager = new RasterFontManager(false, false, true);
  EXPECT_EQ(manager->getEngine(), nullptr);
  RasterFontFileKey* key = makeKey(1);
  ByteString* path = new ByteString("/nonexistent.ttf");
  {
    OsLockGuard guard(&manager->lock);
    EXPECT_EQ(manager->loadTrueTypeFont(key, path, 0, false, (int*)malloc(4), 1), nullptr);
    EXPECT_EQ(manager->loadType1Font(key, path, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager->loadCIDFont(key, path, false), nullptr);
  }
  delete key;  // a failed load leaves both with the caller
  delete path;
  manager->release();
}

TEST(RasterFontManager, BitmapsEqualFreeTypeUnderTheSameTransform) {
  REQUIRE_FONT(path, dejaVu);
  Bytes program = readBytes(path);
  int gidA = charIndex(program, 'A');
  int gidG = charIndex(program, 'g');
  ASSERT_GT(gidA, 0);

  for (bool antialias : {true, false}) {
    ManagerHandle manager(antialias);
    RasterFontFile* file;
    {
      OsLockGuard guard(&manager->lock);
      file = manager->loadTrueTypeFont(makeKey(3), new ByteString(path.c_str()), 0, false, nullptr, 0);
    }
    ASSERT_TRUE(file);
    struct Case {
      double t[4];
      int code;
      int xFraction;
      int yFraction;
    } cases[] = {
        {{12, 0, 0, 12}, gidA, 0, 0},   {{12, 0, 0, 12}, gidG, 2, 0},
        {{12, 0, 0, 12}, gidG, 0, 2},   {{6, 0, 0, 6}, gidG, 1, 2},     // small: quarter-pixel baselines too
        {{6, 0, 0, 6}, gidG, 3, 1},     {{30, 8, -8, 30}, gidA, 1, 3},  // rotated
        {{9, 0, 3, 11}, gidG, 3, 1},                                    // sheared
        {{200, 0, 0, 200}, gidA, 1, 1},                                 // large: whole pixels only, rounded
        {{200, 0, 0, 200}, gidA, 2, 3},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.t[0]);
      RasterFont* font;
      {
        OsLockGuard guard(&manager->lock);
        font = manager->makeFont(file, c.t, flipY);
      }
      RasterFTFont* ft = (RasterFTFont*)font;
      GlyphBitmap bitmap;
      ASSERT_TRUE(font->getGlyph(c.code, c.xFraction, c.yFraction, &bitmap));
      // Anti-aliased glyphs of a moderate size sit at the centre of their quarter-pixel phase
      // across and, below 8 pixels per em, along the baseline; bilevel and large ones, and
      // other baselines, on the nearest whole pixel.
      bool subpixel = antialias && font->glyphHeight <= 50;
      bool subpixelBaseline = subpixel && c.t[3] < 8;
      int x8 = subpixel ? 2 * c.xFraction + 1 : (c.xFraction >= 2 ? 8 : 0);
      int y8 = subpixelBaseline ? 2 * c.yFraction + 1 : (c.yFraction >= 2 ? 8 : 0);
      EXPECT_EQ(font->phaseOffset(c.xFraction, false), x8);
      EXPECT_EQ(font->phaseOffset(c.yFraction, true), y8);
      expectSameBitmap(bitmap,
                       renderDirect(program, c.code, ft->ftMatrix, x8, antialias, FT_LOAD_TARGET_LIGHT, y8));
      free(bitmap.data);
      // the second request comes from the glyph cache and is the same
      ASSERT_TRUE(font->getGlyph(c.code, c.xFraction, c.yFraction, &bitmap));
      expectSameBitmap(bitmap,
                       renderDirect(program, c.code, ft->ftMatrix, x8, antialias, FT_LOAD_TARGET_LIGHT, y8));
      free(bitmap.data);
      OsLockGuard guard(&manager->lock);
      manager->releaseFont(font);
    }
    OsLockGuard guard(&manager->lock);
    manager->releaseFontFile(file);
  }
}

TEST(RasterFontManager, Type1FromMemoryMapsTheEncodingByName) {
  REQUIRE_FONT(path, nimbusPfb);
  Bytes program = readBytes(path);
  ManagerHandle manager;
  RasterFontFile* file;
  {
    OsLockGuard guard(&manager->lock);
    file =
        manager->loadType1Font(makeKey(5), new ByteString((const char*)program.data(), (int)program.size()),
                               true, standardEncoding, nullptr);
  }
  ASSERT_TRUE(file);
  RasterFTFontFile* ft = (RasterFTFontFile*)file;
  EXPECT_EQ(ft->codeToGidLength, 256);
  EXPECT_EQ(ft->mapCodeToGid(0), 0);  // no name
  EXPECT_EQ(ft->mapCodeToGid('A'), (int)FT_Get_Name_Index(ft->face, "A"));
  EXPECT_GT(ft->mapCodeToGid('A'), 0);
  double t[4] = {14, 0, 0, 14};
  RasterFont* font;
  {
    OsLockGuard guard(&manager->lock);
    font = manager->makeFont(file, t, flipY);
  }
  GlyphBitmap bitmap;
  ASSERT_TRUE(font->getGlyph('A', 0, 0, &bitmap));
  // A program from memory is loaded without the autohinter.
  expectSameBitmap(bitmap, renderDirect(program, ft->mapCodeToGid('A'), ((RasterFTFont*)font)->ftMatrix,
                                        font->phaseOffset(0, false), true, FT_LOAD_NO_AUTOHINT,
                                        font->phaseOffset(0, true)));
  free(bitmap.data);
  EXPECT_TRUE(font->hasGlyph(0));  // only TrueType files on disk lack glyph 0
  OsLockGuard guard(&manager->lock);
  manager->releaseFont(font);
  manager->releaseFontFile(file);
}

// An installed Type 1 program is opened as a copy of the glyphs its encoding names: every
// code still finds the glyph of its name and draws it as the whole program does (hinted as
// installed programs are). An encoding naming a glyph the program lacks opens the whole
// program, its names looked up through the table read from the face.
TEST(RasterFontManager, InstalledType1DrawsEveryCodeAsTheWholeProgram) {
  REQUIRE_FONT(path, nimbusPfb);
  Bytes program = readBytes(path);
  ManagerHandle manager;
  const char* encoding[256];
  for (int code = 0; code < 256; ++code) encoding[code] = winAnsiEncoding[code];
  encoding[1] = "nosuchname";  // not a glyph of the program: the whole program is opened
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole);
    RasterFontFile* file;
    {
      OsLockGuard guard(&manager->lock);
      file = manager->loadType1Font(makeKey(whole ? 7 : 6), new ByteString(path.c_str()), false,
                                    whole ? encoding : winAnsiEncoding, nullptr);
    }
    ASSERT_TRUE(file);
    RasterFTFontFile* ft = (RasterFTFontFile*)file;
    EXPECT_EQ(ft->program.empty(), whole);
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face reference;
    ASSERT_EQ(FT_New_Memory_Face(library, program.data(), (FT_Long)program.size(), 0, &reference), 0);
    double t[4] = {11, 0, 0, 11};
    RasterFont* font;
    {
      OsLockGuard guard(&manager->lock);
      font = manager->makeFont(file, t, flipY);
    }
    for (int code = 1; code < 256; ++code) {
      const char* name = whole ? encoding[code] : winAnsiEncoding[code];
      if (!name) continue;
      int gid = (int)FT_Get_Name_Index(reference, name);
      if (gid == 0) {
        EXPECT_EQ(ft->mapCodeToGid(code), 0) << name;
        continue;
      }
      if (whole) EXPECT_EQ(ft->mapCodeToGid(code), gid) << name;
      GlyphBitmap bitmap;
      if (!font->getGlyph(code, 1, 0, &bitmap)) {
        // Blank glyphs (the space) draw nothing in either.
        EXPECT_FALSE(renderDirect(program, gid, ((RasterFTFont*)font)->ftMatrix, font->phaseOffset(1, false),
                                  true, FT_LOAD_TARGET_LIGHT, font->phaseOffset(0, true))
                         .ok)
            << name;
        continue;
      }
      expectSameBitmap(
          bitmap, renderDirect(program, gid, ((RasterFTFont*)font)->ftMatrix, font->phaseOffset(1, false),
                               true, FT_LOAD_TARGET_LIGHT, font->phaseOffset(0, true)));
      free(bitmap.data);
    }
    FT_Done_Face(reference);
    FT_Done_FreeType(library);
    OsLockGuard guard(&manager->lock);
    manager->releaseFont(font);
    manager->releaseFontFile(file);
  }
}

// A glyph is loaded and hinted once for all its positions: each position is the bitmap
// FreeType renders when it loads the glyph at that offset, whatever order the positions come
// in, for a TrueType and a Type 1 program, anti-aliased and bilevel, and also while the
// outlines kept for the positions to come are dropped for lack of room (hundreds of glyphs).
TEST(RasterFontManager, EveryPositionOfAGlyphEqualsFreeTypeLoadingItThere) {
  REQUIRE_FONT(trueType, dejaVu);
  REQUIRE_FONT(type1, nimbusPfb);
  const Bytes trueTypeProgram = readBytes(trueType), type1Program = readBytes(type1);
  for (bool isType1 : {false, true}) {
    for (bool antialias : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << (isType1 ? "Type 1" : "TrueType") << (antialias ? ", anti-aliased" : ""));
      ManagerHandle manager(antialias);
      RasterFontFile* file;
      {
        OsLockGuard guard(&manager->lock);
        file = isType1 ? manager->loadType1Font(makeKey(8), new ByteString(type1.c_str()), false,
                                                winAnsiEncoding, nullptr)
                       : manager->loadTrueTypeFont(makeKey(9), new ByteString(trueType.c_str()), 0, false,
                                                   nullptr, 0);
      }
      ASSERT_TRUE(file);
      RasterFTFontFile* ftFile = (RasterFTFontFile*)file;
      // The bytes the face reads: an installed Type 1 program opens as a copy of the glyphs
      // its encoding names.
      const Bytes program = !ftFile->program.empty() ? Bytes(ftFile->program.begin(), ftFile->program.end())
                            : isType1                ? type1Program
                                                     : trueTypeProgram;
      const double t[4] = {7, 0, 1, 7};
      RasterFont* font;
      {
        OsLockGuard guard(&manager->lock);
        font = manager->makeFont(file, t, flipY);
      }
      RasterFTFont* ft = (RasterFTFont*)font;
      auto check = [&](int code, int x8, int y8) {
        const int gid = ftFile->mapCodeToGid(code);
        const Reference want =
            renderDirect(program, gid, ft->ftMatrix, x8, antialias, FT_LOAD_TARGET_LIGHT, y8);
        GlyphBitmap bitmap;
        memset(&bitmap, 0, sizeof bitmap);
        const bool drawn = ft->makeGlyph(code, x8, y8, &bitmap);
        ASSERT_EQ(drawn, want.ok) << "code " << code << " at " << x8 << "," << y8;
        if (!drawn) return;
        SCOPED_TRACE(testing::Message() << "code " << code << " at " << x8 << "," << y8);
        expectSameBitmap(bitmap, want);
        free(bitmap.data);
      };
      // Every position of a few glyphs, the positions in a scrambled order.
      const int phases[] = {5, 0, 7, 3, 8, 1};
      for (int code : {'g', 'A', ' ', 'W'}) {
        for (int x8 : phases)
          for (int y8 : phases) check(code, x8, y8);
      }
      // Many glyphs, two positions each: the kept outlines outgrow their room.
      const int codes = isType1 ? 256 : 600;
      for (int code = 33; code < codes; ++code) {
        check(code, code % 8, 0);
        check(code, 7 - code % 8, 3);
      }
      OsLockGuard guard(&manager->lock);
      manager->releaseFont(font);
      manager->releaseFontFile(file);
    }
  }
}

// Fonts keep the outlines of their glyphs for further positions while pages use them; a page's
// end lets go of those of fonts that drew nothing since the previous one, and a font whose
// outlines went draws as before.
TEST(RasterFontManager, FontsIdleForAPageLetTheirOutlinesGo) {
  REQUIRE_FONT(trueType, dejaVu);
  const Bytes program = readBytes(trueType);
  ManagerHandle manager;
  RasterFontFile* file;
  RasterFTFont* fonts[2];
  {
    OsLockGuard guard(&manager->lock);
    file = manager->loadTrueTypeFont(makeKey(9), new ByteString(trueType.c_str()), 0, false, nullptr, 0);
    ASSERT_TRUE(file);
    const double small[4] = {10, 0, 0, 10}, large[4] = {14, 0, 0, 14};
    fonts[0] = (RasterFTFont*)manager->makeFont(file, small, flipY);
    fonts[1] = (RasterFTFont*)manager->makeFont(file, large, flipY);
  }
  RasterFTFontFile* ftFile = (RasterFTFontFile*)file;
  auto draw = [&](RasterFTFont* font, int code, int x8) {
    const int gid = ftFile->mapCodeToGid(code);
    const Reference want = renderDirect(program, gid, font->ftMatrix, x8, true, FT_LOAD_TARGET_LIGHT, 0);
    GlyphBitmap bitmap;
    memset(&bitmap, 0, sizeof bitmap);
    ASSERT_TRUE(font->makeGlyph(code, x8, 0, &bitmap));
    expectSameBitmap(bitmap, want);
    free(bitmap.data);
  };
  // Which fonts each page draws with, and which keep outlines after its end.
  struct Page {
    bool draws[2];
    bool keeps[2];
  } pages[] = {
      {{true, true}, {true, true}},
      {{true, false}, {true, false}},    // the second font idle: its outlines go
      {{false, false}, {false, false}},  // then the first's
      {{false, true}, {false, true}},    // drawing again after a drop
  };
  for (size_t p = 0; p < sizeof pages / sizeof pages[0]; ++p) {
    SCOPED_TRACE(p);
    for (int f = 0; f < 2; ++f) {
      if (!pages[p].draws[f]) continue;
      for (int code : {'a', 'g', 'W'}) draw(fonts[f], code, (int)p % 8);
    }
    manager->dropIdleOutlines();
    for (int f = 0; f < 2; ++f)
      EXPECT_EQ(fonts[f]->keptOutlineBytes() > 0, pages[p].keeps[f]) << "font " << f;
  }
  OsLockGuard guard(&manager->lock);
  for (RasterFTFont* font : fonts) manager->releaseFont(font);
  manager->releaseFontFile(file);
}

namespace {
struct Segment {
  char kind;
  double x, y;
};

int recordMove(const FT_Vector* to, void* user) {
  ((std::vector<Segment>*)user)->push_back({'M', (double)to->x, (double)to->y});
  return 0;
}
int recordLine(const FT_Vector* to, void* user) {
  ((std::vector<Segment>*)user)->push_back({'L', (double)to->x, (double)to->y});
  return 0;
}
int recordConic(const FT_Vector*, const FT_Vector* to, void* user) {
  ((std::vector<Segment>*)user)->push_back({'C', (double)to->x, (double)to->y});
  return 0;
}
int recordCubic(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user) {
  ((std::vector<Segment>*)user)->push_back({'C', (double)to->x, (double)to->y});
  return 0;
}
}  // namespace

TEST(RasterFontManager, OutlinesEqualFreeTypeUnderTheTextMatrix) {
  REQUIRE_FONT(path, dejaVu);
  Bytes program = readBytes(path);
  int gid = charIndex(program, 'B');
  ManagerHandle manager;
  RasterFontFile* file;
  RasterFont* font;
  double t[4] = {10, 2, -3, 11};
  {
    OsLockGuard guard(&manager->lock);
    file = manager->loadTrueTypeFont(
        makeKey(9), new ByteString((const char*)program.data(), (int)program.size()), 0, true, nullptr, 0);
    ASSERT_TRUE(file);
    font = manager->makeFont(file, t, flipY);
  }
  RasterFTFont* ft = (RasterFTFont*)font;
  std::unique_ptr<RasterVectorPath> path2(font->getGlyphPath(gid));
  ASSERT_TRUE(path2);

  // The outline FreeType gives under the same text matrix, scaled the same way.
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  ASSERT_EQ(FT_New_Memory_Face(library, program.data(), (FT_Long)program.size(), 0, &face), 0);
  FT_Set_Char_Size(face, 0, 65536, 72, 72);
  FT_Set_Transform(face, &ft->ftTextMatrix, nullptr);
  ASSERT_EQ(FT_Load_Glyph(face, (FT_UInt)gid, FT_LOAD_NO_BITMAP), 0);
  std::vector<Segment> segments;
  FT_Outline_Funcs funcs = {recordMove, recordLine, recordConic, recordCubic, 0, 0};
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // Every segment's end point, in order; the engine adds a closing line where a contour
  // does not end at its start.
  double scale = ft->textScale / 64;
  int p = 0;
  int contours = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (s.kind == 'M') {
      if (i > 0) {
        // skip the closing point of the previous contour, if one was added
        if (p < path2->length && !(path2->flags[p] & rasterPathFirst)) ++p;
      }
      ++contours;
      ASSERT_LT(p, path2->length);
      EXPECT_TRUE(path2->flags[p] & rasterPathFirst);
    } else if (s.kind == 'C') {
      p += 2;  // two control points
      ASSERT_LT(p, path2->length);
    }
    ASSERT_LT(p, path2->length);
    EXPECT_NEAR(path2->points[p].x, s.x * scale, 1e-9) << i;
    EXPECT_NEAR(path2->points[p].y, s.y * scale, 1e-9) << i;
    ++p;
  }
  EXPECT_GE(contours, 2);  // B has an outer contour and two counters
  EXPECT_GT(path2->curveCount, 0);
  EXPECT_TRUE(path2->flags[path2->length - 1] & rasterPathClosed);
  OsLockGuard guard(&manager->lock);
  manager->releaseFont(font);
  manager->releaseFontFile(file);
}

TEST(RasterFontManager, GlyphZeroOfATrueTypeFileOnDisk) {
  REQUIRE_FONT(path, dejaVu);
  Bytes program = readBytes(path);
  ManagerHandle manager;
  double t[4] = {20, 0, 0, 20};
  OsLockGuard guard(&manager->lock);
  RasterFontFile* disk =
      manager->loadTrueTypeFont(makeKey(11), new ByteString(path.c_str()), 0, false, nullptr, 0);
  RasterFontFile* memory = manager->loadTrueTypeFont(
      makeKey(12), new ByteString((const char*)program.data(), (int)program.size()), 0, true, nullptr, 0);
  ASSERT_TRUE(disk && memory);
  RasterFont* fromDisk = manager->makeFont(disk, t, flipY);
  RasterFont* fromMemory = manager->makeFont(memory, t, flipY);
  GlyphBitmap bitmap;
  EXPECT_FALSE(fromDisk->hasGlyph(0));
  EXPECT_FALSE(fromDisk->getGlyph(0, 0, 0, &bitmap));
  EXPECT_EQ(fromDisk->getGlyphPath(0), nullptr);
  EXPECT_TRUE(fromDisk->hasGlyph(36));
  EXPECT_TRUE(fromMemory->hasGlyph(0));
  ASSERT_TRUE(fromMemory->getGlyph(0, 0, 0, &bitmap));  // the .notdef box
  free(bitmap.data);
  manager->releaseFont(fromDisk);
  manager->releaseFont(fromMemory);
  manager->releaseFontFile(disk);
  manager->releaseFontFile(memory);
}

TEST(RasterFontManager, FontAndFileCaches) {
  REQUIRE_FONT(path, dejaVu);
  ManagerHandle manager;
  OsLockGuard guard(&manager->lock);
  RasterFontFile* file =
      manager->loadTrueTypeFont(makeKey(20, 1), new ByteString(path.c_str()), 0, false, nullptr, 0);
  ASSERT_TRUE(file);
  RasterFontFileKey key{20, 1, -1};
  RasterFontFile* found = manager->getFontFile(&key);
  EXPECT_EQ(found, file);
  RasterFontFileKey other{20, 1, 4};
  EXPECT_EQ(manager->getFontFile(&other), nullptr);

  double t[4] = {12, 0, 0, 12};
  RasterFont* a = manager->makeFont(file, t, flipY);
  RasterFont* b = manager->makeFont(file, t, flipY);
  EXPECT_EQ(a, b);            // sized once
  EXPECT_EQ(a->refCount, 3);  // the cache slot and two callers

  // A matrix that collapses the glyphs draws at a hundredth of a pixel.
  double flat[4] = {0.001, 0, 0, 0.001};
  RasterFont* tiny = manager->makeFont(file, flat, flipY);
  EXPECT_EQ(tiny->matrix[0], 0.01);
  EXPECT_EQ(tiny->matrix[1], 0);
  EXPECT_EQ(tiny->matrix[3], 0.01);
  GlyphBitmap bitmap;
  if (tiny->getGlyph(36, 0, 0, &bitmap)) free(bitmap.data);
  double broken[4] = {NAN, 0, 0, 1e308};
  RasterFont* odd = manager->makeFont(file, broken, flipY);
  EXPECT_EQ(odd->matrix[0], 0.01);
  if (odd->getGlyph(36, 0, 0, &bitmap)) free(bitmap.data);
  delete odd->getGlyphPath(36);

  // 64 other sizes push the first font out of the cache; its callers still hold it.
  for (int i = 0; i < RasterFontManager::fontCacheSize; ++i) {
    double s[4] = {13.0 + i, 0, 0, 13.0 + i};
    manager->releaseFont(manager->makeFont(file, s, flipY));
  }
  EXPECT_EQ(a->refCount, 2);
  // The file is still found through the fonts that use it.
  RasterFontFile* again = manager->getFontFile(&key);
  EXPECT_EQ(again, file);
  for (RasterFont* f : {a, b, tiny, odd}) manager->releaseFont(f);
  manager->releaseFontFile(found);
  manager->releaseFontFile(again);
  manager->releaseFontFile(file);
}

TEST(RasterFontManager, BilevelGlyphsIgnoreSubpixelPositions) {
  REQUIRE_FONT(path, dejaVu);
  ManagerHandle manager(false);
  RasterFontFile* file;
  RasterFont* font;
  double t[4] = {12, 0, 0, 12};
  {
    OsLockGuard guard(&manager->lock);
    file = manager->loadTrueTypeFont(makeKey(30), new ByteString(path.c_str()), 0, false, nullptr, 0);
    font = manager->makeFont(file, t, flipY);
  }
  for (int fraction = 0; fraction < 4; ++fraction) {
    GlyphBitmap bitmap;
    ASSERT_TRUE(font->getGlyph(36, fraction, 0, &bitmap));
    EXPECT_EQ(bitmap.antialias, 0);
    free(bitmap.data);
  }
  // Whole pixels only: the origin's pixel for phases 0 and 1, the next one for 2 and 3.
  EXPECT_EQ(manager->getGlyphCache()->getEntryCount(), 2);
  OsLockGuard guard(&manager->lock);
  manager->releaseFont(font);
  manager->releaseFontFile(file);
}

TEST(RasterFontManager, FaceWithoutABoundingBox) {
  // A minimal TrueType program whose head table gives an empty box.
  std::vector<SfntTable> tables = basicTrueTypeTables(2);
  for (int i = 36; i < 44; ++i) tables[0].data[i] = 0;
  Bytes program = buildSfnt(std::string("\0\1\0\0", 4), tables);
  ManagerHandle manager;
  OsLockGuard guard(&manager->lock);
  RasterFontFile* file = manager->loadTrueTypeFont(
      makeKey(40), new ByteString((const char*)program.data(), (int)program.size()), 0, true, nullptr, 0);
  if (!file) GTEST_SKIP() << "FreeType refuses the minimal program";
  double t[4] = {20, 0, 0, 20};
  RasterFont* font = manager->makeFont(file, t, flipY);
  EXPECT_EQ(font->xMin, 0);
  EXPECT_EQ(font->xMax, 20);
  EXPECT_EQ(font->yMin, 0);
  EXPECT_EQ(font->yMax, 24);
  manager->releaseFont(font);
  manager->releaseFontFile(file);
}

TEST(RasterFontManager, UnicodeMappedFontFromAFile) {
  REQUIRE_FONT(path, "/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
  ManagerHandle manager;
  ByteString file(path.c_str());
  int length = 0;
  int* map = manager->getEngine()->loadUnicodeMappedFont(&file, 0, false, nullptr, nullptr, &length);
  ASSERT_TRUE(map);
  EXPECT_EQ(length, 256);
  Bytes program = readBytes(path);
  EXPECT_EQ(map['A'], charIndex(program, 'A'));
  EXPECT_GT(map['A'], 0);
  free(map);

  // Glyph names reach Unicode through the settings' name table.
  TestTempDir dir;
  writeBytes(dir.file("empty.rc"), Bytes{});
  EngineSettings settings(dir.file("empty.rc").c_str());
  gEngineSettings = &settings;
  const char* names[256] = {};
  names[1] = "A";
  names[2] = "eacute";
  map = manager->getEngine()->loadUnicodeMappedFont(&file, 0, false, nullptr, names, &length);
  ASSERT_TRUE(map);
  EXPECT_EQ(map[1], charIndex(program, 'A'));
  EXPECT_EQ(map['A'], charIndex(program, 'A'));  // codes without a name map as characters
  EXPECT_EQ(map[2], charIndex(program, 0xE9));
  free(map);
  gEngineSettings = nullptr;
}

// Vertical text takes the vertical forms of full-width punctuation and brackets where the face
// has them; other characters, and horizontal text, keep their own glyphs.
TEST(RasterFontManager, UnicodeMappedVerticalTextTakesVerticalForms) {
  REQUIRE_FONT(path, "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc");
  ManagerHandle manager;
  ByteString file(path.c_str());
  const unsigned values[] = {0, 0xFF0C, 0x300C, 0x3002, 0xAC00, 0x0041, 0x0028, 0x002C, 0x002E, 0x005D};
  ToUnicodeMap* toUnicode = new ToUnicodeMap(nullptr, values, 10, nullptr, 0, 0);
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
  auto glyph = [&](unsigned u) { return (int)FT_Get_Char_Index(face, u); };
  struct Case {
    int code;
    unsigned horizontal, vertical;
  } cases[] = {{1, 0xFF0C, 0xFE10},
               {2, 0x300C, 0xFE41},
               {3, 0x3002, 0xFE12},
               {4, 0xAC00, 0xAC00},
               {5, 0x41, 0x41},
               // ASCII brackets, commas and full stops as well.
               {6, 0x28, 0xFE35},
               {7, 0x2C, 0xFE10},
               {8, 0x2E, 0xFE12},
               {9, 0x5D, 0xFE48}};
  int length = 0;
  int* across = manager->getEngine()->loadUnicodeMappedFont(&file, 0, false, toUnicode, nullptr, &length);
  int* down = manager->getEngine()->loadUnicodeMappedFont(&file, 0, false, toUnicode, nullptr, &length, true);
  ASSERT_TRUE(across && down);
  for (const Case& c : cases) {
    EXPECT_GT(glyph(c.vertical), 0);
    EXPECT_EQ(across[c.code], glyph(c.horizontal)) << c.code;
    EXPECT_EQ(down[c.code], glyph(c.vertical)) << c.code;
  }
  free(across);
  free(down);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  toUnicode->release();
}

// A font's own vertical forms (its GSUB 'vert' feature) come before the presentation forms of
// the characters: a comma the font turns itself takes the font's glyph, a bracket it does not
// turn takes its presentation form, and a long vowel mark, which has none, the font's own.
TEST(RasterFontManager, UnicodeMappedVerticalTextTakesTheFontsOwnFormsFirst) {
  // Glyphs: 1 U+3001, 2 U+FE11, 3 U+300C, 4 U+FE41, 5 U+30FC, 6 'A'; 10 and 11 vertical forms
  // only the GSUB table reaches.
  std::vector<SfntTable> tables = basicTrueTypeTables(12);
  tables.push_back(
      {"cmap", buildCmap({{3, 1,
                           buildFormat4({{0x41, 0x41, (unsigned)(6 - 0x41) & 0xFFFF, {}},
                                         {0x3001, 0x3001, (unsigned)(1 - 0x3001) & 0xFFFF, {}},
                                         {0x300C, 0x300C, (unsigned)(3 - 0x300C) & 0xFFFF, {}},
                                         {0x30FC, 0x30FC, (unsigned)(5 - 0x30FC) & 0xFFFF, {}},
                                         {0xFE11, 0xFE11, (unsigned)(2 - 0xFE11) & 0xFFFF, {}},
                                         {0xFE41, 0xFE41, (unsigned)(4 - 0xFE41) & 0xFFFF, {}}})}})});
  tables.push_back({"GSUB", buildGsub({{"vert", {0}}}, {GsubLookup{{GsubSingle{{1, 5}, {10, 11}}}}})});
  std::sort(tables.begin(), tables.end(),
            [](const SfntTable& a, const SfntTable& b) { return a.tag < b.tag; });
  Bytes program = buildSfnt(std::string("\0\1\0\0", 4), tables);
  TestTempDir dir;
  std::string path = dir.write("vertical.ttf", std::string(program.begin(), program.end()));

  ManagerHandle manager;
  const unsigned values[] = {0, 0x3001, 0x300C, 0x30FC, 0x41};
  ToUnicodeMap* toUnicode = new ToUnicodeMap(nullptr, values, 5, nullptr, 0, 0);
  ByteString file(path.c_str());
  int length = 0;
  int* across = manager->getEngine()->loadUnicodeMappedFont(&file, 0, false, toUnicode, nullptr, &length);
  int* down = manager->getEngine()->loadUnicodeMappedFont(&file, 0, false, toUnicode, nullptr, &length, true);
  ASSERT_TRUE(across && down);
  const int expectedAcross[] = {0, 1, 3, 5, 6}, expectedDown[] = {0, 10, 4, 11, 6};
  RasterFontFile* loaded;
  {
    OsLockGuard guard(&manager->lock);
    loaded = manager->loadUnicodeMappedFile(makeKey(70), new ByteString(path.c_str()), 0, 0, toUnicode, true,
                                            true);
  }
  ASSERT_TRUE(loaded);
  for (int code = 1; code < 5; ++code) {
    EXPECT_EQ(across[code], expectedAcross[code]) << code;
    EXPECT_EQ(down[code], expectedDown[code]) << code;
    EXPECT_EQ(((RasterFTFontFile*)loaded)->mapCodeToGid(code), expectedDown[code]) << code;
  }
  {
    OsLockGuard guard(&manager->lock);
    manager->releaseFontFile(loaded);
  }
  free(across);
  free(down);
  toUnicode->release();
}

// A file standing in through Unicode looks each code up when it is first asked for, and
// answers what the whole map made at once answers: through its own face's cmap or another
// face's of the collection, across and down.
TEST(RasterFontManager, UnicodeMappedFilesLookCodesUpWhenFirstDrawn) {
  REQUIRE_FONT(path, "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc");
  ManagerHandle manager;
  ByteString file(path.c_str());
  const unsigned values[] = {0, 0xFF0C, 0x300C, 0x3002, 0xAC00, 0x0041, 0x9AA8, 0x8FD4, 0x10FFFD, 0x4E00};
  const int n = (int)(sizeof values / sizeof values[0]);
  ToUnicodeMap* toUnicode = new ToUnicodeMap(nullptr, values, n, nullptr, 0, 0);
  int key = 60;
  for (int mapFace : {0, 1}) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(mapFace * 2 + vertical);
      int length = 0;
      int* eager = manager->getEngine()->loadUnicodeMappedFont(&file, mapFace, false, toUnicode, nullptr,
                                                               &length, vertical);
      ASSERT_TRUE(eager);
      ASSERT_EQ(length, n);
      RasterFontFile* loaded;
      {
        OsLockGuard guard(&manager->lock);
        loaded = manager->loadUnicodeMappedFile(makeKey(key++), new ByteString(path.c_str()), mapFace, 0,
                                                toUnicode, vertical, false);
      }
      ASSERT_TRUE(loaded);
      RasterFTFontFile* ft = (RasterFTFontFile*)loaded;
      ASSERT_EQ(ft->codeToGidLength, n);
      for (int code = 0; code < n; ++code) EXPECT_EQ(ft->codeToGid[code], RasterFTFontFile::unknownGid);
      for (int round = 0; round < 2; ++round) {
        for (int code = n - 1; code >= 0; --code) EXPECT_EQ(ft->mapCodeToGid(code), eager[code]) << code;
      }
      EXPECT_EQ(ft->mapCodeToGid(n + 5), n + 5);  // beyond the map: the code itself
      free(eager);
      OsLockGuard guard(&manager->lock);
      manager->releaseFontFile(loaded);
    }
  }
  // Without codes to map there is nothing to load.
  ToUnicodeMap* none = new ToUnicodeMap(nullptr, values, 0, nullptr, 0, 0);
  RasterFontFileKey* noKey = makeKey(key);
  ByteString* noPath = new ByteString(path.c_str());
  {
    OsLockGuard guard(&manager->lock);
    EXPECT_EQ(manager->loadUnicodeMappedFile(noKey, noPath, 0, 0, none, false, false), nullptr);
  }
  delete noKey;
  delete noPath;
  none->release();
  toUnicode->release();
}

// Two render threads share one manager: the same font is sized once and both get the
// same glyphs (run under ThreadSanitizer by the native-tsan preset).
TEST(RasterFontManager, TwoThreadsShareOneManager) {
  REQUIRE_FONT(path, dejaVu);
  ManagerHandle manager;
  RasterFont* fonts[2] = {};
  std::vector<long long> sums[2];
  auto worker = [&](int index) {
    RasterFontFileKey key{50, 0, -1};
    RasterFont* font;
    {
      OsLockGuard guard(&manager->lock);
      RasterFontFile* file = manager->getFontFile(&key);
      if (!file)
        file = manager->loadTrueTypeFont(makeKey(50), new ByteString(path.c_str()), 0, false, nullptr, 0);
      double t[4] = {16, 0, 0, 16};
      font = manager->makeFont(file, t, flipY);
      manager->releaseFontFile(file);
    }
    fonts[index] = font;
    for (int round = 0; round < 3; ++round) {
      for (int code = 3; code < 200; ++code) {
        GlyphBitmap bitmap;
        long long sum = -1;
        if (font->getGlyph(code, code % 4, 0, &bitmap)) {
          sum = 0;
          for (long long i = 0; i < bitmap.byteCount(); ++i) sum += bitmap.data[i] * (i + 1);
          free(bitmap.data);
        }
        if (round == 0)
          sums[index].push_back(sum);
        else
          EXPECT_EQ(sums[index][code - 3], sum);
        delete font->getGlyphPath(code);
      }
    }
    OsLockGuard guard(&manager->lock);
    manager->releaseFont(font);
  };
  std::thread a(worker, 0);
  std::thread b(worker, 1);
  a.join();
  b.join();
  EXPECT_EQ(fonts[0], fonts[1]);
  EXPECT_EQ(sums[0], sums[1]);
}

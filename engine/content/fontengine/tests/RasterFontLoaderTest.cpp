#include "engine/content/fontengine/RasterFontLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/font/SystemFontEntry.h"
#include "engine/core/base/ByteString.h"
#include "engine/content/fontengine/RasterFTFontFile.h"
#include "engine/content/fontengine/RasterFontFile.h"
#include "engine/content/fontengine/RasterFontManager.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "platform/os/Lock.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PackagedCMapData.h"

using fonttest::ConfiguredSettings;
using fonttest::FontDocument;
using fonttest::FontPtr;

namespace {

struct Manager {
  RasterFontManager* m = new RasterFontManager(true, false, true);
  ~Manager() { m->release(); }
  // Loads under the lock, as the devices do; the caller's reference is dropped at once.
  bool load(GfxFont* font, CrossRefTable* xref, RasterFontFileKey* keyOut = nullptr, bool fallback = false) {
    OsLockGuard guard(&m->lock);
    RasterFontFile* file = fallback ? RasterFontLoader::loadFallbackFontFile(m, font, xref)
                                    : RasterFontLoader::loadFontFile(m, font, xref);
    if (!file) return false;
    if (keyOut) *keyOut = *file->key;
    m->releaseFontFile(file);
    return true;
  }
};

const char* const nimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char* const fallbackFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const char* const koreanFont = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

}  // namespace

TEST(RasterFontLoader, SubstitutesNarrowToTheDocumentWidthsButNeverWiden) {
  ConfiguredSettings defaults("");
  // Helvetica's A and B are both 667 units wide.
  struct Case {
    const char* widths;  // for codes 65 (A), 66 (B), 67 (C, named "Cx" below)
    double scale;
  } cases[] = {
      {"[533.6 667 300]", 0.85},   // ratios 0.8 and 1.0: (0.9 + 0.8) / 2
      {"[733.7 733.7 300]", 1.0},  // 1.1 on average: unchanged
      {"[0 0 300]", 1.0},          // nothing to compare
      {"[333.5 333.5 300]", 0.5},  // both 0.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widths);
    FontDocument doc;
    FontPtr font(doc.font(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /NoSuchFont /FirstChar 65 "
                                      "/LastChar 67 /Widths ") +
                          c.widths +
                          " /Encoding << /Differences [67 /Cx] >> /FontDescriptor << /Flags 32 >> >>"));
    ASSERT_TRUE(font && font->isOk());
    EXPECT_NEAR(RasterFontLoader::substituteWidthScale(font.get(), 4), c.scale, 1e-9);
  }
  FontDocument doc;
  FontPtr font(
      doc.font("<< /Type /Font /Subtype /Type1 /BaseFont /X /FirstChar 65 /LastChar 65 /Widths [300] >>"));
  EXPECT_EQ(RasterFontLoader::substituteWidthScale(font.get(), -1), 1.0);
  EXPECT_EQ(RasterFontLoader::substituteWidthScale(font.get(), 12), 1.0);
}

TEST(RasterFontLoader, AnEmptyEmbeddedProgramIsDrawnWithTheSubstitute) {
  REQUIRE_FONT(sans, nimbusSans);
  ConfiguredSettings settings(std::string("fontFile Helvetica ") + sans + "\n");
  FontDocument doc;
  doc.stream(5, "", "");
  FontPtr font(
      doc.font("<< /Type /Font /Subtype /Type1 /BaseFont /EmptyOne /FontDescriptor << /Flags 32 "
               "/FontFile 5 0 R >> >>"));
  ASSERT_TRUE(font && font->isOk());
  ErrorCapture log;
  Manager manager;
  RasterFontFileKey key;
  ASSERT_TRUE(manager.load(font.get(), doc.xref, &key)) << log.joined();
  EXPECT_EQ(font->embeddedRef.num, -1);
  EXPECT_EQ(key.extra, 4);  // the Helvetica row: its widths may narrow it
  EXPECT_FALSE(log.has("Embedded font object is wrong type")) << log.joined();
  // The second time the file comes from the manager's cache.
  log.clear();
  EXPECT_TRUE(manager.load(font.get(), doc.xref));
  EXPECT_TRUE(log.empty()) << log.joined();
}

TEST(RasterFontLoader, FailuresAreReportedOnceWithTheFontName) {
  ConfiguredSettings settings("");
  FontDocument doc;
  ErrorCapture log;
  Manager manager;
  // A composite font of an unknown collection has nothing to stand in for it.
  FontPtr cid(
      doc.font("<< /Type /Font /Subtype /Type0 /BaseFont /NoCollection /Encoding /Identity-H "
               "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /NoCollection "
               "/CIDSystemInfo << /Registry (Kaviro) /Ordering (Nothing) /Supplement 0 >> >>] >>"));
  ASSERT_TRUE(cid && cid->isOk());
  EXPECT_FALSE(manager.load(cid.get(), doc.xref));
  EXPECT_EQ(log.count("Couldn't find a font for 'NoCollection'"), 1) << log.joined();
  // A program FreeType cannot open.
  log.clear();
  FontDocument doc2;
  doc2.stream(6, "", "%!PS-AdobeFont-1.0: Broken\nnot a font at all");
  FontPtr broken(
      doc2.font("<< /Type /Font /Subtype /Type1 /BaseFont /Broken /FontDescriptor << /Flags 32 "
                "/FontFile 6 0 R >> >>"));
  ASSERT_TRUE(broken && broken->isOk());
  EXPECT_FALSE(manager.load(broken.get(), doc2.xref));
  EXPECT_EQ(log.count("Couldn't create a font for 'Broken'"), 1) << log.joined();
  // Type 3 fonts have no program: nothing is loaded and nothing said.
  log.clear();
  FontPtr t3(
      doc.font("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
               "/CharProcs << >> /Encoding << /Differences [] >> >>"));
  ASSERT_TRUE(t3 && t3->isOk());
  EXPECT_FALSE(manager.load(t3.get(), doc.xref));
  EXPECT_TRUE(log.empty()) << log.joined();
}

TEST(RasterFontLoader, FallbackFontOnlyForCompositeFontsWithoutAProgram) {
  REQUIRE_FONT(fallback, fallbackFont);
  REQUIRE_FONT(korean, koreanFont);
  ConfiguredSettings settings(std::string("fontFile DroidSansFallback ") + fallback +
                              "\nfontFileCC Adobe-Korea1 " + korean + "\n");
  FontDocument doc;
  doc.stream(7, "/Length1 4", "true");
  auto type0 = [](const char* extra) {
    return std::string(
               "<< /Type /Font /Subtype /Type0 /BaseFont /KvBatang /Encoding /Identity-H /DescendantFonts "
               "[<< "
               "/Type /Font /Subtype /CIDFontType2 /BaseFont /KvBatang /CIDSystemInfo << /Registry (Adobe) "
               "/Ordering (Korea1) /Supplement 2 >> /FontDescriptor << /Flags 4 ") +
           extra + " >> >>] >>";
  };
  FontPtr plain(doc.font(type0("")));
  ASSERT_TRUE(plain && plain->isOk());
  Manager manager;
  RasterFontFileKey key;
  ErrorCapture log;
  ASSERT_TRUE(manager.load(plain.get(), doc.xref, &key, true)) << log.joined();
  EXPECT_EQ(key.num, 100);
  EXPECT_EQ(key.gen, RasterFontLoader::fallbackGeneration);
  // Simple fonts and fonts with a program of their own get none.
  FontPtr embedded(doc.font(type0("/FontFile2 7 0 R"), 101));
  ASSERT_TRUE(embedded);
  EXPECT_FALSE(manager.load(embedded.get(), doc.xref, nullptr, true));
  FontPtr simple(doc.font("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", 102));
  EXPECT_FALSE(manager.load(simple.get(), doc.xref, nullptr, true));
}

TEST(RasterFontLoader, GlyphsBeyondTenTimesTheResolutionAreNotDrawn) {
  double box[4] = {0, 0, 612, 792};
  GfxGraphicsState state(box, 0, 1, nullptr, 72, 72);
  state.setTextMatrix(1, 0, 0, 1, 0, 0);
  state.fontSize = 2000;  // the page matrix maps points to pixels 1:1 at 72 dpi
  EXPECT_FALSE(RasterFontLoader::sizeIsDrawable(&state));
  state.fontSize = 1440;
  EXPECT_TRUE(RasterFontLoader::sizeIsDrawable(&state));
  double m[4];
  state.horizScaling = 0.5;
  state.setTextMatrix(2, 0, 0, 3, 10, 10);
  state.fontSize = 10;
  RasterFontLoader::textFontMatrix(&state, m);
  EXPECT_DOUBLE_EQ(m[0], 10);
  EXPECT_DOUBLE_EQ(m[3], 30);
}

TEST(RasterFontLoader, StandardFontsWithoutProgramsComeFromTheInstalledBase35) {
  REQUIRE_FONT(sans, nimbusSans);
  ConfiguredSettings settings("");
  settings.settings->setupBaseFonts(sans.substr(0, sans.rfind('/')).c_str());
  FontDocument doc;
  FontPtr font(doc.font("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  ASSERT_TRUE(font && font->isOk());
  ErrorCapture log;
  Manager manager;
  RasterFontFileKey key;
  EXPECT_TRUE(manager.load(font.get(), doc.xref, &key)) << log.joined();
  EXPECT_EQ(key.extra, -1);  // the standard font itself: no width fitting
}

// A composite font without a program, of Latin text, is drawn with the standard substitute's
// Type 1 program: each CID reaches a glyph through its ToUnicode value (the first one of a
// code that maps to several), and a code without one has no glyph. (Its family has no
// metric-compatible one that a system may have installed as TrueType, as Arial has, so that the
// standard substitute stands in everywhere.)
TEST(RasterFontLoader, CompositeFontWithoutAProgramDrawsThroughItsToUnicodeMap) {
  REQUIRE_FONT(sans, nimbusSans);
  ConfiguredSettings settings("");
  settings.settings->setupBaseFonts(sans.substr(0, sans.rfind('/')).c_str());
  FontDocument doc;
  doc.stream(7, "",
             "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange 3 beginbfchar <0101> <0041> "
             "<0102> <0062> <0103> <00660069> endbfchar endcmap");
  FontPtr font(doc.font(
      "<< /Type /Font /Subtype /Type0 /BaseFont /NoSuchSans,Bold /Encoding /Identity-H /ToUnicode 7 0 R "
      "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /NoSuchSans,Bold /CIDSystemInfo "
      "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Flags 32 >> >>] "
      ">>"));
  ASSERT_TRUE(font && font->isOk());
  ErrorCapture log;
  Manager manager;
  OsLockGuard guard(&manager.m->lock);
  RasterFontFile* file = RasterFontLoader::loadFontFile(manager.m, font.get(), doc.xref);
  ASSERT_TRUE(file) << log.joined();
  EXPECT_EQ(file->key->extra, 6);  // Helvetica-Bold's row
  RasterFTFontFile* ft = (RasterFTFontFile*)file;
  EXPECT_GT(ft->mapCodeToGid(0x101), 0);
  EXPECT_GT(ft->mapCodeToGid(0x102), 0);
  EXPECT_NE(ft->mapCodeToGid(0x101), ft->mapCodeToGid(0x102));
  EXPECT_GT(ft->mapCodeToGid(0x103), 0);  // "fi": the f
  EXPECT_EQ(ft->mapCodeToGid(0x104), 0);
  manager.m->releaseFontFile(file);

  // Without a ToUnicode map an Identity font's CIDs say nothing of its characters, only glyph
  // numbers: they are drawn where a TrueType program of the substitute's style is installed (a
  // Windows machine has Arial), and nothing is loaded where none is, rather than glyphs of other
  // characters of the Type 1 substitute.
  int kind = 0, faceIndex = 0;
  ByteString styleName("Arial,Bold");
  std::unique_ptr<ByteString> trueType(settings.settings->findSystemFontFile(&styleName, &kind, &faceIndex));
  const bool haveTrueType = trueType && (kind == systemFontTrueType || kind == systemFontTrueTypeCollection);
  FontPtr unknown(doc.font(
      "<< /Type /Font /Subtype /Type0 /BaseFont /NoSuchSans,Bold /Encoding /Identity-H /DescendantFonts [<< "
      "/Type /Font /Subtype /CIDFontType2 /BaseFont /NoSuchSans,Bold /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Flags 32 >> >>] >>",
      101));
  ASSERT_TRUE(unknown && unknown->isOk());
  RasterFontFile* byNumber = RasterFontLoader::loadFontFile(manager.m, unknown.get(), doc.xref);
  if (!haveTrueType) {
    EXPECT_EQ(byNumber, nullptr);
    return;
  }
  ASSERT_TRUE(byNumber) << log.joined();
  EXPECT_TRUE(((RasterFTFontFile*)byNumber)->trueType);
  EXPECT_EQ(((RasterFTFontFile*)byNumber)->mapCodeToGid(0x24), 0x24);
  manager.m->releaseFontFile(byNumber);
}

// A TrueType composite font without a program and without Unicode addresses its glyphs only
// through its CIDToGIDMap: a TrueType program standing in for it (installed under its name,
// or the substitute of its flags) draws those glyphs, as the peers do, rather than nothing.
TEST(RasterFontLoader, CompositeTrueTypeWithoutUnicodeDrawsThroughItsCidToGidMap) {
  ConfiguredSettings files("");
  std::string program = files.write("stand-in.ttf", fonttest::trueTypeProgram({}, 8));
  ConfiguredSettings settings("fontFile Helvetica " + program + "\nfontFile Helvetica-Bold " + program +
                              "\n");
  FontDocument doc;
  doc.stream(8, "", std::string("\0\0\0\5\0\3", 6));  // CID 1 -> glyph 5, CID 2 -> glyph 3
  struct Case {
    const char* map;  // the CIDToGIDMap entry
    int cid, gid;
  } cases[] = {{"/CIDToGIDMap 8 0 R", 1, 5}, {"/CIDToGIDMap 8 0 R", 2, 3}, {"/CIDToGIDMap /Identity", 4, 4}};
  int num = 110;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.map) + " " + std::to_string(c.cid));
    FontPtr font(doc.font(std::string("<< /Type /Font /Subtype /Type0 /BaseFont /NoSuchFamily /Encoding "
                                      "/Identity-H /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 "
                                      "/BaseFont /NoSuchFamily /CIDSystemInfo << /Registry (Adobe) /Ordering "
                                      "(Identity) /Supplement 0 >> /FontDescriptor << /Flags 32 >> ") +
                              c.map + " >>] >>",
                          num++));
    ASSERT_TRUE(font && font->isOk());
    ErrorCapture log;
    Manager manager;
    OsLockGuard guard(&manager.m->lock);
    RasterFontFile* file = RasterFontLoader::loadFontFile(manager.m, font.get(), doc.xref);
    ASSERT_TRUE(file) << log.joined();
    EXPECT_EQ(((RasterFTFontFile*)file)->mapCodeToGid(c.cid), c.gid);
    manager.m->releaseFontFile(file);
  }
}

// Where the substitute of the flags is a Type 1 program, which glyph numbers do not address,
// the TrueType family of the same style draws the glyphs of the CIDToGIDMap (the metric
// family that Debian installs, here), in the weight and slant the name and flags ask for.
TEST(RasterFontLoader, ACidTrueTypeFontWhoseSubstituteIsType1DrawsWithTheTrueTypeOfItsStyle) {
  REQUIRE_FONT(sans, nimbusSans);
  REQUIRE_FONT(liberation, "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf");
  ConfiguredSettings settings("fontDir " + liberation.substr(0, liberation.rfind('/')) + "\n");
  settings.settings->setupBaseFonts(sans.substr(0, sans.rfind('/')).c_str());
  FontDocument doc;
  doc.stream(8, "", std::string("\0\0\0\x24\0\x25", 6));  // CID 1 -> glyph 36, CID 2 -> glyph 37
  struct Case {
    const char* name;
    int flags;
    const char* style;  // the face's FreeType style name
  } cases[] = {{"NoSuchFamily", 32, "Regular"},
               {"NoSuchFamily,Bold", 32, "Bold"},
               {"NoSuchFamily", 32 + 64, "Italic"},
               {"NoSuchFace", 32 + 2, "Regular"}};
  int num = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontPtr font(
        doc.font(std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + c.name +
                     " /Encoding /Identity-H /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 "
                     "/BaseFont /" +
                     c.name +
                     " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                     "/FontDescriptor << /Flags " +
                     std::to_string(c.flags) + " >> /CIDToGIDMap 8 0 R >>] >>",
                 num++));
    ASSERT_TRUE(font && font->isOk());
    ErrorCapture log;
    Manager manager;
    OsLockGuard guard(&manager.m->lock);
    RasterFontFile* file = RasterFontLoader::loadFontFile(manager.m, font.get(), doc.xref);
    ASSERT_TRUE(file) << log.joined();
    RasterFTFontFile* ft = (RasterFTFontFile*)file;
    EXPECT_TRUE(ft->trueType);
    EXPECT_EQ(ft->mapCodeToGid(1), 36);
    EXPECT_EQ(ft->mapCodeToGid(2), 37);
    // A Windows machine (and a Wine prefix that has them) answers the Windows families.
    const bool serif = (c.flags & 2) != 0;
    const std::string family = ft->face->family_name;
    EXPECT_TRUE(family == (serif ? "Liberation Serif" : "Liberation Sans") ||
                family == (serif ? "Times New Roman" : "Arial"))
        << family;
    EXPECT_STREQ(ft->face->style_name, c.style);
    manager.m->releaseFontFile(file);
  }
}

// An embedded program that does not load (of a simple or a composite font) is reported once,
// and the text is drawn with the substitute that its name and flags choose.
TEST(RasterFontLoader, ABrokenEmbeddedProgramIsDrawnWithTheSubstitute) {
  REQUIRE_FONT(sans, nimbusSans);
  ConfiguredSettings settings("");
  settings.settings->setupBaseFonts(sans.substr(0, sans.rfind('/')).c_str());
  struct Case {
    const char* dict;
    int row;
  } cases[] = {
      {"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Broken-Bold /FontDescriptor << /Flags 262176 "
       "/FontFile2 5 0 R >> >>",
       6},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Broken /FontDescriptor << /Flags 34 /FontFile 5 0 R >> >>",
       8},
      {"<< /Type /Font /Subtype /Type0 /BaseFont /Broken,Italic /Encoding /Identity-H /ToUnicode 6 0 R "
       "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Broken,Italic /CIDSystemInfo << "
       "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Flags 32 /FontFile2 5 0 "
       "R "
       ">> >>] >>",
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    FontDocument doc;
    // A TrueType header over nothing: the kind of program the dictionary says, broken.
    doc.stream(5, "", std::string("\0\1\0\0\0\3\0\0not a font program at all", 33));
    doc.stream(6, "", "begincmap 1 beginbfchar <0001> <0041> endbfchar endcmap");
    FontPtr font(doc.font(c.dict));
    ASSERT_TRUE(font && font->isOk());
    ErrorCapture log;
    Manager manager;
    RasterFontFileKey key;
    ASSERT_TRUE(manager.load(font.get(), doc.xref, &key)) << log.joined();
    EXPECT_EQ(key.extra, c.row);
    EXPECT_EQ(log.count("Couldn't create a font for '" + std::string(font->getName()->data) + "'"), 1)
        << log.joined();
  }
}

// A Korean font under a Unicode CMap with a ToUnicode map of its own, drawn with an installed
// font: the glyph map is indexed by CID, so it goes through the collection's CID-to-Unicode map
// (the ToUnicode map is indexed by code, which here is not the CID).
TEST(RasterFontLoader, SubstituteUnderAUnicodeCMapMapsCidsThroughTheCollection) {
  REQUIRE_FONT(korean, koreanFont);
  std::string data = packagedCMapDataRoot();
  if (data.empty()) GTEST_SKIP() << "CMap data missing";
  ConfiguredSettings settings("cMapDir Adobe-Korea1 " + data +
                              "/cMap/Adobe-Korea1\ncidToUnicode Adobe-Korea1 " + data +
                              "/cidToUnicode/Adobe-Korea1\nfontFileCC Adobe-Korea1 " + korean + "\n");
  FontDocument doc;
  doc.stream(7, "",
             "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange 2 beginbfchar <D55C> <D55C> "
             "<AD6D> <AD6D> endbfchar endcmap");
  FontPtr font(doc.font(
      "<< /Type /Font /Subtype /Type0 /BaseFont /KvGothic /Encoding /UniKS-UCS2-H /ToUnicode 7 0 R "
      "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /KvGothic /CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (Korea1) /Supplement 2 >> /FontDescriptor << /Flags 4 >> >>] >>"));
  ASSERT_TRUE(font && font->isOk());
  ErrorCapture log;
  Manager manager;
  OsLockGuard guard(&manager.m->lock);
  RasterFontFile* file = RasterFontLoader::loadFontFile(manager.m, font.get(), doc.xref);
  ASSERT_TRUE(file) << log.joined();
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, korean.c_str(), 0, &face), 0);
  for (unsigned u : {0xD55Cu, 0xAD6Du}) {
    const char bytes[2] = {(char)(u >> 8), (char)(u & 0xFF)};
    unsigned code = 0;
    int used = 0;
    unsigned cid = ((GfxCIDFont*)font.get())->cmap->getCID(bytes, 2, &code, &used);
    ASSERT_GT(cid, 0u);
    ASSERT_NE(cid, u);
    EXPECT_EQ(((RasterFTFontFile*)file)->mapCodeToGid((int)cid), (int)FT_Get_Char_Index(face, u))
        << std::hex << u;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  manager.m->releaseFontFile(file);
}

// The font embedder's entries and the pieces of the generated font objects: width arrays,
// ToUnicode text, subset tags, face caching, embedding permissions and metrics.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/font/GfxFont.h"
#include "engine/content/font/GfxFontDict.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/update/tests/UpdateTestSupport.h"
#include "writer/fonts/tests/TestFontFiles.h"

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

namespace {

// Tests that need real fonts skip without these files. Only the interpreter is looked for; if a
// fontTools script fails, changedFont shows it with an empty path.
bool haveFonts() {
  return std::filesystem::exists(dejaVuSans) && std::filesystem::exists("/usr/bin/python3");
}

// The array as PDF-like text: numbers and nested arrays.
std::string arrayText(PdfArray* a) {
  std::string t = "[";
  for (int i = 0; i < a->getLength(); ++i) {
    PdfObject v;
    a->getRaw(i, &v);
    if (i) t += " ";
    t += v.isArray() ? arrayText(v.getArray()) : std::to_string(v.getInt());
    v.release();
  }
  return t + "]";
}

TEST(FontObjects, WidthArrays) {
  struct Case {
    std::vector<std::pair<unsigned, unsigned>> pairs;
    const char* expected;
  };
  // Pairs are code and width. The last row also shows that widths 0 and 65535 are left out: codes
  // 10 and 11 follow 9 without a gap, yet the run holds only 500.
  const Case cases[] = {
      {{}, "[]"},
      {{{3, 1000}, {4, 1000}}, "[]"},                                     // all at the default width
      {{{7, 500}, {5, 600}, {6, 550}}, "[5 [600 550 500]]"},              // sorted, one run
      {{{5, 600}, {6, 1000}, {7, 500}}, "[5 [600] 7 [500]]"},             // a left-out width ends a run
      {{{5, 600}, {9, 500}, {10, 0}, {11, 65535}}, "[5 [600] 9 [500]]"},  // a gap ends a run
  };
  for (const Case& c : cases) {
    PdfArray* a = buildWidthArray(c.pairs);
    EXPECT_EQ(arrayText(a), c.expected);
    a->decRef();
  }
}

TEST(FontObjects, ToUnicodeSinglesInBlocksAndRangesWithinAHighByte) {
  std::vector<std::pair<unsigned, unsigned>> singles;
  // Codes go up by 2 and characters by 3, so no two pairs can share a range. All 250 must be
  // written singly, at most 100 to a block.
  for (unsigned g = 0; g < 250; ++g) singles.push_back({2 * g, 0x4e00 + 3 * g});  // never a range
  std::string t = toUnicodeCMapText(singles);
  std::vector<std::string> counts;
  // at stands on the space before the operator; the text between the preceding line feed and that
  // space is the block's count.
  for (size_t at = 0; (at = t.find(" beginbfchar", at)) != std::string::npos; ++at)
    counts.push_back(t.substr(t.rfind('\n', at) + 1, at - t.rfind('\n', at) - 1));
  EXPECT_EQ(counts, (std::vector<std::string>{"100", "100", "50"}));
  EXPECT_EQ(t.find("bfrange"), std::string::npos);

  // Input order does not matter, and a gap may be bridged: from 5 to 7 both code and character
  // rise by 2, so one range covers them, and code 6, which is not in the input, would read as
  // U+0042.
  std::string r = toUnicodeCMapText({{7, 0x43}, {5, 0x41}});
  EXPECT_NE(r.find("1 beginbfrange\n<0005><0007><0041>\nendbfrange\n"), std::string::npos) << r;
  EXPECT_EQ(r.find("bfchar"), std::string::npos);
  // Here both rise by 1, but the character goes from FF to 100 and so changes its high byte, which
  // ends a range.
  std::string s = toUnicodeCMapText({{5, 0xff}, {6, 0x100}});
  EXPECT_NE(s.find("2 beginbfchar\n<0005><00FF>\n<0006><0100>\nendbfchar\n"), std::string::npos) << s;
  EXPECT_EQ(s.find("bfrange"), std::string::npos);
  EXPECT_EQ(s.substr(0, 37), "/CIDInit /Procset findresource begin\n");
  const std::string end = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  EXPECT_EQ(s.substr(s.size() - end.size()), end);
}

TEST(FontObjects, SubsetTagOfACIDSetOfGlyphZeroOnly) {
  // h = 128 (one byte, padded to a little-endian word); letters h mod 26, h / 26 mod 26, ...
  const unsigned char bits[1] = {128};
  char tag[8] = "XXXXXX+";
  // The six letters are overwritten in place and the plus sign stays. 128 = 4 x 26 + 24, so the
  // letters are 24 (Y), 4 (E) and then 0 (A) to the end.
  makeSubsetTag(bits, 1, tag);
  EXPECT_STREQ(tag, "YEAAAA+");
}

std::string entryBlankPage() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
  return f.finishClassic("/Root 1 0 R");
}

// A copy of DejaVu Sans changed by a line of fontTools code acting on the font f.
std::string changedFont(const TestTempDir& dir, const std::string& name, const std::string& change) {
  std::string path = dir.path(name);
  std::string code = "from fontTools.ttLib import TTFont\nf = TTFont('" + std::string(dejaVuSans) + "')\n" +
                     change + "\nf.save('" + path + "')\n";
  std::string py = dir.write(name + ".py", code);
  return runCommandStatus("/usr/bin/python3 " + shellQuote(py) + " 2>&1") == 0 ? path : std::string();
}

// dir must stay before pdf: members are initialised in the order declared, and the page is written
// into dir.
struct EmbedderFixture {
  TestTempDir dir;
  std::string pdf = dir.write("page.pdf", entryBlankPage());
};

TEST(FontEmbedderEntries, FacesOpenOncePerFileIndexAndPurpose) {
  if (!haveFonts()) GTEST_SKIP() << "fontTools or DejaVu Sans missing";
  fonttest::ConfiguredSettings settings(std::string("fontFile DejaVuSans ") + dejaVuSans + "\n");
  EmbedderFixture fx;
  EditSession s(fx.pdf);
  FontEmbedder* fonts = s.updater->fontEmbedder;
  FontEntry* a = fonts->addFont("DejaVuSans", nullptr, "Identity-H");
  ASSERT_NE(a, nullptr);
  // The same name and encoding give back the same entry without opening the file again; the other
  // encoding below gets its own entry.
  EXPECT_EQ(fonts->addFont("DejaVuSans", nullptr, "Identity-H"), a);
  EXPECT_EQ(fonts->faceOpens, 1);
  FontEntry* simple = fonts->addFont("DejaVuSans", nullptr, "PDFDocEncoding");
  ASSERT_NE(simple, nullptr);
  EXPECT_NE(simple, a);
  EXPECT_EQ(fonts->addFont("DejaVuSans", nullptr, "PDFDocEncoding"), simple);
  EXPECT_EQ(fonts->faceOpens, 2);  // the same file for display
  // A used character costs a lookup: its code is remembered.
  a->getFontObject(s.updater.get(), nullptr);
  // With Identity-H the code is a glyph number here, and 0 would mean that the face has no such
  // character.
  int code = a->charCode(0xe9);
  EXPECT_NE(code, 0);
  EXPECT_EQ(a->usedChars.at(0xe9), code);
  EXPECT_EQ(a->charCode(0xe9), code);
}

TEST(FontEmbedderEntries, RestrictedLicenceFontIsNotEmbeddedButServesAsSimpleFont) {
  if (!haveFonts()) GTEST_SKIP() << "fontTools or DejaVu Sans missing";
  EmbedderFixture fx;
  // fsType 2 forbids embedding. An Identity-H entry embeds its font, so this one is refused, and
  // so is a font without OS/2, which states no permission.
  std::string restricted = changedFont(fx.dir, "restricted.ttf", "f['OS/2'].fsType = 2");
  std::string noOs2 = changedFont(fx.dir, "noos2.ttf", "del f['OS/2']");
  // Were a path empty, the null answers below could come from a missing file and would prove
  // nothing about permissions.
  ASSERT_FALSE(restricted.empty());
  ASSERT_FALSE(noOs2.empty());
  fonttest::ConfiguredSettings settings("fontFile Restricted " + restricted + "\nfontFile NoOS2 " + noOs2 +
                                        "\n");
  EditSession s(fx.pdf);
  FontEmbedder* fonts = s.updater->fontEmbedder;
  EXPECT_EQ(fonts->addFont("Restricted", nullptr, "Identity-H"), nullptr);
  EXPECT_EQ(fonts->addFont("NoOS2", nullptr, "Identity-H"), nullptr);
  FontEntry* simple = fonts->addFont("Restricted", nullptr, "PDFDocEncoding");
  ASSERT_NE(simple, nullptr);
  EXPECT_EQ(simple->charCode(0xe9), 0xe9);
  EXPECT_EQ(simple->charCode(0x20ac), 0xa0);  // the euro sign's PDFDocEncoding byte
  EXPECT_TRUE(simple->hasGlyph('A'));
}

TEST(FontEmbedderEntries, WidthsMetricsAndFontsThatCannotBeOpened) {
  if (!haveFonts()) GTEST_SKIP() << "fontTools or DejaVu Sans missing";
  EmbedderFixture fx;
  std::string brokenUnits = changedFont(fx.dir, "upem0.ttf", "f['head'].unitsPerEm = 0");
  // The length 4 is given because the literal begins with a zero byte, at which a plain C string
  // would end.
  std::string junk = fx.dir.write("junk.ttf", std::string("\0\1\0\0", 4) + std::string(40, '\x7f'));
  // An OpenType collection with CFF outlines cannot be subset as TrueType.
  const char* const cffCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  fonttest::ConfiguredSettings settings(std::string("fontFile DejaVuSans ") + dejaVuSans +
                                        "\nfontFile Units0 " + brokenUnits + "\nfontFile Junk " + junk +
                                        "\nfontFile CffCollection " + cffCollection + "\n");
  EditSession s(fx.pdf);
  FontEmbedder* fonts = s.updater->fontEmbedder;
  FontEntry* e = fonts->addFont("DejaVuSans", nullptr, "Identity-H");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->face->units_per_EM, 2048);
  FT_Fixed advance = 0;
  // FT_LOAD_NO_SCALE gives the advance in font units. Times 1000 / 2048 it becomes thousandths of
  // an em, cut to an integer: 1024 units would be 500.
  FT_Get_Advance(e->face, FT_Get_Char_Index(e->face, 'W'), FT_LOAD_NO_SCALE, &advance);
  EXPECT_EQ(e->charWidth('W'), (int)(advance * 1000 / 2048));
  // A character the face lacks has the average width of OS/2.
  const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(e->face, FT_SFNT_OS2);
  ASSERT_NE(os2, nullptr);
  EXPECT_EQ(e->charWidth(0xac00), os2->xAvgCharWidth * 1000 / 2048);
  EXPECT_FALSE(e->hasGlyph(0xac00));
  EXPECT_EQ(e->ascent(), (int)(e->face->ascender * 1000 / 2048));
  EXPECT_EQ(e->baseFontName(), "DejaVuSans");
  // FreeType refuses a font whose units per em are 0, and junk: neither gives an entry, and
  // each refusal is reported once.
  ErrorCapture errors;
  EXPECT_EQ(fonts->addFont("Units0", nullptr, "Identity-H"), nullptr);
  EXPECT_EQ(errors.all().size(), 1u);
  errors.clear();
  EXPECT_EQ(fonts->addFont("Junk", nullptr, "Identity-H"), nullptr);
  EXPECT_EQ(errors.all().size(), 1u);
  errors.clear();
  // The earlier failure with Identity-H does not silence this one: the same file fails as a simple
  // font and is reported once more.
  EXPECT_EQ(fonts->addFont("Junk", nullptr, "PDFDocEncoding"), nullptr);
  EXPECT_EQ(errors.all().size(), 1u);
  if (std::filesystem::exists(cffCollection))
    EXPECT_EQ(fonts->addFont("CffCollection", nullptr, "Identity-H"), nullptr);
  // Refused fonts leave no entry behind; DejaVuSans alone remains.
  EXPECT_EQ(fonts->entryCount(), 1);
}

TEST(FontEmbedderEntries, LoadDefaultFontsRegistersOnce) {
  if (!haveFonts()) GTEST_SKIP() << "fontTools or DejaVu Sans missing";
  fonttest::ConfiguredSettings settings(std::string("fontFile __DEFAULT_EMBEDDING_TT__ ") + dejaVuSans +
                                        "\n");
  EmbedderFixture fx;
  EditSession s(fx.pdf);
  FontEmbedder* fonts = s.updater->fontEmbedder;
  int n = fonts->loadDefaultFonts();
  EXPECT_GT(n, 0);
  EXPECT_EQ(fonts->hasDefaultFont, 1);
  ASSERT_NE(fonts->entry(0), nullptr);
  EXPECT_EQ(fonts->entry(0)->fontName, "__DEFAULT_EMBEDDING_TT__");
  EXPECT_EQ(fonts->entry(0)->encodingName, "PDFDocEncoding");
  // A second call answers the same count, and entryCount shows that no entry was added twice.
  EXPECT_EQ(fonts->loadDefaultFonts(), n);
  EXPECT_EQ(fonts->entryCount(), n);
}

// Completing a font evicts the engine's parsed copy and moves its key, so a page drawn again
// reads the completed dictionaries.
TEST(FontEmbedderEntries, CompletedFontLeavesTheFontCache) {
  if (!haveFonts()) GTEST_SKIP() << "fontTools or DejaVu Sans missing";
  fonttest::ConfiguredSettings settings(std::string("fontFile DejaVuSans ") + dejaVuSans + "\n");
  EmbedderFixture fx;
  EditSession s(fx.pdf);
  FontEntry* e = s.updater->fontEmbedder->addFont("DejaVuSans", nullptr, "Identity-H");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->getFontObject(s.updater.get(), nullptr), nullptr);
  XPDObj* type0 = e->fontObject->getXPDObj();
  // The key is copied now, since completing the font changes origGen.
  PdfRef before{type0->origNum, type0->origGen};
  PdfObject fontDict, copy;
  fontDict.makeDict(s.table())->getDict()->set("F0", e->fontObject->copyTo(&copy));
  XRefObjectCache* cache = GfxFontDict::getCache(s.table());
  {
    // Parsing puts the font into the cache under its object key, where it stays after parsed ends
    // with this block.
    GfxFontDict parsed(s.table(), nullptr, fontDict.getDict());
    ASSERT_EQ(parsed.getCount(), 1);
    ASSERT_NE(parsed.getFont(0)->getName(), nullptr);
    EXPECT_STREQ(parsed.getFont(0)->getName()->data, "DejaVuSans");
  }
  // lookup hands out a reference, which the release below gives back.
  void* cached = cache->lookup(before);
  ASSERT_NE(cached, nullptr);
  ((GfxFont*)cached)->release();
  e->charCode('A');
  EXPECT_TRUE(e->finishIdentityFont(s.updater.get()));
  EXPECT_EQ(cache->lookup(before), nullptr);
  EXPECT_EQ(type0->origNum, before.num);
  // The generation moves away from zero, so its sign is kept: 0 becomes 1, and -1 becomes -2. The
  // number stays, and the old key no longer matches.
  EXPECT_EQ(type0->origGen, before.gen >= 0 ? before.gen + 1 : before.gen - 1);
  GfxFontDict again(s.table(), nullptr, fontDict.getDict());
  ASSERT_EQ(again.getCount(), 1);
  void* fresh = cache->lookup(PdfRef{type0->origNum, type0->origGen});
  ASSERT_NE(fresh, nullptr);
  // The first six characters are the subset tag, which depends on the glyphs used, so only the
  // rest is compared.
  EXPECT_EQ(std::string(((GfxFont*)fresh)->getName()->data).substr(6), "+DejaVuSans");
  ((GfxFont*)fresh)->release();
  fontDict.release();
}

}  // namespace

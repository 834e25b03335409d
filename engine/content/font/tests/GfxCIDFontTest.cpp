// Composite fonts: W and W2 parsing (good and malformed), metrics lookup, CIDToGIDMap with
// hostile sizes, Unicode by code or by CID, and construction failures.
#include "engine/content/font/GfxCIDFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/font/GfxFontDict.h"
#include "engine/content/font/GfxFontLocation.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PackagedCMapData.h"
#include "tests/support/TestTempDir.h"
#include "engine/core/base/ByteString.h"

using fonttest::ConfiguredSettings;
using fonttest::FontDocument;
using fonttest::FontPtr;

namespace {

GfxCIDFont* cid(const FontPtr& f) { return (GfxCIDFont*)f.get(); }

// A Type 0 font over Identity-H (or the given encoding) with extra descendant entries.
std::string type0(const std::string& descendantEntries, const std::string& fontEntries = "",
                  const std::string& encoding = "/Identity-H", const std::string& subtype = "CIDFontType2") {
  return "<< /Type /Font /Subtype /Type0 /BaseFont /K /Encoding " + encoding + " " + fontEntries +
         " /DescendantFonts [<< /Type /Font /Subtype /" + subtype +
         " /BaseFont /K /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> " +
         descendantEntries + " >>] >>";
}

struct Range {
  unsigned first, last;
  double width;
  bool operator==(const Range& o) const {
    return first == o.first && last == o.last && std::abs(width - o.width) < 1e-9;
  }
};

std::ostream& operator<<(std::ostream& out, const Range& r) {
  return out << "{" << r.first << "," << r.last << "," << r.width << "}";
}

std::vector<Range> widthRanges(const GfxCIDFont* f) {
  std::vector<Range> out;
  for (int i = 0; i < f->widthRangeCount; ++i) {
    out.push_back({f->widthRanges[i].first, f->widthRanges[i].last, f->widthRanges[i].width});
  }
  return out;
}

const char* wError = "Bad widths array in Type 0 font";
const char* w2Error = "Bad widths (W2) array in Type 0 font";

TEST(GfxCIDFont, WidthArrays) {
  ConfiguredSettings settings("");  // named CMaps come through the settings
  struct Case {
    const char* w;
    std::vector<Range> ranges;
    int errors;
  } cases[] = {
      {"[1 [500 /bad 600] 10 20 300]", {{1, 1, 0.5}, {2, 2, 0.6}, {10, 20, 0.3}}, 1},
      {"[10 20 300 1 [100 200]]", {{1, 1, 0.1}, {2, 2, 0.2}, {10, 20, 0.3}}, 0},  // sorted
      {"[5 5 100 5 5 200]", {{5, 5, 0.1}, {5, 5, 0.2}}, 0},                       // stable
      {"[1]", {}, 0},                                 // one item: not even a start
      {"[1 2]", {}, 1},                               // range without a width
      {"[1 2 /w]", {}, 1},                            // width not a number
      {"[-5 [100] 7 [250.5]]", {{7, 7, 0.2505}}, 2},  // negative CID, then the list is not a start either
      {"[/x 1 2 300]", {{1, 2, 0.3}}, 1},
      {"[(s) [1] 3 (t) 4 4 400]", {{4, 4, 0.4}}, 4},
      {"[1 -2 300 4 [] 6 6 600]", {{6, 6, 0.6}}, 3},  // negative last CID; a list is no width
      {"[2147483647 2147483647 9]", {{2147483647u, 2147483647u, 0.009}}, 0},
      {"[1 [true 500]]", {{1, 1, 0.5}}, 1},  // only numbers advance the CID
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    FontDocument doc;
    gfxtest::ErrorLog log;
    FontPtr font(doc.font(type0(std::string("/W ") + c.w)));
    ASSERT_TRUE(font && font->isOk()) << log.joined();
    EXPECT_EQ(widthRanges(cid(font)), c.ranges);
    EXPECT_EQ(log.count(wError), c.errors) << log.joined();
  }
}

TEST(GfxCIDFont, VerticalMetricArrays) {
  ConfiguredSettings settings("");  // named CMaps come through the settings
  struct Case {
    const char* w2;
    int ranges;
    int errors;
  } cases[] = {
      {"[1 [-900 500 880 -800 400] 10 20 -1000 500 880]", 2, 1},  // incomplete triple
      {"[1 [-900 500 880 -800 400 900]]", 2, 0},
      {"[1 2 -1000 500]", 0, 3},  // too few numbers: each item is tried as a start
      {"[1 2 -1000 /x 880]", 0, 1},
      {"[1 [-900 /x 880 -800 400 900]]", 1, 1},
      {"[(a) 1 2 3 4 5 6]", 1, 1},
      {"[1 (b) 2 2 1 2 3]", 1, 2},
      {"[]", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w2);
    FontDocument doc;
    gfxtest::ErrorLog log;
    FontPtr font(doc.font(type0(std::string("/W2 ") + c.w2)));
    ASSERT_TRUE(font && font->isOk());
    EXPECT_EQ(cid(font)->verticalRangeCount, c.ranges);
    EXPECT_EQ(log.count(w2Error), c.errors) << log.joined();
  }
}

struct Metrics {
  double dx, dy, ox, oy;
};

Metrics metricsOf(GfxFont* font, unsigned c) {
  Metrics m = {-1, -1, -1, -1};
  unsigned code = c;
  EXPECT_EQ(font->getNextChar(nullptr, 0, &code, nullptr, 0, nullptr, &m.dx, &m.dy, &m.ox, &m.oy), 2);
  return m;
}

TEST(GfxCIDFont, MetricsLookup) {
  ConfiguredSettings settings("");  // named CMaps come through the settings
  FontDocument doc;
  FontPtr h(doc.font(type0("/DW 900 /W [10 20 300 30 40 700]")));
  ASSERT_TRUE(h && h->isOk());
  struct Case {
    unsigned cid;
    double width;
  } cases[] = {{35, 0.7}, {25, 0.9}, {5, 0.9}, {10, 0.3},        {20, 0.3},
               {40, 0.7}, {41, 0.9}, {0, 0.9}, {0xFFFFFFFF, 0.9}};
  for (const Case& c : cases) {
    Metrics m = metricsOf(h.get(), c.cid);
    EXPECT_DOUBLE_EQ(m.dx, c.width) << c.cid;
    EXPECT_EQ(m.dy, 0) << c.cid;
  }
  // A real DW is ignored.
  FontPtr realDw(doc.font(type0("/DW 900.5")));
  EXPECT_DOUBLE_EQ(metricsOf(realDw.get(), 1).dx, 1.0);

  FontPtr v(doc.font(type0("/W [30 40 800] /DW2 [880 -1000] /W2 [10 20 -500 100 200 30 40 -800 400 900]", "",
                           "/Identity-V")));
  ASSERT_TRUE(v && v->isOk());
  ASSERT_EQ(v->getWritingMode(), 1);
  Metrics m = metricsOf(v.get(), 35);
  EXPECT_DOUBLE_EQ(m.dx, 0);
  EXPECT_DOUBLE_EQ(m.dy, -0.8);
  EXPECT_DOUBLE_EQ(m.ox, 0.4);
  EXPECT_DOUBLE_EQ(m.oy, 0.9);
  m = metricsOf(v.get(), 25);  // no W2 range: defaults, origin x from the width
  EXPECT_DOUBLE_EQ(m.dy, -1.0);
  EXPECT_DOUBLE_EQ(m.ox, 0.5);
  EXPECT_DOUBLE_EQ(m.oy, 0.88);
  double width, height, vx, vy;
  EXPECT_TRUE(cid(v)->getCIDMetrics(35, &width, &height, &vx, &vy));
  EXPECT_FALSE(cid(v)->getCIDMetrics(25, &width, &height, &vx, &vy));
  EXPECT_DOUBLE_EQ(vx, 0.5);
}

TEST(GfxCIDFont, CidToGidMap) {
  ConfiguredSettings settings("");  // named CMaps come through the settings
  struct Case {
    const char* label;
    std::string data;  // stream data, or empty for the entry in value
    const char* value;
    const char* subtype;
    int length;
    const char* message;
  } cases[] = {
      {"five bytes", std::string("\0\5\1\2\7", 5), nullptr, "CIDFontType2", 2, nullptr},
      {"identity", "", "/Identity", "CIDFontType2", 0, nullptr},
      {"missing", "", nullptr, "CIDFontType2", 0, nullptr},
      {"not a stream or name", "", "[1 2 3]", "CIDFontType2", 0, "Invalid CIDToGIDMap entry in CID font"},
      {"CFF font ignores it", std::string("\0\5\1\2", 4), nullptr, "CIDFontType0", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FontDocument doc;
    std::string entry;
    if (!c.data.empty()) {
      doc.stream(5, "", c.data);
      entry = "/CIDToGIDMap 5 0 R";
    } else if (c.value) {
      entry = std::string("/CIDToGIDMap ") + c.value;
    }
    gfxtest::ErrorLog log;
    FontPtr font(doc.font(type0(entry, "", "/Identity-H", c.subtype)));
    ASSERT_TRUE(font && font->isOk());
    EXPECT_EQ(cid(font)->cidToGidLength, c.length);
    if (c.length == 2) {
      EXPECT_EQ(cid(font)->cidToGid[0], 5);
      EXPECT_EQ(cid(font)->cidToGid[1], 0x0102);
    }
    if (c.message) {
      EXPECT_TRUE(log.has(c.message)) << log.joined();
    }
  }
}

// A stream whose Length promises far more than any font needs cannot make the map allocate
// more than the cap; the map is read as data arrives and cut there with a report.
TEST(GfxCIDFont, HostileCidToGidMapIsCut) {
  ConfiguredSettings settings("");  // named CMaps come through the settings
  FontDocument doc;
  std::string data((size_t)(GfxCIDFont::maxCidToGid + 100) * 2, '\1');
  doc.stream(5, "", data);
  doc.object(6, "<< /Length 2147483647 >>\nstream\n\x01\x02\x03\x04\nendstream");
  gfxtest::ErrorLog log;
  FontPtr font(doc.font(type0("/CIDToGIDMap 5 0 R")));
  ASSERT_TRUE(font && font->isOk());
  EXPECT_EQ(cid(font)->cidToGidLength, GfxCIDFont::maxCidToGid);
  EXPECT_EQ(log.count("CIDToGIDMap stream is too long"), 1) << log.joined();

  FontPtr lying(doc.font(type0("/CIDToGIDMap 6 0 R")));
  ASSERT_TRUE(lying && lying->isOk());
  EXPECT_LE(cid(lying)->cidToGidLength, 64);
}

// A composite font's ToUnicode CMap takes two-byte ranges; codes beyond are reported. A single
// longer code (CMaps allow up to four bytes) is kept up to three bytes, beside the table, so
// a hostile code allocates nothing large; wider ones are dropped.
TEST(GfxCIDFont, HostileToUnicodeSizesAreBounded) {
  ConfiguredSettings settings("");  // named CMaps come through the settings
  FontDocument doc;
  doc.stream(5, "",
             "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n"
             "3 beginbfchar <7FFFFFFF> <0041> <FFFFFFFF> <0041> <FFFFFF> <0042> endbfchar\n"
             "1 beginbfrange <00FFFFF0> <FFFFFFFF> <0043> endbfrange\n");
  gfxtest::ErrorLog log;
  FontPtr font(doc.font(type0("", "/ToUnicode 5 0 R")));
  ASSERT_TRUE(font && font->isOk());
  ToUnicodeMap* map = cid(font)->getToUnicode();
  ASSERT_TRUE(map);
  EXPECT_LE(map->getLength(), 0x10000);  // the wide code did not grow the table
  unsigned u[4] = {};
  EXPECT_LT(map->mapToUnicode(0x7FFFFFFF, u, 4), 1);
  ASSERT_EQ(map->mapToUnicode(0xFFFFFF, u, 4), 1);
  EXPECT_EQ(u[0], 0x42u);
  ASSERT_EQ(map->mapToUnicode(0xFFFF, u, 4), 1);  // the range is cut to the two-byte codes
  EXPECT_EQ(u[0], 0x43u);
  EXPECT_EQ(map->mapToUnicode(0xFFFE, u, 4), 0);
  EXPECT_EQ(log.count("Invalid entry in bfchar block in ToUnicode CMap"), 3) << log.joined();
  EXPECT_EQ(log.count("Invalid entry in bfrange block in ToUnicode CMap"), 1) << log.joined();
  map->release();
}

TEST(GfxCIDFont, UnicodeByCodeOrByCid) {
  ConfiguredSettings settings("");  // named CMaps come through the settings
  FontDocument doc;
  doc.stream(
      5, "",
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n1 beginbfchar <0003> <D55C> endbfchar\n");
  doc.stream(6, "", std::string("\0\1", 2));
  auto first = [](GfxFont* f, const std::string& bytes, unsigned* code) {
    unsigned u[4] = {};
    int n = -1;
    double dx, dy, ox, oy;
    EXPECT_EQ(f->getNextChar(bytes.data(), (int)bytes.size(), code, u, 4, &n, &dx, &dy, &ox, &oy), 2);
    return n > 0 ? u[0] : 0u;
  };
  unsigned code;
  FontPtr mapped(doc.font(type0("", "/ToUnicode 5 0 R")));
  EXPECT_EQ(first(mapped.get(), std::string("\0\3", 2), &code), 0xD55Cu);
  EXPECT_EQ(code, 3u);
  // Identity collection without ToUnicode: the CID is the value, except CID 0 of a font
  // without an embedded program.
  FontPtr identity(doc.font(type0("")));
  EXPECT_EQ(first(identity.get(), std::string("\0\x41", 2), &code), 0x41u);
  EXPECT_EQ(first(identity.get(), std::string("\0\0", 2), &code), 0u);
  FontPtr embedded(doc.font(type0("/FontDescriptor << /FontFile2 6 0 R >>")));
  EXPECT_GE(embedded->embeddedRef.num, 1);
}

// A Unicode-to-Unicode remap of one font works on a copy: the collection's map is cached for
// every font of that collection (and read by other threads) and must not change.
TEST(GfxCIDFont, UnicodeRemapOfOneFontLeavesTheCollectionMapAlone) {
  TestTempDir data;
  std::string cidToUnicode = data.file("coll.cidToUnicode");
  std::string remap = data.file("remap.u2u");
  FILE* f = fopen(cidToUnicode.c_str(), "w");
  fputs("0041\n0042\n", f);
  fclose(f);
  f = fopen(remap.c_str(), "w");
  fputs("0042 0058\n", f);
  fclose(f);
  ConfiguredSettings settings("cidToUnicode Test-Coll " + cidToUnicode + "\nunicodeToUnicode RemapMe " +
                              remap + "\n");
  auto fontNamed = [](const std::string& name) {
    return "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
           " /Encoding /Identity-H /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" +
           name + " /CIDSystemInfo << /Registry (Test) /Ordering (Coll) /Supplement 0 >> >>] >>";
  };
  auto unicodeOfCid1 = [](GfxFont* font) {
    unsigned u[4] = {};
    int n = 0;
    unsigned code;
    double dx, dy, ox, oy;
    font->getNextChar("\0\1", 2, &code, u, 4, &n, &dx, &dy, &ox, &oy);
    return n > 0 ? u[0] : 0u;
  };
  FontDocument doc;
  FontPtr before(doc.font(fontNamed("Other"), 100));
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(unicodeOfCid1(before.get()), 0x42u);
  FontPtr remapped(doc.font(fontNamed("RemapMe"), 101));
  ASSERT_NE(remapped, nullptr);
  EXPECT_EQ(unicodeOfCid1(remapped.get()), 0x58u);
  EXPECT_EQ(unicodeOfCid1(before.get()), 0x42u);
  FontPtr after(doc.font(fontNamed("Other"), 102));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(unicodeOfCid1(after.get()), 0x42u);
}

TEST(GfxCIDFont, BrokenType0FontsAreDropped) {
  ConfiguredSettings settings("");  // named CMaps come through the settings
  struct Case {
    const char* dict;
    const char* message;
  } cases[] = {
      {"<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 >>] >>",
       "Missing CIDSystemInfo dictionary in Type 0 descendant font"},
      {"<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 /CIDSystemInfo "
       "<< /Registry /Adobe /Ordering (Identity) >> >>] >>",
       "Invalid CIDSystemInfo dictionary in Type 0 descendant font"},
      {"<< /Subtype /Type0 /DescendantFonts [<< /Subtype /CIDFontType2 /CIDSystemInfo "
       "<< /Registry (Adobe) /Ordering (Identity) >> >>] >>",
       "Missing Encoding entry in Type 0 font"},
      {"<< /Subtype /Type0 /Encoding /NoSuchCMap /DescendantFonts [<< /Subtype /CIDFontType2 /CIDSystemInfo "
       "<< /Registry (Adobe) /Ordering (Identity) >> >>] >>",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    FontDocument doc;
    gfxtest::ErrorLog log;
    FontPtr font(doc.font(c.dict));
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->isOk());
    if (c.message) {
      EXPECT_TRUE(log.has(c.message)) << log.joined();
    }
    // The font dictionary leaves it out and keeps the good ones in order.
    PdfObject fonts = gfxtest::parseObject(
        std::string("<< /A ") + type0("") + " /B " + c.dict + " /C " + type0("/DW 500") + " >>", doc.xref);
    GfxFontDict dict(doc.xref, nullptr, fonts.getDict());
    EXPECT_EQ(dict.getCount(), 2);
    EXPECT_TRUE(dict.lookup("A"));
    EXPECT_FALSE(dict.lookup("B"));
    EXPECT_TRUE(dict.lookup("C"));
    fonts.release();
  }
}

// A Korean font that the document names but does not carry (the usual Windows names) is
// replaced through the installed-font list by a font with Hangul, and its UCS-2 codes then
// reach real glyphs there: code -> CID (CMap) -> Unicode (collection) -> glyph (the font's cmap).
TEST(GfxCIDFont, NonEmbeddedKoreanFontFindsAnInstalledSubstitute) {
  REQUIRE_FONT(nanum, "/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
  std::string data = packagedCMapDataRoot();
  if (data.empty()) GTEST_SKIP() << "CMap data missing";
  ConfiguredSettings settings("cMapDir Adobe-Korea1 " + data +
                              "/cMap/Adobe-Korea1\ncidToUnicode Adobe-Korea1 " + data +
                              "/cidToUnicode/Adobe-Korea1\nfontDir /usr/share/fonts/truetype/nanum\n");
  const unsigned text[] = {0xD55C, 0xAE00, 0xAD50, 0xACFC, 0xC11C, 0x0041, 0x0031};  // 한글교과서A1
  std::string bytes;
  for (unsigned u : text) {
    bytes += (char)(u >> 8);
    bytes += (char)u;
  }
  for (const char* baseFont : {"Batang", "Dotum", "Gulim", "BatangChe", "HYGoThic-Medium"}) {
    SCOPED_TRACE(baseFont);
    FontDocument doc;
    std::string dict =
        std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + baseFont +
        " /Encoding /UniKS-UCS2-H /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" +
        baseFont + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 2 >> " +
        "/FontDescriptor << /Type /FontDescriptor /FontName /" + baseFont + " /Flags 6 >> >>] >>";
    FontPtr font(doc.font(dict));
    ASSERT_TRUE(font && font->isOk());
    gfxtest::ErrorLog log;
    std::unique_ptr<GfxFontLocation> location(font->locateFont(doc.xref));
    ASSERT_TRUE(location) << log.joined();
    EXPECT_EQ(location->kind, GfxFontLocation::externalFile);
    EXPECT_EQ(location->fontType, gfxFontCIDType2);
    std::string path = location->path->data;
    EXPECT_NE(path.find("/nanum/Nanum"), std::string::npos) << path;

    std::unique_ptr<FontFileTrueType> ff(FontFileTrueType::load(path.c_str(), location->faceIndex));
    ASSERT_TRUE(ff);
    int unicodeCmap = -1;
    for (int i = 0; i < ff->getCmapCount(); ++i) {
      if (ff->getCmap(i).platform == 3 && ff->getCmap(i).encoding == 1) unicodeCmap = i;
    }
    ASSERT_GE(unicodeCmap, 0);
    int at = 0, index = 0;
    while (at < (int)bytes.size()) {
      unsigned cidValue = 0, unicode[4] = {};
      int count = 0;
      double dx, dy, ox, oy;
      int used = font->getNextChar(bytes.data() + at, (int)bytes.size() - at, &cidValue, unicode, 4, &count,
                                   &dx, &dy, &ox, &oy);
      ASSERT_EQ(used, 2);
      EXPECT_GT(cidValue, 0u);
      ASSERT_EQ(count, 1) << "CID " << cidValue;
      EXPECT_EQ(unicode[0], text[index]);
      EXPECT_GT(ff->mapCodeToGid(unicodeCmap, (int)unicode[0]), 0) << std::hex << unicode[0];
      at += used;
      ++index;
    }
  }
}

// A composite font without a program whose name no installed font has: CJK text (by the
// collection, the name or the ToUnicode text) takes an installed font of that script in the
// font's style, serif for Mincho/Batang/Myeongjo names or the serif flag, sans for
// Dotum/Gothic names, bold by name or flag; Latin text takes the standard substitute of its
// style, bold and italic from the name as well as the flags.
TEST(GfxCIDFont, NonEmbeddedCompositeSubstituteFollowsScriptAndStyle) {
  REQUIRE_FONT(nanum, "/usr/share/fonts/truetype/nanum/NanumMyeongjoBold.ttf");
  ConfiguredSettings scratch("");
  std::string file = scratch.write("sub.ttf", fonttest::trueTypeProgram({}));
  std::string config = "fontDir /usr/share/fonts/truetype/nanum\n";
  const char* names[] = {"Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
                         "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
                         "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic"};
  for (const char* n : names) config += std::string("fontFile ") + n + " " + file + "\n";
  ConfiguredSettings settings(config);
  const std::string hangul = "<0001> <D55C>";
  struct Case {
    const char* baseFont;
    const char* ordering;
    int flags;
    std::string toUnicode;  // bfchar lines, or none
    const char* file;       // the installed file chosen, or null for a standard substitute
    int row;
  } cases[] = {
      {"Batang", "Identity", 6, hangul, "/NanumMyeongjo.ttf", -1},
      {"KaviroText", "Identity", 2, hangul, "/NanumMyeongjo.ttf", -1},  // serif flag, Korean text
      {"KaviroText", "Identity", 0, hangul, "/NanumGothic.ttf", -1},
      {"Dotum", "Korea1", 6, "", "/NanumGothic.ttf", -1},  // the name says sans
      {"HYGoThic-Medium", "Korea1", 2, "", "/NanumGothic.ttf", -1},
      {"HYMyeongJo-Medium", "Korea1", 32, "", "/NanumMyeongjo.ttf", -1},
      {"Batang,Bold", "Korea1", 6, "", "/NanumMyeongjoBold.ttf", -1},
      {"Gulim", "Korea1", 32 + 262144, "", "/NanumGothicBold.ttf", -1},  // bold by flag
      {"Arial,Bold", "Identity", 32, "<0001> <0041>", nullptr, 6},
      {"TimesNewRoman,Italic", "Identity", 32, "<0001> <0041>", nullptr, 9},
      {"KaviroMono", "Identity", 32 + 1, "", nullptr, 0},
      {"KaviroText", "Identity", 0, "", nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.baseFont) + " " + c.ordering);
    FontDocument doc;
    std::string entries;
    if (!c.toUnicode.empty()) {
      doc.stream(7, "",
                 "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfchar " +
                     c.toUnicode + " endbfchar endcmap");
      entries = "/ToUnicode 7 0 R";
    }
    FontPtr font(doc.font(std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + c.baseFont +
                          " /Encoding /Identity-H " + entries +
                          " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" +
                          c.baseFont + " /CIDSystemInfo << /Registry (Adobe) /Ordering (" + c.ordering +
                          ") /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor /Flags " +
                          std::to_string(c.flags) + " >> >>] >>"));
    ASSERT_TRUE(font && font->isOk());
    gfxtest::ErrorLog log;
    std::unique_ptr<GfxFontLocation> location(font->locateFont(doc.xref));
    ASSERT_TRUE(location) << log.joined();
    EXPECT_EQ(location->kind, GfxFontLocation::externalFile);
    EXPECT_EQ(location->substituteIndex, c.row);
    std::string path = location->path->data;
    EXPECT_NE(path.find(c.file ? c.file : "/sub.ttf"), std::string::npos) << path;
  }
}

}  // namespace

// Simple fonts without programs named in a legacy code page ("宋体" in GBK, "바탕,Bold" in
// EUC-KR) whose strings are text in that code page: their double bytes reach the CJK
// characters. A ToUnicode map, glyph names of their own or a Latin name keep them single-byte.
TEST(GfxCIDFont, LegacyCjkNamedSimpleFontsDecodeTheirCodePage) {
  std::string data = packagedCMapDataRoot();
  if (data.empty()) GTEST_SKIP() << "CMap data missing";
  std::string config;
  for (const char* collection : {"Adobe-GB1", "Adobe-Korea1"}) {
    config += std::string("cMapDir ") + collection + " " + data + "/cMap/" + collection + "\n";
    config += std::string("cidToUnicode ") + collection + " " + data + "/cidToUnicode/" + collection + "\n";
  }
  ConfiguredSettings settings(config);
  struct Case {
    const char* baseFont;
    const char* entries;
    std::string bytes;
    std::vector<unsigned> text;  // the Unicode of each character shown
    bool composite;
  } cases[] = {
      {"#CB#CE#CC#E5",
       "/Encoding /WinAnsiEncoding",
       "\xD6\xD0\xCE\xC4"
       "A",
       {0x4E2D, 0x6587, 0x41},
       true},
      {"#BA#DA#CC#E5", "", "\xD6\xD0", {0x4E2D}, true},
      {"#B9#D9#C5#C1,Bold", "/Encoding /WinAnsiEncoding", "\xC7\xD1\xB1\xB9 ", {0xD55C, 0xAD6D, 0x20}, true},
      {"#B1#BC#B8#B2#C3#BC", "", "\xC7\xD1", {0xD55C}, true},
      {"#B9#D9#C5#C1", "/Encoding << /Differences [199 /A] >>", "\xC7", {0x41}, false},
      {"#B9#D9#C5#C1", "/ToUnicode 7 0 R", "\xC7", {0x42}, false},
      {"SimSun", "/Encoding /WinAnsiEncoding", "\xC7", {0xC7}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.baseFont) + " " + c.entries);
    FontDocument doc;
    doc.stream(7, "",
               "begincmap 1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <C7> <0042> "
               "endbfchar endcmap");
    FontPtr font(doc.font(std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + c.baseFont + " " +
                          c.entries +
                          " /FontDescriptor << /Type /FontDescriptor /FontName /KV /Flags 4 >> >>"));
    ASSERT_TRUE(font && font->isOk());
    EXPECT_EQ(font->isCIDFont(), c.composite);
    std::vector<unsigned> shown;
    int at = 0;
    while (at < (int)c.bytes.size()) {
      unsigned code = 0, unicode[4] = {};
      int count = 0;
      double dx, dy, ox, oy;
      int used = font->getNextChar(c.bytes.data() + at, (int)c.bytes.size() - at, &code, unicode, 4, &count,
                                   &dx, &dy, &ox, &oy);
      ASSERT_GT(used, 0);
      ASSERT_EQ(count, 1);
      shown.push_back(unicode[0]);
      // Double bytes are full-width, single bytes the collection's proportional Latin.
      if (c.composite) EXPECT_DOUBLE_EQ(dx, used == 2 ? 1.0 : 0.5);
      at += used;
    }
    EXPECT_EQ(shown, c.text);
  }
}

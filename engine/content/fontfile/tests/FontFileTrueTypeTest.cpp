#include "engine/content/fontfile/FontFileTrueType.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <sstream>

#include "tests/support/FontTestSupport.h"

namespace {
// The parser reads the caller's bytes: the tests keep every program alive to the end.
std::unique_ptr<FontFileTrueType> parse(const Bytes& bytes, int face = 0) {
  static std::list<Bytes> keep;
  keep.push_back(bytes);
  return std::unique_ptr<FontFileTrueType>(
      FontFileTrueType::make(keep.back().data(), (int)keep.back().size(), face));
}

Bytes fontWithCmap(const std::vector<CmapSubtable>& subtables, int glyphs = 300) {
  std::vector<SfntTable> tables = basicTrueTypeTables(glyphs);
  tables.push_back({"cmap", buildCmap(subtables)});
  return buildSfnt(std::string("\0\1\0\0", 4), tables);
}

// A post table of version 2.0: glyph i gets names[i]; names not among the standard ones
// become custom Pascal strings.
Bytes post20(const std::vector<std::string>& names, const std::vector<int>& standardIndex) {
  Bytes b;
  put32(b, 0x00020000);
  b.resize(32, 0);
  put16(b, (unsigned)names.size());
  std::vector<std::string> custom;
  for (size_t i = 0; i < names.size(); ++i) {
    if (standardIndex[i] >= 0) {
      put16(b, (unsigned)standardIndex[i]);
    } else {
      put16(b, (unsigned)(258 + custom.size()));
      custom.push_back(names[i]);
    }
  }
  for (const std::string& s : custom) {
    b.push_back((unsigned char)s.size());
    appendText(b, s);
  }
  return b;
}
}  // namespace

TEST(FontFileTrueType, DirectoryAndHeader) {
  Bytes font = fontWithCmap({});
  auto f = parse(font);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->getGlyphCount(), 300);
  EXPECT_EQ(f->getBBox()[0], -50);
  EXPECT_EQ(f->getBBox()[3], 800);
  EXPECT_EQ(f->getLocaFormat(), 0);
  EXPECT_GE(f->findTable("glyf"), 0);
  EXPECT_EQ(f->findTable("CFF "), -1);
  EXPECT_FALSE(f->isOpenTypeCffFont());
}

TEST(FontFileTrueType, TablesPastTheEndAreDroppedAndGlyfIsRequired) {
  Bytes font = fontWithCmap({});
  // Point the "glyf" entry past the end of the file.
  for (size_t e = 12; e < 12 + 16 * 7; e += 16) {
    if (std::string(font.begin() + e, font.begin() + e + 4) == "glyf")
      set32(font, e + 8, (uint32_t)font.size());
  }
  EXPECT_FALSE(parse(font));

  Bytes otf = buildSfnt("OTTO", basicTrueTypeTables(2));  // no CFF table
  EXPECT_FALSE(parse(otf));
  Bytes truncated = fontWithCmap({});
  truncated.resize(20);
  EXPECT_FALSE(parse(truncated));
}

TEST(FontFileTrueType, LocaLimitsTheGlyphCount) {
  std::vector<SfntTable> tables = basicTrueTypeTables(300);
  tables[4].data.resize(2 * 11);  // loca of 11 entries holds 10 glyphs
  auto f = parse(buildSfnt(std::string("\0\1\0\0", 4), tables));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->getGlyphCount(), 10);

  tables = basicTrueTypeTables(3);
  set16(tables[4].data, 2, 0xFFFF);  // an offset far outside the file
  set32(tables[0].data, 50, 0);
  EXPECT_FALSE(parse(buildSfnt(std::string("\0\1\0\0", 4), tables)));
}

TEST(FontFileTrueType, CollectionFaces) {
  Bytes face0 = fontWithCmap({}, 5);
  Bytes face1 = fontWithCmap({}, 7);
  Bytes ttc;
  appendText(ttc, "ttcf");
  put32(ttc, 0x00010000);
  put32(ttc, 2);
  put32(ttc, 0);
  put32(ttc, 0);
  size_t first = ttc.size();
  // Both fonts keep their own table offsets, moved by where they start.
  auto place = [&](Bytes font) {
    size_t start = ttc.size();
    int n = (font[4] << 8) | font[5];
    for (int i = 0; i < n; ++i) {
      size_t e = 12 + 16 * i + 8;
      uint32_t off = ((uint32_t)font[e] << 24) | (font[e + 1] << 16) | (font[e + 2] << 8) | font[e + 3];
      set32(font, e, (uint32_t)(off + start));
    }
    append(ttc, font);
    return start;
  };
  set32(ttc, 12, (uint32_t)place(face0));
  set32(ttc, 16, (uint32_t)place(face1));
  (void)first;
  EXPECT_EQ(parse(ttc, 0)->getGlyphCount(), 5);
  EXPECT_EQ(parse(ttc, 1)->getGlyphCount(), 7);
  EXPECT_EQ(parse(ttc, 5)->getGlyphCount(), 5);  // no face 5: the first face
  EXPECT_EQ(parse(ttc, -1)->getGlyphCount(), 5);
}

TEST(FontFileTrueType, CmapFormats) {
  Bytes format0 = {0, 0, 1, 6, 0, 0};
  for (int i = 0; i < 256; ++i) format0.push_back((unsigned char)(i == 65 ? 3 : 0));
  Bytes format6;
  put16(format6, 6);
  put16(format6, 16);
  put16(format6, 0);
  put16(format6, 0x20);
  put16(format6, 3);
  put16(format6, 7);
  put16(format6, 8);
  put16(format6, 9);
  Bytes format4 = buildFormat4({
      {0x41, 0x5A, 65535, {}},         // delta 65535: code - 1
      {0x100, 0x102, 0, {0, 40, 41}},  // through the glyph index array
      {0x200, 0x201, 10, {0, 5}},      // array glyphs get the delta, glyph 0 stays 0
  });
  auto f = parse(fontWithCmap({{1, 0, format0}, {3, 1, format4}, {3, 0, format6}}));
  ASSERT_TRUE(f);
  ASSERT_EQ(f->getCmapCount(), 3);
  EXPECT_EQ(f->getCmap(1).format, 4);
  EXPECT_EQ(f->getCmap(1).platform, 3);

  struct Case {
    int cmap, code, gid;
  } cases[] = {
      {0, 65, 3},     {0, 66, 0},     {0, 255, 0},     {0, 256, 0},    {1, 0x41, 0x40}, {1, 0x5A, 0x59},
      {1, 0x40, 0},   {1, 0x5B, 0},   {1, 0x100, 0},   {1, 0x101, 40}, {1, 0x102, 41},  {1, 0x200, 0},
      {1, 0x201, 15}, {1, 0xFFFF, 0}, {1, 0x10000, 0}, {2, 0x1F, 0},   {2, 0x20, 7},    {2, 0x22, 9},
      {2, 0x23, 0},   {3, 0x20, 0},   {-1, 0x20, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(f->mapCodeToGid(c.cmap, c.code), c.gid) << c.cmap << " " << c.code;
}

// Format 12 (32-bit groups, searched) and format 2 (high-byte mapping: one-byte codes through
// sub-header 0, two-byte codes through their first byte's sub-header), with truncated and
// out-of-range data.
TEST(FontFileTrueType, CmapFormats12And2) {
  Bytes format12;
  put16(format12, 12);
  put16(format12, 0);
  put32(format12, 16 + 3 * 12);
  put32(format12, 0);
  put32(format12, 3);
  const uint32_t groups[3][3] = {{0x20, 0x22, 5}, {0x1F600, 0x1F601, 200}, {0x20000, 0x20000, 400}};
  for (const auto& g : groups) {
    put32(format12, g[0]);
    put32(format12, g[1]);
    put32(format12, g[2]);
  }
  // Format 2: byte 0x81 leads two-byte codes (sub-header 1: second bytes 0x40-0x41 -> glyphs
  // 50, 51 by the delta); one-byte codes 0x41-0x42 through sub-header 0 -> glyphs 7, 0.
  Bytes format2;
  put16(format2, 2);
  put16(format2, 0);
  put16(format2, 0);
  for (int i = 0; i < 256; ++i) put16(format2, i == 0x81 ? 8 : 0);
  // Sub-header 0 and 1, then their glyph arrays (idRangeOffset counts from the field itself).
  put16(format2, 0x41);
  put16(format2, 2);
  put16(format2, 0);
  put16(format2, 2 + 8);  // sub-header 0's array: past sub-header 1
  put16(format2, 0x40);
  put16(format2, 2);
  put16(format2, 10);
  put16(format2, 2 + 4);  // sub-header 1's array: after sub-header 0's
  put16(format2, 7);
  put16(format2, 0);
  put16(format2, 40);
  put16(format2, 41);
  auto f = parse(fontWithCmap({{3, 10, format12}, {3, 3, format2}}));
  ASSERT_TRUE(f);
  struct Case {
    int cmap, code, gid;
  } cases[] = {
      {0, 0x1F, 0},      {0, 0x20, 5},    {0, 0x22, 7}, {0, 0x23, 0},
      {0, 0x1F601, 201}, {0, 0x20000, 0},  // glyph 400 is beyond the font's 300
      {1, 0x41, 7},      {1, 0x42, 0},    {1, 0x43, 0}, {1, 0x8140, 50},
      {1, 0x8141, 51},   {1, 0x8142, 0},  {1, 0x81, 0},  // a lead byte alone is no code
      {1, 0x4141, 0},  // a one-byte code's byte does not lead two-byte codes
      {1, 0x10000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f->mapCodeToGid(c.cmap, c.code), c.gid) << c.cmap << " " << std::hex << c.code;

  // Group counts beyond the data, and a table cut short, map nothing.
  Bytes huge = format12;
  huge[12] = 0x7F;
  auto g = parse(fontWithCmap({{3, 10, huge}}));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->mapCodeToGid(0, 0x20), 0);
  Bytes cut(format2.begin(), format2.begin() + 300);
  auto h = parse(fontWithCmap({{3, 3, cut}}));
  if (h) EXPECT_EQ(h->mapCodeToGid(0, 0x8140), 0);
}

TEST(FontFileTrueType, PostNamesOfManyGlyphsOnlyWhenWanted) {
  const int n = 3000;
  std::vector<std::string> names(n);
  std::vector<int> standard(n, -1);
  for (int i = 0; i < n; ++i) names[i] = "g" + std::to_string(i);
  names[0] = ".notdef";
  standard[0] = 0;
  names[36] = "A";
  standard[36] = 36;
  std::vector<SfntTable> tables = basicTrueTypeTables(n);
  tables.push_back({"post", post20(names, standard)});
  Bytes font = buildSfnt(std::string("\0\1\0\0", 4), tables);

  auto f = parse(font);
  std::vector<const char*> wanted(256, nullptr);
  wanted[65] = "g2999";
  wanted[66] = "g100";
  wanted[67] = "absent";
  f->loadPostNames(wanted.data(), 256);
  ASSERT_TRUE(f->hasPostNames());
  EXPECT_EQ(f->lookupGlyphName("g2999"), 2999);
  EXPECT_EQ(f->lookupGlyphName("g100"), 100);
  EXPECT_EQ(f->lookupGlyphName("g101"), 0);  // custom and not wanted
  EXPECT_EQ(f->lookupGlyphName("A"), 36);    // standard names are always entered

  auto all = parse(font);
  all->loadPostNames(nullptr, 0);
  EXPECT_EQ(all->lookupGlyphName("g101"), 101);
  EXPECT_EQ(all->lookupGlyphName("g1"), 1);
}

TEST(FontFileTrueType, PostVersions) {
  auto withPost = [](Bytes post) {
    std::vector<SfntTable> tables = basicTrueTypeTables(300);
    tables.push_back({"post", post});
    return buildSfnt(std::string("\0\1\0\0", 4), tables);
  };
  Bytes v1;
  put32(v1, 0x00010000);
  v1.resize(32, 0);
  auto f = parse(withPost(v1));
  f->loadPostNames(nullptr, 0);
  EXPECT_EQ(f->lookupGlyphName("space"), 3);
  EXPECT_EQ(f->lookupGlyphName("dcroat"), 257);

  Bytes v3;
  put32(v3, 0x00030000);
  v3.resize(32, 0);
  f = parse(withPost(v3));
  f->loadPostNames(nullptr, 0);
  EXPECT_FALSE(f->hasPostNames());

  Bytes v25;
  put32(v25, 0x00025000);
  v25.resize(32, 0);
  put16(v25, 5);
  for (signed char delta : {0, 0, 0, 1, 1}) v25.push_back((unsigned char)delta);
  f = parse(withPost(v25));
  f->loadPostNames(nullptr, 0);
  ASSERT_TRUE(f->hasPostNames());
  EXPECT_EQ(f->lookupGlyphName("exclam"), 3);  // glyph 3 + 1 = the fifth standard name

  // A custom name running past the end of the data ends the reading quietly.
  Bytes cut = post20({".notdef", "custom"}, {0, -1});
  cut[cut.size() - 7] = 200;
  Bytes font = withPost(cut);
  f = parse(font);
  f->loadPostNames(nullptr, 0);
  EXPECT_EQ(f->lookupGlyphName(".notdef"), 0);
}

#ifndef _WIN32
namespace {
struct TtxCase {
  const char* path;
  int face;
};

class TrueTypeAgainstTtx : public testing::TestWithParam<TtxCase> {};
}  // namespace

// cmap lookups and post names equal what `ttx -t cmap -t post` shows.
TEST_P(TrueTypeAgainstTtx, CmapAndPostNames) {
  const TtxCase& c = GetParam();
  REQUIRE_FONT(path, c.path);
  std::string python = pythonWithFontTools();
  if (python.empty()) GTEST_SKIP() << "python3-fonttools not installed";
  bool ok;
  std::string dump =
      runPeer(python + " " + peerScript("ttx_dump.py") + " '" + path + "' " + std::to_string(c.face), &ok);
  ASSERT_TRUE(ok) << "ttx failed on " << path;

  std::unique_ptr<FontFileTrueType> font(FontFileTrueType::load(path.c_str(), c.face));
  ASSERT_TRUE(font);
  font->loadPostNames(nullptr, 0);

  std::map<std::string, std::map<int, int>> peerCmaps;  // "platform encoding format" -> code -> gid
  std::map<int, std::string> peerNames;
  std::string postFormat;
  int glyphs = 0;
  std::istringstream in(dump);
  std::string kind;
  while (in >> kind) {
    if (kind == "glyphs") {
      in >> glyphs;
    } else if (kind == "postformat") {
      in >> postFormat;
    } else if (kind == "post") {
      int gid;
      std::string name;
      in >> gid >> name;
      peerNames[gid] = name;
    } else if (kind == "cmap") {
      std::string p, e, f;
      int code, gid;
      in >> p >> e >> f >> code >> gid;
      peerCmaps[p + " " + e + " " + f][code] = gid;
    }
  }
  EXPECT_EQ(font->getGlyphCount(), glyphs);

  int compared = 0;
  for (int i = 0; i < font->getCmapCount(); ++i) {
    const TrueTypeCmap& cm = font->getCmap(i);
    if (cm.format != 0 && cm.format != 4 && cm.format != 6) continue;
    std::string key =
        std::to_string(cm.platform) + " " + std::to_string(cm.encoding) + " " + std::to_string(cm.format);
    // A subtable that maps nothing shows no entries in the peer's output.
    const std::map<int, int>& peer = peerCmaps[key];
    int limit = cm.format == 0 ? 256 : 65536;
    for (int code = 0; code < limit; ++code) {
      auto p = peer.find(code);
      int expected = p == peer.end() ? 0 : p->second;
      ASSERT_EQ(font->mapCodeToGid(i, code), expected) << key << " code " << code;
    }
    ++compared;
  }
  EXPECT_GT(compared, 0);

  if (postFormat == "2.0" || postFormat == "1.0") {
    ASSERT_TRUE(font->hasPostNames());
    // fontTools marks repeated names with "#n"; the engine keeps the last glyph of a name.
    std::map<std::string, int> repeated;
    for (auto& [gid, name] : peerNames) {
      size_t hash = name.find('#');
      if (hash != std::string::npos) repeated[name.substr(0, hash)] = 1;
    }
    for (auto& [gid, name] : peerNames) {
      if (name.find('#') != std::string::npos || repeated.count(name)) continue;
      EXPECT_EQ(font->lookupGlyphName(name.c_str()), gid) << name;
    }
  } else if (postFormat == "3.0") {
    EXPECT_FALSE(font->hasPostNames());
  }
}

INSTANTIATE_TEST_SUITE_P(
    InstalledFonts, TrueTypeAgainstTtx,
    testing::Values(TtxCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
                    TtxCase{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0},
                    TtxCase{"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0},
                    TtxCase{"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 0},
                    TtxCase{"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf", 0},
                    TtxCase{"/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf", 0},
                    TtxCase{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1}),
    [](const testing::TestParamInfo<TtxCase>& info) {
      std::string name = info.param.path;
      name = name.substr(name.rfind('/') + 1);
      std::string out;
      for (char ch : name) out += isalnum((unsigned char)ch) ? ch : '_';
      return out;
    });
#endif

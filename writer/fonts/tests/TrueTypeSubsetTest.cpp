// The TrueType subsetter: real fonts checked by fontTools, and small built fonts that show the
// directory, loca, composite and name rules and the handling of hostile bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/base/XBuffer.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/fonts/TrueTypeFontSubSet.h"
#include "writer/fonts/tests/TestFontFiles.h"

namespace {

// Subsets TrueType fonts and checks the bytes that come out. Small fonts are assembled here as
// strings, from big-endian numbers up to whole tables, then passed through TrueTypeFontSubSet by
// subsetOf, which runs its steps in a fixed order. The results are taken apart again by the small
// readers u16, u32, tableOf and locaOf. Installed fonts take the same path, but an external
// fontTools script judges their subsets against the source font.
std::string be16(unsigned v) { return std::string{(char)(v >> 8), (char)v}; }
// The high half comes first, so 0x00010000 gives the bytes 00 01 00 00.
std::string be32(unsigned v) { return be16(v >> 16) + be16(v & 0xffff); }

// A font file from tables (tag -> bytes), directory in tag order, checksums left 0.
std::string buildFont(const std::map<std::string, std::string>& tables) {
  std::string dir = be32(0x00010000) + be16((unsigned)tables.size()) + be16(0) + be16(0) + be16(0);
  std::string data;
  // Table data starts after the 12-byte header and one 16-byte record for each table: with four
  // tables, at 76.
  unsigned offset = 12 + 16 * (unsigned)tables.size();
  for (const auto& t : tables) {
    // A record is tag, checksum, offset and length. The length is the unpadded one, while the
    // padding added after each table keeps the next offset a multiple of 4. The map's ordering
    // supplies the tag order.
    dir += t.first + be32(0) + be32(offset + (unsigned)data.size()) + be32((unsigned)t.second.size());
    data += t.second;
    while (data.size() % 4) data += '\0';
  }
  return dir + data;
}

// A head table whose indexToLocFormat is shortLoca ? 0 : 1.
std::string headTable(bool shortLoca) { return std::string(50, '\0') + be16(shortLoca ? 0 : 1) + be16(0); }

// A simple glyph of n bytes (numberOfContours 1, then filler).
std::string simpleGlyph(size_t n) { return be16(1) + std::string(n - 2, '\x11'); }
// A rebuilt glyf table: the glyphs, zero-padded to a multiple of 4.
std::string padded(std::string glyf) {
  while (glyf.size() % 4) glyf += '\0';
  return glyf;
}
// A composite glyph referencing the components (byte arguments, no transform).
std::string compositeGlyph(const std::vector<unsigned>& components) {
  // A contour count of 0xffff, which is -1, marks a composite; the eight zero bytes are its
  // bounding box.
  std::string g = be16(0xffff) + std::string(8, '\0');
  // The flag 32 says that another component follows, so the last one has 0. Each component takes 6
  // bytes: flags, glyph number and two one-byte arguments. One component therefore makes a glyph
  // of 16 bytes.
  for (size_t i = 0; i < components.size(); ++i)
    g += be16(i + 1 < components.size() ? 32 : 0) + be16(components[i]) + std::string(2, '\0');
  return g;
}

// glyf and loca over the glyph byte strings.
void glyfLoca(const std::vector<std::string>& glyphs, bool shortLoca, std::map<std::string, std::string>* t) {
  std::string glyf, loca;
  for (const std::string& g : glyphs) {
    // The offset is recorded before the glyph is appended, so it is the glyph's start. The short
    // form stores half of it, which is why glyph lengths must be even.
    loca += shortLoca ? be16((unsigned)glyf.size() / 2) : be32((unsigned)glyf.size());
    glyf += g;
  }
  // One more entry than there are glyphs: it marks the end of the last glyph.
  loca += shortLoca ? be16((unsigned)glyf.size() / 2) : be32((unsigned)glyf.size());
  (*t)["glyf"] = glyf;
  (*t)["loca"] = loca;
  (*t)["head"] = headTable(shortLoca);
  (*t)["maxp"] = be32(0x00005000) + be16((unsigned)glyphs.size());
}

struct Subset {
  bool ok = false;
  std::string bytes;
};

// The order of the calls matters: glyphs are added first, loca is read before the used glyphs are
// flagged, and the tables are rebuilt before the font is assembled. The tables object must outlive
// the call.
Subset subsetOf(TrueTypeTables* tables, const std::vector<int>& glyphs, const char* subsetName) {
  TrueTypeFontSubSet s(tables);
  for (int g : glyphs) s.addGlyph(g, 0);
  s.readLoca();
  s.flagGlyphs();
  s.buildGlyfLoca();
  s.rebuildNameTable(subsetName);
  XBuffer out(1024, 4096);
  Subset r;
  r.ok = s.assembleFont(&out);
  // A failed assembly may leave no data, in which case the bytes stay empty.
  if (out.data) r.bytes.assign((const char*)out.data, (size_t)out.getLength());
  return r;
}

// The reader gets a pointer into the font string, which stays alive until the call returns; the
// result has its own copy of the bytes.
Subset subsetBytes(const std::string& font, const std::vector<int>& glyphs, const char* subsetName = nullptr,
                   int face = 0) {
  TrueTypeTables tables(new RandomAccessFileOrArray((const unsigned char*)font.data(), (int)font.size()),
                        face);
  return subsetOf(&tables, glyphs, subsetName);
}

// Both bytes must lie inside the string. The casts stop a byte of 0x80 or above from being
// sign-extended where char is signed.
unsigned u16(const std::string& b, size_t at) {
  return ((unsigned char)b[at] << 8) | (unsigned char)b[at + 1];
}
unsigned u32(const std::string& b, size_t at) { return (u16(b, at) << 16) | u16(b, at + 2); }

// The bytes of a table of a font file.
std::string tableOf(const std::string& font, const char* tag) {
  // The table count is at byte 4 of the header. A missing table and an empty one both come back as
  // an empty string.
  unsigned n = u16(font, 4);
  for (unsigned i = 0; i < n; ++i) {
    // Within a record the offset is at byte 8 and the length at byte 12. Record 2 starts at 12 +
    // 32 = 44.
    size_t r = 12 + 16 * i;
    if (font.compare(r, 4, tag) == 0) return font.substr(u32(font, r + 8), u32(font, r + 12));
  }
  return std::string();
}

// Short entries are returned as stored, still halved, and a partial entry at the end is ignored.
std::vector<unsigned> locaOf(const std::string& font, bool shortLoca) {
  std::string loca = tableOf(font, "loca");
  std::vector<unsigned> v;
  for (size_t i = 0; i + (shortLoca ? 2 : 4) <= loca.size(); i += shortLoca ? 2 : 4)
    v.push_back(shortLoca ? u16(loca, i) : u32(loca, i));
  return v;
}

// Glyph numbers come back in text order, with 0 for a character the font lacks. If FreeType or the
// face cannot be opened, the list is empty.
std::vector<int> glyphsOfText(const char* path, int face, const std::vector<unsigned>& text) {
  FT_Library lib;
  FT_Face f;
  std::vector<int> out;
  if (FT_Init_FreeType(&lib)) return out;
  if (!FT_New_Face(lib, path, face, &f)) {
    for (unsigned u : text) out.push_back((int)FT_Get_Char_Index(f, u));
    FT_Done_Face(f);
  }
  FT_Done_FreeType(lib);
  return out;
}

TEST(TrueTypeSubset, RealFontsPassFontToolsWithUsedGlyphsAndTheirComponents) {
  if (!haveTool("/usr/bin/python3") || !std::filesystem::exists(dejaVuSans) ||
      !std::filesystem::exists(nanumGothic))
    GTEST_SKIP() << "fontTools or the test fonts are missing";
  struct Case {
    const char* path;
    std::vector<unsigned> text;
  };
  // DejaVu Sans draws accented letters as composites of a base and an accent.
  std::vector<Case> cases = {{dejaVuSans, {'A', 0xe9, 0xc5, 0x1ec7, 0x1e09, 'z'}},
                             {nanumGothic, {0xac00, 0xb098, 0xb2e4, ' ', 0xd55c, 0xad6d, 0xc5b4}}};
  TestTempDir dir;
  for (const Case& c : cases) {
    // FreeType picks the glyph numbers, so the choice does not depend on the subsetter being
    // tested.
    std::vector<int> glyphs = glyphsOfText(c.path, 0, c.text);
    TrueTypeTables tables(c.path, 0);
    Subset s = subsetOf(&tables, glyphs, "ABCDEF+Test");
    ASSERT_TRUE(s.ok) << c.path;
    std::string file = dir.path("subset.ttf");
    writeWholeFile(file, s.bytes);
    // The script receives the subset, the source font, the face number and then the requested
    // glyphs.
    std::string command =
        "/usr/bin/python3 " +
        shellQuote(std::string(kaviroTestSourceDir()) + "/writer/fonts/tests/check_subset.py") + " " +
        shellQuote(file) + " " + shellQuote(c.path) + " 0";
    for (int g : glyphs) command += " " + std::to_string(g);
    std::string report;
    EXPECT_EQ(runCommandStatus(command + " 2>&1", &report), 0) << c.path << "\n" << report;
  }
}

// The four tables from glyfLoca and the six added below make the ten expected; cmap is present in
// the source but must be dropped.
TEST(TrueTypeSubset, DirectoryOfTenTablesAndShortLocaHalved) {
  std::map<std::string, std::string> t;
  glyfLoca({simpleGlyph(10), simpleGlyph(12), simpleGlyph(14)}, true, &t);
  for (const char* tag : {"cvt ", "fpgm", "hhea", "hmtx", "OS/2", "post"}) t[tag] = "abcd";
  t["cmap"] = "cmap";  // never written
  Subset s = subsetBytes(buildFont(t), {2});
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(u16(s.bytes, 4), 10u);
  // These are the binary search fields for 10 tables. The largest power of two not above 10 is 8,
  // so they are 8 * 16 = 128, log2(8) = 3 and 10 * 16 - 128 = 32.
  EXPECT_EQ(u16(s.bytes, 6), 128u);
  EXPECT_EQ(u16(s.bytes, 8), 3u);
  EXPECT_EQ(u16(s.bytes, 10), 32u);
  EXPECT_TRUE(tableOf(s.bytes, "cmap").empty());
  // Glyph 0 (10 bytes) and glyph 2 (14 bytes); offsets stored halved.
  EXPECT_EQ(locaOf(s.bytes, true), (std::vector<unsigned>{0, 5, 5, 12}));
  EXPECT_EQ(tableOf(s.bytes, "glyf"), padded(simpleGlyph(10) + simpleGlyph(14)));
}

TEST(TrueTypeSubset, LocaThatDecreasesIsReadUpToThatPoint) {
  std::map<std::string, std::string> t;
  glyfLoca({simpleGlyph(10), simpleGlyph(12), simpleGlyph(14)}, false, &t);
  std::string loca = t["loca"];
  // The source offsets are 0, 10, 22 and 36. The first 12 bytes keep three of them, and the last
  // becomes 4.
  t["loca"] = loca.substr(0, 12) + be32(4);  // the end of glyph 2 goes back
  Subset s = subsetBytes(buildFont(t), {1, 2});
  ASSERT_TRUE(s.ok);
  // Glyphs 0 and 1 survive with 10 and 12 bytes. Glyph 2 would end before it starts, so it is
  // empty although it was requested.
  EXPECT_EQ(locaOf(s.bytes, false), (std::vector<unsigned>{0, 10, 22, 22}));
}

TEST(TrueTypeSubset, CompositesAreClosedOverOnceAndBoundedByTheGlyphCount) {
  std::map<std::string, std::string> t;
  // 1 -> 2 -> 3 -> 1 is a loop; 4 names a glyph the font does not have; 5 is unused.
  glyfLoca({simpleGlyph(10), compositeGlyph({2}), compositeGlyph({3, 9999}), compositeGlyph({1}),
            compositeGlyph({40000}), simpleGlyph(8)},
           false, &t);
  // Asking for 1 brings in 2 and then 3, whose component 1 is already included, so the loop ends.
  // Components 9999 and 40000 lie beyond the six glyphs and add nothing.
  Subset s = subsetBytes(buildFont(t), {1, 4});
  ASSERT_TRUE(s.ok);
  std::vector<unsigned> loca = locaOf(s.bytes, false);
  // Glyph numbers are kept in the subset, so loca still has an entry for each of the six glyphs
  // and one for the end.
  ASSERT_EQ(loca.size(), 7u);
  // Glyph 0 is present without being requested, and glyph 4 keeps its data although its component
  // does not exist.
  for (int g = 0; g <= 4; ++g) EXPECT_GT(loca[g + 1], loca[g]) << "glyph " << g;
  EXPECT_EQ(loca[6], loca[5]) << "glyph 5 is not used";
}

TEST(TrueTypeSubset, NameTableRebuiltForTheSubsetName) {
  struct Rec {
    unsigned platform, encoding, language, id;
    std::string text;
  };
  std::vector<Rec> recs;
  for (unsigned id = 1; id <= 6; ++id) {
    std::string ascii = "Name" + std::to_string(id), wide;
    // A zero byte before each ASCII character gives its UTF-16BE form, as Windows name records
    // need.
    for (char c : ascii) wide += std::string{'\0', c};
    recs.push_back({3, 1, 0x409, id, wide});
  }
  recs.push_back({3, 1, 0x412, 1, std::string("\xb0\x00", 2)});  // Korean: dropped
  recs.push_back({3, 1, 0x409, 8, std::string("\0M", 2)});       // ID above 7: dropped
  std::string records, strings;
  for (const Rec& r : recs) {
    // A name record has six 16-bit fields. The last is the string's offset within the string
    // storage, so it is taken before the text is appended.
    records += be16(r.platform) + be16(r.encoding) + be16(r.language) + be16(r.id) +
               be16((unsigned)r.text.size()) + be16((unsigned)strings.size());
    strings += r.text;
  }
  std::map<std::string, std::string> t;
  glyfLoca({simpleGlyph(10)}, false, &t);
  // The header gives the format, the record count and the start of the storage. With 8 records
  // that start is 6 + 12 * 8 = 102.
  t["name"] =
      be16(0) + be16((unsigned)recs.size()) + be16(6 + 12 * (unsigned)recs.size()) + records + strings;
  Subset s = subsetBytes(buildFont(t), {}, "ABCDEF+MyFont");
  ASSERT_TRUE(s.ok);
  std::string name = tableOf(s.bytes, "name");
  std::string wideName;
  for (char c : std::string("ABCDEF+MyFont")) wideName += std::string{'\0', c};
  // IDs 1, 3, 4 and 6 take the subset name, while 2 and 5 keep their source text. The three
  // Macintosh records are new, as the source has none, and come first because records are ordered
  // by platform.
  std::vector<Rec> expected = {
      {1, 0, 0, 3, "ABCDEF+MyFont"}, {1, 0, 0, 4, "ABCDEF+MyFont"},  {1, 0, 0, 6, "ABCDEF+MyFont"},
      {3, 1, 0x409, 1, wideName},    {3, 1, 0x409, 2, recs[1].text}, {3, 1, 0x409, 3, wideName},
      {3, 1, 0x409, 4, wideName},    {3, 1, 0x409, 5, recs[4].text}, {3, 1, 0x409, 6, wideName}};
  ASSERT_GE(name.size(), 6u);
  ASSERT_EQ(u16(name, 2), expected.size());
  unsigned storage = u16(name, 4);
  EXPECT_EQ(storage, 6 + 12 * expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    size_t r = 6 + 12 * i;
    EXPECT_EQ(u16(name, r), expected[i].platform) << i;
    EXPECT_EQ(u16(name, r + 2), expected[i].encoding) << i;
    EXPECT_EQ(u16(name, r + 4), expected[i].language) << i;
    EXPECT_EQ(u16(name, r + 6), expected[i].id) << i;
    // A string is found by adding the storage start to the record's own offset.
    EXPECT_EQ(name.substr(storage + u16(name, r + 10), u16(name, r + 8)), expected[i].text) << i;
  }
}

TEST(TrueTypeSubset, CollectionFacesAndOpenTypeCff) {
  std::map<std::string, std::string> a, b;
  glyfLoca({simpleGlyph(10), simpleGlyph(20)}, false, &a);
  glyfLoca({simpleGlyph(30), simpleGlyph(40)}, false, &b);
  std::string fa = buildFont(a), fb = buildFont(b);
  // Fonts inside a collection: their table offsets count from the start of the file.
  auto shifted = [](std::string font, unsigned by) {
    for (unsigned i = 0; i < u16(font, 4); ++i) {
      // The offset field of record i, 8 bytes into the record.
      size_t at = 12 + 16 * i + 8;
      font.replace(at, 4, be32(u32(font, at) + by));
    }
    return font;
  };
  // The collection header takes 20 bytes: tag, version, font count and two font offsets of 4 bytes
  // each.
  unsigned offA = 20, offB = 20 + (unsigned)fa.size();
  std::string ttc =
      "ttcf" + be32(0x00010000) + be32(2) + be32(offA) + be32(offB) + shifted(fa, offA) + shifted(fb, offB);
  struct Case {
    int face;
    std::string glyf;
  };
  // Glyph 0 has 30 bytes in the second font and 10 in the first, so its size shows which face was
  // read. Faces 7 and -1 do not exist and must fall back to the first font.
  for (const Case& c : {Case{1, simpleGlyph(30)}, Case{7, simpleGlyph(10)}, Case{-1, simpleGlyph(10)}}) {
    Subset s = subsetBytes(ttc, {}, nullptr, c.face);
    ASSERT_TRUE(s.ok) << c.face;
    EXPECT_EQ(tableOf(s.bytes, "glyf"), padded(c.glyf)) << c.face;
  }
  std::string otto = fa;
  // Only the version tag changes and the tables stay intact, so the tag alone must make the reader
  // treat the font as empty.
  otto.replace(0, 4, "OTTO");
  TrueTypeTables tables(new RandomAccessFileOrArray((const unsigned char*)otto.data(), (int)otto.size()), 0);
  EXPECT_TRUE(tables.isEmpty());
  // Running every step on empty tables must end in a plain failure from assembleFont.
  EXPECT_FALSE(subsetOf(&tables, {0}, nullptr).ok);
}

TEST(TrueTypeSubset, HostileFontsGiveASmallerSubsetOrNone) {
  std::map<std::string, std::string> t;
  glyfLoca({simpleGlyph(10), simpleGlyph(12), compositeGlyph({1})}, false, &t);
  std::string font = buildFont(t);
  // Every prefix of the file: never a read outside the bytes (the sanitizers watch).
  for (size_t n = 0; n <= font.size(); ++n) subsetBytes(font.substr(0, n), {1, 2, 65535});
  // A loca entry beyond glyf makes that glyph empty; the rest survives.
  std::string loca = t["loca"];
  // Bytes 8 to 11 are loca entry 2, the end of glyph 1. Glyph 1 now runs from 10 to 100000 and is
  // dropped even though it was requested, which leaves glyph 0 alone.
  t["loca"] = loca.substr(0, 8) + be32(100000) + loca.substr(12);
  Subset s = subsetBytes(buildFont(t), {1});
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(tableOf(s.bytes, "glyf"), padded(simpleGlyph(10)));
  // Name records that point outside the table are skipped.
  t["name"] = be16(0) + be16(2) + be16(30) + be16(3) + be16(1) + be16(0x409) + be16(2) + be16(200) + be16(0) +
              be16(3) + be16(1) + be16(0x409) + be16(4) + be16(2) + be16(0) + std::string("\0X", 2);
  // The string storage holds 2 bytes. The first record claims 200 and is skipped; the second, ID
  // 4, fits and is kept.
  s = subsetBytes(buildFont(t), {}, "ABCDEF+X");
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(u16(tableOf(s.bytes, "name"), 2), 4u);  // three Macintosh records and ID 4
}

}  // namespace

namespace {

// Repeats the face selection with a real collection made by fontTools from two installed fonts.
TEST(TrueTypeSubset, GeneratedCollectionFacesAndACffCollection) {
  const char* const mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (!std::filesystem::exists("/usr/bin/python3") || !std::filesystem::exists(dejaVuSans) ||
      !std::filesystem::exists(mono))
    GTEST_SKIP() << "fontTools or the test fonts are missing";
  TestTempDir dir;
  std::string ttc = dir.path("two.ttc");
  std::string make =
      dir.write("make.py",
                "import sys\nfrom fontTools.ttLib import TTFont\n"
                "from fontTools.ttLib.ttCollection import TTCollection\n"
                "c = TTCollection()\nc.fonts = [TTFont(p) for p in sys.argv[2:]]\nc.save(sys.argv[1])\n");
  std::string report;
  ASSERT_EQ(runCommandStatus("/usr/bin/python3 " + shellQuote(make) + " " + shellQuote(ttc) + " " +
                                 shellQuote(dejaVuSans) + " " + shellQuote(mono) + " 2>&1",
                             &report),
            0)
      << report;
  struct Case {
    int face;
    int checkedFace;  // the face of the collection the subset must come from
  };
  // The collection has two faces, so 9 is out of range and must give face 0.
  for (const Case& c : {Case{1, 1}, Case{9, 0}, Case{0, 0}}) {
    // The glyphs are looked up in the face the subset should come from, because the same character
    // can have different glyph numbers in the two fonts.
    std::vector<int> glyphs = glyphsOfText(ttc.c_str(), c.checkedFace, {'A', 0xc5, 0xe9});
    TrueTypeTables tables(ttc.c_str(), c.face);
    Subset s = subsetOf(&tables, glyphs, "ABCDEF+Test");
    ASSERT_TRUE(s.ok) << c.face;
    std::string file = dir.path("subset.ttf");
    writeWholeFile(file, s.bytes);
    std::string command =
        "/usr/bin/python3 " +
        shellQuote(std::string(kaviroTestSourceDir()) + "/writer/fonts/tests/check_subset.py") + " " +
        shellQuote(file) + " " + shellQuote(ttc) + " " + std::to_string(c.checkedFace);
    for (int g : glyphs) command += " " + std::to_string(g);
    EXPECT_EQ(runCommandStatus(command + " 2>&1", &report), 0) << "face " << c.face << "\n" << report;
  }
  // A collection of OpenType fonts with CFF outlines has no TrueType directory.
  for (const auto& d : std::filesystem::directory_iterator("/usr/share/fonts/opentype/noto")) {
    // The first .ttc found is enough, and the loop stops after it. If the directory has none,
    // nothing is checked here.
    if (d.path().extension() != ".ttc") continue;
    TrueTypeTables cff(d.path().string().c_str(), 0);
    EXPECT_TRUE(cff.isEmpty()) << d.path();
    break;
  }
}

}  // namespace

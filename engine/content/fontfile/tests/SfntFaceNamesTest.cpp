/*
 * Holds the sfnt reader against FreeType: the names it reports for each face, the characters it
 * finds through the cmap, and whether two faces of a collection draw the same glyphs. Fonts made
 * in memory and written to a temporary directory exercise single rules and damaged input, and
 * installed fonts exercise real data. The reader may decline, by returning false for names or -1
 * for coverage; where it does answer, the answer must equal FreeType's. Answers are demanded
 * separately, as otherwise a reader that declined everything would pass.
 */
#include "engine/content/fontfile/SfntFaceNames.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FontTestSupport.h"

namespace {
// What FreeType itself reports of every face of the file; false when face 0 does not open.
bool freeTypeNames(FT_Library library, const std::string& path, std::vector<SfntFaceNames>* faces) {
  faces->clear();
  // One face is assumed until the first opens and tells the real count.
  long count = 1;
  for (long i = 0; i < count; ++i) {
    FT_Face face;
    // A failure at face 0 means the file is refused; a later one ends the list with the faces read
    // so far.
    if (FT_New_Face(library, path.c_str(), i, &face) != 0) return i > 0;
    count = face->num_faces;
    SfntFaceNames n;
    const char* ps = FT_Get_Postscript_Name(face);
    n.hasPostScriptName = ps != nullptr;
    n.postScriptName = ps ? ps : "";
    n.hasFamilyName = face->family_name != nullptr;
    n.familyName = face->family_name ? face->family_name : "";
    n.hasStyleName = face->style_name != nullptr;
    n.styleName = face->style_name ? face->style_name : "";
    faces->push_back(n);
    FT_Done_Face(face);
  }
  return true;
}

// Writes all faces into one string, so that a mismatch shows both full lists. An absent name
// prints as (none), which keeps it apart from an empty one. A face may read [WinPS | English |
// Bold Italic].
std::string describe(const std::vector<SfntFaceNames>& faces) {
  std::string s;
  for (const SfntFaceNames& f : faces) {
    s += "[" + (f.hasPostScriptName ? f.postScriptName : std::string("(none)")) + " | " +
         (f.hasFamilyName ? f.familyName : std::string("(none)")) + " | " +
         (f.hasStyleName ? f.styleName : std::string("(none)")) + "] ";
  }
  return s;
}

// The reader answers for the file only with what FreeType reports; whether it answers at all
// is returned.
bool agreesWithFreeType(FT_Library library, const std::string& path) {
  // A mismatch is recorded as a test failure, not in the return value, so callers can count or
  // demand answers on their own. The format value is not compared.
  std::vector<SfntFaceNames> ours, theirs;
  uint32_t format = 0;
  bool answered = readSfntFaceNames(path.c_str(), &format, &ours);
  if (!answered) return false;
  EXPECT_TRUE(freeTypeNames(library, path, &theirs))
      << path << ": the reader answers for a file FreeType refuses";
  EXPECT_EQ(describe(ours), describe(theirs)) << path;
  return true;
}

Bytes os2WithSelection(unsigned version, unsigned fsSelection, size_t length = 96) {
  // The version is at offset 0 and the selection flags at 62. 96 bytes is the full size for
  // versions 2 to 4; a shorter length makes a damaged table.
  Bytes os2(length, 0);
  set16(os2, 0, version);
  set16(os2, 62, fsSelection);
  return os2;
}

Bytes font(const std::vector<SfntNameRecord>& names, const Bytes& os2 = Bytes(),
           std::vector<SfntTable> tables = basicTrueTypeTables(2)) {
  // The name table goes right after the tables passed in, and the patched offset in
  // LeavesUnusualFilesToFreeType relies on that place.
  tables.push_back({"name", buildNameTable(names)});
  if (!os2.empty()) tables.push_back({"OS/2", os2});
  // The length is given because the tag starts with a zero byte, which would end a C string at
  // once.
  return buildSfnt(std::string("\0\1\0\0", 4), tables);
}
}  // namespace

// The records FreeType chooses and how it converts them, on fonts made for each rule: the
// reader must answer for each and agree with FreeType.
TEST(SfntFaceNames, ChoosesAndConvertsRecordsAsFreeType) {
  const std::string mac = "Mac Name";
  // A record is platform, encoding, language, name id and bytes. Platform 3 with language 0x409 is
  // Windows US English, and platform 1 is Macintosh. Ids 1, 2 and 6 are family, style and
  // PostScript name, 16 and 17 the typographic pair, 21 and 22 the WWS pair. Selection value 256
  // is bit 8, the WWS flag.
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"Windows English preferred", font({{1, 0, 0, 6, "MacPS"},
                                          {3, 1, 0x409, 6, sfntUtf16("WinPS")},
                                          {3, 1, 0x412, 1, sfntUtf16("Korean")},
                                          {3, 1, 0x409, 1, sfntUtf16("English")},
                                          {3, 1, 0x409, 2, sfntUtf16("Bold Italic")}})},
      {"a space bars the Windows PostScript name",
       font({{3, 1, 0x409, 6, sfntUtf16("Win PS")}, {1, 0, 0, 6, "MacPS"}, {1, 0, 0, 2, "Regular"}})},
      {"no allowed PostScript name at all", font({{3, 1, 0x409, 6, sfntUtf16("Win PS")},
                                                  {1, 0, 0, 6, "Mac(PS)"},
                                                  {3, 1, 0x409, 1, sfntUtf16("Fam")},
                                                  {3, 1, 0x409, 2, sfntUtf16("Bold")}})},
      {"a non-English Windows name loses to a Macintosh one", font({{3, 1, 0x412, 1, sfntUtf16("Korean")},
                                                                    {1, 0, 0, 1, mac},
                                                                    {3, 1, 0x412, 2, sfntUtf16("Italic")}})},
      {"characters outside ASCII become '?', a zero ends the name",
       font({{3, 1, 0x409, 1, std::string("\xAC\x00\0A\0\0\0B", 8)},
             {1, 0, 0, 2, "Bo\xFFld"},
             {3, 1, 0x409, 6, std::string("\0A\xAC\x00", 4)}})},
      {"typographic names, no WWS bit: the WWS and typographic ones first",
       font({{3, 1, 0x409, 1, sfntUtf16("Fam")},
             {3, 1, 0x409, 2, sfntUtf16("Regular")},
             {3, 1, 0x409, 16, sfntUtf16("TypoFam")},
             {3, 1, 0x409, 17, sfntUtf16("Bold")},
             {3, 1, 0x409, 21, sfntUtf16("WwsFam")}},
            os2WithSelection(4, 0))},
      {"typographic names with the WWS bit", font({{3, 1, 0x409, 1, sfntUtf16("Fam")},
                                                   {3, 1, 0x409, 2, sfntUtf16("Regular")},
                                                   {3, 1, 0x409, 17, sfntUtf16("Italic")},
                                                   {3, 1, 0x409, 21, sfntUtf16("WwsFam")},
                                                   {3, 1, 0x409, 22, sfntUtf16("Bold")}},
                                                  os2WithSelection(4, 256))},
      {"Unicode-platform and symbol records", font({{0, 3, 0, 1, sfntUtf16("Uni")},
                                                    {3, 0, 0x409, 6, sfntUtf16("Symbol-PS")},
                                                    {2, 1, 0, 2, sfntUtf16("Bold")}})},
      {"the last of several non-English Windows records, odd length",
       font({{3, 1, 0x412, 6, sfntUtf16("First")},
             {3, 1, 0x411, 6, sfntUtf16("Last") + "x"},
             {3, 10, 0x804, 1, sfntUtf16("Ucs4")}})},
  };
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  TestTempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.file("case.ttf");
    writeBytes(path, c.file);
    EXPECT_TRUE(agreesWithFreeType(library, path)) << c.what << ": the reader did not answer";
  }
  std::vector<Bytes> faces = {font({{3, 1, 0x409, 6, sfntUtf16("One")}}), font({{1, 0, 0, 6, "Two"}}),
                              font({{3, 1, 0x409, 1, sfntUtf16("Three")}})};
  std::string ttc = dir.file("three.ttc");
  writeBytes(ttc, buildCollection(faces));
  EXPECT_TRUE(agreesWithFreeType(library, ttc)) << "collection";
  FT_Done_FreeType(library);
}

// Files whose faces FreeType may build otherwise are left to it; names outside their table
// are not read.
TEST(SfntFaceNames, LeavesUnusualFilesToFreeType) {
  std::vector<SfntTable> noHhea = basicTrueTypeTables(2);
  // Relies on hhea being second in the basic tables; another order would drop the wrong one.
  noHhea.erase(noHhea.begin() + 1);
  std::vector<SfntTable> variations = basicTrueTypeTables(2);
  variations.push_back({"fvar", Bytes(16, 0)});
  Bytes outside = font({{3, 1, 0x409, 6, sfntUtf16("PS")}});
  // The header takes 12 bytes and six entries 96, and the length is 12 bytes into an entry: 12 +
  // 96 + 12 = 120.
  set32(outside, 12 + 16 * 6 + 12, 0x7FFFFFF0);  // the name table's length (seventh entry)
  Bytes hugeCollection = buildCollection({font({{1, 0, 0, 6, "One"}})});
  // The face count is at offset 8. At 4 bytes per face offset, 0x40000000 faces need 2^32 bytes,
  // which becomes 0 in 32-bit arithmetic, so a size check done that way would let it pass.
  set32(hugeCollection, 8, 0x40000000);
  Bytes whole = font({{1, 0, 0, 6, "PS"}});
  // Version 2 of OS/2 takes 96 bytes and the case gives 80. The truncated file stops at byte 40,
  // inside the second directory entry, which covers bytes 28 to 43.
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"no hhea", font({{1, 0, 0, 6, "PS"}}, Bytes(), noHhea)},
      {"variations", font({{1, 0, 0, 6, "PS"}}, Bytes(), variations)},
      {"OS/2 shorter than its version", font({{1, 0, 0, 6, "PS"}}, os2WithSelection(2, 0, 80))},
      {"name table past the end of the file", outside},
      {"a collection claiming more faces than the file holds", hugeCollection},
      {"truncated", Bytes(whole.begin(), whole.begin() + 40)},
  };
  TestTempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.file("case.ttf");
    writeBytes(path, c.file);
    std::vector<SfntFaceNames> faces;
    uint32_t format = 0;
    EXPECT_FALSE(readSfntFaceNames(path.c_str(), &format, &faces)) << c.what;
  }
}

// Every installed TrueType and OpenType file that the reader answers for, face by face
// against FreeType; most of them must be answered (the point of the reader).
TEST(SfntFaceNames, InstalledFontsAgreeWithFreeType) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  int files = 0, answered = 0;
  for (const char* tree : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"}) {
    std::error_code ec;
    std::string root = hostPath(tree);
    if (!std::filesystem::is_directory(root, ec)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".ttf" && ext != ".otf" && ext != ".ttc")) continue;
      ++files;
      if (agreesWithFreeType(library, it->path().string())) ++answered;
    }
  }
  FT_Done_FreeType(library);
  if (files == 0) GTEST_SKIP() << "no installed fonts";
  // Nine in ten, in integers: with 10 files, 9 answers give 90 >= 90 and pass. Files that FreeType
  // refuses as well still count in the total.
  EXPECT_GE(answered * 10, files * 9) << answered << " of " << files << " files answered";
}

// Coverage through the cmap alone, against FreeType's own lookup in every installed face with
// CFF outlines, for samples of each CJK collection, Latin, symbols and an unassigned point;
// other faces are left to FreeType.
TEST(SfntFaceNames, CmapCoverageOfCffFacesAgreesWithFreeType) {
  const std::vector<std::vector<unsigned>> samples = {{0xAC01, 0xB09C, 0xB2EB, 0xB784},
                                                      {0x3042, 0x3044, 0x97D3, 0x56FD},
                                                      {0x97D3, 0x570B},
                                                      {0x97E9, 0x56FD},
                                                      {0x41, 0x42},
                                                      {0x2713, 0x2714},
                                                      {0x10FFFF},
                                                      {}};
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  int cffFaces = 0;
  for (const char* tree : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"}) {
    std::error_code ec;
    std::string root = hostPath(tree);
    if (!std::filesystem::is_directory(root, ec)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      std::string path = it->path().string();
      long faces = 1;
      for (long i = 0; i < faces; ++i) {
        FT_Face face;
        if (FT_New_Face(library, path.c_str(), i, &face) != 0) break;
        faces = face->num_faces;
        // FreeType reports CFF for bare CFF programs too; FT_IS_SFNT keeps just those inside an
        // sfnt file.
        bool cff = strcmp(FT_Get_Font_Format(face), "CFF") == 0 && FT_IS_SFNT(face);
        if (cff) ++cffFaces;
        for (const std::vector<unsigned>& s : samples) {
          // The result has three values: 1 when each character has a glyph, 0 when one is missing,
          // -1 when the reader leaves the face to FreeType. An empty sample counts as covered.
          int direct = sfntCoversText(library, path.c_str(), (int)i, s.data(), (int)s.size());
          if (!cff) {
            EXPECT_EQ(direct, -1) << path << " face " << i << ": not a CFF face";
            continue;
          }
          int theirs = 1;
          for (unsigned c : s) theirs = theirs && FT_Get_Char_Index(face, c) != 0;
          EXPECT_EQ(direct, theirs) << path << " face " << i << " sample of " << s.size();
        }
        FT_Done_Face(face);
      }
    }
  }
  FT_Done_FreeType(library);
  if (cffFaces == 0) GTEST_SKIP() << "no installed OpenType fonts with CFF outlines";
}

namespace {
uint32_t get32(const Bytes& b, size_t at) {
  return ((uint32_t)b[at] << 24) | ((uint32_t)b[at + 1] << 16) | ((uint32_t)b[at + 2] << 8) | b[at + 3];
}

// Where the directory entry of the table lies in face index of a collection; 0 when absent.
size_t entryOf(const Bytes& ttc, int face, const char* tag) {
  // The collection header is 12 bytes, followed by a 4-byte directory offset per face, so that of
  // face 1 is read at byte 16. In the directory the table count is at byte 4 and the 16-byte
  // entries start at byte 12.
  size_t at = get32(ttc, 12 + 4 * (size_t)face);
  int n = (ttc[at + 4] << 8) | ttc[at + 5];
  for (int t = 0; t < n; ++t) {
    size_t e = at + 12 + 16 * (size_t)t;
    if (memcmp(&ttc[e], tag, 4) == 0) return e;
  }
  return 0;
}

// Face 1 of the collection reads the table from where face 0 has it.
void share(Bytes& ttc, const char* tag) {
  // Copies the offset and length fields, at 8 and 12 of an entry; face 1's own copy stays in the
  // file but unreferenced. Both faces must have the table, as an entry position of 0 would send
  // the writes into the collection header.
  size_t mine = entryOf(ttc, 1, tag), theirs = entryOf(ttc, 0, tag);
  set32(ttc, mine + 8, get32(ttc, theirs + 8));
  set32(ttc, mine + 12, get32(ttc, theirs + 12));
}

// Byte at of face 1's own copy of the table.
unsigned char& byteOf(Bytes& ttc, const char* tag, size_t at) {
  // Table offsets count from the start of the whole collection, not of the face. The reference
  // holds until ttc is resized.
  return ttc[get32(ttc, entryOf(ttc, 1, tag) + 8) + at];
}
}  // namespace

// Faces of a collection draw alike only when every table glyphs and metrics come from is
// shared; names, character maps and the bytes of head and OS/2 that no glyph reads may differ.
TEST(SfntFaceNames, CollectionFacesShareGlyphsOnlyWhenTheirGlyphTablesAreShared) {
  std::vector<SfntTable> withOs2 = basicTrueTypeTables(2);
  withOs2.push_back({"OS/2", os2WithSelection(3, 0)});
  const std::vector<std::string> glyphTables = {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "OS/2"};
  // Builds two faces and points face 1 at face 0's glyph tables, except the one named by own,
  // which keeps a separate copy. An empty own shares them all. extra gives face 1 tables that face
  // 0 lacks.
  auto collection = [&](const char* own, std::vector<SfntTable> extra = {}) {
    std::vector<SfntTable> second = withOs2;
    for (const SfntTable& t : extra) second.push_back(t);
    Bytes ttc = buildCollection(
        {font({{1, 0, 0, 6, "One"}}, Bytes(), withOs2), font({{1, 0, 0, 6, "Two"}}, Bytes(), second)});
    for (const std::string& t : glyphTables) {
      if (t != own) share(ttc, t.c_str());
    }
    return ttc;
  };
  struct Case {
    const char* what;
    Bytes file;
    int a, b;
    bool shared;
  };
  // A separate glyf or hmtx counts as different even with equal bytes, while head and OS/2 are
  // compared by content. Face 1 still matches itself when its glyf is not that of face 0. A table
  // in one face alone, here kern, also rules sharing out.
  std::vector<Case> cases = {
      {"only the names differ", collection(""), 0, 1, true},
      {"the same face", collection("glyf"), 1, 1, true},
      {"a copy of glyf", collection("glyf"), 0, 1, false},
      {"a copy of hmtx", collection("hmtx"), 0, 1, false},
      {"an identical copy of head", collection("head"), 1, 0, true},
      {"an identical copy of OS/2", collection("OS/2"), 0, 1, true},
      {"a table of its own", collection("", {{"kern", Bytes(8, 0)}}), 0, 1, false},
      {"a face index past the collection", collection(""), 0, 2, false},
      {"not a collection", font({{1, 0, 0, 6, "One"}}), 0, 1, false},
  };
  // Several offsets sit at the edges of fields: created spans bytes 20 to 27 of head, modified 28
  // to 35, and the bounding box starts at 36. In OS/2 the selection flags are bytes 62 and 63, the
  // code page ranges 78 to 85.
  const struct {
    const char* table;
    size_t at;
    bool shared;
  } byteChanges[] = {
      {"head", 8, true},    // checksum adjustment
      {"head", 27, true},   // created
      {"head", 35, true},   // modified
      {"head", 19, false},  // units per em
      {"head", 37, false},  // bounding box
      {"OS/2", 79, true},   // code page ranges
      {"OS/2", 63, false},  // selection flags
  };
  for (const auto& change : byteChanges) {
    // Face 1 needs its own copy of the table, or the change would hit both faces and prove
    // nothing.
    Bytes ttc = collection(change.table);
    byteOf(ttc, change.table, change.at) ^= 1;
    cases.push_back({change.table, ttc, 0, 1, change.shared});
  }
  TestTempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.file("case.ttc");
    writeBytes(path, c.file);
    EXPECT_EQ(sfntFacesShareGlyphs(path.c_str(), c.a, c.b), c.shared) << c.what;
  }
  // A file that cannot be opened counts as not shared.
  EXPECT_FALSE(sfntFacesShareGlyphs(dir.file("missing.ttc").c_str(), 0, 1));
}

// The installed CJK collections' faces share one CFF program: FreeType draws the same glyphs,
// hinted, through either face, with the same metrics.
TEST(SfntFaceNames, SharedCollectionFacesDrawTheSameGlyphs) {
  REQUIRE_FONT(noto, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  ASSERT_TRUE(sfntFacesShareGlyphs(noto.c_str(), 1, 0));
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face first, korean;
  ASSERT_EQ(FT_New_Face(library, noto.c_str(), 0, &first), 0);
  ASSERT_EQ(FT_New_Face(library, noto.c_str(), 1, &korean), 0);
  EXPECT_EQ(first->units_per_EM, korean->units_per_EM);
  EXPECT_EQ(first->ascender, korean->ascender);
  EXPECT_EQ(first->descender, korean->descender);
  EXPECT_EQ(memcmp(&first->bbox, &korean->bbox, sizeof first->bbox), 0);
  // Sizes are in 64ths of a point: 9 points at 150 dpi are 18.75 pixels per em and 24 points are
  // 50.
  for (FT_UInt size : {9u * 64, 24u * 64}) {
    FT_Set_Char_Size(first, 0, size, 150, 150);
    FT_Set_Char_Size(korean, 0, size, 150, 150);
    // Steps of 997 spread the sample over the font; with at most 65535 glyphs it takes no more
    // than 66 of them.
    for (FT_UInt gid = 1; gid < (FT_UInt)first->num_glyphs; gid += 997) {
      std::vector<unsigned char> images[2];
      int boxes[2][4];
      FT_Face faces[2] = {first, korean};
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(FT_Load_Glyph(faces[k], gid, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER), 0);
        const FT_Bitmap& b = faces[k]->glyph->bitmap;
        // Copies width bytes per row rather than pitch, as rows may carry padding that is not part
        // of the image.
        for (unsigned row = 0; row < b.rows; ++row)
          images[k].insert(images[k].end(), b.buffer + row * b.pitch, b.buffer + row * b.pitch + b.width);
        boxes[k][0] = faces[k]->glyph->bitmap_left;
        boxes[k][1] = faces[k]->glyph->bitmap_top;
        boxes[k][2] = (int)b.width;
        boxes[k][3] = (int)b.rows;
      }
      // Placement and size must match too: the flat pixel lists cannot tell 2 rows of 8 from 4
      // rows of 4.
      EXPECT_EQ(memcmp(boxes[0], boxes[1], sizeof boxes[0]), 0) << "glyph " << gid;
      EXPECT_EQ(images[0], images[1]) << "glyph " << gid;
    }
  }
  FT_Done_Face(first);
  FT_Done_Face(korean);
  FT_Done_FreeType(library);
}

namespace {
// A format 12 subtable of groups {start, end, first glyph}; length and count as given when
// not 0 (for damaged ones).
Bytes format12(const std::vector<std::array<uint32_t, 3>>& groups, uint32_t length = 0, uint32_t count = 0) {
  // Fields in order: format, reserved, length, language and group count, a 16-byte header, then 12
  // bytes per group. Three groups give a length of 52.
  Bytes b;
  put16(b, 12);
  put16(b, 0);
  put32(b, length ? length : (uint32_t)(16 + 12 * groups.size()));
  put32(b, 0);
  put32(b, count ? count : (uint32_t)groups.size());
  for (const auto& g : groups) {
    put32(b, g[0]);
    put32(b, g[1]);
    put32(b, g[2]);
  }
  return b;
}

// An OpenType font with CFF outlines of glyphs glyphs (a CID-keyed program) around the cmap.
Bytes cffFontWithCmap(const Bytes& cmap, unsigned glyphs) {
  CffSpec spec;
  spec.cidKeyed = true;
  // Glyph 0 is implied, so CIDs start at 1 and equal the glyph numbers; fdSelect still needs an
  // entry for glyph 0.
  for (unsigned i = 1; i < glyphs; ++i) spec.charset.push_back(i);
  spec.fdSelect.assign(glyphs, 0);
  std::vector<SfntTable> tables = basicTrueTypeTables((int)glyphs);
  std::vector<SfntTable> sorted = {{"CFF ", buildCff(spec)}, {"cmap", cmap}};
  for (const SfntTable& t : tables) {
    if (t.tag != "loca" && t.tag != "glyf") sorted.push_back(t);
  }
  return buildSfnt("OTTO", sorted);
}
}  // namespace

// The full-Unicode subtable that CJK faces carry is read straight from the file; each cmap
// below answers as FreeType answers for the face, whichever of its subtables FreeType takes.
TEST(SfntFaceNames, CmapCoverageThroughFormat12AgreesWithFreeType) {
  const unsigned glyphs = 40;
  // Maps 0x41-0x45 to glyphs 1-5, 0xAC00-0xAC03 to 10-13 and 0x20000-0x20001 to 30-31, all below
  // the 40 glyphs.
  const Bytes good = format12({{0x41, 0x45, 1}, {0xAC00, 0xAC03, 10}, {0x20000, 0x20001, 30}});
  // Format 4 adds the delta modulo 65536: 0x41 gives glyph 2 and 0x5A gives 27.
  const Bytes bmp = buildFormat4({{0x41, 0x5A, (unsigned)(2 - 0x41), {}}});
  // Some of the numbers worked out: starting 0x41 at glyph 38 puts 0x43 at 40, one past the last
  // glyph, 39. Starting at 0 leaves 0x41 without a glyph but gives 0x45 glyph 4. A length of 28
  // holds one group, 16 + 12, though two are claimed; 40 holds two where one is claimed. From
  // 0xFFFFFFFE, 0x43 would be glyph 2^32, which does not fit in 32 bits.
  struct Case {
    const char* what;
    Bytes cmap;
  } cases[] = {
      {"(3,10) alone", buildCmap({{3, 10, good}})},
      {"(3,1) format 4 before (3,10)", buildCmap({{3, 1, bmp}, {3, 10, good}})},
      {"(3,10) before (0,4): the last one counts",
       buildCmap({{3, 10, good}, {0, 4, format12({{0x41, 0x41, 5}, {0xAC00, 0xAC00, 6}})}})},
      {"a glyph past the face's count",
       buildCmap({{3, 10, format12({{0x41, 0x45, 38}, {0xAC00, 0xAC03, 10}})}})},
      {"glyph 0 at the start of a group",
       buildCmap({{3, 10, format12({{0x41, 0x45, 0}, {0xAC00, 0xAC03, 10}})}})},
      {"groups out of order",
       buildCmap({{3, 1, bmp}, {3, 10, format12({{0xAC00, 0xAC03, 10}, {0x41, 0x45, 1}})}})},
      {"overlapping groups",
       buildCmap({{3, 1, bmp}, {3, 10, format12({{0x41, 0x45, 1}, {0x45, 0x46, 10}})}})},
      {"a group whose start is past its end", buildCmap({{3, 1, bmp}, {3, 10, format12({{0x45, 0x41, 1}})}})},
      {"more groups than the length holds",
       buildCmap({{3, 1, bmp}, {3, 10, format12({{0x41, 0x45, 1}}, 28, 2)}})},
      {"a length past the table", buildCmap({{3, 1, bmp}, {3, 10, format12({{0x41, 0x45, 1}}, 4000)}})},
      {"a length with room to spare", buildCmap({{3, 10, format12({{0x41, 0x45, 1}, {0, 0, 0}}, 40, 1)}})},
      {"glyph ids past 32 bits", buildCmap({{3, 1, bmp}, {3, 10, format12({{0x41, 0x45, 0xFFFFFFFE}})}})},
      {"no group", buildCmap({{3, 1, bmp}, {3, 10, format12({})}})},
      {"(3,10) pointing at format 4", buildCmap({{3, 10, bmp}})},
      {"only format 4", buildCmap({{3, 1, bmp}})},
  };
  // In the good subtable 0x45, 0xAC03 and 0x20001 are the last codes of their groups, and 0x46 and
  // 0x20002 lie just past them; 0x5A is found in the format 4 one alone.
  const std::vector<std::vector<unsigned>> samples = {{0x41},    {0x45, 0xAC03}, {0x46}, {0xAC01, 0x20001},
                                                      {0x20002}, {0x5A}};
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  TestTempDir dir;
  int cases12 = 0;  // cases whose charmap is a format 12 one
  for (const Case& c : cases) {
    std::string path = dir.file("case.otf");
    writeBytes(path, cffFontWithCmap(c.cmap, glyphs));
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << c.what;
    ASSERT_STREQ(FT_Get_Font_Format(face), "CFF") << c.what;
    bool full = face->charmap && FT_Get_CMap_Format(face->charmap) == 12;
    for (const std::vector<unsigned>& s : samples) {
      int theirs = 1;
      for (unsigned ch : s) theirs = theirs && FT_Get_Char_Index(face, ch) != 0;
      int direct = sfntCoversText(library, path.c_str(), 0, s.data(), (int)s.size());
      // A face whose charmap is a format 12 one is answered for; others may be left to
      // FreeType (-1).
      if (full || direct != -1) {
        EXPECT_EQ(direct, theirs) << c.what << ", sample from U+" << std::hex << s[0];
      }
    }
    cases12 += full;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  // Guards against a run where nearly all cases were left to FreeType and so compared nothing.
  EXPECT_GT(cases12, 5);
}

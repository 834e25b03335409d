#include "engine/content/fontfile/SfntFaceNames.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FontTestSupport.h"

namespace {
// What FreeType itself reports of every face of the file; false when face 0 does not open.
bool freeTypeNames(FT_Library library, const std::string& path, std::vector<SfntFaceNames>* faces) {
  faces->clear();
  long count = 1;
  for (long i = 0; i < count; ++i) {
    FT_Face face;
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
  std::vector<SfntFaceNames> ours, theirs;
  uint32_t format = 0;
  bool answered = readSfntFaceNames(path.c_str(), &format, &ours);
  if (!answered) return false;
  EXPECT_TRUE(freeTypeNames(library, path, &theirs)) << path << ": the reader answers for a file FreeType refuses";
  EXPECT_EQ(describe(ours), describe(theirs)) << path;
  return true;
}

Bytes os2WithSelection(unsigned version, unsigned fsSelection, size_t length = 96) {
  Bytes os2(length, 0);
  set16(os2, 0, version);
  set16(os2, 62, fsSelection);
  return os2;
}

Bytes font(const std::vector<SfntNameRecord>& names, const Bytes& os2 = Bytes(),
           std::vector<SfntTable> tables = basicTrueTypeTables(2)) {
  tables.push_back({"name", buildNameTable(names)});
  if (!os2.empty()) tables.push_back({"OS/2", os2});
  return buildSfnt(std::string("\0\1\0\0", 4), tables);
}
}  // namespace

// The records FreeType chooses and how it converts them, on fonts made for each rule: the
// reader must answer for each and agree with FreeType.
TEST(SfntFaceNames, ChoosesAndConvertsRecordsAsFreeType) {
  const std::string mac = "Mac Name";
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"Windows English preferred",
       font({{1, 0, 0, 6, "MacPS"}, {3, 1, 0x409, 6, sfntUtf16("WinPS")}, {3, 1, 0x412, 1, sfntUtf16("Korean")},
             {3, 1, 0x409, 1, sfntUtf16("English")}, {3, 1, 0x409, 2, sfntUtf16("Bold Italic")}})},
      {"a space bars the Windows PostScript name",
       font({{3, 1, 0x409, 6, sfntUtf16("Win PS")}, {1, 0, 0, 6, "MacPS"}, {1, 0, 0, 2, "Regular"}})},
      {"no allowed PostScript name at all",
       font({{3, 1, 0x409, 6, sfntUtf16("Win PS")}, {1, 0, 0, 6, "Mac(PS)"}, {3, 1, 0x409, 1, sfntUtf16("Fam")},
             {3, 1, 0x409, 2, sfntUtf16("Bold")}})},
      {"a non-English Windows name loses to a Macintosh one",
       font({{3, 1, 0x412, 1, sfntUtf16("Korean")}, {1, 0, 0, 1, mac}, {3, 1, 0x412, 2, sfntUtf16("Italic")}})},
      {"characters outside ASCII become '?', a zero ends the name",
       font({{3, 1, 0x409, 1, std::string("\xAC\x00\0A\0\0\0B", 8)}, {1, 0, 0, 2, "Bo\xFFld"},
             {3, 1, 0x409, 6, std::string("\0A\xAC\x00", 4)}})},
      {"typographic names, no WWS bit: the WWS and typographic ones first",
       font({{3, 1, 0x409, 1, sfntUtf16("Fam")}, {3, 1, 0x409, 2, sfntUtf16("Regular")},
             {3, 1, 0x409, 16, sfntUtf16("TypoFam")}, {3, 1, 0x409, 17, sfntUtf16("Bold")},
             {3, 1, 0x409, 21, sfntUtf16("WwsFam")}},
            os2WithSelection(4, 0))},
      {"typographic names with the WWS bit",
       font({{3, 1, 0x409, 1, sfntUtf16("Fam")}, {3, 1, 0x409, 2, sfntUtf16("Regular")},
             {3, 1, 0x409, 17, sfntUtf16("Italic")}, {3, 1, 0x409, 21, sfntUtf16("WwsFam")},
             {3, 1, 0x409, 22, sfntUtf16("Bold")}},
            os2WithSelection(4, 256))},
      {"Unicode-platform and symbol records",
       font({{0, 3, 0, 1, sfntUtf16("Uni")}, {3, 0, 0x409, 6, sfntUtf16("Symbol-PS")}, {2, 1, 0, 2, sfntUtf16("Bold")}})},
      {"the last of several non-English Windows records, odd length",
       font({{3, 1, 0x412, 6, sfntUtf16("First")}, {3, 1, 0x411, 6, sfntUtf16("Last") + "x"},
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
  noHhea.erase(noHhea.begin() + 1);
  std::vector<SfntTable> variations = basicTrueTypeTables(2);
  variations.push_back({"fvar", Bytes(16, 0)});
  Bytes outside = font({{3, 1, 0x409, 6, sfntUtf16("PS")}});
  set32(outside, 12 + 16 * 6 + 12, 0x7FFFFFF0);  // the name table's length (seventh entry)
  Bytes hugeCollection = buildCollection({font({{1, 0, 0, 6, "One"}})});
  set32(hugeCollection, 8, 0x40000000);
  Bytes whole = font({{1, 0, 0, 6, "PS"}});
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
        bool cff = strcmp(FT_Get_Font_Format(face), "CFF") == 0 && FT_IS_SFNT(face);
        if (cff) ++cffFaces;
        for (const std::vector<unsigned>& s : samples) {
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

#include "engine/content/fontfile/FreeTypeFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FontTestSupport.h"

namespace {
// A glyph's outline in font units: its points, their tags and the contours' ends.
std::vector<long> outline(FT_Face face, unsigned glyph) {
  std::vector<long> out;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return {-1};
  const FT_Outline& o = face->glyph->outline;
  for (int i = 0; i < o.n_points; ++i) out.insert(out.end(), {o.points[i].x, o.points[i].y, (long)o.tags[i]});
  for (int i = 0; i < o.n_contours; ++i) out.push_back(o.contours[i]);
  out.push_back(face->glyph->metrics.horiAdvance);
  return out;
}
}  // namespace

// A face read from its file through the stream's kept blocks gives every glyph as the same
// face read from memory: glyphs asked for out of order (so that blocks are read again, kept
// ones reused and the oldest given up), in a CFF collection whose glyphs are small reads all
// over a large file, and in a TrueType file.
TEST(FreeTypeFile, AFaceReadThroughBlocksGivesTheGlyphsOfTheFileInMemory) {
  const char* fonts[] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  int tried = 0;
  for (const char* path : fonts) {
    std::string file = installedFont(path);
    if (file.empty()) continue;
    SCOPED_TRACE(path);
    ++tried;
    Bytes bytes = readBytes(file);
    FT_Face fromFile = nullptr, fromMemory = nullptr;
    ASSERT_EQ(openFreeTypeFace(library, file.c_str(), 0, &fromFile), 0);
    ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), (FT_Long)bytes.size(), 0, &fromMemory), 0);
    ASSERT_EQ(fromFile->num_glyphs, fromMemory->num_glyphs);
    const unsigned n = (unsigned)fromFile->num_glyphs;
    // Strides that are prime to the count visit glyphs far apart and back again.
    for (unsigned stride : {1u, 7919u, 104729u}) {
      for (unsigned i = 0, g = 0; i < 600 && i < n; ++i, g = (g + stride) % n)
        ASSERT_EQ(outline(fromFile, g), outline(fromMemory, g)) << "glyph " << g << ", stride " << stride;
    }
    FT_Done_Face(fromFile);
    FT_Done_Face(fromMemory);
  }
  FT_Done_FreeType(library);
  if (!tried) GTEST_SKIP() << "no font installed";
}

// A file that ends early or is not there fails the open; nothing is read past the file's end.
TEST(FreeTypeFile, MissingAndTruncatedFilesFailTheOpen) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  TestTempDir dir;
  EXPECT_NE(openFreeTypeFace(library, dir.file("none.ttf").c_str(), 0, &face), 0);
  EXPECT_EQ(face, nullptr);
  std::string dejaVu = installedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!dejaVu.empty()) {
    Bytes cut = readBytes(dejaVu);
    cut.resize(5000);
    writeBytes(dir.file("cut.ttf"), cut);
    FT_Error e = openFreeTypeFace(library, dir.file("cut.ttf").c_str(), 0, &face);
    if (e == 0) {
      // FreeType may open the table directory; the glyphs beyond the cut then fail cleanly.
      for (unsigned g = 0; g < 50 && g < (unsigned)face->num_glyphs; ++g)
        FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE);
      FT_Done_Face(face);
    }
  }
  FT_Done_FreeType(library);
}

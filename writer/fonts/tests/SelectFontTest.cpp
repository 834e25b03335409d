// Choosing the font of a DA font name, as a table of configurations and form resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/font/GfxFontDict.h"
#include "engine/core/objects/PdfDict.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/update/tests/UpdateTestSupport.h"
#include "writer/fonts/tests/TestFontFiles.h"

namespace {

// Checks which font entry the embedder chooses for a DA font name, one table row at a time. Each
// row gets its own font configuration and a newly opened one-page form PDF, and sets the preferred
// collection and embedding mode before it asks for the selection. The returned index is then
// followed to its entry, whose name, collection and encoding are compared with the row. The test
// is skipped when the DejaVu or Droid font file is missing.
const char* const droidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// The object numbers matter: the test fetches the form as object 7 and expects a reused Helvetica
// to be object 4. Helvetica's Encoding and the form's PDFDocEncoding resource both point at object
// 6, so the two agree.
std::string formPdf(const std::string& drFonts) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 7 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] >>");
  f.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 6 0 R >>");
  f.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  f.object(6, "<< /Type /Encoding /Differences [24 /breve] >>");
  f.object(7, "<< /Fields [] /DA (/Helv 0 Tf 0 g) /DR << /Font << " + drFonts +
                  " >> /Encoding << /PDFDocEncoding 6 0 R >> >> >>");
  return f.finishClassic("/Root 1 0 R");
}

// When found is false the three strings after it are null and are not read.
struct Case {
  const char* name;
  std::string config;
  const char* preferred;  // the preferred collection, or null
  int mode;
  const char* da;
  // What the chosen entry must be: -1 for none; else its font name (or "" for none), its
  // collection and its encoding.
  bool found;
  const char* fontName;
  const char* collection;
  const char* encoding;
  bool reusesDrFont;
};

TEST(SelectFont, Cases) {
  if (!std::filesystem::exists(dejaVuSans) || !std::filesystem::exists(droidFallback))
    GTEST_SKIP() << "the Debian fonts are missing";
  std::string gsCMaps;
  // The directory below ghostscript has no fixed name here, so each one is probed for a Korean
  // CMap. If none has it, the cMapDir lines are left out.
  for (const auto& d : std::filesystem::directory_iterator("/usr/share/ghostscript"))
    if (std::filesystem::exists(d.path() / "Resource/CMap/UniKS-UCS2-H"))
      gsCMaps = (d.path() / "Resource/CMap").string();
  std::string cmaps =
      gsCMaps.empty() ? "" : "cMapDir Adobe-Korea1 " + gsCMaps + "\ncMapDir Adobe-Japan1 " + gsCMaps + "\n";
  // Rows built on this text have a default font; rows built on cmaps alone have none, which
  // decides below whether the form's DR fonts are passed.
  std::string defaults = std::string("fontFile __DEFAULT_EMBEDDING_TT__ ") + dejaVuSans + "\n" + cmaps;
  TestTempDir dir;
  std::string restricted = dir.path("restricted.ttf");
  // An fsType of 2 marks the copy as not to be embedded. Two rows use it and differ only in mode:
  // 1 must still give an entry, 2 must not give one of that name.
  ASSERT_EQ(
      runCommandStatus("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('" +
                       std::string(dejaVuSans) + "'); f['OS/2'].fsType = 2; f.save('" + restricted + "')\""),
      0);
  const Case cases[] = {
      {"a default font ignores the DA name", defaults, nullptr, 1, "Helv", true, "__DEFAULT_EMBEDDING_TT__",
       "", "PDFDocEncoding", false},
      {"a Korean preference takes the Korean default entry", defaults, "Adobe-Korea1", 1, "Helv", true,
       "__DEFAULT_EMBEDDING_TT__", "Adobe-Korea1", "UniKS-UCS2-H", false},
      {"Helv over a DR Helvetica", cmaps, nullptr, 1, "Helv", true, "Helvetica", "", "PDFDocEncoding", true},
      {"ZaDb continues on the collection road", cmaps, nullptr, 1, "ZaDb", false, nullptr, nullptr, nullptr,
       false},
      {"Batang without a file", cmaps, nullptr, 1, "Batang", false, nullptr, nullptr, nullptr, false},
      {"a name containing Japanese", cmaps + "fontFile DroidSansJapaneseUI " + droidFallback + "\n", nullptr,
       1, "DroidSansJapaneseUI", true, "DroidSansJapaneseUI", "Adobe-Japan1", "UniJIS-UCS2-H", false},
      {"a restricted font as a simple font", "fontFile Restricted " + restricted + "\n", nullptr, 1,
       "Restricted", true, "Restricted", "", "PDFDocEncoding", false},
      {"a restricted font is never embedded", "fontFile Restricted " + restricted + "\n", nullptr, 2,
       "Restricted", false, nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the session, so the configuration is in place when the document opens and is
    // destroyed after it.
    fonttest::ConfiguredSettings settings(c.config);
    EditSession s(dir.write("form.pdf", formPdf("/Helv 4 0 R /ZaDb 5 0 R")));
    ASSERT_EQ(s.opened, 0);
    FontEmbedder* fonts = s.updater->fontEmbedder;
    fonts->setPreferredCollection(c.preferred);
    fonts->embeddingMode = c.mode;
    PdfObject form, dr, drFonts;
    s.table()->fetch(7, 0, &form);
    form.getDict()->lookup("DR", &dr);
    dr.getDict()->lookup("Font", &drFonts);
    GfxFontDict fontDict(s.table(), nullptr, drFonts.getDict());
    // With a default font configured, null stands in for the form's fonts, so those rows are
    // decided without the DR.
    int index = fonts->selectFont(fonts->hasDefaultFont ? nullptr : &fontDict, c.da);
    EXPECT_EQ(fonts->selected, index);
    // No symbol font without an encoding is left behind.
    for (int i = 0; i < fonts->entryCount(); ++i)
      EXPECT_TRUE(fonts->entry(i)->hasEncodingName) << "entry " << i;
    if (!c.found) {
      // A negative index is not required here: an entry may come back, but it must not carry the
      // DA name, and a standard font must have an encoding.
      if (index >= 0) {
        FontEntry* e = fonts->entry(index);
        EXPECT_TRUE(!e->standardFont || e->hasEncodingName) << c.da;
        EXPECT_NE(e->fontName, c.da);
      }
    } else {
      ASSERT_GE(index, 0);
      FontEntry* e = fonts->entry(index);
      EXPECT_EQ(e->fontName, c.fontName);
      EXPECT_EQ(e->collection, c.collection);
      EXPECT_EQ(e->encodingName, c.encoding);
      if (c.reusesDrFont) {
        // Reuse means the entry refers to the form's own object 4, the Helv of its DR, and not to
        // a new font object.
        ASSERT_NE(e->fontObject, nullptr);
        ASSERT_TRUE(e->fontObject->isRef());
        EXPECT_EQ(e->fontObject->getRefNum(), 4);
      }
    }
    drFonts.release(), dr.release(), form.release();
  }
}

}  // namespace

// A non-embedded CID font over a UCS-2 CMap: Hangul drawn through Adobe-Korea1 with
// UniKS-UCS2-H (the CMaps from Ghostscript's resources), its widths completed after use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/update/tests/UpdateTestSupport.h"
#include "writer/fonts/tests/TestFontFiles.h"

#include FT_ADVANCES_H

namespace {

// Returns the first matching directory found, so the test does not depend on the installed
// Ghostscript version; an empty result makes the test skip.
std::string ghostscriptCMaps() {
  if (!std::filesystem::exists("/usr/share/ghostscript")) return "";
  for (const auto& d : std::filesystem::directory_iterator("/usr/share/ghostscript"))
    if (std::filesystem::exists(d.path() / "Resource/CMap/UniKS-UCS2-H"))
      return (d.path() / "Resource/CMap").string();
  return "";
}

// The codes a W array gives widths for.
std::vector<int> widthCodes(const PdfObject& w) {
  std::vector<int> codes;
  PdfArray* a = w.getArray();
  // Handles the form of a first code followed by an array of widths: [34 [500 600]] yields 34 and
  // 35. If the second item is not an array, the pair adds no codes.
  for (int i = 0; i + 1 < a->getLength(); i += 2) {
    PdfObject first, run;
    a->getRaw(i, &first);
    a->getRaw(i + 1, &run);
    for (int k = 0; run.isArray() && k < run.getArray()->getLength(); ++k)
      codes.push_back(first.getInt() + k);
    first.release(), run.release();
  }
  return codes;
}

// Follows the Type 0 font to its first descendant and returns that font's W. The intermediate
// objects are released here; the caller releases the result.
PdfObject descendantW(CrossRefTable* xref, PdfObject* font) {
  PdfObject t0, d, cid, w;
  font->fetch(xref, &t0);
  t0.getDict()->lookup("DescendantFonts", &d);
  d.getArray()->get(0, &cid);
  cid.getDict()->lookup("W", &w);
  t0.release(), d.release(), cid.release();
  return w;
}

TEST(CMapFontPeer, HangulThroughUniKSWidthsRewrittenDrawnAndExtracted) {
  std::string cmaps = ghostscriptCMaps();
  // These come from the system, so their absence skips the test instead of failing it.
  if (cmaps.empty() || !std::filesystem::exists(nanumGothic) || !haveTool("mutool"))
    GTEST_SKIP() << "Ghostscript's CMaps, NanumGothic or mutool missing";
  fonttest::ConfiguredSettings settings("cMapDir Adobe-Korea1 " + cmaps + "\nfontFile NanumGothic " +
                                        nanumGothic + "\n");
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 80] /Contents 4 0 R >>");
  // The page starts with empty content, so any text extracted or drawn later comes from this test.
  f.stream(4, "", "");
  TestTempDir dir;
  std::string source = dir.write("page.pdf", f.finishClassic("/Root 1 0 R")), saved = dir.path("saved.pdf");
  {
    EditSession s(source);
    ASSERT_EQ(s.opened, 0);
    FontEmbedder* fonts = s.updater->fontEmbedder;
    FontEntry* e = fonts->addFont("NanumGothic", "Adobe-Korea1", "UniKS-UCS2-H");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->cmap, nullptr);
    PdfObject* font = e->getFontObject(s.updater.get(), "K1");
    ASSERT_NE(font, nullptr);
    // The first W covers Unicode 0 to 254 only.
    std::vector<int> latinCids;
    // Each entry pairs a Unicode value with its CID; the CIDs are collected because W is indexed
    // by CID, not by Unicode.
    for (const auto& u : e->usedChars) {
      EXPECT_LT(u.first, 255u);
      latinCids.push_back(u.second);
    }
    PdfObject w = descendantW(s.table(), font);
    ASSERT_TRUE(w.isArray());
    for (int c : widthCodes(w))
      EXPECT_NE(std::find(latinCids.begin(), latinCids.end(), c), latinCids.end()) << c;
    w.release();
    EXPECT_FALSE(e->updateCMapWidths(s.updater.get())) << "Latin only: nothing to rewrite";
    std::wstring text = L"가나다 한국어";
    std::string hex = "<";
    char buf[8];
    for (wchar_t u : text) {
      // Each code becomes four hex digits, the two-byte form the UCS-2 CMap reads. The Hangul has
      // to be encoded before the fonts are written, since the check of usedChars below looks for
      // U+AC00, the first character of the text.
      snprintf(buf, sizeof buf, "%04X", e->charCode((unsigned)u));
      hex += buf;
    }
    hex += ">";
    // Marks the entry for writing; writeFonts is expected to clear the mark and leave a W that
    // covers the Hangul.
    e->pendingWrite = 1;
    fonts->writeFonts();
    EXPECT_EQ(e->pendingWrite, 0);
    w = descendantW(s.table(), font);
    std::vector<int> codes = widthCodes(w);
    w.release();
    FT_Fixed advance = 0;
    FT_Get_Advance(e->face, FT_Get_Char_Index(e->face, 0xac00), FT_LOAD_NO_SCALE, &advance);
    // The advance is in font units and is scaled to thousandths of an em: 1884 of 2048 units give
    // 919. A width of 1000 is the PDF default for CID fonts and may be left out of W, so the check
    // applies only to other widths.
    if (advance * 1000 / e->face->units_per_EM != 1000) {
      EXPECT_NE(std::find(codes.begin(), codes.end(), e->usedChars.at(0xac00)), codes.end())
          << "the Hangul widths are written";
    }
    PdfRef ref;
    PdfObject page = s.page(1, &ref);
    PdfObject resources, fontDict, copy;
    // K1 must match the font name selected by Tf in the content below, or the text would have no
    // font.
    fontDict.makeDict(s.table())->getDict()->set("K1", font->copyTo(&copy));
    resources.makeDict(s.table())->getDict()->set("Font", &fontDict);
    page.getDict()->set("Resources", &resources);
    std::string content = "BT /K1 24 Tf 10 30 Td " + hex + " Tj ET\n";
    ASSERT_NE(s.updater->appendPageContent(1, page.getDict(), new ByteString(content.c_str())), nullptr);
    // The changed page dictionary is stored back into the writer's object before saving, so that
    // the saved page has the font resource.
    s.writer->getObject(ref.num, ref.gen)->setValue(&page);
    ASSERT_EQ(s.updater->saveUpdateInfo(saved.c_str(), 0), 1);
  }
  // The editing session has ended with its scope, and an independent program now reads the saved
  // file.
  std::string extracted, report;
  ASSERT_EQ(runCommandStatus("mutool draw -q -F txt -o - " + shellQuote(saved) + " 2>/dev/null", &extracted),
            0);
  // mutool gives the Hangul back through the collection's own Unicode map; it leaves the
  // space (CID 1 of the collection) out of its text.
  EXPECT_NE(extracted.find("가나다"), std::string::npos) << extracted;
  EXPECT_NE(extracted.find("한국어"), std::string::npos) << extracted;
  std::string pnm = dir.path("page.pnm");
  ASSERT_EQ(runCommandStatus("mutool draw -q -r 72 -o " + shellQuote(pnm) + " " + shellQuote(saved) + " 2>&1",
                             &report),
            0)
      << report;
  std::string pixels = readWholeFile(pnm);
  // The search starts past the image's header text, which would satisfy it by itself; a blank
  // white page has only 0xff bytes after that.
  EXPECT_NE(pixels.find_first_not_of('\xff', 20), std::string::npos) << "the Hangul is drawn";
}

}  // namespace

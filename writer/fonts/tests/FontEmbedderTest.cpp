// Generated text through the font embedder: Identity-H fonts written on a page of an open
// document, completed, saved and checked with the peers and fontTools.
#include <gtest/gtest.h>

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

namespace {

std::string script(const char* name) {
  return std::string(kaviroTestSourceDir()) + "/writer/fonts/tests/" + name;
}

bool havePeers() {
  return haveTool("mutool") && haveTool("gs") && haveTool("qpdf") && haveTool("fix-qdf") &&
         std::filesystem::exists("/usr/bin/python3") && std::filesystem::exists(dejaVuSans) &&
         std::filesystem::exists(nanumGothic);
}

std::vector<unsigned> utf16(const std::wstring& text) {
  return std::vector<unsigned>(text.begin(), text.end());
}

std::string blankPage() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 160] /Contents 4 0 R >>");
  f.stream(4, "", "");
  return f.finishClassic("/Root 1 0 R");
}

// The entry's codes for text as a hex string of two-byte codes.
std::string shown(FontEntry* e, const std::vector<unsigned>& text, std::vector<int>* glyphs) {
  std::string hex = "<";
  char buf[8];
  for (unsigned u : text) {
    int code = e->charCode(u);
    glyphs->push_back(code);
    snprintf(buf, sizeof buf, "%04X", code);
    hex += buf;
  }
  return hex + ">";
}

int heldNum(const PdfObject* o) { return o && o->isXPDObj() ? o->getXPDObj()->num : -1; }

// The FontFile2 object of an Identity font, through its descendant and descriptor.
int fontFileNum(FontEntry* e) {
  PdfDict* t = e->fontObject->getXPDObj()->value->getDict();
  PdfObject d, first, fd, ff;
  t->lookupRaw("DescendantFonts", &d);
  d.getArray()->getRaw(0, &first);
  first.getXPDObj()->value->getDict()->lookupRaw("FontDescriptor", &fd);
  fd.getXPDObj()->value->getDict()->lookupRaw("FontFile2", &ff);
  int num = heldNum(&ff);
  d.release();
  return num;
}

struct Line {
  const char* configName;
  const char* path;
  std::wstring text;
};

TEST(FontEmbedderPeer, KoreanAndLatinIdentityTextDrawsExtractsAndMatchesTheWholeFont) {
  if (!havePeers()) GTEST_SKIP() << "peers, fontTools or the Debian fonts are missing";
  fonttest::ConfiguredSettings settings(std::string("fontFile NanumGothic ") + nanumGothic +
                                        "\nfontFile DejaVuSans " + dejaVuSans + "\n");
  TestTempDir dir;
  std::string source = dir.write("page.pdf", blankPage());
  // DejaVu Sans draws these accented letters as composites of a base and an accent.
  std::vector<Line> lines = {{"NanumGothic", nanumGothic, L"가나다 한국어 교과서"},
                             {"DejaVuSans", dejaVuSans, L"Ça été Ångström, Ỗ ḉ ǖ"}};
  std::string saved = dir.path("saved.pdf");
  std::vector<std::vector<int>> used(lines.size());
  std::vector<int> type0(lines.size()), fontFile(lines.size());
  {
    EditSession s(source);
    ASSERT_EQ(s.opened, 0);
    FontEmbedder* fonts = s.updater->fontEmbedder;
    ASSERT_NE(fonts, nullptr);
    PdfObject fontDict;
    fontDict.makeDict(s.table());
    std::string content;
    for (size_t i = 0; i < lines.size(); ++i) {
      FontEntry* e = fonts->addFont(lines[i].configName, nullptr, "Identity-H");
      ASSERT_NE(e, nullptr) << lines[i].configName;
      PdfObject* font = e->getFontObject(s.updater.get(), nullptr);
      ASSERT_NE(font, nullptr);
      PdfObject copy;
      fontDict.getDict()->set(("F" + std::to_string(i)).c_str(), font->copyTo(&copy));
      content += "BT /F" + std::to_string(i) + " 24 Tf 10 " + std::to_string(110 - 60 * (int)i) + " Td " +
                 shown(e, utf16(lines[i].text), &used[i]) + " Tj ET\n";
    }
    PdfRef ref;
    PdfObject page = s.page(1, &ref);
    PdfObject resources;
    resources.makeDict(s.table())->getDict()->set("Font", &fontDict);
    page.getDict()->set("Resources", &resources);
    ASSERT_NE(s.updater->appendPageContent(1, page.getDict(), new ByteString(content.c_str())), nullptr);
    s.writer->getObject(ref.num, ref.gen)->setValue(&page);
    for (size_t i = 0; i < lines.size(); ++i) {
      FontEntry* e = fonts->entry((int)i);
      EXPECT_TRUE(e->finishIdentityFont(s.updater.get()));
    }
    ASSERT_EQ(s.updater->saveUpdateInfo(saved.c_str(), 0), 1);
    // Writer objects are numbered when they are saved.
    for (size_t i = 0; i < lines.size(); ++i) {
      type0[i] = heldNum(fonts->entry((int)i)->fontObject);
      fontFile[i] = fontFileNum(fonts->entry((int)i));
    }
  }
  std::string report;
  ASSERT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
  // Drawn without a word on stderr by both peers.
  EXPECT_EQ(runCommandStatus("mutool draw -q -o /dev/null " + shellQuote(saved) + " 2>&1", &report), 0);
  // This mutool build says so on every run, whatever the file.
  const std::string noIcc = "warning: ICC support is not available\n";
  for (size_t at; (at = report.find(noIcc)) != std::string::npos;) report.erase(at, noIcc.size());
  EXPECT_EQ(report, "");
  EXPECT_EQ(
      runCommandStatus("gs -q -dNOPAUSE -dBATCH -sDEVICE=nullpage " + shellQuote(saved) + " 2>&1", &report),
      0);
  EXPECT_EQ(report, "");
  // The text comes back through the ToUnicode maps.
  std::string mutoolText, gsText;
  ASSERT_EQ(runCommandStatus("mutool draw -q -F txt -o - " + shellQuote(saved) + " 2>/dev/null", &mutoolText),
            0);
  ASSERT_EQ(runCommandStatus("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- " + shellQuote(saved) +
                                 " 2>/dev/null",
                             &gsText),
            0);
  for (const std::string& t : {"가나다 한국어 교과서", "Ça été Ångström, Ỗ ḉ ǖ"})
    EXPECT_NE(mutoolText.find(t), std::string::npos) << t << "\nmutool gave:\n" << mutoolText;
  // Ghostscript's text device reads a bfrange whose destination lies above U+00FF wrongly
  // (<0907><09d4><1e09> gives U+001F for glyph 0x907), so "Ỗ ḉ", mapped by such a range here,
  // is left out of its check; mutool reads the same map right.
  for (const std::string& t : {"가나다 한국어 교과서", "Ça été Ångström,", "ǖ"})
    EXPECT_NE(gsText.find(t), std::string::npos) << t << "\ngs gave:\n" << gsText;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string subset = dir.path("subset" + std::to_string(i) + ".ttf");
    ASSERT_EQ(runCommandStatus("qpdf --show-object=" + std::to_string(fontFile[i]) +
                               " --filtered-stream-data " + shellQuote(saved) + " > " + shellQuote(subset)),
              0);
    std::string command = "/usr/bin/python3 " + shellQuote(script("check_subset.py")) + " " +
                          shellQuote(subset) + " " + shellQuote(lines[i].path) + " 0";
    std::string objects = "/usr/bin/python3 " + shellQuote(script("check_font_objects.py")) + " " +
                          shellQuote(saved) + " " + std::to_string(type0[i]) + " " +
                          shellQuote(lines[i].path) + " 0";
    for (int g : used[i]) command += " " + std::to_string(g), objects += " " + std::to_string(g);
    EXPECT_EQ(runCommandStatus(command + " 2>&1", &report), 0) << lines[i].path << report;
    EXPECT_EQ(runCommandStatus(objects + " 2>&1", &report), 0) << lines[i].path << report;
  }
  // The same page with the whole font files in place of the subsets draws pixel for pixel alike.
  std::string whole = dir.path("whole.pdf");
  std::string swap = "/usr/bin/python3 " + shellQuote(script("replace_font_file.py")) + " " +
                     shellQuote(saved) + " " + shellQuote(whole);
  for (size_t i = 0; i < lines.size(); ++i)
    swap += " " + std::to_string(fontFile[i]) + " " + shellQuote(lines[i].path);
  ASSERT_EQ(runCommandStatus(swap + " 2>&1", &report), 0) << report;
  std::string a = dir.path("a.pnm"), b = dir.path("b.pnm");
  ASSERT_EQ(runCommandStatus("mutool draw -q -r 150 -o " + shellQuote(a) + " " + shellQuote(saved) + " 2>&1",
                             &report),
            0);
  ASSERT_EQ(runCommandStatus("mutool draw -q -r 150 -o " + shellQuote(b) + " " + shellQuote(whole) + " 2>&1",
                             &report),
            0);
  std::string pa = readWholeFile(a), pb = readWholeFile(b);
  EXPECT_GT(pa.size(), 1000u);
  EXPECT_TRUE(pa == pb) << "the subset draws differently from the whole font";
  // The page is not blank.
  EXPECT_NE(pa.find_first_not_of('\xff', 20), std::string::npos);
}

}  // namespace

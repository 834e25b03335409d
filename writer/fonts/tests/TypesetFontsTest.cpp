// Text layout over real faces: the font of each character among the default fonts, right-to-
// left lines and zero-width marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfDict.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/update/tests/UpdateTestSupport.h"
#include "writer/fonts/tests/TestFontFiles.h"

namespace {

std::string ghostscriptCMapDir() {
  std::error_code ec;
  for (const auto& d : std::filesystem::directory_iterator("/usr/share/ghostscript", ec))
    if (std::filesystem::exists(d.path() / "Resource/CMap/UniKS-UCS2-H"))
      return (d.path() / "Resource/CMap").string();
  return "";
}

struct Drawn {
  std::string ops;
  double width = 0;
};

Drawn draw(FontEmbedder* fonts, const std::u16string& text, int flags, PdfDict* resources = nullptr) {
  std::vector<uint16_t> units(text.begin(), text.end());
  units.push_back(0);
  XBuffer out(64, 256);
  Drawn d;
  DrawTextRequest rq;
  rq.fontResources = resources;
  rq.out = &out;
  rq.text = units.data();
  rq.length = (int)text.size();
  rq.flags = flags;
  rq.outWidth = &d.width;
  rq.x1 = 100, rq.y1 = 20;
  fonts->drawText(&rq);
  d.ops.assign((const char*)out.data, (size_t)out.length);
  return d;
}

// The two-byte code of each character as the entry shows it.
std::string hex(FontEntry* e, const std::u16string& text) {
  std::string s;
  char buf[8];
  for (char16_t c : text) {
    snprintf(buf, sizeof buf, "%04X", e->charCode(c));
    s += buf;
  }
  return s;
}

// DejaVu Sans alone, embedded as an Identity font under the resource name DV.
struct DejaVu {
  fonttest::ConfiguredSettings settings{std::string("fontFile DejaVuSans ") + dejaVuSans + "\n"};
  FontEmbedder fonts{nullptr};
  FontEntry* e = nullptr;
  DejaVu() {
    e = fonts.addFont("DejaVuSans", nullptr, "Identity-H");
    if (e) e->resourceName = "DV";
    fonts.selected = 0;
  }
};

TEST(TypesetFonts, HebrewIsRightAlignedAndWrittenLastToFirstWithMirroredParentheses) {
  if (!std::filesystem::exists(dejaVuSans)) GTEST_SKIP() << "DejaVu Sans is missing";
  DejaVu f;
  ASSERT_NE(f.e, nullptr);
  // Centre is asked for; any right-to-left character makes the line right-aligned.
  Drawn d = draw(&f.fonts, u"\u05E9\u05DC\u05D5\u05DD (\u05D0\u05D1)", TextSingleLine | TextAlignCenter);
  char tm[64];
  snprintf(tm, sizeof tm, "1.0 0.0 0.0 1.0 %.4f ", 100 - d.width);
  EXPECT_NE(d.ops.find(tm), std::string::npos) << d.ops;
  // Visual order: "(" (shown by the code of ")"), bet, alef, ")" (by the code of "("), then
  // after the space the word from its last letter.
  std::string first = "<" + hex(f.e, u"(\u05D1\u05D0)") + ">Tj\n";
  std::string second = " Td <" + hex(f.e, u"\u05DD\u05D5\u05DC\u05E9") + ">Tj\n";
  size_t a = d.ops.find(first);
  ASSERT_NE(a, std::string::npos) << d.ops;
  EXPECT_NE(d.ops.find(second, a), std::string::npos) << d.ops;
}

TEST(TypesetFonts, MixedLatinAndHebrewKeepsTheLatinWordInReadingOrder) {
  if (!std::filesystem::exists(dejaVuSans)) GTEST_SKIP() << "DejaVu Sans is missing";
  DejaVu f;
  ASSERT_NE(f.e, nullptr);
  Drawn d = draw(&f.fonts, u"\u05D0\u05D1 AB", TextSingleLine);
  // From the end: "AB" in its own order, then the Hebrew run reversed.
  std::string ab = "<" + hex(f.e, u"AB") + ">Tj\n";
  std::string hebrew = "<" + hex(f.e, u"\u05D1\u05D0") + ">Tj\n";
  size_t a = d.ops.find(ab);
  ASSERT_NE(a, std::string::npos) << d.ops;
  EXPECT_NE(d.ops.find(hebrew, a), std::string::npos) << d.ops;
}

TEST(TypesetFonts, ZeroWidthMarkSplitsItsRunIntoSingleStrings) {
  if (!std::filesystem::exists(dejaVuSans)) GTEST_SKIP() << "DejaVu Sans is missing";
  DejaVu f;
  ASSERT_NE(f.e, nullptr);
  Drawn d = draw(&f.fonts, u"A\u0301B", TextSingleLine);
  // The advance of "A" at 12 points in whole tenths.
  double a = (double)(f.e->charWidth('A') * 120 / 1000) / 10;
  char moves[160];
  snprintf(moves, sizeof moves, "<%s>Tj\n%.2f 0.00 Td <%s>Tj\n0.00 0.00 Td <%s>Tj\n", hex(f.e, u"A").c_str(),
           a, hex(f.e, u"\u0301").c_str(), hex(f.e, u"B").c_str());
  EXPECT_NE(d.ops.find(moves), std::string::npos) << d.ops;
}

TEST(TypesetFonts, LatinHangulAndKanjiOverTheDefaultFontsTakeOneCMapFont) {
  std::string cmaps = ghostscriptCMapDir();
  if (cmaps.empty() || !std::filesystem::exists(nanumGothic))
    GTEST_SKIP() << "Ghostscript's CMaps or Nanum Gothic is missing";
  fonttest::ConfiguredSettings settings(std::string("fontFile __DEFAULT_EMBEDDING_TT__ ") + nanumGothic +
                                        "\ncMapDir Adobe-Korea1 " + cmaps + "\ncMapDir Adobe-Japan1 " +
                                        cmaps + "\n");
  PdfFixture fixture;
  fixture.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  fixture.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  fixture.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
  TestTempDir dir;
  EditSession s(dir.write("page.pdf", fixture.finishClassic("/Root 1 0 R")));
  ASSERT_EQ(s.opened, 0);
  FontEmbedder* fonts = s.updater->fontEmbedder;
  fonts->selectFont(nullptr, "Helv");
  ASSERT_GE(fonts->selected, 0);
  PdfObject resources;
  resources.makeDict(s.table());
  // Latin on the selected simple font; Hangul and Kanji (which the Korean CMap also maps) and
  // the spaces between them on the Korean CMap font, which wins the vote over the Japanese one.
  Drawn d = draw(fonts, u"Ab \uD55C\uAE00 \u6F22\u5B57", TextSingleLine, resources.getDict());
  FontEntry* latin = fonts->entry(fonts->selected);
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(latin->resourceName, "NanumGothic");
  EXPECT_EQ(d.ops.find("/NanumGothic 12.00 Tf\n"), d.ops.find("BT\n100 Tz\n") + 10) << d.ops;
  size_t korean = d.ops.find("/NanumGothic-UniKS-UCS2-H 12.00 Tf\n");
  ASSERT_NE(korean, std::string::npos) << d.ops;
  EXPECT_NE(d.ops.find("<D55CAE00>Tj\n", korean), std::string::npos) << d.ops;
  EXPECT_NE(d.ops.find("<6F225B57>Tj\n", korean), std::string::npos) << d.ops;
  EXPECT_EQ(d.ops.find("UniJIS"), std::string::npos) << d.ops;
  EXPECT_TRUE(resources.getDict()->find("NanumGothic"));
  EXPECT_TRUE(resources.getDict()->find("NanumGothic-UniKS-UCS2-H"));
  EXPECT_EQ(resources.getDict()->getLength(), 2);
  resources.release();
}

}  // namespace

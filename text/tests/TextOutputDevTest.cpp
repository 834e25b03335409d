// The text device on pages written as PDF text: words, the repairs of usual PDF text defects
// (fake bold, separate accents, ligatures, small capitals, right-to-left runs, ActualText) and
// image boxes; and the word building of vertical text from the device's own characters.
#include "text/TextOutputDev.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/FontDictTestSupport.h"

namespace {

// Copies of what the checks need, since extract deletes the PageText, and with it the words and
// boxes, before it returns.
struct Word {
  std::u32string text;
  int flags;
};

struct Page {
  std::vector<Word> words;
  std::vector<PageImageBox> images;
};

// The differences are written as in a PDF encoding array: "1 /ffi" makes code 1 draw the glyph
// ffi. With an empty string the codes keep their WinAnsi meaning, so that octal 264 is the acute
// accent.
std::string font(const std::string& differences = "") {
  std::string encoding = differences.empty()
                             ? "/WinAnsiEncoding"
                             : "<< /BaseEncoding /WinAnsiEncoding /Differences [" + differences + "] >>";
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding " + encoding + " >>";
}

// Builds a one-page document, renders it into a text device and copies the words and image boxes
// out. The references inside the strings rely on the order of this list: the content stream is the
// fourth object and the image the fifth, so a new object belongs at the end.
Page extract(const std::string& content, const std::string& differences = "") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 " + font(differences) +
          " >> /XObject << /Im 5 0 R >> >> >>",
      streamObject(content),
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
      "/Length 1 >>\nstream\n\x80\nendstream"};
  TempFile file(makePdf(objects));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  Page page;
  EXPECT_TRUE(doc.isOk());
  // The failed expectation above doesn't stop the function, and an ASSERT can't be used where a
  // value is returned, so an empty page goes back and the caller's comparison fails too.
  if (!doc.isOk()) return page;
  TextOutputDev device;
  EXPECT_TRUE(device.isOk());
  renderPage(&doc, 1, &device, PageRenderParams(), nullptr);
  // takeText hands the text over to this function, which has to delete it once the copies are
  // made.
  PageText* text = device.takeText();
  for (PageWord* w = text->firstWord; w; w = w->next) {
    page.words.push_back({std::u32string(w->chars, w->chars + w->length), w->flags});
  }
  for (int i = 0; i < text->imageBoxes->length; ++i)
    page.images.push_back(*(PageImageBox*)text->imageBoxes->items[i]);
  delete text;
  return page;
}

std::vector<std::u32string> texts(const Page& page) {
  std::vector<std::u32string> out;
  for (const auto& w : page.words) out.push_back(w.text);
  return out;
}

class TextOutputDevTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
};

// The positions carry the cases. The second "Bold" lies 0.4 points right of the first, near enough
// to count as the same word. The accent at 73.5 falls within the "a", which runs from 72 to about
// 78.7 (0.556 of 12 points). In the fi case the 278 moves back by just the width of Helvetica's
// space, so "sh" follows "fi" directly. Two ActualText values for three glyphs leave the glyphs'
// own text, three for three replace it.
TEST_F(TextOutputDevTest, WordsAndTheRepairsOfPdfText) {
  struct Case {
    const char* name;
    std::string content;
    std::string differences;
    std::vector<std::u32string> words;
  } cases[] = {
      {"plain", "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET", "", {U"Hello", U"world"}},
      {"fake bold drawn twice",
       "BT /F1 12 Tf 72 700 Td (Bold) Tj ET BT /F1 12 Tf 72.4 700 Td (Bold) Tj ET",
       "",
       {U"Bold"}},
      {"accent after its letter",
       "BT /F1 12 Tf 72 700 Td (a) Tj ET BT /F1 12 Tf 73.5 700 Td (\\264) Tj ET",
       "",
       {U"\u00e1"}},
      {"accent before its letter",
       "BT /F1 12 Tf 73.5 700 Td (\\264) Tj ET BT /F1 12 Tf 72 700 Td (a) Tj ET",
       "",
       {U"\u00e1"}},
      {"ligature glyph", "BT /F1 12 Tf 72 700 Td (o\\001ce) Tj ET", "1 /ffi", {U"office"}},
      // The space glyph after the letters f and i is the ligature's own spacing.
      {"space after fi", "BT /F1 12 Tf 72 700 Td [(fi ) 278 (sh)] TJ ET", "", {U"fish"}},
      {"small capitals", "BT /F1 12 Tf 72 700 Td (A) Tj /F1 9 Tf (bc) Tj ET", "", {U"A", U"bc"}},
      {"right-to-left then digits",
       "BT /F1 12 Tf 72 700 Td (\\001\\002) Tj (12) Tj ET",
       "1 /afii57664 /afii57665",
       {U"\u05d0\u05d1", U"12"}},
      {"ActualText of fewer values",
       "BT /F1 12 Tf 72 700 Td /Span << /ActualText (XY) >> BDC (abc) Tj EMC ET",
       "",
       {U"abc"}},
      {"ActualText of as many values",
       "BT /F1 12 Tf 72 700 Td /Span << /ActualText (XYZ) >> BDC (abc) Tj EMC ET",
       "",
       {U"XYZ"}},
      {"off the page",
       "BT /F1 12 Tf -500 700 Td (gone) Tj ET BT /F1 12 Tf 72 700 Td (kept) Tj ET",
       "",
       {U"kept"}},
  };
  for (const auto& c : cases) {
    Page page = extract(c.content, c.differences);
    EXPECT_EQ(texts(page), c.words) << c.name;
  }
  // The cases are picked by position: 0 is the plain one, 6 the small capitals, 7 the
  // right-to-left run. A case inserted before them shifts these numbers.
  Page plain = extract(cases[0].content);
  ASSERT_EQ(plain.words.size(), 2u);
  // Compared as a whole, so any further flag on "Hello" fails the test as well.
  EXPECT_EQ(plain.words[0].flags, WordStartsSpaced | WordSpaceAfter);
  Page smallCaps = extract(cases[6].content);
  ASSERT_EQ(smallCaps.words.size(), 2u);
  EXPECT_FALSE(smallCaps.words[0].flags & WordSpaceAfter) << "small capitals read as one token";
  Page hebrew = extract(cases[7].content, cases[7].differences);
  ASSERT_EQ(hebrew.words.size(), 2u);
  // The digits begin where the Hebrew run ends: the word is split by direction, not by a gap, and
  // must not claim a space.
  EXPECT_FALSE(hebrew.words[0].flags & WordSpaceAfter);
}

// The first image is 15 points wide and 200 high, so its height alone doesn't save it. The second
// is 16 by 16 and just large enough.
TEST_F(TextOutputDevTest, ImageBoxesOfSixteenPointsOrMore) {
  Page page = extract("q 15 0 0 200 100 100 cm /Im Do Q q 16 0 0 16 300 300 cm /Im Do Q");
  ASSERT_EQ(page.images.size(), 1u);
  EXPECT_EQ(page.images[0].xMin, 300);
  EXPECT_EQ(page.images[0].xMax, 316);
  // Boxes count y downwards from the top of the page while PDF counts upwards: the image's upper
  // edge at 300 + 16 becomes 792 - 316 = 476.
  EXPECT_EQ(page.images[0].yMin, 792 - 316);
  EXPECT_EQ(page.images[0].ref.num, 5);
}

// Boxes that share a band of heights are ordered from left to right: right starts 10 lower than
// left but overlaps it. The box below starts at 100, under right's lower edge at 60, and so
// follows it although it lies further left.
TEST_F(TextOutputDevTest, ImageBoxOrder) {
  PageImageBox left{0, 0, 50, 50, {1, 0}}, right{100, 10, 150, 60, {2, 0}}, below{0, 100, 50, 150, {3, 0}};
  PageImageBox big{0, 0, 200, 200, {4, 0}}, inner{50, 50, 80, 80, {5, 0}};
  EXPECT_LT(CompareImageBoxValues(left, right), 0);
  EXPECT_GT(CompareImageBoxValues(below, right), 0);
  EXPECT_LT(CompareImageBoxValues(left, below), 0);
  EXPECT_GT(CompareImageBoxValues(big, inner), 0);  // the inner box starts well inside
  EXPECT_LT(CompareImageBoxValues(inner, big), 0);
}

// Horizontal ideographs stacked in a column: the second one below the first turns the word.
TEST(PageTextWords, StackedIdeographsMakeAVerticalWord) {
  PageText text(true);
  // The characters differ in y by 12, one font size, and share their x, which is what makes them a
  // column. Each takes two bytes of the string, hence the indexes 0 and 2 and a charCodeCount of 4
  // for the word.
  auto ideograph = [](double y, uint32_t u, int index) {
    PageChar* c = new PageChar();
    c->x = 100;
    c->y = y;
    c->dx = 12;
    c->ascentDy = -10;
    c->descentDy = 2;
    c->fontSize = 12;
    c->spaced = 0;
    c->unicode[0] = u;
    c->unicodeLength = 1;
    c->index = index;
    c->nBytes = 2;
    return c;
  };
  PageChar* first = ideograph(100, 0x6F22, 0);
  PageChar* second = ideograph(112, 0x5B57, 2);
  text.addCharToWord(first);
  text.addCharToWord(second);
  text.endWord();
  ASSERT_NE(text.firstWord, nullptr);
  EXPECT_EQ(text.firstWord->next, nullptr);
  EXPECT_EQ(text.firstWord->length, 2);
  EXPECT_TRUE(text.firstWord->flags & WordVertical);
  EXPECT_EQ(text.firstWord->rotation, 90);
  EXPECT_EQ(text.firstWord->charCodeCount, 4);
  // addCharToWord leaves the characters with the caller, so the test frees them itself.
  delete first;
  delete second;
}

// Spacing accents (0x2D8, 0xB4) and combining ones (0x303, 0x30A) are both accepted. The result is
// 0 when the pair has no single composed character.
TEST(PageTextWords, AccentComposition) {
  EXPECT_EQ(ComposeAccent('a', 0x2D8), 0x103u);  // breve
  EXPECT_EQ(ComposeAccent('E', 0x303), 0x1EBCu);
  EXPECT_EQ(ComposeAccent('e', 0x30A), 0u);  // no ring over e
  EXPECT_EQ(ComposeAccent('b', 0xB4), 0u);
}

}  // namespace

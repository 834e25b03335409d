// Golden word dumps (the form kvtool words prints) of fixture pages that exercise what the text
// device repairs and keeps: ligatures, accents, fake bold, small capitals, right-to-left words
// before digits, vertical ideographs, Hangul, ActualText, and images by their size.
#include "text/PageWordDump.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "text/TextOutputDev.h"
#include "text/tests/TextFixture.h"

namespace {

using texttest::show;
using texttest::showUnicode;

struct GoldenPage {
  const char* name;
  std::string content;
  const char* dump;
};

class PageWordGoldenTest : public testing::TestWithParam<GoldenPage> {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
};

TEST_P(PageWordGoldenTest, DumpMatches) {
  const GoldenPage& g = GetParam();
  texttest::TextDoc doc({g.content});
  ASSERT_TRUE(doc.ok());
  TextOutputDev device;
  renderPage(doc.doc.get(), 1, &device, PageRenderParams(), nullptr);
  PageText* text = device.takeText();
  EXPECT_EQ(FormatPageWords(text), g.dump);
  delete text;
}

const GoldenPage goldenPages[] = {
    // The ffi glyph becomes three letters sharing its advance; fl likewise; a space glyph after
    // a word ending in "fi" belongs to the ligature and does not end the word.
    {"ligatures",
     show("F4", 12, 72, 700, "o\\001ce \\002y") + "BT /F1 12 Tf 72 680 Td [(fi ) 278 (sh)] TJ ET\n",
     "office\t72.00 80.83 100.80 94.48\trot=0 size=12.00 flags=0x3\n"
     "fly\t108.00 80.83 122.40 94.48\trot=0 size=12.00 flags=0x3\n"
     "fish\t72.00 100.83 90.67 114.48\trot=0 size=12.00 flags=0x3\n"},
    // A separate acute over an a, a diaeresis over an e, and a combining acute drawn over an o.
    {"accents",
     show("F1", 12, 72, 700, "a") + show("F1", 12, 73.5, 700, "\\264") + show("F1", 12, 90, 700, "e") +
         show("F1", 12, 91.5, 700, "\\250") + "BT /K1 12 Tf 110 700 Td [<006F> 1000 <0301>] TJ ET\n",
     "\xC3\xA1\t72.00 80.83 78.67 94.48\trot=0 size=12.00 flags=0x3\n"
     "\xC3\xAB\t90.00 80.83 96.67 94.48\trot=0 size=12.00 flags=0x3\n"
     "\xC3\xB3\t110.00 81.44 122.00 93.44\trot=0 size=12.00 flags=0x3\n"},
    {"fake bold", show("F3", 12, 72, 700, "Bold") + show("F3", 12, 72.4, 700, "Bold"),
     "Bold\t72.00 80.46 98.66 94.48\trot=0 size=12.00 flags=0x3\n"},
    // A capital followed by smaller capitals: one token, no space after the capital.
    {"small capitals", "BT /F1 12 Tf 72 700 Td (T) Tj /F1 9 Tf (ext) Tj ET\n",
     "T\t72.00 80.83 79.33 94.48\trot=0 size=12.00 flags=0x1\n"
     "ext\t79.33 83.62 91.34 93.86\trot=0 size=9.00 flags=0x3\n"},
    // Hebrew letters then digits on one line: two words, no space between them.
    {"right to left then digits", "BT /F4 12 Tf 72 700 Td (\\004\\005\\006) Tj /F1 12 Tf (12) Tj ET\n",
     "\xD7\x90\xD7\x91\xD7\x92\t72.00 80.83 93.60 94.48\trot=0 size=12.00 flags=0x1\n"
     "12\t93.60 80.83 106.94 94.48\trot=0 size=12.00 flags=0x2\n"},
    {"vertical ideographs", showUnicode("V1", 12, 300, 700, U"\u6F22\u5B57\u66F8"),
     "\xE6\xBC\xA2\xE5\xAD\x97\xE6\x9B\xB8\t294.00 92.00 306.00 128.00\trot=90 size=12.00 flags=0x7\n"},
    {"hangul", showUnicode("K1", 12, 72, 700, U"\uD55C\uAD6D\uC5B4 \uAD50\uACFC\uC11C"),
     "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\t72.00 81.44 108.00 93.44\trot=0 size=12.00 flags=0x3\n"
     "\xEA\xB5\x90\xEA\xB3\xBC\xEC\x84\x9C\t120.00 81.44 156.00 93.44\trot=0 size=12.00 flags=0x3\n"},
    // As many replacement values as glyphs replace them; fewer leave the glyphs' own text.
    {"actual text",
     "BT /F1 12 Tf 72 700 Td /Span << /ActualText (XYZ) >> BDC (abc) Tj EMC ET\n"
     "BT /F1 12 Tf 72 680 Td /Span << /ActualText (XY) >> BDC (def) Tj EMC ET\n",
     "XYZ\t72.00 80.83 91.34 94.48\trot=0 size=12.00 flags=0x3\n"
     "def\t72.00 100.83 88.68 114.48\trot=0 size=12.00 flags=0x3\n"},
    // Images narrower or lower than 16 points are not recorded.
    {"images by size",
     "q 15 0 0 200 100 100 cm /Im Do Q q 16 0 0 16 300 300 cm /Im Do Q q 100 0 0 15 50 50 cm /Im Do Q",
     "image 19 0 R\t300 476 316 492\n"},
};

INSTANTIATE_TEST_SUITE_P(Pages, PageWordGoldenTest, testing::ValuesIn(goldenPages),
                         [](const testing::TestParamInfo<GoldenPage>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += isalnum((unsigned char)*p) ? *p : '_';
                           return name;
                         });

}  // namespace

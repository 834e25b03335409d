// Text layout with the standard Helvetica entry (widths from the built-in tables, ascent 718,
// descent -207): the operators written for each kind of layout and the measured extents.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/core/base/XBuffer.h"
#include "writer/fonts/FontEmbedder.h"

namespace {

struct Drawn {
  int answer = 0;
  std::string ops;
  double width = -1, height = -1, size = -1;
};

struct Box {
  double x0, y0, x1, y1;
};

// An embedder without a document whose only entry is Helvetica, resource name Helv.
struct Helvetica {
  FontEmbedder fonts{nullptr};
  Helvetica() {
    buildStandardFontWidths();
    FontEntry* e = fonts.addStandardFont("Helvetica", "PDFDocEncoding");
    e->resourceName = "Helv";
    fonts.selected = 0;
  }

  Drawn draw(const std::u16string& text, int flags, double size, Box box, int cells = 0, bool write = true) {
    fonts.fontSize = size;
    std::vector<uint16_t> units(text.begin(), text.end());
    units.push_back(0);
    XBuffer out(64, 256);
    Drawn d;
    DrawTextRequest rq;
    rq.out = write ? &out : nullptr;
    rq.text = units.data();
    rq.length = (int)text.size();
    rq.flags = flags;
    rq.outWidth = &d.width;
    rq.outHeight = &d.height;
    rq.outFontSize = &d.size;
    rq.combCells = cells;
    rq.x0 = box.x0, rq.y0 = box.y0, rq.x1 = box.x1, rq.y1 = box.y1;
    d.answer = fonts.drawText(&rq);
    if (out.length > 0) d.ops.assign((const char*)out.data, (size_t)out.length);
    return d;
  }
};

const Box box100x20 = {0, 0, 100, 20};
const std::string head = "q\n0.000 0.000 100.000 20.000 re\nW n\nBT\n100 Tz\n/Helv 12.00 Tf\n";
const std::string tail = "ET\nQ\n";

TEST(DrawText, HelveticaABInTheBoxGivesItsTenLines) {
  Helvetica h;
  Drawn d = h.draw(u"AB", TextSingleLine, 12, box100x20);
  EXPECT_EQ(d.answer, 1);
  EXPECT_EQ(d.ops,
            "q\n"
            "0.000 0.000 100.000 20.000 re\n"
            "W n\n"
            "BT\n"
            "100 Tz\n"
            "/Helv 12.00 Tf\n"
            "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n"
            "<4142>Tj\n"
            "ET\n"
            "Q\n");
  EXPECT_DOUBLE_EQ(d.width, 16.0);  // 2 x 667 thousandths at 12 points, in tenths: 80 + 80
  EXPECT_DOUBLE_EQ(d.height, 11.1);
  EXPECT_DOUBLE_EQ(d.size, 12.0);
}

struct LayoutCase {
  const char* name;
  std::u16string text;
  int flags;
  double size;
  Box box;
  int cells;
  std::string body;  // between the font line and "ET"
};

TEST(DrawText, LayoutCasesWriteTheirOperators) {
  const int single = TextSingleLine;
  const std::vector<LayoutCase> cases = {
      // "AB" is 160 tenths wide in a box of 1000.
      {"right", u"AB", single | TextAlignRight, 12, box100x20, 0, "1.0 0.0 0.0 1.0 84.0000 11.4000 Tm\n<4142>Tj\n"},
      {"centre", u"AB", single | TextAlignCenter, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 42.0000 11.4000 Tm\n<4142>Tj\n"},
      {"right wins over centre", u"AB", single | TextAlignRight | TextAlignCenter, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 84.0000 11.4000 Tm\n<4142>Tj\n"},
      // Baseline 86 + (200 - 111) / 2 tenths below the top.
      {"vertical centre", u"AB", single | TextVCenter, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 7.0000 Tm\n<4142>Tj\n"},
      // The descender (111 x 207 / 925 = 24 tenths) stays above the bottom.
      {"bottom wins over vertical centre", u"AB", single | TextVBottom | TextVCenter, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 2.4000 Tm\n<4142>Tj\n"},
      // Cells of 10 points; a digit is 6.6 points wide.
      {"comb right", u"123", single | TextAlignRight, 12, box100x20, 10,
       "1.0 0.0 0.0 1.0 71.7000 11.4000 Tm\n<31>Tj\n1.0 0.0 0.0 1.0 81.7000 11.4000 Tm\n<32>Tj\n"
       "1.0 0.0 0.0 1.0 91.7000 11.4000 Tm\n<33>Tj\n"},
      {"comb left", u"12", single, 12, box100x20, 10,
       "1.0 0.0 0.0 1.0 1.7000 11.4000 Tm\n<31>Tj\n1.0 0.0 0.0 1.0 11.7000 11.4000 Tm\n<32>Tj\n"},
      {"trailing space not written", u"A ", single, 12, box100x20, 0, "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<41>Tj\n"},
      // A space is a move: "A" (8.0) then a space (3.3).
      {"inner space moves", u"A B", single, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<41>Tj\n11.30 0.00 Td <42>Tj\n"},
      {"tab becomes a space", u"A\tB", single, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<41>Tj\n11.30 0.00 Td <42>Tj\n"},
  };
  for (const LayoutCase& c : cases) {
    Helvetica h;
    Drawn d = h.draw(c.text, c.flags, c.size, c.box, c.cells);
    EXPECT_EQ(d.ops, head + c.body + tail) << c.name;
  }
}

}  // namespace

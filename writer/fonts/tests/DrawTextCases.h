#pragma once
// The layout cases of generated text with the standard Helvetica entry (resource name Helv):
// each request and the operators it writes between the font line and "ET".
#include <string>
#include <vector>

#include "writer/fonts/FontEmbedder.h"

struct Box {
  double x0, y0, x1, y1;
};

const Box box100x20 = {0, 0, 100, 20};
const Box box30x40 = {0, 0, 30, 40};
const Box box30x20 = {0, 0, 30, 20};

struct LayoutCase {
  const char* name;
  std::u16string text;
  int flags;
  double size;
  Box box;
  int cells;
  std::string body;  // between the font line and "ET"
};

inline std::vector<LayoutCase> layoutCases() {
  const int single = TextSingleLine;
  return {
      // "AB" is 160 tenths wide in a box of 1000.
      {"right", u"AB", single | TextAlignRight, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 84.0000 11.4000 Tm\n<4142>Tj\n"},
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
      {"trailing space not written", u"A ", single, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<41>Tj\n"},
      // A space is a move: "A" (8.0) then a space (3.3).
      {"inner space moves", u"A B", single, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<41>Tj\n11.30 0.00 Td <42>Tj\n"},
      {"tab becomes a space", u"A\tB", single, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<41>Tj\n11.30 0.00 Td <42>Tj\n"},
      // A mark no entry shows is written as nothing and keeps its (zero) advance.
      {"unshown mark", u"A\u0301B", single, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<41>Tj\n8.00 0.00 Td <42>Tj\n"},
      {"no clip", u"AB", single | TextNoClip, 12, box100x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<4142>Tj\n"},
      // 300 tenths wide: "AB CD EF" wraps after each pair, one line step (133) apart.
      {"wrapped", u"AB CD EF", 0, 12, box30x40, 0,
       "1.0 0.0 0.0 1.0 0.0000 31.4000 Tm\n<4142>Tj\n1.0 0.0 0.0 1.0 0.0000 18.1000 Tm\n<4344>Tj\n"
       "1.0 0.0 0.0 1.0 0.0000 4.8000 Tm\n<4546>Tj\n"},
      {"line feed and carriage return", u"AB\r\nC", 0, 12, box30x40, 0,
       "1.0 0.0 0.0 1.0 0.0000 31.4000 Tm\n<4142>Tj\n1.0 0.0 0.0 1.0 0.0000 18.1000 Tm\n<43>Tj\n"},
      {"no leading space after a wrap", u"AB  CD", 0, 12, box30x40, 0,
       "1.0 0.0 0.0 1.0 0.0000 31.4000 Tm\n<4142>Tj\n1.0 0.0 0.0 1.0 0.0000 18.1000 Tm\n<4344>Tj\n"},
      {"wrapped right", u"AB CD", TextAlignRight, 12, box30x40, 0,
       "1.0 0.0 0.0 1.0 14.0000 31.4000 Tm\n<4142>Tj\n1.0 0.0 0.0 1.0 12.8000 18.1000 Tm\n<4344>Tj\n"},
      // The wrapped line "A B" (193 tenths) spreads 107 spare tenths over its space; the last
      // line is not widened.
      {"justified", u"A B CD", TextJustify, 12, box30x40, 0,
       "1.0 0.0 0.0 1.0 0.0000 31.4000 Tm\n<41>Tj\n22.00 0.00 Td <42>Tj\n"
       "1.0 0.0 0.0 1.0 0.0000 18.1000 Tm\n<4344>Tj\n"},
      {"justify yields to alignment", u"A B CD", TextJustify | TextAlignCenter, 12, box30x40, 0,
       "1.0 0.0 0.0 1.0 5.3000 31.4000 Tm\n<41>Tj\n11.30 0.00 Td <42>Tj\n"
       "1.0 0.0 0.0 1.0 6.4000 18.1000 Tm\n<4344>Tj\n"},
      // Two Latin letters never break: without a break opportunity the line is cut where it
      // overflows, or at any character when asked.
      {"no opportunity", u"ABCD", 0, 12, box30x40, 0,
       "1.0 0.0 0.0 1.0 0.0000 31.4000 Tm\n<414243>Tj\n1.0 0.0 0.0 1.0 0.0000 18.1000 Tm\n<44>Tj\n"},
      {"no break before a comma",
       u"A B,C",
       0,
       12,
       {0, 0, 20, 40},
       0,
       "1.0 0.0 0.0 1.0 0.0000 31.4000 Tm\n<41>Tj\n1.0 0.0 0.0 1.0 0.0000 18.1000 Tm\n<422C43>Tj\n"},
      // The third line would start below the 200 tenths of the box.
      {"cut at the bottom", u"AB CD EF", 0, 12, box30x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<4142>Tj\n1.0 0.0 0.0 1.0 0.0000 -1.9000 Tm\n<4344>Tj\n"},
      {"overflow allowed", u"AB CD EF", TextAllowOverflow, 12, box30x20, 0,
       "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n<4142>Tj\n1.0 0.0 0.0 1.0 0.0000 -1.9000 Tm\n<4344>Tj\n"
       "1.0 0.0 0.0 1.0 0.0000 -15.2000 Tm\n<4546>Tj\n"},
  };
}

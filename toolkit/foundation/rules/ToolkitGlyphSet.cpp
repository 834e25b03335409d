/*
 * Builds the toolkit's small glyphs once, from pictures written as text. The constructor turns
 * each picture into a table of colour numbers through Base and derives the other directions
 * through Turned, which rotates a copy of a glyph already made. Both append the new glyph to
 * m_glyphs, which owns it, and return a plain pointer that the constructor files under a number or
 * in m_direct. Get then only looks pointers up, so they must not be used after the set is gone.
 */
#include "toolkit/foundation/rules/ToolkitGlyphSet.h"

#include <cstring>

namespace kv::toolkit {

namespace {

// Pictures, rows from the top: '.' background, 'X' or '1' colour 1, '2' and '3' colours 2
// and 3.
const char* const kEmpty9[] = {".........", ".........", ".........", ".........", ".........",
                               ".........", ".........", ".........", "........."};
// Number 1: strokes two pixels wide, seven rows high. Number 21 is the five-row version and number
// 16 the one with single-pixel strokes.
const char* const kCrossLarge[] = {".........", "XX.....XX", ".XX...XX.", "..XX.XX..", "...XXX...",
                                   "..XX.XX..", ".XX...XX.", "XX.....XX", "........."};
// Number 2, and the source of 3, 4 and 5, so a change here shows in all four directions.
const char* const kTriangleUp[] = {".........", ".........", "....X....", "...XXX...", "..XXXXX..",
                                   ".XXXXXXX.", ".........", ".........", "........."};
const char* const kBarBottom[] = {".........", ".........", ".........", ".........", ".........",
                                  ".........", ".XXXXXXX.", ".XXXXXXX.", "........."};
// Two overlapping frames, each with a top edge two pixels thick; the front one hides the corner of
// the one behind.
const char* const kTwoFrames[] = {"..XXXXXXX", "..XXXXXXX", "..X.....X", "XXXXXXX.X", "XXXXXXX.X",
                                  "X.....XXX", "X.....X..", "X.....X..", "XXXXXXX.."};
const char* const kFrame[] = {"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X",
                              "X.......X", "X.......X", "X.......X", "XXXXXXXXX"};
const char* const kQuestion[] = {"...XXX...", "..XX.XX..", ".....XX..", "....XX...", "...XX....",
                                 "...XX....", ".........", "...XX....", "...XX...."};
// Number 10, and turned by 90 degrees number 11. The doubled right side of the body is part of the
// picture and turns with it.
const char* const kPin[] = {"..XXXXX..", "..X..XX..", "..X..XX..", "..X..XX..", "..X..XX..",
                            ".XXXXXXX.", "....X....", "....X....", "....X...."};
// Source of the four arrows 12 to 15. The shaft ends one row above the bottom, so the picture is
// not centred vertically in its 9 x 9 box.
const char* const kArrowUp[] = {"....X....", "...XXX...", "..XXXXX..", ".XXXXXXX.", "XXXXXXXXX",
                                "...XXX...", "...XXX...", "...XXX...", "........."};
const char* const kCrossThin[] = {".........", ".X.....X.", "..X...X..", "...X.X...", "....X....",
                                  "...X.X...", "..X...X..", ".X.....X.", "........."};
// Source of 17 to 20: the same triangle as number 2, with its inside left as background.
const char* const kTriangleOutline[] = {".........", ".........", "....X....", "...X.X...", "..X...X..",
                                        ".XXXXXXX.", ".........", ".........", "........."};
const char* const kCrossSmall[] = {".........", ".........", ".XX...XX.", "..XX.XX..", "...XXX...",
                                   "..XX.XX..", ".XX...XX.", ".........", "........."};
const char* const kPlus[] = {".........", ".........", "....X....", "....X....", "..XXXXX..",
                             "....X....", "....X....", ".........", "........."};
const char* const kMinus[] = {".........", ".........", ".........", ".........", "..XXXXX..",
                              ".........", ".........", ".........", "........."};
// The box touches all four sides of the picture, leaving no background margin as the plain plus
// has.
const char* const kPlusSquare[] = {"XXXXXXXXX", "X.......X", "X...X...X", "X...X...X", "X.XXXXX.X",
                                   "X...X...X", "X...X...X", "X.......X", "XXXXXXXXX"};
const char* const kMinusSquare[] = {"XXXXXXXXX", "X.......X", "X.......X", "X.......X", "X.XXXXX.X",
                                    "X.......X", "X.......X", "X.......X", "XXXXXXXXX"};
const char* const kPlusCircle[] = {"..XXXXX..", ".X.....X.", "X...X...X", "X...X...X", "X.XXXXX.X",
                                   "X...X...X", "X...X...X", ".X.....X.", "..XXXXX.."};
const char* const kMinusCircle[] = {"..XXXXX..", ".X.....X.", "X.......X", "X.......X", "X.XXXXX.X",
                                    "X.......X", "X.......X", ".X.....X.", "..XXXXX.."};
// An 11 x 11 arrow for numbers 28 to 31, with its shaft running down to the last row.
const char* const kLargeArrowUp[] = {".....X.....", "....XXX....", "...XXXXX...", "..XXXXXXX..",
                                     ".XXXXXXXXX.", "XXXXXXXXXXX", "....XXX....", "....XXX....",
                                     "....XXX....", "....XXX....", "....XXX...."};
// The one diagonal arrow; its three turns, 33 to 35, point at the other corners.
const char* const kArrowTopLeft[] = {"XXXXXXX....", "XXXXXX.....", "XXXXX......", "XXXXXX.....",
                                     "XXX.XXX....", "XX...XXX...", "X.....XXX..", ".......XXX.",
                                     "........XXX", ".........XX", "..........."};
// Cropped to its 5 x 3 pixels without a margin, unlike the 9 x 9 triangles.
const char* const kSmallTriangleUp[] = {"..X..", ".XXX.", "XXXXX"};
const char* const kThreeDots[] = {".........", ".X..X..X.", "........."};
// Colour 1 draws the left slope, 2 the right slope and 3 the base, so each edge can be given its
// own shade.
const char* const kShadedUp[] = {"....12....", "....12....", "...1..2...", "...1..2...", "..1....2..",
                                 "..1....2..", ".1......2.", ".1......2.", "1........2", "3333333333"};
// Drawn separately and not as number 41 turned by 180 degrees: a turn would carry colour 1 to the
// right slope, while here it stays on the left as in kShadedUp.
const char* const kShadedDown[] = {"3333333333", "1........2", ".1......2.", ".1......2.", "..1....2..",
                                   "..1....2..", "...1..2...", "...1..2...", "....12....", "....12...."};
const char* const kBarOverDown[] = {"XXXXXXX", "XXXXXXX", ".......", "XXXXXXX",
                                    ".XXXXX.", "..XXX..", "...X..."};
// Twelve rows of seven pixels; the two empty rows at the bottom belong to the glyph's height.
const char* const kChevronOverDown[] = {"X..X...", ".X..X..", "..X..X.", ".X..X..", "X..X...", ".......",
                                        ".......", ".XXXXX.", "..XXX..", "...X...", ".......", "......."};
// Here '2' fills the inside of the box, so the fill can have a colour of its own where kPlusSquare
// leaves background.
const char* const kPlusSquareFilled[] = {"XXXXXXXXX", "X2222222X", "X222X222X", "X222X222X", "X2XXXXX2X",
                                         "X222X222X", "X222X222X", "X2222222X", "XXXXXXXXX"};
const char* const kMinusSquareFilled[] = {"XXXXXXXXX", "X2222222X", "X2222222X", "X2222222X", "X2XXXXX2X",
                                          "X2222222X", "X2222222X", "X2222222X", "XXXXXXXXX"};
const char* const kBarOverUp[] = {"XXXXXXX", ".......", "...X...", "..XXX..",
                                  ".XXXXX.", "XXXXXXX", "......."};
// Source of m_direct[0] to m_direct[2]; 5 x 3 pixels with no margin.
const char* const kDropDown[] = {"XXXXX", ".XXX.", "..X.."};
const char* const kChevronRight[] = {"XX..XX..", ".XX..XX.", "..XX..XX", ".XX..XX.", "XX..XX.."};
// The arrow occupies rows 4 to 11 of a 12 x 16 picture, so the empty rows above and below centre
// it in the height.
const char* const kMenuArrow[] = {"............", "............", "............", "............",
                                  "....X.......", "....XX......", "....XXX.....", "....XXXX....",
                                  "....XXXX....", "....XXX.....", "....XX......", "....X.......",
                                  "............", "............", "............", "............"};
// The same arrow at the same place, with a vertical line two columns to its left.
const char* const kMenuArrowLine[] = {"............", "............", "............", "............",
                                      "..X.X.......", "..X.XX......", "..X.XXX.....", "..X.XXXX....",
                                      "..X.XXXX....", "..X.XXX.....", "..X.XX......", "..X.X.......",
                                      "............", "............", "............", "............"};

// Takes the array by reference so that the row count comes from its type; a pointer would have
// lost it.
template <size_t N>
constexpr int Rows(const char* const (&)[N]) {
  return int(N);
}

}  // namespace

const CSolPaintManagerGlyph* ToolkitGlyphSet::Base(const char* const* rows, int height, int colorCount) {
  // The first row sets the width for the whole picture. The loop reads that many characters from
  // every row, so all rows of a picture must be equally long.
  const int width = int(std::strlen(rows[0]));
  auto table = std::make_unique<uint32_t[]>(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const char c = rows[y][x];
      // The table is stored row by row from the top. 'X' and '1' both give 1, and '3' gives '3' -
      // '0' = 3; any character besides '.', 'X' and the digits would give a meaningless colour
      // number.
      table[size_t(y) * size_t(width) + size_t(x)] = c == '.' ? 0 : c == 'X' ? 1 : uint32_t(c - '0');
    }
  // The colour count includes the background: kShadedUp uses 0 to 3 and is therefore passed 4.
  m_glyphs.push_back(std::make_unique<CSolPaintManagerGlyph>(width, height, colorCount, table.get()));
  // The table is kept for the life of the set beside its glyph. Moving the unique_ptr leaves the
  // array at the same address, so the pointer just given to the glyph still holds.
  m_tables.push_back(std::move(table));
  return m_glyphs.back().get();
}

// Rotates a copy, so the source glyph keeps its direction and can serve several turns. The result
// is non-null even when the copy fails.
const CSolPaintManagerGlyph* ToolkitGlyphSet::Turned(const CSolPaintManagerGlyph* from, int degrees) {
  auto g = std::make_unique<CSolPaintManagerGlyph>();
  // The copies are a few dozen pixels; a failure leaves the glyph empty, which draws nothing.
  if (g->CopyFrom(*from)) g->Rotate(degrees);
  m_glyphs.push_back(std::move(g));
  return m_glyphs.back().get();
}

ToolkitGlyphSet::ToolkitGlyphSet() {
  auto& n = m_numbered;
// A macro because Base receives a plain pointer: Rows has to see the array itself, by name, at the
// place of the call.
#define KV_BASE(rows, colors) Base(rows, Rows(rows), colors)
  n[0] = KV_BASE(kEmpty9, 2);
  n[1] = KV_BASE(kCrossLarge, 2);
  n[2] = KV_BASE(kTriangleUp, 2);
  // A turned glyph reads its source at once, so the upright entry must be assigned before the
  // entries made from it.
  n[3] = Turned(n[2], 180);
  n[4] = Turned(n[2], 270);
  n[5] = Turned(n[2], 90);
  n[6] = KV_BASE(kBarBottom, 2);
  n[7] = KV_BASE(kTwoFrames, 2);
  n[8] = KV_BASE(kFrame, 2);
  n[9] = KV_BASE(kQuestion, 2);
  n[10] = KV_BASE(kPin, 2);
  n[11] = Turned(n[10], 90);
  n[12] = KV_BASE(kArrowUp, 2);
  n[13] = Turned(n[12], 180);
  n[14] = Turned(n[12], 270);
  n[15] = Turned(n[12], 90);
  n[16] = KV_BASE(kCrossThin, 2);
  n[17] = KV_BASE(kTriangleOutline, 2);
  n[18] = Turned(n[17], 180);
  n[19] = Turned(n[17], 270);
  n[20] = Turned(n[17], 90);
  n[21] = KV_BASE(kCrossSmall, 2);
  n[22] = KV_BASE(kPlus, 2);
  n[23] = KV_BASE(kMinus, 2);
  n[24] = KV_BASE(kPlusSquare, 2);
  n[25] = KV_BASE(kMinusSquare, 2);
  n[26] = KV_BASE(kPlusCircle, 2);
  n[27] = KV_BASE(kMinusCircle, 2);
  n[28] = KV_BASE(kLargeArrowUp, 2);
  n[29] = Turned(n[28], 180);
  n[30] = Turned(n[28], 270);
  n[31] = Turned(n[28], 90);
  n[32] = KV_BASE(kArrowTopLeft, 2);
  n[33] = Turned(n[32], 90);
  n[34] = Turned(n[32], 180);
  n[35] = Turned(n[32], 270);
  n[36] = KV_BASE(kSmallTriangleUp, 2);
  n[37] = Turned(n[36], 180);
  n[38] = Turned(n[36], 270);
  n[39] = Turned(n[36], 90);
  n[40] = KV_BASE(kThreeDots, 2);
  n[41] = KV_BASE(kShadedUp, 4);
  // The shaded pair crosses over: 44 comes from 41 and 43 from 42, which is why the numbers are
  // out of sequence here.
  n[44] = Turned(n[41], 90);
  n[42] = KV_BASE(kShadedDown, 4);
  n[43] = Turned(n[42], 90);
  n[45] = KV_BASE(kBarOverDown, 2);
  n[46] = KV_BASE(kChevronOverDown, 2);
  n[47] = KV_BASE(kPlusSquareFilled, 3);
  n[48] = KV_BASE(kMinusSquareFilled, 3);
  n[49] = KV_BASE(kBarOverUp, 2);
  // These seven are kept outside the numbering, so Get does not return them.
  m_direct[0] = KV_BASE(kDropDown, 2);
  m_direct[1] = Turned(m_direct[0], 90);
  m_direct[2] = Turned(m_direct[0], 270);
  m_direct[3] = KV_BASE(kChevronRight, 2);
  m_direct[4] = Turned(m_direct[3], 90);
  m_direct[5] = KV_BASE(kMenuArrow, 2);
  m_direct[6] = KV_BASE(kMenuArrowLine, 2);
#undef KV_BASE
}

// The range test also covers negative numbers; callers must expect null for a number outside the
// set. The glyph still belongs to the set.
const CSolPaintManagerGlyph* ToolkitGlyphSet::Get(int number) const {
  return number >= 0 && number < kCount ? m_numbered[number] : nullptr;
}

}  // namespace kv::toolkit

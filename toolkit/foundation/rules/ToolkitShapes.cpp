/*
 * Turns two character pictures, an arrow and a corner mark, into the eight shape glyphs numbered
 * 26 to 33. Four shapes come from each picture by flipping or transposing it, so an edit to one
 * picture changes four shapes. Fill writes a shape's table and makes the glyph from it, ShapeTable
 * does this for all eight when constructed, and GetToolkitShape builds that table once and hands
 * out pointers into it.
 */
#include "toolkit/foundation/rules/ToolkitShapes.h"

#include <cstdint>
#include <memory>

namespace kv::toolkit {

namespace {

// Rows from the top: 'X' belongs to the shape.
const char* const kArrowTop[] = {"XXXXXXXXXXXX", ".XXXXXXXXXX.", "..XXXXXXXX..", "...XXXXXX...",
                                 "....XXXX....", ".....XX.....", ".....XX.....", ".....XX.....",
                                 ".....XX.....", ".....XX.....", ".....XX....."};
const char* const kCornerTopLeft[] = {"............", "............", "..XXXXXXXXXX", "..XXXXXXXXXX",
                                      "..XXXXXXXXXX", "..XXX.......", "..XXX.......", "..XXX.......",
                                      "..XXX.......", "..XXX.......", "..XXX.......", "..XXX......."};

struct Shape {
  // Room for the largest shape, 12 x 12; the 12 x 11 and 11 x 12 arrows fill the first 132
  // entries.
  uint32_t table[12 * 12];
  std::unique_ptr<CSolPaintManagerGlyph> glyph;
};

// (x, y) of the drawn picture read from the source picture: the four turns and mirrors the
// shapes are made of.
enum Transform { kAsDrawn, kFlipVertical, kTranspose, kTransposeFlip, kFlipHorizontal, kFlipBoth };

// Walks the drawn picture and looks up the source pixel for each target pixel, so no target is
// left unset. With kTransposeFlip the 12 x 11 arrow becomes 11 x 12: target (0, 5) reads column 5
// of row 10, an 'X' of the stem, which therefore ends at the left edge.
void Fill(Shape& s, const char* const* rows, int srcW, int srcH, Transform t) {
  const bool transposed = t == kTranspose || t == kTransposeFlip;
  const int w = transposed ? srcH : srcW, h = transposed ? srcW : srcH;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = x, sy = y;
      switch (t) {
        case kAsDrawn:
          break;
        case kFlipVertical:
          sy = srcH - 1 - y;
          break;
        case kTranspose:
          sx = y, sy = x;
          break;
        case kTransposeFlip:
          sx = y, sy = srcH - 1 - x;
          break;
        case kFlipHorizontal:
          sx = srcW - 1 - x;
          break;
        case kFlipBoth:
          sx = srcW - 1 - x, sy = srcH - 1 - y;
          break;
      }
      // The row step is the drawn width w, not srcW; they differ for the transposed arrows.
      s.table[y * w + x] = rows[sy][sx] == 'X' ? 1 : 0;
    }
  s.glyph = std::make_unique<CSolPaintManagerGlyph>(w, h, 2, s.table);
}

struct ShapeTable {
  Shape shapes[kShapeLast - kShapeFirst + 1];
  ShapeTable() {
    Fill(shapes[kShapeMarkerArrowBottom - kShapeFirst], kArrowTop, 12, 11, kFlipVertical);
    Fill(shapes[kShapeMarkerArrowTop - kShapeFirst], kArrowTop, 12, 11, kAsDrawn);
    Fill(shapes[kShapeMarkerArrowRight - kShapeFirst], kArrowTop, 12, 11, kTransposeFlip);
    Fill(shapes[kShapeMarkerArrowLeft - kShapeFirst], kArrowTop, 12, 11, kTranspose);
    Fill(shapes[kShapeCornerBottomRight - kShapeFirst], kCornerTopLeft, 12, 12, kFlipBoth);
    Fill(shapes[kShapeCornerBottomLeft - kShapeFirst], kCornerTopLeft, 12, 12, kFlipVertical);
    Fill(shapes[kShapeCornerTopLeft - kShapeFirst], kCornerTopLeft, 12, 12, kAsDrawn);
    Fill(shapes[kShapeCornerTopRight - kShapeFirst], kCornerTopLeft, 12, 12, kFlipHorizontal);
  }
};

}  // namespace

const CSolPaintManagerGlyph* GetToolkitShape(int number) {
  // Built on the first call, whatever the number, and kept until the program ends; the table owns
  // the glyphs, so callers must not delete them.
  static const ShapeTable table;
  if (number < kShapeFirst || number > kShapeLast) return nullptr;
  return table.shapes[number - kShapeFirst].glyph.get();
}

}  // namespace kv::toolkit

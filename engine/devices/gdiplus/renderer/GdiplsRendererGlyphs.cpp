// Glyphs of the GDI+ renderer: glyph images through a palette in the fill colour (with the
// emboldening of small anti-aliased glyphs), on a printer their ink as filled rectangles, and
// glyph outlines filled and stroked as paths.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/content/fontengine/GlyphBitmap.h"
#include "engine/content/fontengine/RasterFont.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/rasterizer/RasterVectorPath.h"

// Draws single glyphs by two routes, as a bitmap coloured through a palette or as an outline path.
// In the first, the font renders the glyph, drawGlyphBitmap colours and draws it, and on a printer
// it hands over to fillGlyphInk. In the second, placedGlyphOutline supplies a path that the
// outline methods own and delete. Both routes test visibility before the costly work and read
// colours from the draw state at that moment. The glyph palettes are members rewritten in place,
// so they carry the last colour from one glyph to the next.
int drawFontGlyph(int code, RasterFont* font, double x, double y, GdiplsRenderer* renderer) {
  // Font boxes count y upwards while the page counts it downwards, so the top edge is y - yMax.
  // With y = 100, yMax = 12 and yMin = -3 the box starts at 88 and is 15 high.
  if (!renderer->isVisible((int)(font->xMin + x), (int)(y - font->yMax), font->xMax - font->xMin,
                           font->yMax - font->yMin))
    return 0;
  GlyphBitmap glyph{};
  if (!font->getGlyph(code, 0, 0, &glyph)) return 6;
  renderer->drawGlyphBitmap(x, y, glyph);
  // The glyph data is released here only when the font flagged it as the caller's to free.
  if (glyph.freeData) free(glyph.data);
  return 0;
}

int GdiplsRenderer::drawGlyphBitmap(double x, double y, const GlyphBitmap& glyph) {
  if (!graphics || glyph.w <= 0 || glyph.h <= 0 || !glyph.data) return 0;
  // glyph.x and glyph.y are the origin's position inside the bitmap, so subtracting them gives its
  // top left corner. floor keeps negative positions moving the same way as positive ones: -0.5
  // becomes -1, where a plain cast would give 0.
  int dx = (int)std::floor(x) - glyph.x, dy = (int)std::floor(y) - glyph.y;
  if (!isVisible(dx, dy, glyph.w, glyph.h)) return 0;
  Gdiplus::ARGB color = makeArgb(state->fillColor, state->fillOpacity, state->fillColorSpaceKind);

  if (drawsOnPrinter()) return fillGlyphInk(dx, dy, glyph, color);

  Gdiplus::ColorPalette* palette = alphaRampPalette;
  int percent = 100;
  // The first entry that has a palette and a threshold of at least the glyph height wins, so the
  // table's order matters. With thresholds 10 and 20, a glyph 15 high skips the first and takes
  // the second. Without a match the plain ramp at 100 percent stays.
  for (int i = 0; i < 10; ++i) {
    if (boldPalettes[i] && boldGlyphTable.entries[i].threshold >= glyph.h) {
      palette = boldPalettes[i];
      percent = boldGlyphTable.entries[i].percent;
      break;
    }
  }
  if (glyph.antialias) {
    // Entry 255 tells the colour the palette holds, so runs of one colour reuse it.
    if (palette->Entries[255] != color) {
      unsigned int entries[256];
      glyphPaletteEntries(color, state->fillOpacity, percent, entries);
      for (int j = 0; j < 256; ++j) palette->Entries[j] = entries[j];
    }
  } else {
    monoGlyphPalette->Entries[0] = 0x00FFFFFF;
    monoGlyphPalette->Entries[1] = color;
    palette = monoGlyphPalette;
  }

  // With argb set, the palette is applied by hand to each pixel. Otherwise the bitmap keeps its
  // indexed samples and GDI+ gets the palette further down.
  bool argb = glyph.antialias && !lowQuality;
  Gdiplus::PixelFormat format = argb              ? PixelFormat32bppARGB
                                : glyph.antialias ? PixelFormat8bppIndexed
                                                  : PixelFormat1bppIndexed;
  GpBitmap* bitmap = nullptr;
  {
    GdipNewBitmap lock(glyph.w, glyph.h, format, gdipLockReadWrite);
    if (!lock.locked) return 0;
    int rowBytes = glyph.rowBytes();
    for (int r = 0; r < glyph.h; ++r) {
      const unsigned char* src = glyph.data + (size_t)r * rowBytes;
      unsigned char* dst = lock.row(r);
      if (argb) {
        Gdiplus::ARGB* out = (Gdiplus::ARGB*)dst;
        for (int c = 0; c < glyph.w; ++c) out[c] = palette->Entries[src[c]];
      } else {
        // Source rows follow each other at rowBytes, while GDI+ pads its rows to four bytes, so
        // the copy has to go row by row.
        memcpy(dst, src, rowBytes);
      }
    }
    bitmap = lock.done();
  }
  if (!argb) gdip::GdipSetImagePalette(bitmap, palette);
  // The explicit source and destination sizes map one bitmap pixel to one unit, whatever
  // resolution the bitmap carries.
  if (lowQuality)
    gdip::GdipDrawImageRectRectI(graphics, bitmap, dx, dy, glyph.w, glyph.h, 0, 0, glyph.w, glyph.h,
                                 Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  else
    gdip::GdipDrawImageI(graphics, bitmap, dx, dy);
  gdip::GdipDisposeImage(bitmap);
  return 0;
}

int GdiplsRenderer::fillGlyphInk(int dx, int dy, const GlyphBitmap& glyph, Gdiplus::ARGB color) {
  // Straight onto a printer: an image with a transparent palette entry (or an alpha channel)
  // reaches the driver without its transparency and prints as a box of the fill colour, so the
  // glyph's ink goes as filled rectangles, which every printer takes as they are.
  GdiplsPixels view{glyph.data, glyph.rowBytes(), glyph.w, glyph.h, glyph.antialias ? 8 : 1};
  std::vector<GdiplsRect> ink;
  glyphInkRects(view, &ink);
  // A glyph without ink, such as a space, ends here.
  if (ink.empty()) return 0;
  std::vector<Gdiplus::Rect> rects;
  rects.reserve(ink.size());
  // Ink rectangles are relative to the glyph bitmap: one at (2, 3) with dx = 100 and dy = 50 lands
  // at (102, 53).
  for (const GdiplsRect& r : ink) rects.emplace_back(dx + r.x, dy + r.y, r.w, r.h);
  GdipSolidBrush brush(color);
  gdip::GdipFillRectanglesI(graphics, brush.brush(), rects.data(), (INT)rects.size());
  return 0;
}

// Returns a new path that the caller must delete, or null when the font has no outline or the copy
// fails. The font's own path is deleted before the copy is checked, so neither case leaks it.
RasterVectorPath* GdiplsRenderer::placedGlyphOutline(int code, RasterFont* font, double x, double y) {
  RasterVectorPath* outline = font->getGlyphPath(code);
  if (!outline) return nullptr;
  RasterVectorPath* placed = RasterVectorPath::copyFlipped(*outline);
  delete outline;
  if (placed) placed->offset((int)std::floor(x), (int)std::floor(y));
  return placed;
}

// Opacity counts too, since the comparison is between packed ARGB values. A dashed line never
// matches.
bool GdiplsRenderer::fillMatchesStroke() const {
  return antialiasSetting && state->dashCount <= 0 &&
         makeArgb(state->fillColor, state->fillOpacity, state->fillColorSpaceKind) ==
             makeArgb(state->strokeColor, state->strokeOpacity, state->strokeColorSpaceKind);
}

// The low two bits of renderMode choose the work: 0 fills, 1 strokes, 2 does both and 3 draws
// nothing. Returns 2 without an outline, the result of strokePath when that ran, and otherwise 0.
int GdiplsRenderer::drawGlyphOutline(int code, RasterFont* font, int renderMode, double x, double y) {
  if (!graphics) return 0;
  int fx = (int)std::floor(x), fy = (int)std::floor(y);
  int boxW = font->xMax - font->xMin, boxH = font->yMax - font->yMin;
  if (!isVisible(fx + font->xMin, fy - font->yMax, boxW, boxH)) return 0;
  RasterVectorPath* placed = placedGlyphOutline(code, font, x, y);
  if (!placed) return 2;
  GdipPath gpath;
  placed->addToGdiplusPath(gpath.handle);
  Gdiplus::FillMode mode = Gdiplus::FillModeWinding;
  // Winding keeps areas solid where subpaths of the same direction overlap; the alternate rule
  // would leave an area covered twice as a hole.
  if (autoGlyphFillMode)
    mode = subpathsOverlap(gpath.handle, graphics) ? Gdiplus::FillModeWinding : Gdiplus::FillModeAlternate;
  gdip::GdipSetPathFillMode(gpath.handle, mode);
  Gdiplus::ARGB fill = makeArgb(state->fillColor, state->fillOpacity, state->fillColorSpaceKind);
  Gdiplus::ARGB stroke = makeArgb(state->strokeColor, state->strokeOpacity, state->strokeColorSpaceKind);
  int mode3 = renderMode & 3;
  int result = 0;
  // One short side is enough: a font box of 40 by 200 still counts as small.
  if (!lowQuality && mode3 == 2 && antialiasSetting && state->dashCount <= 0 && fill == stroke &&
      (boxW < 50 || boxH < 50)) {
    // Small glyphs drawn in one colour get a faint outline that thickens them a little.
    GdipPen pen(makeArgb(state->strokeColor, state->strokeOpacity * 100 / 255, state->strokeColorSpaceKind),
                (float)state->lineWidth);
    // The outline goes first, so an opaque fill covers its inner half and only the outer half
    // thickens the glyph. At stroke opacity 1 the pen gets 100/255, about 0.39.
    gdip::GdipDrawPath(graphics, pen.handle, gpath.handle);
    GdipSolidBrush brush(fill);
    gdip::GdipFillPath(graphics, brush.brush(), gpath.handle);
  } else {
    if (mode3 == 0 || mode3 == 2) {
      GdipSolidBrush brush(fill);
      gdip::GdipFillPath(graphics, brush.brush(), gpath.handle);
    }
    if (mode3 == 1 || mode3 == 2) result = strokePath(placed);
  }
  delete placed;
  return result;
}

// Strokes with the given alpha, from 0 to 255, in place of the state's stroke opacity.
int GdiplsRenderer::strokeGlyphOutline(int code, RasterFont* font, int alpha, double x, double y) {
  if (!graphics) return 0;
  int fx = (int)std::floor(x), fy = (int)std::floor(y);
  int lw = (int)state->lineWidth;
  // The box grows by the line width on each side, because the stroke reaches beyond the outline: a
  // width of 4 adds 8 to both dimensions.
  if (!isVisible(fx + font->xMin - lw, fy - font->yMax - lw, (font->xMax - font->xMin) + 2 * lw,
                 (font->yMax - font->yMin) + 2 * lw))
    return 0;
  RasterVectorPath* placed = placedGlyphOutline(code, font, x, y);
  if (!placed) return 2;
  GdipPath gpath;
  placed->addToGdiplusPath(gpath.handle);
  // Dividing by 255.0 keeps the fraction, so 128 gives about 0.5; an integer division would turn
  // each alpha below 255 into 0.
  GdipPen pen(makeArgb(state->strokeColor, alpha / 255.0, state->strokeColorSpaceKind),
              (float)state->lineWidth);
  Gdiplus::Rect b;
  gdip::GdipGetPathWorldBoundsI(gpath.handle, &b, nullptr, pen.handle);
  // The second test uses the real bounds of this glyph with its pen, tighter than the font box. A
  // flat path may have zero width or height, and an empty rectangle would not count as visible,
  // hence the minimum of 1.
  if (isVisible(b.X, b.Y, b.Width < 1 ? 1 : b.Width, b.Height < 1 ? 1 : b.Height))
    gdip::GdipDrawPath(graphics, pen.handle, gpath.handle);
  delete placed;
  return 0;
}

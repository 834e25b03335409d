#include "text/TextOutputDev.h"

#include <cmath>

#include "engine/content/font/Gfx8BitFont.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/GfxImageXObject.h"

namespace {

struct Vec {
  double x, y;
};

Vec mapVector(const double* m, double x, double y) { return {m[0] * x + m[2] * y, m[1] * x + m[3] * y}; }
Vec mapPoint(const double* m, double x, double y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

void deviceBox(const double* m, double x0, double y0, double x1, double y1, double* box) {
  double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) {
    Vec p = mapPoint(m, xs[i], ys[i]);
    if (i == 0 || p.x < box[0]) box[0] = p.x;
    if (i == 0 || p.y < box[1]) box[1] = p.y;
    if (i == 0 || p.x > box[2]) box[2] = p.x;
    if (i == 0 || p.y > box[3]) box[3] = p.y;
  }
}

// A horizontal character: position and advance, and the ascent and descent given in text
// space (ascent and descent along the text y axis) mapped through T, then M.
void placeHorizontal(PageChar* c, const double* M, const double* T, Vec pos, Vec adv, double ascent,
                     double descent) {
  Vec up = mapVector(T, 0, ascent), down = mapVector(T, 0, descent);
  Vec asc = mapVector(M, up.x, up.y), desc = mapVector(M, down.x, down.y);
  c->x = pos.x;
  c->y = pos.y;
  c->dx = adv.x;
  c->dy = adv.y;
  c->ascentDx = asc.x;
  c->ascentDy = asc.y;
  c->descentDx = desc.x;
  c->descentDy = desc.y;
  c->vertical = 0;
}

// Device coordinates from the content may be anything; conversion to int saturates.
int toInt(double v) {
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return (int)v;
}

}  // namespace

TextOutputDev::TextOutputDev() : pageText(nullptr), keepWords(true), ok(true) {
  pageText = new PageText(keepWords);
}

TextOutputDev::~TextOutputDev() {
  pageText->clear();
  delete pageText;
}

PageText* TextOutputDev::takeText() {
  PageText* text = pageText;
  pageText = new PageText(keepWords);
  return text;
}

void TextOutputDev::beginPage(int, GfxGraphicsState* state) {
  pageText->clear();
  pageText->pageWidth = state ? state->pageWidth : 0;
  pageText->pageHeight = state ? state->pageHeight : 0;
}

void TextOutputDev::endPage() { pageText->endPage(); }
void TextOutputDev::restoreState(GfxGraphicsState* state) { pageText->updateFont(state); }
void TextOutputDev::fontChanged(GfxGraphicsState* state) { pageText->updateFont(state); }

void TextOutputDev::drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy,
                              double originX, double originY, unsigned int code, int nBytes,
                              const unsigned int* unicode, int unicodeLength) {
  const double* M = state->ctm;
  const double* T = state->textMatrix;
  double fs = state->fontSize, hs = state->horizScaling, cs = state->charSpace;
  GfxFont* font = state->font;
  PageChar c;
  if (font && font->getWritingMode() == 1) {
    Vec spacing = cs != 0 ? mapVector(T, 0, cs * hs) : Vec{0, 0};
    Vec adv = mapVector(M, dx - spacing.x, dy - spacing.y);
    Vec across = mapVector(T, fs * hs, 0);
    Vec asc = mapVector(M, across.x, across.y);
    Vec pos = mapPoint(M, x - 0.5 * fs * hs * T[0], y - 0.5 * fs * hs * T[1]);
    c.dx = adv.x;
    c.dy = adv.y;
    c.ascentDx = asc.x;
    c.ascentDy = asc.y;
    c.x = pos.x;
    c.y = pos.y;
    c.vertical = 1;
  } else {
    Vec spacing = cs != 0 ? mapVector(T, cs * hs, 0) : Vec{0, 0};
    Vec adv = mapVector(M, dx - spacing.x, dy - spacing.y);
    double a = font ? font->ascent : 0.95, d = font ? font->descent : -0.35;
    double scale = fs;
    if (font) {
      const double* fm = font->getFontMatrix();
      if (font->getType() == gfxFontType3) {
        double h = (font->fontBBox[3] - font->fontBBox[1]) * fm[3];
        if (std::fabs(h) > 1 && !font->isCIDFont()) {
          scale = fs * static_cast<Gfx8BitFont*>(font)->maxAdvance;
          if (h < 0) scale = -scale;
        }
      } else {
        double bt = font->fontBBox[3] * fm[3], bb = font->fontBBox[1] * fm[3];
        if (a == 0 && d == 0) {
          a = bt;
          d = bb;
        }
        if (bt > a) {
          if (bt > 1.3) {
            if (a < 1.3) a = 1.3;
          } else {
            a = bt;
          }
        }
        if (bb < d) {
          if (bb < -0.2) {
            if (d > -0.2) d = -0.2;
          } else {
            d = bb;
          }
        }
      }
    }
    placeHorizontal(&c, M, T, mapPoint(M, x - 2 * originX, y - 2 * originY), adv, a * scale, d * scale);
  }
  GfxRGBValue rgb{0, 0, 0};
  if ((state->renderMode & 3) == 1) {
    if (state->strokeColorSpace) state->strokeColorSpace->toRGB(&state->strokeColor, &rgb);
  } else if (state->fillColorSpace) {
    state->fillColorSpace->toRGB(&state->fillColor, &rgb);
  }
  c.colorR = rgb.r / 65536.0;
  c.colorG = rgb.g / 65536.0;
  c.colorB = rgb.b / 65536.0;
  c.renderMode = state->renderMode;
  c.lineWidth = state->lineWidth;
  // A Latin character set in a vertical font reads horizontally.
  if (c.vertical && unicodeLength > 0 && unicode[0] < 256) {
    double det = T[0] * T[3] - T[2] * T[1];
    if (std::fabs(det) > 0.01 && fs != 0 && hs != 0) {
      double t = (T[3] * originX - T[2] * originY) / det;
      if (t / fs / hs < 1) {
        double a = font ? font->ascent : 0.95, d = font ? font->descent : -0.35;
        Vec adv = mapVector(T, 2 * t, 0);
        placeHorizontal(&c, M, T, mapPoint(M, x - 2 * originX, y - 2 * originY), mapVector(M, adv.x, adv.y),
                        a * fs, d * fs);
      }
    }
  }
  pageText->addChar(state, &c, code, nBytes, (const uint32_t*)unicode, unicodeLength);
}

void TextOutputDev::beginActualText(GfxGraphicsState*, const unsigned int* unicode, int length) {
  pageText->beginActualText((const uint32_t*)unicode, length);
}

void TextOutputDev::endActualText(GfxGraphicsState*) { pageText->endActualText(); }

void TextOutputDev::takeImageObject(GfxGraphicsState* state, GfxImageXObject* image) {
  double box[4];
  deviceBox(state->ctm, 0, 0, 1, 1, box);
  if (box[0] < state->clipXMin) box[0] = state->clipXMin;
  if (box[1] < state->clipYMin) box[1] = state->clipYMin;
  if (box[2] > state->clipXMax) box[2] = state->clipXMax;
  if (box[3] > state->clipYMax) box[3] = state->clipYMax;
  PageImageBox b{toInt(box[0]), toInt(box[1]), toInt(box[2]), toInt(box[3]), {-1, -1}};
  if (image) b.ref = image->cacheKey;
  if ((long long)b.xMax - b.xMin >= 16 && (long long)b.yMax - b.yMin >= 16) pageText->addImageBox(b);
}

bool TextOutputDev::isBoxVisible(double x0, double y0, double x1, double y1, int kind, const double* matrix,
                                 GfxGraphicsState* state, const PdfRef*) {
  double saved[6];
  for (int i = 0; i < 6; ++i) saved[i] = state->ctm[i];
  if (matrix) state->concatMatrix(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
  double box[4];
  deviceBox(state->ctm, x0, y0, x1, y1, box);
  for (int i = 0; i < 6; ++i) state->ctm[i] = saved[i];
  if (kind == outputDevBoxImage && (box[2] - box[0] < 16 || box[3] - box[1] < 16)) return false;
  return box[0] <= state->clipXMax && box[2] >= state->clipXMin && box[1] <= state->clipYMax &&
         box[3] >= state->clipYMin;
}

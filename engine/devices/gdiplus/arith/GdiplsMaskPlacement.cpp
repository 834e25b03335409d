/*
 * Draws a stencil mask into a 24- or 32-bit target by walking the target pixels and looking up the
 * mask value behind each. maskPlacementFrame first turns the matrix into an origin, directions and
 * a whole-pixel extent. placeMaskPixels compares the mask with that extent, shrinks a larger mask
 * into a ReducedMask, and then picks one of two loops: 3 x 3 smoothing when the mask is smaller,
 * direct lookup otherwise. The mask is read only through GdiplsMaskAccess, so the original and the
 * reduced one are interchangeable.
 */
#include "engine/devices/gdiplus/arith/GdiplsMaskPlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/devices/gdiplus/arith/GdiplsMaskMath.h"
#include "engine/rasterizer/RasterMath.h"

GdiplsMaskView::GdiplsMaskView(const GdiplsPixels& px) : px(px), buffer(nullptr) {}

GdiplsMaskView::~GdiplsMaskView() { delete[] buffer; }

int GdiplsMaskView::valueAt(int x, int y) const { return maskValueAt(px, x, y); }

// An 8-bit row is returned in place. Other depths share one buffer, allocated on first use and
// overwritten by the next call, so such a row must be used before another is requested.
const unsigned char* GdiplsMaskView::row(int y) {
  if (px.bitsPerPixel == 8) return px.row(y);
  if (!buffer) buffer = new unsigned char[px.width > 0 ? px.width : 1];
  if (px.bitsPerPixel == 1)
    unpackMaskRow(px.row(y), px.width, buffer);
  else
    std::fill(buffer, buffer + px.width, 255);
  return buffer;
}

namespace {

// The reduced mask: 8-bit, owned.
class ReducedMask : public GdiplsMaskAccess {
public:
  ReducedMask(int w, int h) : w(w), h(h), data((size_t)w * h) {}
  int width() const override { return w; }
  int height() const override { return h; }
  int valueAt(int x, int y) const override { return data[(size_t)y * w + x]; }
  const unsigned char* row(int y) override { return &data[(size_t)y * w]; }
  // A writable view into data, with a stride of w bytes; it must not outlive this object.
  GdiplsPixels view() { return GdiplsPixels{data.data(), w, w, h, 8}; }

private:
  int w, h;
  std::vector<unsigned char> data;
};

}  // namespace

bool maskPlacementFrame(const double* m, MaskPlacementFrame* fr) {
  fr->a = m[0];
  fr->b = m[1];
  fr->c = m[2];
  fr->d = m[3];
  fr->e = m[4];
  fr->f = m[5];
  fr->det = fr->a * fr->d - fr->b * fr->c;
  // Written as a negated comparison so that a NaN determinant is refused as well. Past this test a
  // and b cannot both be zero, so the divisions below by the larger of them, and by u, have a
  // nonzero divisor.
  if (!(std::fabs(fr->det) >= 1e-6)) return false;
  double s0, u;
  // The first axis counts as rotated when it runs more along y than along x.
  fr->rotated = std::fabs(fr->b) > std::fabs(fr->a);
  if (fr->rotated) {
    s0 = -fr->b;
    fr->t = -fr->a / fr->b;
    u = fr->c - fr->a * fr->d / fr->b;
    fr->v = -fr->d / u;
  } else {
    s0 = fr->a;
    fr->t = fr->b / fr->a;
    u = fr->d - fr->b * fr->c / fr->a;
    fr->v = fr->c / u;
  }
  fr->X0 = roundToInt(fr->e);
  fr->Y0 = roundToInt(fr->f);
  fr->sx = s0 < 0 ? -1 : 1;
  fr->sy = u < 0 ? -1 : 1;
  // Both end pixels count, hence the + 1. A matrix of 10, 0, 0, -5, 3, 20 gives s0 = 10 and u =
  // -5, so X0 = 3, Y0 = 20, W = 11, H = 6, sx = 1 and sy = -1.
  fr->W = std::llabs((long long)roundToInt(fr->e + s0) - fr->X0) + 1;
  fr->H = std::llabs((long long)roundToInt(fr->f + u) - fr->Y0) + 1;
  return true;
}

int placeMaskPixels(const GdiplsPixels& target, GdiplsPoint origin, GdiplsMaskAccess& maskIn, const double* m,
                    unsigned int fillArgb, GdiplsRect box, const std::function<bool(int, int)>& visible) {
  MaskPlacementFrame fr;
  if (!maskPlacementFrame(m, &fr)) return 0;
  if (target.bitsPerPixel != 32 && target.bitsPerPixel != 24) return 0;
  int bpp = target.bitsPerPixel / 8;
  GdiplsRect work = intersectRects(GdiplsRect{box.x - 1, box.y - 1, box.w + 2, box.h + 2},
                                   GdiplsRect{origin.x, origin.y, target.width, target.height});
  // Nothing lies in reach, which counts as done: 1 keeps the caller from drawing the mask by other
  // means.
  if (work.isEmpty()) return 1;

  GdiplsMaskAccess* mask = &maskIn;
  ReducedMask* reduced = nullptr;
  // Only the side that is too large shrinks; the other keeps its size, so a mask can be reduced
  // one way and still be enlarged the other.
  if (maskIn.width() > fr.W || maskIn.height() > fr.H) {
    long long rw = std::min<long long>(fr.W, maskIn.width());
    long long rh = std::min<long long>(fr.H, maskIn.height());
    if (rw * rh > maskPlacementMaxPixels) return 0;
    reduced = new ReducedMask((int)rw, (int)rh);
    if (!scaleMaskRows(
            maskIn.width(), maskIn.height(), 1, [&](int y) { return maskIn.row(y); }, reduced->view())) {
      delete reduced;
      return 0;
    }
    mask = reduced;
  }
  int mw = mask->width(), mh = mask->height();
  bool enlarging = mw < fr.W || mh < fr.H;
  // Without slant and with equal sizes, mask cells and device pixels correspond one to one, and
  // whole-number steps replace the inverse matrix.
  bool exact = !enlarging && fr.t == 0 && fr.v == 0 && mw == fr.W && mh == fr.H;
  double x0 = (enlarging || exact) ? fr.X0 : fr.e;

  // Nearest mask pixel of a device pixel, or false outside the mask.
  auto inverse = [&](int x, int y, int* col, int* row) {
    double dx = x - x0, dy = y - fr.Y0;
    // Solves the matrix for the position within the unit square and scales it to mask cells. floor
    // matters: a cast would turn -0.5 into 0 and let pixels just outside the mask in. With the
    // matrix 10, 0, 0, -5, 3, 20 and an enlarged 5 x 3 mask, pixel (8, 18) gives 2.5 and 1.2, so
    // column 2 and row 1.
    double cc = std::floor((dx * fr.d - dy * fr.c) / fr.det * mw);
    double rr = std::floor((dy * fr.a - dx * fr.b) / fr.det * mh);
    if (!(cc >= 0 && cc < mw && rr >= 0 && rr < mh)) return false;
    *col = (int)cc;
    *row = (int)rr;
    return true;
  };
  auto exactCell = [&](int x, int y, int* col, int* row) {
    long long cc, rr;
    if (!fr.rotated) {
      cc = (long long)(x - fr.X0) * fr.sx;
      rr = (long long)(y - fr.Y0) * fr.sy;
    } else {
      // The first axis runs along y (its device direction is -sx), the second along x.
      cc = (long long)(y - fr.Y0) * -fr.sx;
      rr = (long long)(x - fr.X0) * fr.sy;
    }
    if (cc < 0 || cc >= mw || rr < 0 || rr >= mh) return false;
    *col = (int)cc;
    *row = (int)rr;
    return true;
  };

  int fillA = (fillArgb >> 24) & 0xFF;
  unsigned char fill[3] = {(unsigned char)(fillArgb & 0xFF), (unsigned char)((fillArgb >> 8) & 0xFF),
                           (unsigned char)((fillArgb >> 16) & 0xFF)};  // blue, green, red
  // x and y must lie within work, since the address is not checked here. With fill alpha 128, full
  // coverage becomes 128, and a black fill over 200 leaves 200 * 127 / 255 = 99.
  auto blend = [&](int x, int y, int c) {
    if (fillA != 255) c = fillA * c / 255;
    if (c <= 0) return;
    unsigned char* p = target.row(y - origin.y) + (long long)(x - origin.x) * bpp;
    if (c >= 255) {
      p[0] = fill[0];
      p[1] = fill[1];
      p[2] = fill[2];
    } else {
      for (int i = 0; i < 3; ++i) p[i] = (unsigned char)((fill[i] * c + p[i] * (255 - c)) / 255);
    }
    if (bpp == 4) p[3] = 255;
  };

  int xEnd = work.x + work.w - 1, yEnd = work.y + work.h - 1;  // last row and column excluded
  if (enlarging) {
    int n = xEnd - work.x;
    if (n > 0 && yEnd > work.y) {
      // Sampled rows above, at and below the current one; -1 marks a pixel outside the mask.
      std::vector<int> rows[3];
      for (auto& r : rows) r.assign(n, -1);
      auto sample = [&](int y, std::vector<int>& out) {
        for (int i = 0; i < n; ++i) {
          int col, row;
          out[i] = inverse(work.x + i, y, &col, &row) ? mask->valueAt(col, row) : -1;
        }
      };
      sample(work.y, rows[1]);
      for (int y = work.y; y < yEnd; ++y) {
        bool hasAbove = y > work.y, hasBelow = y + 1 < yEnd;
        if (hasBelow) sample(y + 1, rows[2]);
        for (int i = 0; i < n; ++i) {
          if (rows[1][i] < 0) continue;
          int x = work.x + i;
          if (!visible(x, y)) continue;
          int sum = 0, cells = 0;
          for (int r = 0; r < 3; ++r) {
            if ((r == 0 && !hasAbove) || (r == 2 && !hasBelow)) continue;
            // Neighbours outside the work area are not counted, while those outside the mask count
            // as zero, which softens the mask's edge: full coverage with three of nine cells
            // outside gives 6 * 255 / 9 = 170.
            for (int k = i - 1; k <= i + 1; ++k) {
              if (k < 0 || k >= n) continue;
              ++cells;
              if (rows[r][k] > 0) sum += rows[r][k];
            }
          }
          blend(x, y, cells ? sum / cells : 0);
        }
        // The current row becomes the one above and the sampled row below becomes current, so each
        // row is sampled once. rows[2] then holds stale values until the next sample, and is
        // skipped on the last row.
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
      }
    }
  } else {
    for (int y = work.y; y < yEnd; ++y) {
      for (int x = work.x; x < xEnd; ++x) {
        int col, row;
        bool inside = exact ? exactCell(x, y, &col, &row) : inverse(x, y, &col, &row);
        if (!inside || !visible(x, y)) continue;
        blend(x, y, mask->valueAt(col, row));
      }
    }
  }
  delete reduced;
  return 1;
}

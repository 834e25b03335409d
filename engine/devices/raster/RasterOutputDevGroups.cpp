// Transparency groups and soft masks of the raster device. Each group is drawn into its own
// device-space bitmap with its own rasterizer, then composited onto the enclosing target or
// turned into a mono8 soft mask of the enclosing target's size.
#include <cstring>
#include <vector>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/devices/raster/RasterGroupFrame.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/RasterRowConverters.h"

namespace {

// The first pixel of an extent that starts at v, kept inside 0..size-1.
int clampStart(double v, int size) {
  int i = floorToInt(v);
  return i < 0 ? 0 : i >= size ? size - 1 : i;
}

// The extent from start to the pixel holding v (plus one, as groups reach into the pixel
// after their last edge), cut at the target's edge, at least 1.
int clampExtent(double v, int start, int size) {
  long long n = (long long)ceilToInt(v) - start + 1;
  if (n > size - start) n = size - start;
  return n < 1 ? 1 : (int)n;
}

// What a bitmap of that size and mode holds, alpha plane included.
long long bitmapBytes(int w, int h, RasterPixelMode mode) {
  long long row = mode == mono1 ? (w + 7) / 8 : (long long)w * rasterComponents(mode);
  return (row + w) * h;
}

RasterPixelMode groupMode(GfxColorSpace* space, RasterPixelMode current) {
  switch (space->getKind()) {
    case gfxColorSpaceDeviceGray:
    case gfxColorSpaceCalGray:
      return mono8;
    case gfxColorSpaceDeviceRGB:
    case gfxColorSpaceCalRGB:
      return rgb8;
    case gfxColorSpaceICCBased: {
      int n = space->getComponentCount();
      return n == 1 ? mono8 : n == 3 ? rgb8 : current;
    }
    default:
      return current;
  }
}

}  // namespace

void RasterOutputDev::beginGroup(GfxGraphicsState* state, const double* bbox,
                                 GfxColorSpace* blendingColorSpace, bool isolated, bool knockout,
                                 bool forSoftMask) {
  // Glyphs shown before the group lie under it.
  rasterizer->flushGlyphBatch();
  const double* m = state->ctm;
  double xs[4] = {bbox[0], bbox[2], bbox[2], bbox[0]};
  double ys[4] = {bbox[1], bbox[1], bbox[3], bbox[3]};
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  for (int i = 0; i < 4; ++i) {
    double x = m[0] * xs[i] + m[2] * ys[i] + m[4];
    double y = m[1] * xs[i] + m[3] * ys[i] + m[5];
    if (i == 0 || x < xMin) xMin = x;
    if (i == 0 || x > xMax) xMax = x;
    if (i == 0 || y < yMin) yMin = y;
    if (i == 0 || y > yMax) yMax = y;
  }
  int tx = clampStart(xMin, bitmap->width);
  int ty = clampStart(yMin, bitmap->height);
  int w = clampExtent(xMax, tx, bitmap->width);
  int h = clampExtent(yMax, ty, bitmap->height);

  // A non-isolated group starts from the backdrop and a knockout group reads it: the rows
  // they read from must be real.
  if (!isolated || knockout) rasterizer->readyRows(ty, ty + h - 1);

  // A group drawn straight into an open knockout group (not into a glyph or a tile inside it).
  RasterGroupFrame* parent = groupStack;
  bool inKnockout = !forSoftMask && parent && parent->knockout && parent->groupRasterizer == rasterizer;

  RasterGroupFrame* frame = new RasterGroupFrame();
  frame->tx = tx;
  frame->ty = ty;
  frame->blendingColorSpace = blendingColorSpace;
  frame->isolated = isolated;
  frame->knockout = knockout;
  frame->forSoftMask = forSoftMask;
  frame->skipped = false;
  frame->replacedBitmap = bitmap;
  frame->replacedRasterizer = rasterizer;
  frame->replacedColorMode = colorMode;
  frame->next = groupStack;
  groupStack = frame;

  if (forSoftMask && isolated && blendingColorSpace) colorMode = groupMode(blendingColorSpace, colorMode);
  long long bytes = bitmapBytes(w, h, colorMode);
  if (!pageBudget.charge(bytes)) {
    // Too much memory for the groups open at once: the content goes to a one-pixel bitmap
    // and the group is neither painted nor made into a mask.
    reportError(errSyntaxError, -1,
                "Transparency group of {0:d} x {1:d} pixels is beyond the memory budget; skipped", w, h);
    frame->skipped = true;
    w = h = 1;
    bytes = bitmapBytes(1, 1, colorMode);
    if (!pageBudget.charge(bytes)) bytes = 0;
  }
  frame->bytes = bytes;
  // The alpha as a plane of its own pages: a luminosity mask gives it back as the group is
  // flattened, before the mask takes its own memory.
  frame->groupBitmap = new RasterBitmap(w, h, rowPad, colorMode, false, topDownRows);
  frame->groupBitmap->makeAlphaPlane();
  bitmap = frame->groupBitmap;
  rasterizer = makeRasterizer(bitmap, frame->replacedRasterizer->state->screen, cancel);
  frame->groupRasterizer = rasterizer;
  stateChanged(state);

  // What the group starts from: the target below it, or inside a knockout group that group's
  // own backdrop, which every object of it starts from instead of the objects before it
  // (nothing when the knockout group is isolated).
  RasterBitmap* backdrop = frame->replacedBitmap;
  int backdropX = tx, backdropY = ty;
  const Rasterizer* k = frame->replacedRasterizer;
  if (inKnockout && !isolated && (parent->isolated || k->groupBackdrop)) {
    backdrop = parent->isolated ? nullptr : k->groupBackdrop;
    backdropX = tx + k->groupBackdropX;
    backdropY = ty + k->groupBackdropY;
  }
  // A backdrop in another pixel mode (a glyph's coverage bitmap under a soft mask's colour
  // group) cannot be copied: the group starts clear, as an isolated one.
  const RasterPixelColor zero = {0, 0, 0};
  if (isolated || frame->skipped || !backdrop || backdrop->mode != colorMode) {
    rasterizer->clear(zero);
  } else {
    rasterizer->copyBitmapRegion(backdrop, backdropX, backdropY, w, h);
  }
  // The pipe reads the backdrop for non-isolated groups (its alpha) and for knockout groups
  // (the colours each object starts from), in the group's own pixel mode.
  if (!frame->skipped && backdrop && backdrop->mode == colorMode) {
    rasterizer->groupBackdrop = backdrop;
    rasterizer->groupBackdropX = backdropX;
    rasterizer->groupBackdropY = backdropY;
  }
  rasterizer->state->nonIsolatedGroup = !isolated;
  rasterizer->state->knockoutGroup = knockout;

  state->shiftMatrixAndClip(-tx, -ty);
  matrixChanged(state, m[0], m[1], m[2], m[3], m[4], m[5]);
}

void RasterOutputDev::endGroup(GfxGraphicsState* state) {
  RasterGroupFrame* frame = groupStack;
  if (!frame || !frame->groupRasterizer) return;
  delete frame->groupRasterizer;
  frame->groupRasterizer = nullptr;
  bitmap = frame->replacedBitmap;
  rasterizer = frame->replacedRasterizer;
  colorMode = frame->replacedColorMode;
  state->shiftMatrixAndClip(frame->tx, frame->ty);
  const double* m = state->ctm;
  matrixChanged(state, m[0], m[1], m[2], m[3], m[4], m[5]);
}

void RasterOutputDev::paintGroup(GfxGraphicsState*, const double*) {
  RasterGroupFrame* frame = groupStack;
  if (!frame || frame->groupRasterizer) return;
  RasterBitmap* g = frame->groupBitmap;
  if (!frame->skipped && frame->tx < bitmap->width && frame->ty < bitmap->height)
    rasterizer->compositeBitmap(g, frame->tx, frame->ty, g->width, g->height, !frame->isolated);
  groupStack = frame->next;
  pageBudget.release(frame->bytes);
  delete g;
  delete frame;
}

void RasterOutputDev::setSoftMask(GfxGraphicsState*, const double*, bool alpha, Function* transferFunc,
                                  GfxColorValue* backdropColor) {
  RasterGroupFrame* frame = groupStack;
  if (!frame || frame->groupRasterizer) return;
  RasterBitmap* g = frame->groupBitmap;
  if (!frame->skipped) {
    // The backdrop colour of a luminosity mask. Without a blending colour space it is black:
    // what the group's own colours mean where it is partly transparent.
    RasterPixelColor backdrop = {0, 0, 0};
    if (!alpha && frame->blendingColorSpace && backdropColor)
      convertColor(frame->blendingColorSpace, backdropColor, g->mode, backdrop);
    if (!alpha && g->mode != mono1) {
      // Flatten the group onto its backdrop colour.
      Rasterizer* temp = makeRasterizer(g, rasterizer->state->screen, cancel);
      temp->compositeOverPaper(backdrop, Rasterizer::FlattenAlpha::givenBack);
      delete temp;
    }
    unsigned char table[256];
    bool useTable = transferFunc && transferFunc->getInputSize() == 1 && transferFunc->getOutputSize() >= 1;
    if (useTable) {
      std::vector<double> out(transferFunc->getOutputSize());
      for (int i = 0; i < 256; ++i) {
        double in = i / 255.0;
        transferFunc->transform(&in, out.data());
        double v = out[0] * 255 + 0.5;
        table[i] = !(v > 0) ? 0 : v >= 255 ? 255 : (unsigned char)v;
      }
    }
    // Outside the group's box an alpha mask is 0, a luminosity mask the transfer of the
    // backdrop's luminosity: the group is the backdrop there.
    unsigned char outside = 0;
    if (!alpha && g->mode != mono1) {
      if (g->mode == mono8) {
        outside = backdrop[0];
      } else {
        rgbLineToGray(backdrop, &outside, 1);
      }
      if (useTable) outside = table[outside];
    }
    long long maskBytes = (long long)bitmap->width * bitmap->height;
    RasterBitmap* mask = nullptr;
    if (pageBudget.charge(maskBytes)) {
      mask = new RasterBitmap(bitmap->width, bitmap->height, 1, mono8, false, true);
      memset(mask->data, outside, (size_t)mask->width * mask->height);
    } else {
      softMaskBeyondBudget();
    }
    int tx = frame->tx, ty = frame->ty;
    if (mask && tx < mask->width && ty < mask->height) {
      int w = g->width < mask->width - tx ? g->width : mask->width - tx;
      int h = g->height < mask->height - ty ? g->height : mask->height - ty;
      for (int r = 0; r < h && w > 0; ++r) {
        unsigned char* dest = mask->row(ty + r) + tx;
        if (alpha) {
          memcpy(dest, g->alpha + (size_t)r * g->width, w);
        } else if (g->mode == mono8) {
          memcpy(dest, g->row(r), w);
        } else if (g->mode == rgb8) {
          rgbLineToGray(g->row(r), dest, w);
        } else if (g->mode == bgr8) {
          // The converter reads red, green, blue: swap each pixel first.
          const unsigned char* s = g->row(r);
          for (int x = 0; x < w; ++x) {
            unsigned char rgb[3] = {s[3 * x + 2], s[3 * x + 1], s[3 * x]};
            rgbLineToGray(rgb, dest + x, 1);
          }
        } else {
          // mono1 (a mono1 device): white bits are full coverage.
          const unsigned char* s = g->row(r);
          for (int x = 0; x < w; ++x) dest[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
        if (useTable)
          for (int x = 0; x < w; ++x) dest[x] = table[dest[x]];
      }
    }
    if (mask) rasterizer->setSoftMask(mask, maskBytes);
  }
  groupStack = frame->next;
  pageBudget.release(frame->bytes);
  delete g;
  delete frame;
}

void RasterOutputDev::clearSoftMask(GfxGraphicsState*) { rasterizer->setSoftMask(nullptr); }

bool RasterOutputDev::setEmptySoftMask(GfxGraphicsState*) {
  long long maskBytes = (long long)bitmap->width * bitmap->height;
  if (!pageBudget.charge(maskBytes)) {
    softMaskBeyondBudget();
    return true;
  }
  RasterBitmap* mask = new RasterBitmap(bitmap->width, bitmap->height, 1, mono8, false, true);
  memset(mask->data, 0, (size_t)mask->width * mask->height);
  rasterizer->setSoftMask(mask, maskBytes);
  return true;
}

void RasterOutputDev::softMaskBeyondBudget() {
  // Drawing unmasked would show what the mask hides: nothing more is drawn at this level.
  if (pageBudget.firstDrop(RasterPageBudget::dropSoftMask))
    reportError(errSyntaxError, -1,
                "Soft mask is beyond the page's memory budget; nothing is drawn under it");
  rasterizer->setSoftMask(nullptr);
  rasterizer->clipToNothing();
}

void RasterOutputDev::dropTopGroup() {
  RasterGroupFrame* frame = groupStack;
  if (!frame) return;
  if (frame->groupRasterizer) {
    delete frame->groupRasterizer;
    bitmap = frame->replacedBitmap;
    rasterizer = frame->replacedRasterizer;
    colorMode = frame->replacedColorMode;
  }
  groupStack = frame->next;
  pageBudget.release(frame->bytes);
  delete frame->groupBitmap;
  delete frame;
}

void RasterOutputDev::dropGroups() {
  // Glyphs whose procedures were cut short may hold bitmaps drawn inside these groups.
  closeType3Frames();
  while (groupStack) dropTopGroup();
}

void RasterOutputDev::dropGroupsAbove(RasterGroupFrame* below) {
  while (groupStack && groupStack != below) dropTopGroup();
}

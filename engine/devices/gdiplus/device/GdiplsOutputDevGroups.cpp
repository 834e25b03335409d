// Tiling patterns, transparency groups and soft masks of the GDI+ device: content drawn off
// the page into a 32-bit bitmap by a renderer of its own, the interpreter's matrix shifted so
// that the bitmap's first pixel is the device origin, then composited or turned into a mask.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/base/PtrList.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/device/GdiplsGroupFrame.h"
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/rasterizer/RasterMath.h"

namespace {

// Device box of a user-space box under a matrix (and an optional inner matrix first).
void deviceBox(const double* c, const double* inner, const double* b, double* xMin, double* yMin,
               double* xMax, double* yMax) {
  double bx[4] = {b[0], b[2], b[2], b[0]};
  double by[4] = {b[1], b[1], b[3], b[3]};
  for (int i = 0; i < 4; ++i) {
    double px = bx[i], py = by[i];
    if (inner) {
      double qx = inner[0] * px + inner[2] * py + inner[4];
      double qy = inner[1] * px + inner[3] * py + inner[5];
      px = qx;
      py = qy;
    }
    double dx = c[0] * px + c[2] * py + c[4];
    double dy = c[1] * px + c[3] * py + c[5];
    if (i == 0 || dx < *xMin) *xMin = dx;
    if (i == 0 || dx > *xMax) *xMax = dx;
    if (i == 0 || dy < *yMin) *yMin = dy;
    if (i == 0 || dy > *yMax) *yMax = dy;
  }
}

double clampEntry(double v) { return v > 1e10 ? 1e10 : v < -1e10 ? -1e10 : v; }

// Halvings of a group's resolution tried before the group is given up.
const int maxGroupHalvings = 12;

}  // namespace

void GdiplsOutputDev::fillTilingPattern(GfxGraphicsState* state, GfxInterpreter* interpreter,
                                        PdfObject* patternStream, int paintType, GfxResources* resources,
                                        const double* m, const double* b, int x0, int y0, int x1, int y1,
                                        double xStep, double yStep) {
  if (!renderer) return;
  if ((drawMode == 3 || drawMode == 4) && shadingFillCommon(state)) return;
  const double* c = state->ctm;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  deviceBox(c, m, b, &xMin, &yMin, &xMax, &yMax);
  if (!(xMin < xMax) || !(yMin < yMax)) return;
  int tx0 = floorToInt(xMin), ty0 = floorToInt(yMin);
  long long w = (long long)ceilToInt(xMax) - tx0, h = (long long)ceilToInt(yMax) - ty0;
  if (w < 1 || h < 1) return;
  double saved[6];
  memcpy(saved, c, sizeof saved);
  if ((unsigned long long)w * (unsigned long long)h <= 1000000ULL) {
    GdiplsRenderer* pageRenderer = renderer;
    GdiplsBitmap* tile = new GdiplsBitmap((int)w, (int)h, 2);
    GdiplsRenderer* tileRenderer = new GdiplsRenderer(tile, drawMode);
    tileRenderer->clear(255, 255, 255, 0);
    tileRenderer->setFillColor(pageRenderer->state->fillColor);
    tileRenderer->setStrokeColor(pageRenderer->state->strokeColor);
    renderer = tileRenderer;
    state->shiftMatrixAndClip(-tx0, -ty0);
    matrixChanged(state, c[0], c[1], c[2], c[3], c[4], c[5]);
    interpreter->drawFormContent(patternStream, resources, m, b, false, false, nullptr, false, false, false,
                                 nullptr, nullptr);
    state->shiftMatrixAndClip(tx0, ty0);
    matrixChanged(state, c[0], c[1], c[2], c[3], c[4], c[5]);
    tileRenderer->target = nullptr;
    delete tileRenderer;
    renderer = pageRenderer;
    for (int iy = y0; iy < y1; ++iy) {
      for (int ix = x0; ix < x1; ++ix) {
        double sx = ix * xStep, sy = iy * yStep;
        double px = m[0] * sx + m[2] * sy, py = m[1] * sx + m[3] * sy;
        double dx = saved[0] * px + saved[2] * py, dy = saved[1] * px + saved[3] * py;
        renderer->drawBitmap(tile, tileRepeatPosition(dx + tx0), tileRepeatPosition(dy + ty0), (int)w, (int)h,
                             1, 1, false);
      }
    }
    delete tile;
    return;
  }
  // Cells too large for a tile bitmap: the content runs once per cell, onto the page.
  for (int iy = y0; iy < y1; ++iy) {
    for (int ix = x0; ix < x1; ++ix) {
      double sx = ix * xStep, sy = iy * yStep;
      double cell[6] = {m[0], m[1], m[2], m[3], m[0] * sx + m[2] * sy + m[4], m[1] * sx + m[3] * sy + m[5]};
      interpreter->drawFormContent(patternStream, resources, cell, b, false, false, nullptr, false, false,
                                   false, nullptr, nullptr);
    }
  }
}

void GdiplsOutputDev::beginGroup(GfxGraphicsState* state, const double* bbox,
                                 GfxColorSpace* blendingColorSpace, bool, bool, bool) {
  GdiplsGroupFrame* frame = new GdiplsGroupFrame();
  frame->blendingColorSpace = blendingColorSpace;
  frame->savedRenderer = renderer;
  frame->next = groupStack;
  groupStack = frame;
  if (!renderer) return;
  int scale = 1;
  GdiplsBitmap* bitmap = nullptr;
  for (int attempt = 0;; ++attempt) {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    deviceBox(state->ctm, nullptr, bbox, &xMin, &yMin, &xMax, &yMax);
    int W = renderer->width, H = renderer->height;
    int gx = std::clamp(floorToInt(xMin), 0, W), gy = std::clamp(floorToInt(yMin), 0, H);
    int cx = ceilToInt(xMax), cy = ceilToInt(yMax);
    long long gw = (long long)cx + 1 > W ? (long long)W - gx : (long long)cx - gx + 1;
    long long gh = (long long)cy + 1 > H ? (long long)H - gy : (long long)cy - gy + 1;
    gx -= 1;
    gy -= 1;
    if (attempt == 0) {
      frame->drawX = gx;
      frame->drawY = gy;
    }
    frame->x = gx;
    frame->y = gy;
    int bw = gw < 1 ? 3 : (int)gw + 2, bh = gh < 1 ? 3 : (int)gh + 2;
    bitmap = new GdiplsBitmap(bw, bh, 2);
    if (bitmap->isOk()) break;
    delete bitmap;
    bitmap = nullptr;
    // GDI+ could not make a bitmap this large: the group is drawn at half the resolution and
    // enlarged when it is composited, a bounded number of times.
    if (attempt >= maxGroupHalvings) break;
    double* c = state->ctm;
    state->setMatrix(clampEntry(c[0] / 2), clampEntry(c[1] / 2), clampEntry(c[2] / 2), clampEntry(c[3] / 2),
                     c[4], c[5]);
    scale *= 2;
  }
  frame->scaleX = frame->scaleY = scale;
  if (!bitmap) {
    // Given up: the group's content is drawn nowhere, and its state is put back at its end.
    frame->lost = true;
    renderer = nullptr;
    return;
  }
  GdiplsRenderer* groupRenderer = new GdiplsRenderer(bitmap, drawMode);
  if (drawMode == 3 || drawMode == 4) {
    if (!collectedRects) collectedRects = new PtrList();
    groupRenderer->collectedRects = collectedRects;
  }
  groupRenderer->clear(255, 255, 255, 0);
  renderer = groupRenderer;
  state->shiftMatrixAndClip(-frame->x, -frame->y);
  const double* c = state->ctm;
  matrixChanged(state, c[0], c[1], c[2], c[3], c[4], c[5]);
}

void GdiplsOutputDev::endGroup(GfxGraphicsState* state) {
  GdiplsGroupFrame* frame = groupStack;
  if (!frame) return;
  if (renderer && !frame->lost) {
    frame->bitmap = renderer->target;
    renderer->target = nullptr;
    delete renderer;
    state->shiftMatrixAndClip(frame->x, frame->y);
  }
  renderer = frame->savedRenderer;
  if (frame->scaleX != 1 || frame->scaleY != 1) {
    double* c = state->ctm;
    state->setMatrix(clampEntry(c[0] * frame->scaleX), clampEntry(c[1] * frame->scaleX),
                     clampEntry(c[2] * frame->scaleY), clampEntry(c[3] * frame->scaleY), c[4], c[5]);
  }
  const double* c = state->ctm;
  matrixChanged(state, c[0], c[1], c[2], c[3], c[4], c[5]);
}

void GdiplsOutputDev::paintGroup(GfxGraphicsState* state, const double* bbox) {
  GdiplsGroupFrame* frame = groupStack;
  if (!frame) return;
  groupStack = frame->next;
  if (renderer && frame->bitmap)
    renderer->drawBitmap(frame->bitmap, frame->drawX, frame->drawY, frame->bitmap->width,
                         frame->bitmap->height, frame->scaleX, frame->scaleY, false);
  delete frame->bitmap;
  delete frame;
}

void GdiplsOutputDev::setSoftMask(GfxGraphicsState* state, const double* bbox, bool alpha,
                                  Function* transferFunc, GfxColorValue* backdropColor) {
  GdiplsGroupFrame* frame = groupStack;
  if (!frame) return;
  groupStack = frame->next;
  GdiplsBitmap* group = frame->bitmap;
  if (renderer && group && group->getBitmap()) {
    int w = group->width, h = group->height;
    // The backdrop colour of a luminosity mask, in the group's blending space.
    unsigned char bc[3];
    const unsigned char* backdrop = nullptr;
    if (!alpha && backdropColor && frame->blendingColorSpace) {
      GfxRGBValue rgb = {0, 0, 0};
      frame->blendingColorSpace->toRGB(backdropColor, &rgb);
      bc[0] = colorComponentByte(rgb.r);
      bc[1] = colorComponentByte(rgb.g);
      bc[2] = colorComponentByte(rgb.b);
      backdrop = bc;
    }
    // A mask that lets something through outside the group's box covers all that drawing under
    // it can reach, the surface within the current clip (clips only narrow while the mask is
    // set), else drawing outside the box would be lost; one that hides everything there needs
    // only the box (drawing outside the mask's layer goes nowhere).
    GdiplsRect area{0, 0, renderer->width, renderer->height};
    if (renderer->graphics) {
      Gdiplus::Rect clip;
      if (gdip::GdipGetClipBoundsI(renderer->graphics, &clip) == Gdiplus::Ok)
        area = intersectRects(area, GdiplsRect{clip.X, clip.Y, clip.Width, clip.Height});
    }
    bool wholeArea = softMaskOutside(transferFunc, backdrop, alpha) != 0 && !area.isEmpty();
    GdiplsBitmap* mask = nullptr;
    if (wholeArea) {
      mask = new GdiplsBitmap(area.w, area.h, 1);
      // Too large for GDI+: the box alone, as a mask that hides what lies outside it.
      if (!mask->getBitmap()) {
        delete mask;
        mask = nullptr;
        wholeArea = false;
      }
    }
    if (!mask) mask = new GdiplsBitmap(w, h, 1);
    int mx = wholeArea ? area.x : frame->x, my = wholeArea ? area.y : frame->y;
    bool made = false;
    if (mask->getBitmap()) {
      int mw = mask->width, mh = mask->height;
      GdipBitmapLock maskBits(mask->getBitmap(), 0, 0, mw, mh, gdipLockWrite, PixelFormat8bppIndexed);
      GdipBitmapLock groupBits(group->getBitmap(), 0, 0, w, h, gdipLockRead, PixelFormat32bppARGB);
      if (maskBits.locked && groupBits.locked) {
        GdiplsPixels groupPixels{(unsigned char*)groupBits.data.Scan0, groupBits.data.Stride, w, h, 32};
        GdiplsPixels maskPixels{(unsigned char*)maskBits.data.Scan0, maskBits.data.Stride, mw, mh, 8};
        if (wholeArea) {
          softMaskOverArea(groupPixels, frame->x - mx, frame->y - my, transferFunc, maskPixels, backdrop,
                           alpha);
        } else {
          for (int y = 0; y < mh; ++y) memset(maskBits.row(y), 0, mw);
          softMaskFromGroup(groupPixels, transferFunc, maskPixels, backdrop, alpha);
        }
        made = true;
      }
    }
    if (made)
      renderer->setSoftMask(mask, mx, my);
    else
      delete mask;
  }
  delete group;
  delete frame;
}

void GdiplsOutputDev::clearSoftMask(GfxGraphicsState* state) {
  if (renderer) renderer->setSoftMask(nullptr, 0, 0);
}

// The rasterizer object: construction, the state stack and the setters that do more than
// store a value. The drawing operations live in the other Rasterizer*.cpp files.

#include "engine/rasterizer/Rasterizer.h"

#include <cstdlib>
#include <cstring>

#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterGlyphImage.h"
#include "engine/rasterizer/RasterPageBudget.h"
#include "engine/rasterizer/RasterizerImp.h"

// Keeps a linked stack of draw states over a target bitmap that it does not own and that must
// outlive it, since the destructor still writes rows. Painting code elsewhere reads the top level
// through state. Anti-aliased glyphs gather in a batch that is composited later with whatever the
// top level then holds, so the fill, soft mask, clip and restore operations here flush it before
// changing anything. Clip changes then also detach a shared clip, and only after that modify it.
// Target rows may be pending, their bytes stale, which clear and the destructor settle row by row.
Rasterizer::Rasterizer(RasterBitmap* bitmapA, int vectorAntialiasA,
                       const RasterHalftoneParams* halftoneSettings, RenderCancel* cancelA)
    : bitmap(bitmapA), cancel(cancelA) {
  state = new RasterDrawState(bitmap->width, bitmap->height, vectorAntialiasA, halftoneSettings);
  init(vectorAntialiasA);
}

Rasterizer::Rasterizer(RasterBitmap* bitmapA, int vectorAntialiasA, const RasterHalftoneScreen* screen,
                       RenderCancel* cancelA)
    : bitmap(bitmapA), cancel(cancelA) {
  state = new RasterDrawState(bitmap->width, bitmap->height, vectorAntialiasA, screen);
  init(vectorAntialiasA);
}

// Gives a value to every member the constructors leave unset; the destructor and the null tests
// elsewhere rely on that. The budget and the pending rows start absent and are attached
// afterwards.
void Rasterizer::init(int vectorAntialiasA) {
  nComps = rasterComponents(bitmap->mode);
  // One spare byte keeps a zero-width target's buffer a real block.
  lineBuffer = (unsigned char*)memAlloc(bitmap->width > 0 ? bitmap->width : 1);
  groupBackdrop = nullptr;
  groupBackdropX = groupBackdropY = 0;
  vectorAntialias = vectorAntialiasA;
  aaBuffer = nullptr;
  memset(aaAlphaTable, 0, sizeof(aaAlphaTable));
  if (vectorAntialias) {
    // Each target pixel gets 4 x 4 sub-samples: a width of 100 makes a 400 x 4 bitmap. A pixel can
    // have 0 to 16 of them covered, hence the 17 entries of aaAlphaTable.
    aaBuffer = new RasterBitmap(4 * (bitmap->width > 0 ? bitmap->width : 1), 4, 1, mono1, false, true);
    computeAAAlphaTable(aaAlphaTable);
  }
  minLineWidth = 0.0;
  inShading = 0;
  pendingGlyphs = nullptr;
  workCount = 0;
  budget = nullptr;
  curveBuffers = nullptr;
  pendingRows = nullptr;
  pendingRowInk = nullptr;
  deferredInk = nullptr;
  deferredInkCount = nullptr;
  deferredReal = nullptr;
  clearColorUnderClear = false;
  memset(clearColor, 0, sizeof clearColor);
  triangleBatch = nullptr;
}

Rasterizer::~Rasterizer() {
  // Rows a page left pending are handed back readable (their flags say what they hold).
  if (pendingRows) {
    for (int y = 0; y < bitmap->height; ++y) {
      if (pendingRows[y] == rasterRowDeferredInk) {
        writeDeferredInk(y);
        pendingRows[y] = rasterRowInUse;
      } else if (pendingRows[y] == rasterRowOpaque) {
        readyPendingRow(y);
      } else if (pendingRows[y]) {
        // Only the sanitizer's poison is lifted. The alpha was never cleared, so the flag must
        // stay as it is.
        unpoisonTargetRow(bitmap, y);
      }
    }
  }
  memFreeLarge(deferredInk);
  memFreeLarge(deferredReal);
  // Deletes from the top down, so no level outlives the screen, clip or soft mask it borrows from
  // one below.
  while (state) {
    RasterDrawState* below = state->next;
    delete state;
    state = below;
  }
  releaseTriangleBatch();
  free(lineBuffer);
  delete aaBuffer;
  delete curveBuffers;
  releaseGlyphBatch();
}

// The batch can stay pending here: the copy has the same colour, alpha, clip and mask, so the
// glyphs would paint alike.
void Rasterizer::saveState() {
  RasterDrawState* copy = new RasterDrawState(*state);
  copy->next = state;
  state = copy;
}

RasterErrorCode Rasterizer::restoreState() {
  // The first level is never popped, which keeps state non-null until destruction.
  if (!state->next) return noSavedState;
  // Glyphs waiting to be painted were shown under this level's clip, alpha and mask.
  flushGlyphBatch();
  RasterDrawState* below = state->next;
  delete state;
  state = below;
  return rasterOk;
}

void Rasterizer::setFillColor(const RasterPixelColor color) {
  // Setting an equal colour again keeps the batch growing instead of splitting it.
  if (memcmp(color, state->fillColor, sizeof(RasterPixelColor)) != 0) {
    flushGlyphBatch();
    memcpy(state->fillColor, color, sizeof(RasterPixelColor));
  }
}

void Rasterizer::setFillAlpha(double alpha) {
  if (alpha != state->fillAlpha) {
    flushGlyphBatch();
    state->fillAlpha = alpha;
  }
}

// The old array is freed before the copy is made, so lengths must not point into the state's own
// dashArray. The phase is stored even when the dash is removed.
void Rasterizer::setDash(double phase, const double* lengths, int count) {
  free(state->dashArray);
  state->dashArray = nullptr;
  state->dashCount = 0;
  if (count > 0 && lengths) {
    state->dashArray = (double*)memAllocArray(count, sizeof(double));
    memcpy(state->dashArray, lengths, (size_t)count * sizeof(double));
    state->dashCount = count;
  }
  state->dashPhase = phase;
}

void Rasterizer::setSoftMask(RasterBitmap* mask, long long chargedBytes) {
  flushGlyphBatch();
  // A borrowed mask belongs to a level below, and a mask passed in again must survive.
  if (state->softMaskOwned && state->softMask != mask) delete state->softMask;
  // The old charge goes back to the budget it was recorded with, before both fields are
  // overwritten.
  if (state->softMaskBudget) state->softMaskBudget->release(state->softMaskBytes);
  state->softMask = mask;
  state->softMaskOwned = 1;
  state->softMaskBytes = chargedBytes;
  state->softMaskBudget = chargedBytes ? budget : nullptr;
}

void Rasterizer::setMatteColor(const RasterPixelColor* color) {
  if (color) {
    memcpy(state->matteColor, *color, sizeof(RasterPixelColor));
    state->hasMatte = 1;
  } else {
    state->hasMatte = 0;
  }
}

int Rasterizer::clear(const RasterPixelColor color) {
  RasterBitmap* b = bitmap;
  // Every row is written here: none is left pending.
  if (pendingRows) {
    for (int y = 0; y < b->height; ++y) {
      if (pendingRows[y]) unpoisonTargetRow(b, y);
      pendingRows[y] = rasterRowInUse;
    }
  }
  int rowBytes = b->rowSize < 0 ? -b->rowSize : b->rowSize;
  // With a negative rowSize the last row has the lowest address: for height 3 and rowSize -8, the
  // 24 bytes start at row 2.
  unsigned char* block = b->rowSize < 0 ? b->row(b->height - 1) : b->data;
  size_t blockSize = (size_t)rowBytes * (size_t)(b->height > 0 ? b->height : 0);
  if (block && blockSize) {
    switch (b->mode) {
      case mono1:
        memset(block, color[0] >= 128 ? 255 : 0, blockSize);
        break;
      case mono8:
        memset(block, color[0], blockSize);
        break;
      case rgb8:
      case bgr8:
        // Equal components need no pixel order, so one memset covers the rows and their padding.
        if (color[0] == color[1] && color[1] == color[2]) {
          memset(block, color[0], blockSize);
        } else {
          unsigned char c0 = b->mode == rgb8 ? color[0] : color[2];
          unsigned char c2 = b->mode == rgb8 ? color[2] : color[0];
          for (int y = 0; y < b->height; ++y) {
            unsigned char* p = b->row(y);
            for (int x = 0; x < b->width; ++x, p += 3) {
              p[0] = c0;
              p[1] = color[1];
              p[2] = c2;
            }
          }
        }
        break;
    }
  }
  if (b->alpha && b->width > 0 && b->height > 0) {
    memset(b->alpha, 0, (size_t)b->width * (size_t)b->height);
  }
  // A mono1 target stores bits rather than colour bytes, so its pixels cannot be said to hold
  // clearColor.
  clearColorUnderClear = b->mode != mono1;
  setClearColor(color);
  return 0;
}

// Stores the target's byte order: (10, 20, 30) becomes 30, 20, 10 on a bgr8 target.
void Rasterizer::setClearColor(const RasterPixelColor color) {
  const bool swap = bitmap->mode == bgr8;
  clearColor[0] = color[swap ? 2 : 0];
  clearColor[1] = color[1];
  clearColor[2] = color[swap ? 0 : 2];
}

// The rectangle is passed on without the state's matrix, whereas clipToPath hands the matrix over
// with its path.
int Rasterizer::clipToRect(double x0, double y0, double x1, double y1) {
  flushGlyphBatch();
  state->ownClip();
  return state->clip->clipToRect(x0, y0, x1, y1);
}

int Rasterizer::clipToPath(const RasterVectorPath& path, int evenOdd) {
  flushGlyphBatch();
  state->ownClip();
  return state->clip->clipToPath(path, state->matrix, evenOdd, state->flatness, budget, cancel);
}

void Rasterizer::clipToNothing() {
  flushGlyphBatch();
  state->ownClip();
  state->clip->setEmpty();
}

bool Rasterizer::clipAlphaRow(unsigned char* line, int y, int x0, int x1) {
  // Without vector anti-aliasing there are no sub-samples to count, so the clip handles the span
  // directly.
  if (!aaBuffer) return state->clip->clipSpan(line, y, x0, x1);
  return state->clip->clipAlphaRow(aaBuffer, aaAlphaTable, line, y, x0, x1);
}

// The counter belongs to the caller and restarts at zero at each poll, whatever the answer;
// without a cancel object it is left untouched.
bool Rasterizer::pollRowWork(long long* work, long long units) {
  if (!cancel) return false;
  *work += units;
  if (*work < rasterRowWorkPerPoll) return false;
  *work = 0;
  return cancel->aborted();
}

bool Rasterizer::pollAbort(int units) {
  if (!cancel) return false;
  workCount += units;
  if (workCount <= 1000) return false;
  // On an abort workCount is not reset, so the next call asks again at once. With 400 units a
  // call, the third (1200) is the first to ask.
  if (cancel->aborted()) return true;
  workCount = 0;
  return false;
}

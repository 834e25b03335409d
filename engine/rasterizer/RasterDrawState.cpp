// Levels of the rasterizer's state stack.

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterPageBudget.h"
#include "engine/rasterizer/Rasterizer.h"

// Sets up, copies and releases one level of the drawing state. The two sizing constructors run
// initDefaults first, which leaves the screen null, and then attach a halftone screen of their
// own. A copied level borrows the screen, clip and soft mask of its source, and the shared and
// owned marks tell the destructor what to leave alone, so the source must outlive the copy's use
// of them. ownClip swaps the borrowed clip for a private one.
void RasterDrawState::initDefaults(int width, int height, int vectorAntialias) {
  static const double identity[6] = {1, 0, 0, 1, 0, 0};
  memcpy(matrix, identity, sizeof(matrix));
  memset(strokeColor, 0, sizeof(strokeColor));
  memset(fillColor, 0, sizeof(fillColor));
  screen = nullptr;
  screenShared = 0;
  blendFunction = nullptr;
  strokeAlpha = 1.0;
  fillAlpha = 1.0;
  lineWidth = 0.0;
  lineCap = 0;
  lineJoin = 0;
  miterLimit = 10.0;
  flatness = 1.0;
  dashArray = nullptr;
  dashCount = 0;
  dashPhase = 0.0;
  strokeAdjust = 0;
  clip = new RasterClipRegion(vectorAntialias, 0, 0, width, height);
  clipShared = 0;
  softMask = nullptr;
  softMaskOwned = 0;
  softMaskBytes = 0;
  softMaskBudget = nullptr;
  memset(matteColor, 0, sizeof(matteColor));
  hasMatte = 0;
  nonIsolatedGroup = 0;
  knockoutGroup = 0;
  for (int i = 0; i < 256; ++i) {
    transferRed[i] = transferGreen[i] = transferBlue[i] = transferGray[i] = (unsigned char)i;
  }
  next = nullptr;
}

RasterDrawState::RasterDrawState(int width, int height, int vectorAntialias,
                                 const RasterHalftoneParams* params) {
  initDefaults(width, height, vectorAntialias);
  screen = new RasterHalftoneScreen(params);
}

RasterDrawState::RasterDrawState(int width, int height, int vectorAntialias,
                                 const RasterHalftoneScreen* screenToCopy) {
  initDefaults(width, height, vectorAntialias);
  screen = screenToCopy ? new RasterHalftoneScreen(*screenToCopy) : new RasterHalftoneScreen(nullptr);
}

RasterDrawState::RasterDrawState(const RasterDrawState& o) {
  memcpy(matrix, o.matrix, sizeof(matrix));
  memcpy(strokeColor, o.strokeColor, sizeof(strokeColor));
  memcpy(fillColor, o.fillColor, sizeof(fillColor));
  screen = o.screen;
  screenShared = 1;
  blendFunction = o.blendFunction;
  strokeAlpha = o.strokeAlpha;
  fillAlpha = o.fillAlpha;
  lineWidth = o.lineWidth;
  lineCap = o.lineCap;
  lineJoin = o.lineJoin;
  miterLimit = o.miterLimit;
  flatness = o.flatness;
  dashArray = nullptr;
  dashCount = 0;
  // The dash array has no shared mark and the destructor frees it, so a copy needs its own block;
  // sharing the pointer would free it twice.
  if (o.dashArray && o.dashCount > 0) {
    dashArray = (double*)memAllocArray(o.dashCount, sizeof(double));
    memcpy(dashArray, o.dashArray, (size_t)o.dashCount * sizeof(double));
    dashCount = o.dashCount;
  }
  dashPhase = o.dashPhase;
  strokeAdjust = o.strokeAdjust;
  clip = o.clip;
  clipShared = 1;
  softMask = o.softMask;
  softMaskOwned = 0;
  // The charge stays with the source level; carrying the bytes and the budget over would release
  // them twice.
  softMaskBytes = 0;
  softMaskBudget = nullptr;
  memcpy(matteColor, o.matteColor, sizeof(matteColor));
  hasMatte = o.hasMatte;
  nonIsolatedGroup = o.nonIsolatedGroup;
  knockoutGroup = o.knockoutGroup;
  memcpy(transferRed, o.transferRed, 256);
  memcpy(transferGreen, o.transferGreen, 256);
  memcpy(transferBlue, o.transferBlue, 256);
  memcpy(transferGray, o.transferGray, 256);
  next = nullptr;
}

RasterDrawState::~RasterDrawState() {
  if (!screenShared) delete screen;
  free(dashArray);
  if (!clipShared) delete clip;
  if (softMaskOwned) delete softMask;
  if (softMaskBudget) softMaskBudget->release(softMaskBytes);
}

// Needed before the clip of a copied level is changed, since the change would otherwise show in
// the source level too. Clearing the mark makes a second call do nothing and lets the destructor
// delete the new clip.
void RasterDrawState::ownClip() {
  if (!clipShared) return;
  clip = clip->copy();
  clipShared = 0;
}

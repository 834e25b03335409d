#pragma once
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"

class GdiplsBitmap;

// The off-screen layer that receives drawing while a soft mask is set: a transparent 32-bit
// bitmap of the mask's size placed at the mask's device position, with the parent's transform
// and clip. Finishing multiplies its alpha by the mask and draws it onto the parent.
class GdiplsSoftMaskLayer {
public:
  GdiplsBitmap* mask;  // kind 1, not owned
  int x;
  int y;
  GpBitmap* layerBitmap;
  GpGraphics* layerGraphics;
  GpGraphics* parent;
  // A layer whose content is drawn elsewhere (printing leaves soft-masked areas to raster
  // patches): a graphics of one pixel with an empty clip swallows the drawing, and finishing
  // hands the parent back without compositing anything.
  bool discard;
  // While collecting: how many raster areas were recorded when the mask was set; -1 otherwise.
  int collectMark = -1;

  GdiplsSoftMaskLayer(GpGraphics* parent, GdiplsBitmap* mask, int x, int y, bool discard = false);
  ~GdiplsSoftMaskLayer();
  GdiplsSoftMaskLayer(const GdiplsSoftMaskLayer&) = delete;
  GdiplsSoftMaskLayer& operator=(const GdiplsSoftMaskLayer&) = delete;

  // Composites the layer onto the parent; answers the parent (null when a lock failed).
  GpGraphics* finish();
};

#pragma once
// Helpers of the GDI+ device's tests under Wine: pixels read back from bitmaps and their ink
// boxes.
#include <string>
#include <vector>

#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"

class GdiplsBitmap;

// The engine settings the tests run under (made once for the program).
class EngineSettings;
EngineSettings* testEngineSettings();

struct ArgbPixels {
  int width = 0, height = 0;
  std::vector<unsigned int> argb;  // row by row
  unsigned int at(int x, int y) const { return argb[(size_t)y * width + x]; }
  unsigned int alpha(int x, int y) const { return at(x, y) >> 24; }
};
ArgbPixels readPixels(GpBitmap* bitmap);

// Bounding box of the pixels for which `ink` answers true; w = h = 0 without any.
struct InkBox {
  int x = 0, y = 0, w = 0, h = 0;
};
template <typename Ink>
InkBox inkBox(const ArgbPixels& px, Ink ink) {
  int x0 = px.width, y0 = px.height, x1 = -1, y1 = -1;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      if (ink(px.at(x, y))) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  if (x1 < 0) return InkBox{};
  return InkBox{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

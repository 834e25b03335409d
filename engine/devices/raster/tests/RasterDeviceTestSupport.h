#pragma once
// Small documents drawn through the raster device, and reading their pixels back.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/base/RenderCancel.h"
#include "engine/rasterizer/RasterBitmap.h"

class RasterOutputDev;

namespace rastertest {

// A one-page document: a page of w x h points with the given content and resources (PDF
// text); extra objects are numbered from 5 on.
std::string onePage(const std::string& content, const std::string& resources = "<< >>", double w = 100,
                    double h = 100, const std::vector<std::string>& extra = {});

struct RenderOptions {
  double dpi = 72;
  RasterPixelMode mode = rgb8;
  bool transparentPage = false;
  unsigned char paper[3] = {255, 255, 255};
  // Called on the device after start-doc, before the page is drawn.
  void (*setUp)(RasterOutputDev* device) = nullptr;
  // A device of the caller's to draw with (made with the options' mode and paper), instead of
  // one made here.
  RasterOutputDev* device = nullptr;
  // The drawing's cancel object, or null.
  RenderCancel* cancel = nullptr;
};

// Draws page 1 of the document and hands over the page bitmap.
std::unique_ptr<RasterBitmap> render(const std::string& pdf, const RenderOptions& options = {});

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// The colour of (x, y) (grey modes: the grey in all three).
Rgb pixel(const RasterBitmap& b, int x, int y);
int alphaAt(const RasterBitmap& b, int x, int y);
// Whether every component is within tolerance of c.
bool near(const Rgb& a, const Rgb& c, int tolerance = 2);
std::ostream& operator<<(std::ostream& os, const Rgb& c);

}  // namespace rastertest

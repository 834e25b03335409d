#pragma once
// Placing a stencil mask into a 32-bit target in software: each target pixel is mapped back
// through the image matrix into the mask, the mask reduced first with an area filter when it
// is larger than its extent on the target, or smoothed 3 x 3 when it is smaller, and the fill
// colour blended in at the resulting coverage.

#include <functional>

#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/arith/GdiplsPixels.h"

// A mask the placement reads: its size, single values and whole rows (one 0..255 byte per
// pixel).
class GdiplsMaskAccess {
public:
  virtual ~GdiplsMaskAccess() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual int valueAt(int x, int y) const = 0;
  virtual const unsigned char* row(int y) = 0;
};

// A mask held in one view (1-bit or 8-bit).
class GdiplsMaskView : public GdiplsMaskAccess {
public:
  explicit GdiplsMaskView(const GdiplsPixels& px);
  ~GdiplsMaskView() override;
  GdiplsMaskView(const GdiplsMaskView&) = delete;
  GdiplsMaskView& operator=(const GdiplsMaskView&) = delete;
  int width() const override { return px.width; }
  int height() const override { return px.height; }
  int valueAt(int x, int y) const override;
  const unsigned char* row(int y) override;

private:
  GdiplsPixels px;
  unsigned char* buffer;  // one unpacked row
};

// The whole-pixel frame of a mask placement: origin, directions and extent on the target.
struct MaskPlacementFrame {
  double a, b, c, d, e, f, det;
  double t, v;
  int X0, Y0;
  int sx, sy;  // signs of the first and second axis
  long long W, H;
  bool rotated;
};
bool maskPlacementFrame(const double* m, MaskPlacementFrame* frame);

// Largest reduced mask the placement makes (8-bit pixels); beyond it GDI+ draws the mask.
const long long maskPlacementMaxPixels = 16LL << 20;

// Blends the fill colour (ARGB) into target, a view of the target bitmap whose pixel (0, 0) is
// device pixel (origin.x, origin.y), over box grown by one pixel and clipped to the view.
// `visible` answers whether a device pixel lies inside the clip. Answers 1 when it drew, 0
// when it did nothing (GDI+ should draw the mask).
int placeMaskPixels(const GdiplsPixels& target, GdiplsPoint origin, GdiplsMaskAccess& mask, const double* m,
                    unsigned int fillArgb, GdiplsRect box, const std::function<bool(int, int)>& visible);

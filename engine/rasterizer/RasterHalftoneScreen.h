#pragma once

enum RasterHalftoneType { dispersed = 0, clustered = 1, stochasticClustered = 2 };

struct RasterHalftoneParams {
  RasterHalftoneType type;
  int size;
  int dotRadius;
  double gamma;
  double blackThreshold;
  double whiteThreshold;
};

// The threshold matrix that turns grey into black and white on mono1 targets, tiled over
// the page: a pixel of grey v is white when v >= mat[row y mod size][column x mod size].
// Thresholds lie in 1..255, so grey 0 is always black and 255 always white (with the
// default black and white thresholds).
class RasterHalftoneScreen {
public:
  unsigned char* mat;
  int size;  // a power of two, at least 2
  int sizeM1;
  int log2Size;

  // Null params means the defaults: dispersed, size 2, dot radius 2, gamma 1, thresholds 0
  // and 1. Sizes are capped at maxSize (the settings come from a file).
  explicit RasterHalftoneScreen(const RasterHalftoneParams* params);
  RasterHalftoneScreen(const RasterHalftoneScreen& other);
  ~RasterHalftoneScreen();
  RasterHalftoneScreen& operator=(const RasterHalftoneScreen&) = delete;

  unsigned char threshold(int x, int y) const { return mat[((y & sizeM1) << log2Size) + (x & sizeM1)]; }

  static constexpr int maxSize = 256;

private:
  void buildDispersed(int i, int j, int val, int delta, int offset);
  void buildClustered();
  void buildStochasticClustered(int dotRadius);
};

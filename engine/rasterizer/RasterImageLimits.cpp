/*
 * Holds the process-wide limits for reduced image copies and shrinks a requested size step by step
 * towards them.
 */
#include "engine/rasterizer/RasterImageLimits.h"

#include <cmath>

int gImageMaxWidth = 2048;
int gImageMaxHeight = 2048;
int gImageMemoryMB = 12;

void setApplicationImageLimits() {
  gImageMemoryMB = 200;
  int side = (int)std::sqrt(200.0 * 1048576.0 / 3.0);
  gImageMaxWidth = side;
  gImageMaxHeight = side;
}

void limitReducedImageSize(int& tw, int& th, int comps) {
  const long long budget = (long long)gImageMemoryMB * 1048576;
  while ((th > gImageMaxHeight || tw > gImageMaxWidth) && (long long)tw * th * comps > budget) {
    // Integer division sets the step: 4000 x 3000 becomes 3900 x 2925, roughly keeping the
    // proportions.
    int w = tw - tw / 40, h = th - th / 40;
    // Sides under 40 no longer shrink; a budget that small cannot be met.
    if (w == tw && h == th) break;
    tw = w;
    th = h;
  }
}

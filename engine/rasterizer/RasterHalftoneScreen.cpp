#include "engine/rasterizer/RasterHalftoneScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/rasterizer/RasterizerImp.h"

RasterHalftoneScreen::RasterHalftoneScreen(const RasterHalftoneParams* params) {
  RasterHalftoneParams defaults = {dispersed, 2, 2, 1.0, 0.0, 1.0};
  const RasterHalftoneParams& p = params ? *params : defaults;
  size = 2;
  log2Size = 1;
  while (size < p.size && size < maxSize) {
    size <<= 1;
    ++log2Size;
  }
  if (p.type == stochasticClustered) {
    while (size < 2 * (long long)p.dotRadius && size < maxSize) {
      size <<= 1;
      ++log2Size;
    }
  }
  sizeM1 = size - 1;
  mat = (unsigned char*)memAllocArray(size * size, 1);
  switch (p.type) {
    case clustered:
      buildClustered();
      break;
    case stochasticClustered:
      buildStochasticClustered(std::max(0, std::min(p.dotRadius, size)));
      break;
    default:
      buildDispersed(size / 2, size / 2, 1, size / 2, 1);
      break;
  }

  // Tone correction.
  int black = roundToInt(p.blackThreshold * 255);
  int white = roundToInt(p.whiteThreshold * 255);
  if (white > 255) white = 255;
  int low = black <= 0 ? 1 : black;
  for (int i = 0; i < size * size; ++i) {
    int g = roundToInt(std::pow(mat[i] / 255.0, p.gamma) * 255);
    g = std::max(0, std::min(255, g));  // a negative or odd gamma must not wrap
    mat[i] = (unsigned char)(g < low ? std::min(low, 255) : std::max(0, std::min(g, white)));
  }
}

RasterHalftoneScreen::RasterHalftoneScreen(const RasterHalftoneScreen& o)
    : mat(nullptr), size(o.size), sizeM1(o.sizeM1), log2Size(o.log2Size) {
  mat = (unsigned char*)memAllocArray(size * size, 1);
  memcpy(mat, o.mat, (size_t)size * size);
}

RasterHalftoneScreen::~RasterHalftoneScreen() { free(mat); }

// Ordered dither: each level of the recursion places four values offset times apart.
void RasterHalftoneScreen::buildDispersed(int i, int j, int val, int delta, int offset) {
  if (delta == 0) {
    mat[(i << log2Size) + j] = (unsigned char)(1 + (254 * (val - 1)) / (size * size - 1));
    return;
  }
  int half = delta / 2;
  buildDispersed(i, j, val, half, 4 * offset);
  buildDispersed((i + delta) % size, (j + delta) % size, val + offset, half, 4 * offset);
  buildDispersed((i + delta) % size, j, val + 2 * offset, half, 4 * offset);
  buildDispersed((i + 2 * delta) % size, (j + delta) % size, val + 3 * offset, half, 4 * offset);
}

void RasterHalftoneScreen::buildClustered() {
  int h = size / 2;
  std::vector<double> a((size_t)h * h), b((size_t)h * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < h; ++x) {
      a[y * h + x] = x + y < h - 1 ? (y + 0.5) * (y + 0.5) + (x + 0.5) * (x + 0.5)
                                   : (y + 0.5 - h) * (y + 0.5 - h) + (x + 0.5 - h) * (x + 0.5 - h);
      b[y * h + x] = x < y ? (y + 0.5 - h) * (y + 0.5 - h) + (x + 0.5) * (x + 0.5)
                           : (y + 0.5) * (y + 0.5) + (x + 0.5 - h) * (x + 0.5 - h);
    }
  }
  // Repeatedly taking the largest unassigned value of the left half (first found on ties)
  // is a stable sort of the left half by decreasing value.
  std::vector<int> order((size_t)size * h);
  for (int i = 0; i < size * h; ++i) order[i] = i;
  auto value = [&](int idx) {
    int y = idx / h, x = idx % h;
    return y < h ? a[y * h + x] : b[(y - h) * h + x];
  };
  std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return value(l) > value(r); });
  int denom = 2 * size * h - 1;
  for (int k = 0; k < size * h; ++k) {
    int y = order[k] / h, x = order[k] % h;
    mat[(y << log2Size) + x] = (unsigned char)(1 + (508 * k) / denom);
    int py = y < h ? y + h : y - h;
    mat[(py << log2Size) + x + h] = (unsigned char)(1 + (508 * k + 254) / denom);
  }
}

void RasterHalftoneScreen::buildStochasticClustered(int r) {
  int n = size * size;
  // The generator's state is local: the screen is the same on every build and thread.
  unsigned int state = 123;
  auto draw = [&state]() {
    state = state * 214013u + 2531011u;
    return (int)((state >> 16) & 32767);
  };
  std::vector<int> cellX(n), cellY(n);
  for (int y = 0, i = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x, ++i) {
      cellX[i] = x;
      cellY[i] = y;
    }
  }
  for (int i = 0; i < n; ++i) {
    int j = i + (int)((double)draw() * (n - i) / 32768.0);
    std::swap(cellX[i], cellX[j]);
    std::swap(cellY[i], cellY[j]);
  }

  // Dots: the next unmarked shuffled cell, marking its neighbourhood (xx * yy <= r^2).
  std::vector<unsigned char> marked(n, 0);
  std::vector<int> dotX, dotY;
  for (int i = 0; i < n; ++i) {
    int x = cellX[i], y = cellY[i];
    if (marked[(y << log2Size) + x]) continue;
    dotX.push_back(x);
    dotY.push_back(y);
    for (int yy = 0; yy <= r; ++yy) {
      for (int xx = 0; xx <= r; ++xx) {
        if (xx * yy > r * r) continue;
        int xs[2] = {(x + xx) & sizeM1, (x - xx) & sizeM1};
        int ys[2] = {(y + yy) & sizeM1, (y - yy) & sizeM1};
        for (int sy = 0; sy < 2; ++sy) {
          for (int sx = 0; sx < 2; ++sx) marked[(ys[sy] << log2Size) + xs[sx]] = 1;
        }
      }
    }
  }

  // Every cell belongs to its nearest dot (wrapped distance; the first dot wins ties).
  int dots = (int)dotX.size();
  std::vector<int> owner(n), dist(n);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int best = 0, bestD = -1;
      for (int d = 0; d < dots; ++d) {
        int dx = std::abs(x - dotX[d]), dy = std::abs(y - dotY[d]);
        if (dx > size - dx) dx = size - dx;
        if (dy > size - dy) dy = size - dy;
        int dd = dx * dx + dy * dy;
        if (bestD < 0 || dd < bestD) {
          bestD = dd;
          best = d;
        }
      }
      owner[(y << log2Size) + x] = best;
      dist[(y << log2Size) + x] = bestD;
    }
  }

  // Within a dot, thresholds fall from 255 at its centre to 1 at its farthest cell; cells
  // at equal distance keep their row-by-row order.
  std::vector<std::vector<int>> cells(dots);
  for (int i = 0; i < n; ++i) cells[owner[i]].push_back(i);
  for (int d = 0; d < dots; ++d) {
    std::vector<int>& list = cells[d];
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return dist[a] < dist[b]; });
    int count = (int)list.size();
    for (int k = 0; k < count; ++k) {
      // A dot that owns its own cell alone gets the full threshold, not a division by 0.
      mat[list[k]] = (unsigned char)(count == 1 ? 255 : 255 - (254 * k) / (count - 1));
    }
  }
}

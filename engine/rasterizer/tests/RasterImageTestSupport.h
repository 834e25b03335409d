#pragma once
// Targets and row sources for the image and mask tests of the rasterizer.

#include <cstring>
#include <string>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/Rasterizer.h"

namespace rastertest {

// A target cleared to a background, with the fill colour set.
struct Canvas {
  RasterBitmap bitmap;
  Rasterizer r;
  Canvas(int w, int h, RasterPixelMode mode, bool aa = false, bool alpha = false,
         unsigned char background = 0)
      : bitmap(w, h, 1, mode, alpha, true), r(&bitmap, aa, (const RasterHalftoneParams*)nullptr, nullptr) {
    const RasterPixelColor bg = {background, background, background};
    r.clear(bg);
    const RasterPixelColor white = {255, 255, 255};
    memcpy(r.state->fillColor, white, 3);
  }
  // First component of (x, y).
  int at(int x, int y) const {
    RasterPixelColor c = {0, 0, 0};
    bitmap.getPixel(x, y, c);
    return c[0];
  }
  void rgb(int x, int y, int out[3]) const {
    RasterPixelColor c = {0, 0, 0};
    bitmap.getPixel(x, y, c);
    for (int i = 0; i < 3; ++i) out[i] = c[i];
  }
  // The set pixels (first component not the background) as a picture, one string per row.
  std::vector<std::string> picture(unsigned char background = 0) const {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
      std::string s;
      for (int x = 0; x < bitmap.width; ++x) s += at(x, y) != background ? '#' : '.';
      rows.push_back(s);
    }
    return rows;
  }
};

// A mask given as rows of bytes; counts the calls and can run dry after `rows` rows.
struct MaskRows {
  std::vector<std::vector<unsigned char>> rows;
  int calls = 0;
  int served = 0;
  int dryAfter = -1;
  static bool next(void* data, unsigned char* line) {
    MaskRows* m = (MaskRows*)data;
    ++m->calls;
    if (m->served >= (int)m->rows.size() || (m->dryAfter >= 0 && m->served >= m->dryAfter)) {
      return false;
    }
    const std::vector<unsigned char>& row = m->rows[m->served++];
    memcpy(line, row.data(), row.size());
    return true;
  }
};

// An image given as rows of colour bytes (and optional alpha rows).
struct ImageRows {
  std::vector<std::vector<unsigned char>> color;
  std::vector<std::vector<unsigned char>> alpha;
  int calls = 0;
  int served = 0;
  static bool next(void* data, unsigned char* colorLine, unsigned char* alphaLine) {
    ImageRows* m = (ImageRows*)data;
    ++m->calls;
    if (m->served >= (int)m->color.size()) return false;
    memcpy(colorLine, m->color[m->served].data(), m->color[m->served].size());
    if (alphaLine && !m->alpha.empty()) {
      memcpy(alphaLine, m->alpha[m->served].data(), m->alpha[m->served].size());
    }
    ++m->served;
    return true;
  }
};

// An image of w x h pixels whose pixel (u, v) is (u * 16, v * 16, 128) (or u * 16 + v for
// grey), so that tests can tell which source pixel lands where.
inline ImageRows gradientImage(int w, int h, int comps, bool withAlpha = false) {
  ImageRows img;
  for (int v = 0; v < h; ++v) {
    std::vector<unsigned char> row;
    std::vector<unsigned char> a;
    for (int u = 0; u < w; ++u) {
      if (comps == 1) {
        row.push_back((unsigned char)(u * 16 + v));
      } else {
        row.push_back((unsigned char)(u * 16));
        row.push_back((unsigned char)(v * 16));
        row.push_back(128);
      }
      a.push_back((unsigned char)(u % 2 ? 255 : 0));
    }
    img.color.push_back(row);
    if (withAlpha) img.alpha.push_back(a);
  }
  return img;
}

inline MaskRows fullMask(int w, int h) {
  MaskRows m;
  for (int i = 0; i < h; ++i) m.rows.push_back(std::vector<unsigned char>((size_t)w, 1));
  return m;
}

}  // namespace rastertest

/*
 * Resizes byte masks and images, with the index maps and bit unpacking this needs. scaleMaskPixels
 * checks that two views match and passes its rows, through a callback, to scaleMaskRows, which
 * does the arithmetic. There a side being enlarged is first read through a nearest-pixel map, and
 * the pixels are then gathered into sums, by weighted shares or, for strong reductions, by plain
 * counts. Rows are requested from top to bottom, and each is used up before the next is asked for.
 */
#include "engine/devices/gdiplus/arith/GdiplsMaskMath.h"

#include <algorithm>
#include <vector>

#include "engine/rasterizer/RasterMath.h"

// Needs m of at least 1, or the clamp bounds would cross. With n = 5 and m = 2 the products 0,
// 0.4, 0.8 and 1.2 give 0, 0, 1, 1, and the last entry is set to 1 outright.
void makeIndexMap(int n, int m, int* map) {
  if (n <= 0) return;
  double scale = (double)m / n;
  for (int i = 0; i < n; ++i) map[i] = std::clamp(roundToInt(scale * i), 0, m - 1);
  map[n - 1] = m - 1;
}

void nearestIndexMap(int N, int n, int* map) {
  // The product is formed in 64 bits because i * n can exceed an int. N = 5 and n = 2 give 0, 0,
  // 0, 1, 1.
  for (int i = 0; i < N; ++i) map[i] = (int)std::min<long long>((long long)i * n / N, n - 1);
}

void nearestIndexMapWhenEnlarged(int N, int n, std::vector<int>& map) {
  if (n < N) {
    map.resize(N);
    nearestIndexMap(N, n, map.data());
  }
}

void unpackMaskRow(const unsigned char* bits, int width, unsigned char* out) {
  // x >> 3 picks the byte and x & 7 the bit counted from the high end: pixel 10 is bit 0x20 of
  // byte 1.
  for (int x = 0; x < width; ++x) out[x] = (bits[x >> 3] & (0x80 >> (x & 7))) ? 0xFF : 0x00;
}

int maskValueAt(const GdiplsPixels& mask, int x, int y) {
  const unsigned char* r = mask.row(y);
  if (mask.bitsPerPixel == 1) return (r[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  if (mask.bitsPerPixel == 8) return r[x];
  return 255;
}

namespace {

int channelsOf(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    case 8:
      return 1;
    case 24:
      return 3;
    case 32:
      return 4;
  }
  return 0;
}

// Where source index s of a side of sn pixels lands among dn: one or two destinations with
// weights in 1/1024 that add up to 1024 (reduction), or the nearest-source rule (enlarging).
struct Share {
  int dest[2];
  int weight[2];
  int count;
};

// Needs sn >= dn, so that a source pixel covers at most two destinations. For 3 onto 2 the scale
// is 1.5: pixel 0 goes wholly to 0, pixel 1 splits 512 and 512, and pixel 2 goes wholly to 1.
std::vector<Share> sharesOf(int sn, int dn) {
  std::vector<Share> shares(sn);
  double scale = (double)sn / dn;  // source pixels per destination pixel, >= 1
  for (int s = 0; s < sn; ++s) {
    double start = s / scale, end = (s + 1) / scale;
    int d0 = std::min((int)start, dn - 1);
    double border = d0 + 1;
    Share& sh = shares[s];
    // The second test keeps the last destination from spilling into one past the end.
    if (end <= border || d0 + 1 >= dn) {
      sh = Share{{d0, 0}, {1024, 0}, 1};
    } else {
      double f = (s + 1) - border * scale;  // part of the source pixel past the border
      int right = (int)(f * 1024);
      sh = Share{{d0, d0 + 1}, {1024 - right, right}, 2};
    }
  }
  return shares;
}

// The bytes of source row y, one value per channel (1-bit rows unpacked).
const unsigned char* unpackedRow(const GdiplsPixels& src, int y, std::vector<unsigned char>& buf) {
  if (src.bitsPerPixel != 1) return src.row(y);
  buf.resize(src.width);
  unpackMaskRow(src.row(y), src.width, buf.data());
  return buf.data();
}

}  // namespace

bool scaleMaskPixels(const GdiplsPixels& src, const GdiplsPixels& dst) {
  int ch = channelsOf(src.bitsPerPixel);
  // A depth without a channel count gives 0 and is refused. A 1-bit destination is refused too,
  // because the result is written as whole bytes.
  if (ch == 0 || ch != channelsOf(dst.bitsPerPixel) || dst.bitsPerPixel == 1) return false;
  std::vector<unsigned char> rowBuf;
  // For 1-bit input every call refills the same rowBuf, so a returned row is valid only until the
  // next one is requested.
  return scaleMaskRows(
      src.width, src.height, ch, [&](int y) { return unpackedRow(src, y, rowBuf); }, dst);
}

bool scaleMaskRows(int sw, int sh, int ch, const std::function<const unsigned char*(int)>& sourceRow,
                   const GdiplsPixels& dst) {
  int dw = dst.width, dh = dst.height;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || ch <= 0) return false;

  // An enlarged side is read through the nearest source pixel.
  bool enlargeX = sw < dw, enlargeY = sh < dh;
  std::vector<int> nearX, nearY;
  nearestIndexMapWhenEnlarged(dw, sw, nearX);
  nearestIndexMapWhenEnlarged(dh, sh, nearY);
  int ew = enlargeX ? dw : sw;  // width and height of the pixels actually read
  int eh = enlargeY ? dh : sh;
  auto value = [&](const unsigned char* row, int x, int c) {
    return row[(enlargeX ? nearX[x] : x) * ch + c];
  };

  // Both quotients are whole-number divisions, so an enlarged side counts as 0 and every
  // enlargement takes this branch. 100 x 50 onto 10 x 10 gives 10 * 5 = 50 and stays here; 80 x 80
  // gives 64 and goes to the box average.
  if ((long long)(sw / dw) * (sh / dh) < 64) {
    double xs = (double)ew / dw, ys = (double)eh / dh;
    // The total weight one destination pixel collects, apart from truncation. For 3 x 3 onto 2 x 2
    // it is 1.5 * 1024 * 1.5 = 2304, which equals the shares 1024 + 512 + 512 + 256. Adding half
    // of it before dividing rounds to nearest.
    long long norm = (long long)(xs * 1024 * ys);
    long long half = norm / 2;
    std::vector<Share> cols = sharesOf(ew, dw), rows = sharesOf(eh, dh);
    std::vector<unsigned long long> sums((size_t)dw * dh * ch, 0);
    for (int y = 0; y < eh; ++y) {
      const unsigned char* row = sourceRow(enlargeY ? nearY[y] : y);
      const Share& rs = rows[y];
      for (int x = 0; x < ew; ++x) {
        const Share& cs = cols[x];
        for (int i = 0; i < rs.count; ++i) {
          for (int j = 0; j < cs.count; ++j) {
            // Two weights of up to 1024 multiply to 1024 squared; the shift brings the product
            // back to 1/1024 steps, matching norm.
            unsigned long long w = ((unsigned long long)rs.weight[i] * cs.weight[j]) >> 10;
            if (!w) continue;
            unsigned long long* acc = &sums[((size_t)rs.dest[i] * dw + cs.dest[j]) * ch];
            for (int c = 0; c < ch; ++c) acc[c] += w * value(row, x, c);
          }
        }
      }
    }
    for (int y = 0; y < dh; ++y) {
      unsigned char* out = dst.row(y);
      const unsigned long long* acc = &sums[(size_t)y * dw * ch];
      for (int i = 0; i < dw * ch; ++i) {
        long long v = norm > 0 ? (long long)((acc[i] + half) / norm) : 0;
        out[i] = (unsigned char)std::clamp<long long>(v, 0, 255);
      }
    }
    return true;
  }

  std::vector<int> colMap(ew), rowMap(eh);
  makeIndexMap(ew, dw, colMap.data());
  makeIndexMap(eh, dh, rowMap.data());
  std::vector<int> colCount(dw, 0), rowCount(dh, 0);
  for (int x = 0; x < ew; ++x) ++colCount[colMap[x]];
  for (int y = 0; y < eh; ++y) ++rowCount[rowMap[y]];
  // One row of sums is enough here, unlike above, because rowMap never decreases and each
  // destination row is finished before the next begins.
  std::vector<unsigned long long> sums((size_t)dw * ch, 0);
  for (int y = 0; y < eh; ++y) {
    const unsigned char* row = sourceRow(enlargeY ? nearY[y] : y);
    for (int x = 0; x < ew; ++x) {
      unsigned long long* acc = &sums[(size_t)colMap[x] * ch];
      for (int c = 0; c < ch; ++c) acc[c] += value(row, x, c);
    }
    // The row band of a destination row ends where the next source row maps further on.
    int d = rowMap[y];
    if (y + 1 == eh || rowMap[y + 1] != d) {
      unsigned char* out = dst.row(d);
      for (int x = 0; x < dw; ++x) {
        // The number of source pixels that fell on this destination pixel; a count of zero writes
        // 0 instead of dividing by it.
        unsigned long long n = (unsigned long long)colCount[x] * rowCount[d];
        for (int c = 0; c < ch; ++c) out[x * ch + c] = n ? (unsigned char)(sums[(size_t)x * ch + c] / n) : 0;
      }
      std::fill(sums.begin(), sums.end(), 0);
    }
  }
  return true;
}

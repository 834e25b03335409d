/*
 * Turns a mask into 8-bit coverage by summing source pixels per output column until a band of
 * factor rows is full, then dividing by the block area into row. init must succeed before any
 * feeding, finishBand flushes a short last band, and downscaleMaskStream drives both from a
 * MaskRowReader. The next band overwrites row, so it has to be copied as soon as a feed returns
 * true.
 */
#include "engine/devices/gdiplus/arith/MaskDownscaler.h"

#include <cstring>
#include <vector>

#include "engine/core/stream/Stream.h"
#include "engine/devices/gdiplus/arith/MaskRowReader.h"

MaskDownscaler::MaskDownscaler()
    : rowsInBand(0),
      bitsInRow(0),
      width(0),
      height(0),
      factor(0),
      sums(nullptr),
      row(nullptr),
      outWidth(0),
      outHeight(0),
      rowStride(0),
      values(false) {}

MaskDownscaler::~MaskDownscaler() { release(); }

void MaskDownscaler::release() {
  delete[] sums;
  delete[] row;
  sums = nullptr;
  row = nullptr;
}

bool MaskDownscaler::init(int c, int w, int h) {
  release();
  if (c <= 0 || w <= 0 || h <= 0) return false;
  factor = c;
  width = w;
  height = h;
  outWidth = (int)(((long long)w + c - 1) / c);
  outHeight = (int)(((long long)h + c - 1) / c);
  rowStride = (outWidth + 3) & ~3;
  sums = new unsigned int[outWidth]();
  row = new unsigned char[rowStride]();
  rowsInBand = 0;
  bitsInRow = 0;
  values = false;
  return true;
}

void MaskDownscaler::closeBand(int rows) {
  // A short last band is divided by the rows it holds, so it does not fade: at factor 12, three
  // full rows give 36 * 255 / 36 = 255.
  unsigned long long area = (unsigned long long)factor * rows;
  // Sums of bits count coverage in pixels, sums of values already in 0..255 steps.
  unsigned long long scale = values ? 1 : 255;
  for (int j = 0; j < outWidth; ++j) row[j] = (unsigned char)((unsigned long long)sums[j] * scale / area);
  memset(sums, 0, sizeof(unsigned int) * outWidth);
  rowsInBand = 0;
}

bool MaskDownscaler::feedBit(int bit) {
  if (bit) ++sums[bitsInRow / factor];
  if (++bitsInRow < width) return false;
  bitsInRow = 0;
  if (++rowsInBand < factor) return false;
  closeBand(factor);
  return true;
}

bool MaskDownscaler::feedRow(const unsigned char* bytes, int byteCount) {
  int rowBytes = (width + 7) / 8;
  int n = byteCount < rowBytes ? byteCount : rowBytes;
  if (factor % 8 == 0) {
    // Each byte falls inside one block here: at factor 16 perSum is 2, so bytes 0 and 1 both add
    // to sums[0].
    int perSum = factor / 8;
    for (int i = 0; i < n; ++i) sums[i / perSum] += __builtin_popcount(bytes[i]);
    if (++rowsInBand < factor) return false;
    closeBand(factor);
    return true;
  }
  bool closed = false;
  for (int x = 0; x < width; ++x) {
    // Bits that a short row lacks are fed as 0, because feedBit ends a row only after width bits.
    int bit = (x >> 3) < n ? (bytes[x >> 3] >> (7 - (x & 7))) & 1 : 0;
    closed |= feedBit(bit);
  }
  return closed;
}

bool MaskDownscaler::feedValueRow(const unsigned char* v, int count) {
  values = true;
  int n = count < width ? count : width;
  for (int x = 0; x < n; ++x) sums[x / factor] += v[x];
  if (++rowsInBand < factor) return false;
  closeBand(factor);
  return true;
}

bool MaskDownscaler::finishBand() {
  if (rowsInBand == 0) return false;
  closeBand(rowsInBand);
  return true;
}

int MaskDownscaler::chooseFactor(int width, int height) {
  // Steps of 8 keep feedRow on its whole-byte path. For 40000 x 30000, 8 gives 5000 x 3750, over
  // the limit, and 16 gives 2500 x 1875, which fits.
  for (unsigned long long c = 8;; c += 8) {
    unsigned long long cols = ((unsigned long long)width + c - 1) / c;
    if (((unsigned long long)height + c - 1) * cols / c <= 8388608ULL) return (int)c;
  }
}

void downscaleMaskStream(Stream* str, int bits, bool valuesMeanOpacity, MaskDownscaler& ds,
                         const GdiplsPixels& out) {
  MaskRowReader reader(str, ds.width, bits, valuesMeanOpacity);
  std::vector<unsigned char> line(reader.rowBytes());
  int outRow = 0;
  for (int y = 0; y < ds.height; ++y) {
    // A row the stream lacks arrives as zeros and is still fed, so that the band's row count stays
    // right.
    reader.next(line.data());
    bool done = bits == 1 ? ds.feedRow(line.data(), (int)line.size())
                          : ds.feedValueRow(line.data(), (int)line.size());
    if (done && outRow < out.height) memcpy(out.row(outRow++), ds.row, ds.outWidth);
  }
  if (ds.finishBand() && outRow < out.height) memcpy(out.row(outRow++), ds.row, ds.outWidth);
  reader.close();
}

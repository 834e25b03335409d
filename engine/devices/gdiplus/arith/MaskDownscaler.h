#pragma once
// Reduces a 1-bit mask by an integer factor c into 8-bit coverage: each output pixel is the
// share of set bits among the c x c source pixels it covers. Rows are fed one at a time, so a
// mask far too large for one bitmap never has to be held whole.

#include "engine/devices/gdiplus/arith/GdiplsPixels.h"

class Stream;

class MaskDownscaler {
public:
  int rowsInBand;  // source rows accumulated in the current band
  int bitsInRow;   // bits fed in the current source row (bit by bit)
  int width;
  int height;
  int factor;
  unsigned int* sums;  // one per output column
  unsigned char* row;  // the output row completed last
  int outWidth;
  int outHeight;
  int rowStride;  // outWidth rounded up to a multiple of 4

  MaskDownscaler();
  ~MaskDownscaler();
  MaskDownscaler(const MaskDownscaler&) = delete;
  MaskDownscaler& operator=(const MaskDownscaler&) = delete;

  // False for sizes or a factor that give no output.
  bool init(int factor, int width, int height);
  // One source row of (width + 7) / 8 bytes; true when it completed an output row into `row`.
  // Factors that are multiples of 8 count whole bytes (bits past the width in the last byte
  // included); other factors feed bit by bit.
  bool feedRow(const unsigned char* bytes, int byteCount);
  bool feedBit(int bit);
  // One source row of 8-bit values (at most width of them); true when it completed an output
  // row, each output byte the average of the values it covers.
  bool feedValueRow(const unsigned char* values, int count);
  // After the last source row: the output row of a band that holds fewer than `factor` rows
  // (false when the band is empty).
  bool finishBand();
  void release();

  // The first of 8, 16, 24, ... whose output stays within 8 M pixels.
  static int chooseFactor(int width, int height);

private:
  bool values;  // fed 8-bit values rather than bits
  void closeBand(int rows);
};

// Reduces a mask stream of `bits` per sample (read from its start, inverted unless its values
// already mean opacity) into out, a view of outWidth x outHeight bytes. Rows the stream does not
// deliver count as empty.
void downscaleMaskStream(Stream* str, int bits, bool valuesMeanOpacity, MaskDownscaler& ds,
                         const GdiplsPixels& out);

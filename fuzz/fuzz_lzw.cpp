// LZWDecode with both EarlyChange values and the predictors.
#include "engine/core/filters/LZWStream.h"
#include "fuzz/FuzzStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The value 1, no prediction, fills three of the eight slots; 2 is the TIFF predictor and 10
  // upwards are the PNG ones.
  static const int predictors[] = {1, 1, 1, 2, 10, 12, 14, 15};
  int predictor = predictors[data[0] & 7];
  int early = (data[0] >> 3) & 1;
  int columns = 1 + data[1] % 40;
  int colors = 1 + (data[2] & 3);
  static const int bits[] = {1, 2, 4, 8, 16, 8, 3, 8};
  int bpc = bits[(data[2] >> 2) & 7];
  // The first byte's top bit becomes bit 8, giving a mode from 0 to 511.
  unsigned mode = data[3] | ((data[0] & 0x80u) << 1);
  LZWStream lzw(fuzzMemStream(data + 4, size - 4), predictor, columns, colors, bpc, early);
  fuzzDrain(&lzw, mode);
  return 0;
}

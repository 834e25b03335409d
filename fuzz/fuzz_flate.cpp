// FlateDecode with and without predictors, over plain and embedded (inline-image) sources.
#include "engine/core/stream/EmbedStream.h"
#include "engine/core/filters/FlateStream.h"
#include "fuzz/FuzzStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Header: predictor selector, columns, colors and bits, read mode.
  static const int predictors[] = {1, 1, 2, 10, 11, 12, 13, 14, 15, 3};
  int predictor = predictors[data[0] % 10];
  int columns = 1 + data[1] % 64;
  int colors = 1 + (data[2] & 7);
  static const int bits[] = {1, 2, 4, 8, 16, 8, 5, 12};
  int bpc = bits[(data[2] >> 3) & 7];
  unsigned mode = data[3] | ((data[0] & 0x80u) << 1);
  Stream* base = fuzzMemStream(data + 4, size - 4);
  if (data[2] & 0x80) {
    base->reset();
    FlateStream inlined(new EmbedStream(base, nullptr, (data[1] & 0x80) != 0, (int)size / 2), predictor,
                        columns, colors, bpc);
    fuzzDrain(&inlined, mode);
    delete base;
    return 0;
  }
  FlateStream flate(base, predictor, columns, colors, bpc);
  fuzzDrain(&flate, mode);
  return 0;
}

// CCITTFaxDecode: the first four bytes pick K, the flags, Columns and Rows (now and then a
// huge Columns, which must cost only what the data holds) and the read mode.
#include "engine/core/filters/ccitt/CCITTFaxStream.h"
#include "fuzz/FuzzStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static const int ks[] = {-1, 0, 1, 4};
  int k = ks[data[0] & 3];
  bool endOfLine = data[0] & 4, byteAlign = data[0] & 8, endOfBlock = !(data[0] & 16), black = data[0] & 32;
  int columns = (data[1] << 4 | (data[2] >> 4)) - 16;  // -16 .. 4079
  if ((data[0] & 0xC0) == 0xC0) columns = 0x7FFFFFFF;
  int rows = data[2] & 15;
  unsigned mode = data[3] | ((data[0] & 0x40u) << 2);
  CCITTFaxStream fax(fuzzMemStream(data + 4, size - 4), k, endOfLine, byteAlign, columns, rows, endOfBlock,
                     black);
  // A huge row is read in part only; the limit keeps each input quick.
  fuzzDrain(&fax, mode, columns > 100000 ? 1 << 16 : 1 << 22);
  return 0;
}

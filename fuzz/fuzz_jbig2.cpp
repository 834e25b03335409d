// JBIG2Decode: segment headers, every region and dictionary kind, Huffman, MMR and arithmetic
// data. The first byte picks how the rest splits into a globals stream and the page stream and
// how the result is read.
#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2Stream.h"
#include "fuzz/FuzzStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Bitmaps up to the format's limit (2 GB) would only measure the fuzzer's memory and time
  // budgets; a megabyte (eight million pixels) reaches every code path.
  JBIG2Bitmap::setByteLimit(1 << 20);
  unsigned mode = data[0];
  size_t globalsSize = 0;
  if (mode & 1) globalsSize = ((size_t)data[1] << 8 | data[2]);
  data += 3;
  size -= 3;
  if (globalsSize > size) globalsSize = size;
  PdfObject globals;
  if (mode & 1)
    globals.makeStream(fuzzMemStream(data, globalsSize));
  else
    globals.makeNull();
  JBIG2Stream stream(fuzzMemStream(data + globalsSize, size - globalsSize), &globals);
  globals.release();
  fuzzDrain(&stream, mode >> 1);
  return 0;
}

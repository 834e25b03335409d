// DCTDecode: JPEG headers and entropy data, plain and embedded (byte-wise) sources.
#include "engine/core/filters/dct/DCTStream.h"
#include "engine/core/stream/EmbedStream.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "fuzz/FuzzStreamReader.h"

// Decodes what follows a two-byte header as JPEG by one of three routes: drained through an
// EmbedStream, read pixel by pixel, or drained directly. Bit 0x40 is tested first, so it overrides
// 0x20.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Gives -1, 0 or 1: for 0x41, 65 % 3 is 2, so 1.
  int colorTransform = (int)(data[0] % 3) - 1;
  unsigned mode = data[1] | ((data[0] & 0x80u) << 1);
  Stream* base = fuzzMemStream(data + 2, size - 2);
  if (data[0] & 0x40) {
    base->reset();
    DCTStream inlined(new EmbedStream(base, nullptr, false, 0), colorTransform);
    fuzzDrain(&inlined, mode);
    delete base;
    return 0;
  }
  DCTStream dct(base, colorTransform);
  if (data[0] & 0x20) {
    dct.reset();
    // Adding 1 keeps this argument within 1 to 256, never zero.
    ImageSampleReader reader(&dct, 1 + data[1], 3, 8);
    unsigned char pixel[3];
    for (int i = 0; i < 1 << 20 && reader.nextPixel(pixel); ++i) {
    }
    return 0;
  }
  fuzzDrain(&dct, mode);
  return 0;
}

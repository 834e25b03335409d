// JPXDecode: JP2 files and bare codestreams through OpenJPEG, the image-information query
// over the boxes (channel definitions included), the opacity view, and the inline (embedded)
// source that reads as empty. The first byte picks the way of reading.
#include "engine/core/filters/jpx/JPXStream.h"
#include "engine/core/stream/EmbedStream.h"
#include "fuzz/FuzzStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Large images are refused as a document's would be, only sooner, to keep runs quick.
  JPXStream::imageBudget = 8 << 20;
  unsigned mode = data[1] | ((data[0] & 0x80u) << 1);
  Stream* base = fuzzMemStream(data + 2, size - 2);
  if (data[0] & 0x40) {
    base->reset();
    JPXStream inlined(new EmbedStream(base, nullptr, false, 0));
    fuzzDrain(&inlined, mode);
    delete base;
    return 0;
  }
  JPXStream jpx(base);
  int bits = 0;
  StreamColorMode colorMode = streamColorModeNone;
  jpx.queryImageInfo(&bits, &colorMode);
  if (data[0] & 0x20) {
    // Only the query, as a dictionary without BitsPerComponent asks it.
    return 0;
  }
  // The soft-mask road reads the opacity channel alone.
  if (data[0] & 0x10) jpx.selectOpacity();
  fuzzDrain(&jpx, mode);
  return 0;
}

// The two ASCII filters, ASCIIHexDecode and ASCII85Decode.
#include "engine/core/filters/ASCII85Stream.h"
#include "engine/core/filters/ASCIIHexStream.h"
#include "fuzz/FuzzStreamReader.h"

// The first byte picks the filter and the read mode; fuzzDrain then reads the remaining bytes
// through that filter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The top bit lands twice: 0x81 gives 0x40 | 0x100 = 0x140.
  unsigned mode = data[0] >> 1 | ((data[0] & 0x80u) << 1);
  Stream* base = fuzzMemStream(data + 1, size - 1);
  if (data[0] & 1) {
    ASCII85Stream a85(base);
    fuzzDrain(&a85, mode);
  } else {
    ASCIIHexStream ahx(base);
    fuzzDrain(&ahx, mode);
  }
  return 0;
}

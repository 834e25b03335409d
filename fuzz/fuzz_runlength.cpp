// RunLengthDecode.
#include "engine/core/filters/RunLengthStream.h"
#include "fuzz/FuzzStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  RunLengthStream rl(fuzzMemStream(data + 1, size - 1));
  // The first byte's top bit is copied into bit 8, so 0x85 passes 0x185 while 0x05 passes 5.
  fuzzDrain(&rl, data[0] | ((data[0] & 0x80u) << 1));
  return 0;
}

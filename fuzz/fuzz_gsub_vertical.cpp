// A font's vertical substitutions: the GSUB feature, lookup, extension and coverage tables.
#include <cstddef>
#include <cstdint>

#include "engine/content/fontfile/SfntVerticalSubstitution.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  SfntVerticalSubstitution s;
  s.read(data, size);
  unsigned sum = 0;
  for (int gid = 0; gid < 256; ++gid) sum += (unsigned)s.substitute(gid);
  sum += (unsigned)s.substitute(65535);
  return (int)(sum & 0);
}

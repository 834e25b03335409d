#pragma once
// The number of bits that numbers one of count things (symbol IDs, patterns): the smallest n
// with 2^n >= count, at most 32.
#include <cstdint>

inline unsigned jbig2BitsFor(uint32_t count) {
  unsigned bits = 0;
  while (bits < 32 && (1ULL << bits) < count) ++bits;
  return bits;
}

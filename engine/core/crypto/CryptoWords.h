#pragma once
// Word arithmetic the block ciphers and hashes share: rotations and big-endian loads and stores.
#include <cstdint>

namespace cryptowords {

constexpr uint32_t rotr32(uint32_t x, int n) { return n == 0 ? x : (x >> n) | (x << (32 - n)); }
// n is 1 to 63.
constexpr uint64_t rotr64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

inline uint32_t loadBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint64_t loadBE64(const uint8_t* p) { return uint64_t(loadBE32(p)) << 32 | loadBE32(p + 4); }

inline void storeBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline void storeBE64(uint8_t* p, uint64_t v) {
  storeBE32(p, uint32_t(v >> 32));
  storeBE32(p + 4, uint32_t(v));
}

}  // namespace cryptowords

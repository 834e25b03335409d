/*
 * Takes values off a byte stream most significant bit first, keeping the unread low bits of the
 * last byte buffered between calls.
 */
#include "engine/content/shading/ShadingBitReader.h"

#include "engine/core/stream/Stream.h"

bool ShadingBitReader::readBits(int n, unsigned* value) {
  if (n <= 0 || n > 32) return false;
  unsigned long long result;
  if (bitsLeft >= n) {
    result = (buffer >> (bitsLeft - n)) & ((1ULL << n) - 1);
    bitsLeft -= n;
    *value = (unsigned)result;
    return true;
  }
  result = bitsLeft > 0 ? (buffer & ((1u << bitsLeft) - 1)) : 0;
  int need = n - bitsLeft;
  bitsLeft = 0;
  while (need > 0) {
    int c = stream->readChar();
    if (c < 0) {
      bitsLeft = 0;
      return false;
    }
    if (need >= 8) {
      result = (result << 8) | (unsigned)c;
      need -= 8;
    } else {
      // With need 3 and byte 0xB4, the bits 101 finish the value and the other five wait in the
      // buffer.
      buffer = (unsigned)c;
      bitsLeft = 8 - need;
      result = (result << need) | ((unsigned)c >> bitsLeft);
      need = 0;
    }
  }
  *value = (unsigned)result;
  return true;
}

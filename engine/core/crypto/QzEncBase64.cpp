// Base64 text (standard alphabet, "=" padding, no line breaks) both ways.
#include "engine/core/crypto/QzEncLib.h"

#include <climits>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
  int8_t value[256];
};

constexpr DecodeTable makeDecodeTable() {
  DecodeTable t{};
  for (int i = 0; i < 256; ++i) t.value[i] = -1;
  for (int i = 0; i < 64; ++i) t.value[uint8_t(kAlphabet[i])] = int8_t(i);
  return t;
}

constexpr DecodeTable kDecode = makeDecodeTable();

// Allocation of a size computed in 64 bits: a size that does not fit an int is an
// invalid allocation size rather than a silently wrapped small buffer.
void* allocZeroed(int64_t size) {
  void* block = QzEncAlloc(size > INT_MAX ? -1 : int(size));
  if (block) std::memset(block, 0, size_t(size));
  return block;
}

}  // namespace

char* QzEncBase64Encode(const uint8_t* data, int length) {
  if (length < 0) QzEncAlloc(-1);  // fatal: a negative length is a caller's invalid size
  char* text = static_cast<char*>(allocZeroed(int64_t(length) * 4 / 3 + 10));
  char* out = text;
  int i = 0;
  for (; length - i >= 3; i += 3) {
    const uint32_t group = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = kAlphabet[(group >> 6) & 63];
    *out++ = kAlphabet[group & 63];
  }
  if (length - i == 1) {
    const uint32_t group = uint32_t(data[i]) << 16;
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = '=';
    *out++ = '=';
  } else if (length - i == 2) {
    const uint32_t group = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8;
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = kAlphabet[(group >> 6) & 63];
    *out++ = '=';
  }
  *out = '\0';
  return text;
}

int QzEncBase64DecodeInto(const char* text, uint8_t* output, int capacity) {
  if (!text || !output || capacity < 0) capacity = 0;
  int written = 0;
  int position = 0;  // symbols taken in the current group of four
  uint32_t previous = 0;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); p && *p; ++p) {
    const int v = kDecode.value[*p];
    if (v < 0) continue;  // "=", white space, line breaks and bytes of 0x80 and above
    uint8_t byte = 0;
    bool complete = true;
    switch (position) {
      case 0:
        complete = false;
        break;
      case 1:
        byte = uint8_t(previous << 2 | uint32_t(v) >> 4);
        break;
      case 2:
        byte = uint8_t((previous & 15) << 4 | uint32_t(v) >> 2);
        break;
      default:
        byte = uint8_t((previous & 3) << 6 | uint32_t(v));
        break;
    }
    if (complete && written < capacity) output[written++] = byte;
    previous = uint32_t(v);
    position = (position + 1) & 3;
  }
  return written;
}

uint8_t* QzEncBase64Decode(const char* text, int* outLength) {
  const size_t textLength = text ? std::strlen(text) : 0;
  // At most 3 bytes per 4 symbols and 2 for a trailing partial group: the buffer always
  // keeps at least one zero byte after the decoded bytes.
  const int64_t size = int64_t(textLength / 4) * 3 + 3;
  uint8_t* buffer = static_cast<uint8_t*>(allocZeroed(size));
  const int count = QzEncBase64DecodeInto(text, buffer, int(size - 1));
  if (outLength) *outLength = count;
  return buffer;
}

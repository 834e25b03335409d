// Hexadecimal text both ways.
#include "engine/core/crypto/QzEncLib.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

char* QzEncHexEncode(const uint8_t* data, int length) {
  // 2 * length + 1 must stay a positive int.
  if (length < 0 || (length & 0x40000000)) QzEncAlloc(-1);  // fatal
  static const char digits[] = "0123456789ABCDEF";
  char* text = static_cast<char*>(QzEncAlloc(2 * length + 1));
  for (int i = 0; i < length; ++i) {
    text[2 * i] = digits[data[i] >> 4];
    text[2 * i + 1] = digits[data[i] & 15];
  }
  text[2 * length] = '\0';
  return text;
}

uint8_t* QzEncHexDecode(const char* text, int* outLength) {
  int dummy;
  int& result = outLength ? *outLength : dummy;
  result = 0;
  if (!text) return nullptr;

  // Sized at half the whole text: a byte takes two digits whatever else is skipped.
  const size_t textLength = std::strlen(text);
  if (textLength / 2 > size_t(0x7fffffff)) {
    result = -1;
    return nullptr;
  }
  uint8_t* buffer = static_cast<uint8_t*>(QzEncAlloc(int(textLength / 2)));

  const char* p = text;
  while (isSpace(*p)) ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;

  // White space between digits is skipped too (a trailing line break or "4A 5B" read as
  // digits would otherwise turn into a wrong count or a stray zero nibble).
  int count = 0;
  int high = -1;
  for (; *p; ++p) {
    const int v = digitValue(*p);
    if (v < 0) {
      if (isSpace(*p)) continue;
      std::free(buffer);
      result = -1;
      return nullptr;
    }
    if (high < 0) {
      high = v;
    } else {
      buffer[count++] = uint8_t(high << 4 | v);
      high = -1;
    }
  }
  if (high >= 0) {
    std::free(buffer);
    result = -2;
    return nullptr;
  }
  if (count == 0) {
    std::free(buffer);
    return nullptr;
  }
  // Shrink to the exact count; if the system keeps the larger block, that one is fine.
  if (void* exact = std::realloc(buffer, size_t(count))) buffer = static_cast<uint8_t*>(exact);
  result = count;
  return buffer;
}

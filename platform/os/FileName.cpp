/*
 * Converts file names between UTF-8 bytes and UTF-16 units, one unit at a time, without joining
 * surrogate pairs. Decoding accepts any bytes and reports only whether the text fitted.
 */
#include "platform/os/FileName.h"

namespace {
bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }
}  // namespace

int decodeUtf8FileName(const char* text, wchar_t* out, int capacity, bool* complete) {
  const unsigned char* p = (const unsigned char*)(text ? text : "");
  int n = 0;
  while (*p && n < capacity) {
    unsigned c = p[0];
    // Overlong forms are not decoded: C0 80 would smuggle a NUL into the name (cutting it
    // short) and C0 AF a '/' past any check made on the bytes.
    if ((c & 0xE0) == 0xC0 && isContinuation(p[1])) {
      // Example: C3 A9 gives (3 << 6) | 0x29 = 0xE9; C0 AF gives 0x2F, below 0x80, and falls
      // through to be stored as two separate units.
      unsigned u = ((c & 0x1F) << 6) | (p[1] & 0x3F);
      if (u >= 0x80) {
        out[n++] = (wchar_t)u;
        p += 2;
        continue;
      }
    } else if ((c & 0xF0) == 0xE0 && isContinuation(p[1]) && isContinuation(p[2])) {
      unsigned u = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      if (u >= 0x800) {
        out[n++] = (wchar_t)u;
        p += 3;
        continue;
      }
    }
    out[n++] = (wchar_t)c;
    p += 1;
  }
  out[n] = 0;
  if (complete) *complete = *p == 0;
  return n;
}

int encodeUtf8FileName(const wchar_t* units, int count, char* buffer, int size) {
  if (size < 1) return -1;
  int out = 0;
  for (int i = 0; i < count; ++i) {
    unsigned u = units[i];
    int need = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    // Using >= keeps a byte for the NUL: a three-byte unit needs size 4.
    if (out + need >= size) {
      buffer[0] = '\0';
      return -1;
    }
    if (need == 1) {
      buffer[out++] = (char)u;
    } else if (need == 2) {
      buffer[out++] = (char)(0xC0 | (u >> 6));
      buffer[out++] = (char)(0x80 | (u & 0x3F));
    } else {
      buffer[out++] = (char)(0xE0 | (u >> 12));
      buffer[out++] = (char)(0x80 | ((u >> 6) & 0x3F));
      buffer[out++] = (char)(0x80 | (u & 0x3F));
    }
  }
  buffer[out] = '\0';
  return out;
}

#include "platform/os/FileName.h"

namespace {
bool isContinuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}
}  // namespace

int decodeUtf8FileName(const char* text, wchar_t* out, int capacity, bool* complete) {
  const unsigned char* p = (const unsigned char*)(text ? text : "");
  int n = 0;
  while (*p && n < capacity) {
    unsigned c = p[0];
    // Overlong forms are not decoded: C0 80 would smuggle a NUL into the name (cutting it
    // short) and C0 AF a '/' past any check made on the bytes.
    if ((c & 0xE0) == 0xC0 && isContinuation(p[1])) {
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

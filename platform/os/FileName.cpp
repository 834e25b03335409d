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
    unsigned char c = p[0];
    if ((c & 0xE0) == 0xC0 && isContinuation(p[1])) {
      out[n++] = (wchar_t)(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if ((c & 0xF0) == 0xE0 && isContinuation(p[1]) && isContinuation(p[2])) {
      out[n++] = (wchar_t)(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    } else {
      out[n++] = (wchar_t)c;
      p += 1;
    }
  }
  out[n] = 0;
  if (complete) *complete = *p == 0;
  return n;
}

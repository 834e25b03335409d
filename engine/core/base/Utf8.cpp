#include "engine/core/base/Utf8.h"

int encodeUtf8(unsigned u, char* out) {
  if (u < 0x80) {
    out[0] = (char)u;
    return 1;
  }
  if (u < 0x800) {
    out[0] = (char)(0xC0 | (u >> 6));
    out[1] = (char)(0x80 | (u & 0x3F));
    return 2;
  }
  if (u < 0x10000) {
    out[0] = (char)(0xE0 | (u >> 12));
    out[1] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[2] = (char)(0x80 | (u & 0x3F));
    return 3;
  }
  if (u <= 0x10FFFF) {
    out[0] = (char)(0xF0 | (u >> 18));
    out[1] = (char)(0x80 | ((u >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[3] = (char)(0x80 | (u & 0x3F));
    return 4;
  }
  return 0;
}

void appendUtf8(std::string& out, unsigned u) {
  char bytes[utf8MaxBytes];
  out.append(bytes, (size_t)encodeUtf8(u, bytes));
}

std::string utf8OfWide(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned c = (unsigned)text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && (unsigned)text[i + 1] >= 0xDC00 &&
        (unsigned)text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned)text[i + 1] - 0xDC00);
      ++i;
    } else if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

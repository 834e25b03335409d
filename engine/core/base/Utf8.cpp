/*
 * Converts between code points, wide text and UTF-8. Encoding goes through one function that picks
 * the length by range, and the wide-text encoder joins surrogate pairs before calling it. Decoding
 * checks the lead byte and its continuation bytes together and splits large code points into pairs
 * again.
 */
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
    // For U+20AC the three bytes are E2 82 AC: the top 4 bits, the middle 6 and the low 6.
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
    // Where wchar_t is signed and 32 bits wide, a negative unit becomes a value past U+10FFFF here
    // and so ends as U+FFFD.
    unsigned c = (unsigned)text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && (unsigned)text[i + 1] >= 0xDC00 &&
        (unsigned)text[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned)text[i + 1] - 0xDC00);
      ++i;
    } else if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::wstring utf16OfUtf8(std::string_view bytes) {
  std::wstring out;
  size_t i = 0;
  auto continuation = [&](size_t k) { return k < bytes.size() && ((unsigned char)bytes[k] & 0xC0) == 0x80; };
  while (i < bytes.size() && bytes[i] != '\0') {
    const unsigned b = (unsigned char)bytes[i];
    unsigned code = 0xFFFD;
    // A byte that starts no accepted sequence advances by one, so decoding resumes at the very
    // next byte.
    size_t length = 1;
    if (b < 0x80) {
      code = b;
    } else if (b >= 0xC2 && b < 0xE0 && continuation(i + 1)) {
      code = ((b & 0x1Fu) << 6) | ((unsigned char)bytes[i + 1] & 0x3Fu);
      length = 2;
    } else if (b >= 0xE0 && b < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
      code = ((b & 0x0Fu) << 12) | (((unsigned char)bytes[i + 1] & 0x3Fu) << 6) |
             ((unsigned char)bytes[i + 2] & 0x3Fu);
      length = 3;
      if (code < 0x800 || (code >= 0xD800 && code < 0xE000)) code = 0xFFFD;  // overlong or a surrogate
    } else if (b >= 0xF0 && b < 0xF5 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
      code = ((b & 0x07u) << 18) | (((unsigned char)bytes[i + 1] & 0x3Fu) << 12) |
             (((unsigned char)bytes[i + 2] & 0x3Fu) << 6) | ((unsigned char)bytes[i + 3] & 0x3Fu);
      length = 4;
      if (code < 0x10000 || code > 0x10FFFF) code = 0xFFFD;
    }
    if (code >= 0x10000) {
      out += (wchar_t)(0xD800 + ((code - 0x10000) >> 10));
      out += (wchar_t)(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += (wchar_t)code;
    }
    i += length;
  }
  return out;
}

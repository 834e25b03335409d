/*
 * Converts names and values between PDF text strings, wide text, UTF-16BE bytes and UTF-8.
 * Everything passes through a list of UTF-16 units made by unitsOf, so the result is the same
 * whether wchar_t has 16 or 32 bits. Null text gives no units.
 */
#include "forms/FormText.h"

#include <memory>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"

namespace {

// The UTF-16 units of wide text: a 32-bit wchar_t may hold a whole code point.
void unitsOf(const wchar_t* text, std::vector<unsigned>* out) {
  for (const wchar_t* p = text; p && *p; ++p) {
    unsigned c = (unsigned)*p;
    // Beyond the last code point, so it cannot be split into a pair; U+FFFD takes its place.
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c > 0xFFFF) {
      // U+1F600 leaves 0xF600 here, which gives the units D83D and DE00.
      c -= 0x10000;
      out->push_back(0xD800 + (c >> 10));
      out->push_back(0xDC00 + (c & 0x3FF));
    } else {
      out->push_back(c);
    }
  }
}

void appendUtf8(std::string* out, unsigned c) {
  if (c < 0x80) {
    *out += (char)c;
  } else if (c < 0x800) {
    *out += (char)(0xC0 | (c >> 6));
    *out += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += (char)(0xE0 | (c >> 12));
    *out += (char)(0x80 | ((c >> 6) & 0x3F));
    *out += (char)(0x80 | (c & 0x3F));
  } else {
    *out += (char)(0xF0 | (c >> 18));
    *out += (char)(0x80 | ((c >> 12) & 0x3F));
    *out += (char)(0x80 | ((c >> 6) & 0x3F));
    *out += (char)(0x80 | (c & 0x3F));
  }
}

std::string unitsToUtf8(const std::vector<unsigned>& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    unsigned c = units[i];
    // The bound on i + 1 keeps a high surrogate at the very end from reading past the list; it
    // falls to the next branch as unpaired.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      // D83D DE00 joins to 0x1F600 again, and the extra step of i skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    appendUtf8(&out, c);
  }
  return out;
}

}  // namespace

wchar_t* pdfTextToWideCopy(const ByteString* text) { return pdfTextToNewWide(text); }

int appendPartialName(std::string* out, const ByteString* pdfText) {
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(pdfText));
  std::vector<unsigned> units;
  unitsOf(wide.get(), &units);
  for (unsigned u : units) {
    *out += (char)(u >> 8);
    *out += (char)(u & 0xFF);
  }
  // Counts units, not bytes: a character outside the BMP adds 2 here and four bytes to out.
  return (int)units.size();
}

std::string fullNameOfWide(const wchar_t* text) {
  std::string out("\xFE\xFF", 2);
  std::vector<unsigned> units;
  unitsOf(text, &units);
  for (unsigned u : units) {
    out += (char)(u >> 8);
    out += (char)(u & 0xFF);
  }
  return out;
}

std::string pdfTextToUtf8(const ByteString* text) {
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(text));
  return wideToUtf8(wide.get());
}

std::string wideToUtf8(const wchar_t* text) {
  std::vector<unsigned> units;
  unitsOf(text, &units);
  return unitsToUtf8(units);
}

/*
 * Bytes pass through a window between at and end: peek refills it when it is empty, and take steps
 * past one byte. getToken reads over that path across any number of refills, while
 * readPlainCidEntry parses inside the current window and can leave an entry for getToken to read.
 * A file source lends its own buffer as the window; other sources are copied into gathered. The
 * number readers further down work on text already in memory and share one table of hex digits.
 */
#include "engine/content/function/PostScriptTokenizer.h"

#include <cstdio>

#include "engine/content/fontfile/PostScriptChars.h"

namespace {

bool psIsSpace(int c) { return c >= 0 && isPostScriptSpace((unsigned char)c); }

// The end of input (-1) is not regular, which stops the run loop in getToken.
bool psIsRegular(int c) { return c >= 0 && !endsPostScriptToken((unsigned char)c); }

struct HexDigits {
  signed char of[256] = {};
  constexpr HexDigits() {
    for (int c = 0; c < 256; ++c) of[c] = -1;
    for (int i = 0; i < 10; ++i) of['0' + i] = (signed char)i;
    for (int i = 0; i < 6; ++i) of['A' + i] = of['a' + i] = (signed char)(10 + i);
  }
};
constexpr HexDigits hexDigits;

// c is a byte (0..255).
int hexValue(int c) { return hexDigits.of[c]; }

}  // namespace

// A getChar equal to FileCharSource::next marks source as a FileCharSource, so the two must be
// passed together. Equal null pointers make an empty window, which the first peek fills.
PostScriptTokenizer::PostScriptTokenizer(GetCharFunc getChar, void* source)
    : getChar(getChar),
      source(source),
      file(getChar == FileCharSource::next ? (FileCharSource*)source : nullptr),
      at(nullptr),
      end(nullptr) {}

bool PostScriptTokenizer::refill() {
  if (file) return file->nextBlock(&at, &end);
  size_t n = 0;
  // Room is tested before getChar is called; the other order would take a byte and lose it when
  // gathered is full.
  for (int c; n < sizeof gathered && (c = getChar(source)) >= 0;) gathered[n++] = (unsigned char)c;
  at = gathered;
  end = gathered + n;
  return n > 0;
}

inline int PostScriptTokenizer::peek() {
  if (at == end && !refill()) return -1;
  return *at;
}

inline int PostScriptTokenizer::take() {
  int c = peek();
  if (c >= 0) ++at;
  return c;
}

bool PostScriptTokenizer::getToken(char* buffer, int* length) {
  int n = 0;
  auto store = [&](int c) {
    // The limit leaves the last byte of buffer for the NUL. A token of 300 bytes is still consumed
    // whole, but only its first 255 are stored.
    if (n < maxTokenLength) {
      buffer[n++] = (char)c;
    }
  };

  // White space and comments.
  int c;
  while (true) {
    c = take();
    if (c < 0) {
      buffer[0] = '\0';
      *length = 0;
      return false;
    }
    if (c == '%') {
      do {
        c = take();
      } while (c >= 0 && c != '\n' && c != '\r');
      continue;
    }
    if (!psIsSpace(c)) {
      break;
    }
  }

  store(c);
  if (c == '(') {
    // An escaped ')' does not end the string, and an escaped backslash does not escape what
    // follows it. Backslashes are stored as they come.
    bool backslash = false;
    while ((c = take()) >= 0) {
      store(c);
      if (backslash) {
        backslash = false;
      } else if (c == '\\') {
        backslash = true;
      } else if (c == ')') {
        break;
      }
    }
  } else if (c == '<') {
    while ((c = take()) >= 0) {
      if (!psIsSpace(c)) {
        store(c);
      }
      if (c == '>') {
        break;
      }
    }
  } else if (c != '[' && c != ']') {
    // Peeking leaves the delimiter in the window, where it starts the next token.
    while (psIsRegular(peek())) {
      store(take());
    }
  }
  buffer[n] = '\0';
  *length = n;
  return true;
}

bool PostScriptTokenizer::readPlainCidEntry(int codes, unsigned* code, unsigned* high, int* codeBytes,
                                            unsigned* cid) {
  while (psIsSpace(peek())) ++at;
  // p runs ahead while at stays put, so a refusal below loses nothing. No refill happens from here
  // on: an entry cut by the window's end is refused too.
  const unsigned char* p = at;
  auto spaceAt = [&](const unsigned char* q) { return q < end && isPostScriptSpace(*q); };
  int digits = 0;
  for (int k = 0; k < codes; ++k) {
    if (k > 0) {
      if (!spaceAt(p)) return false;
      while (spaceAt(p)) ++p;
    }
    if (p == end || *p != '<') return false;
    ++p;
    unsigned value = 0;
    int n = 0;
    // Up to nine digits are counted so that the length test can see one too many. "<0041>" gives n
    // = 4 and value 0x41.
    for (int d; p < end && (d = hexValue(*p)) >= 0 && n <= 8; ++p, ++n) value = (value << 4) | (unsigned)d;
    if (p == end || *p != '>' || n < 2 || n > 8 || n % 2 || (k > 0 && n != digits)) return false;
    ++p;
    digits = n;
    *(k == 0 ? code : high) = value;
  }
  if (!spaceAt(p)) return false;
  while (spaceAt(p)) ++p;
  unsigned value = 0;
  int n = 0;
  for (; p < end && *p >= '0' && *p <= '9' && n <= 9; ++p, ++n) value = value * 10 + (unsigned)(*p - '0');
  // Requiring a space inside the window keeps a number cut off at its end from passing as
  // complete.
  if (n == 0 || n > 9 || !spaceAt(p)) return false;
  *codeBytes = digits / 2;
  *cid = value;
  at = p;
  return true;
}

bool FileCharSource::nextBlock(const unsigned char** data, const unsigned char** dataEnd) {
  if (at == end) {
    at = 0;
    end = fread(buffer, 1, sizeof buffer, file);
    if (end == 0) return false;
  }
  *data = buffer + at;
  *dataEnd = buffer + end;
  at = end;
  return true;
}

int FileCharSource::next(void* source) {
  FileCharSource* s = (FileCharSource*)source;
  if (s->at == s->end) {
    s->at = 0;
    s->end = fread(s->buffer, 1, sizeof s->buffer, s->file);
    if (s->end == 0) return -1;
  }
  return s->buffer[s->at++];
}

int parseDecimalInt(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
    ++p;
  }
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    // Digits stop counting once the value is past the int range, so 64 bits suffice: "99999999999"
    // stops at 9999999999 and is clamped below.
    if (value <= 0x80000000LL) {
      value = value * 10 + (*p - '0');
    }
    ++p;
  }
  if (negative) {
    value = -value;
  }
  if (value > 0x7FFFFFFFLL) {
    return 0x7FFFFFFF;
  }
  if (value < -0x80000000LL) {
    return (int)-0x7FFFFFFF - 1;
  }
  return (int)value;
}

bool parseHexDigits(const char* text, int length, unsigned* value) {
  unsigned long long v = 0;
  for (int i = 0; i < length; ++i) {
    int d = hexValue((unsigned char)text[i]);
    if (d < 0) {
      return false;
    }
    v = (v << 4) | (unsigned)d;
    // Testing after each digit keeps v within 32 bits before the next shift. Leading zeros do not
    // count against the limit.
    if (v > 0xFFFFFFFFULL) {
      return false;
    }
  }
  *value = (unsigned)v;
  return true;
}

namespace {

// scanHexNumber's reading, up to end (NUL-terminated text: a null end).
bool scanHex(const char* text, const char* end, unsigned* value, int* digits) {
  // A byte at p, or 0 past the end: NUL stops the reading as the end does.
  auto at = [&](const char* p) { return end && p >= end ? 0 : (unsigned char)*p; };
  const char* p = text;
  while (at(p) == ' ' || (at(p) >= '\t' && at(p) <= '\r')) {
    ++p;
  }
  // The prefix is skipped only if a digit follows; "0xg" reads as the single digit 0.
  if (at(p) == '0' && (at(p + 1) == 'x' || at(p + 1) == 'X') && hexValue(at(p + 2)) >= 0) {
    p += 2;
  }
  unsigned long long v = 0;
  int n = 0;
  int d;
  while ((d = hexValue(at(p))) >= 0) {
    v = (v << 4) | (unsigned)d;
    // Further digits saturate again, and n still counts them all.
    if (v > 0xFFFFFFFFULL) {
      v = 0xFFFFFFFFULL;
    }
    ++n;
    ++p;
  }
  if (digits) {
    *digits = n;
  }
  if (n == 0) {
    return false;
  }
  *value = (unsigned)v;
  return true;
}

}  // namespace

bool scanHexNumber(const char* text, unsigned* value, int* digits) {
  return scanHex(text, nullptr, value, digits);
}

bool scanHexNumberIn(const char* text, int length, unsigned* value, int* digits) {
  return scanHex(text, text + (length > 0 ? length : 0), value, digits);
}

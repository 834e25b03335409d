#pragma once
// The byte-level readers of PDF tokens that the file lexer and the content-stream tokenizer
// share: literal and hex strings, names and numbers, with the character classes and the
// token text they use.
//
// The Source provides int nextChar() and int peekChar() (-1 at the end), int getPos() and
// void tokenError(const char* format, int value), which reports a syntax error at the
// current position (format may use value as {0:...}).
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfObject.h"

namespace pdftoken {

// 0 regular, 1 white space, 2 delimiter.
struct CharClasses {
  unsigned char table[256];
  CharClasses() {
    for (int i = 0; i < 256; ++i) table[i] = 0;
    for (unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) table[c] = 1;
    for (char c : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'}) table[(unsigned char)c] = 2;
  }
};
inline const CharClasses classes;

inline bool isSpace(int c) { return c >= 0 && classes.table[c] == 1; }
// Regular bytes make up names, numbers and keywords; -1 (the end) is not regular.
inline bool isRegular(int c) { return c >= 0 && classes.table[c] == 0; }
inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
inline int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Collects bytes in the reader's fixed buffer and spills into a ByteString when it is full,
// so that short tokens cost no allocation beyond their result.
class TokenText {
public:
  TokenText(char* buffer, int size) : buf(buffer), cap(size), n(0), spill(nullptr) {}
  ~TokenText() { delete spill; }
  TokenText(const TokenText&) = delete;
  TokenText& operator=(const TokenText&) = delete;
  void add(char c) {
    if (n == cap) flush();
    buf[n++] = c;
  }
  // Everything collected, NUL-terminated in the buffer, when it fits there; null otherwise.
  const char* shortText() {
    if (spill || n >= cap) return nullptr;
    buf[n] = 0;
    return buf;
  }
  // A new string holding everything collected.
  ByteString* take() {
    flush();
    ByteString* s = spill ? spill : new ByteString();
    spill = nullptr;
    return s;
  }

private:
  char* buf;
  int cap;
  int n;
  ByteString* spill;
  void flush() {
    if (!spill) spill = new ByteString();
    spill->append(buf, n);
    n = 0;
  }
};

// What a byte that is no hex digit inside a hex string becomes.
enum class BadHexDigit { zero, skipped };

}  // namespace pdftoken

// Reads the tokens of one source into PdfObjects; buffer (size bytes) holds short token text.
template <class Source>
class PdfTokenReader {
public:
  PdfTokenReader(Source& src, char* buffer, int size) : src(src), buffer(buffer), size(size) {}

  // A literal string after its "(": nested parentheses, escapes and octal codes.
  void readLiteralString(PdfObject* out) {
    pdftoken::TokenText text(buffer, size);
    int depth = 1;
    for (;;) {
      int c = src.nextChar();
      if (c < 0) {
        src.tokenError("Unterminated string", 0);
        break;
      }
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) break;
      } else if (c == '\\') {
        c = src.nextChar();
        if (c < 0) {
          src.tokenError("Unterminated string", 0);
          break;
        }
        switch (c) {
          case 'n':
            c = '\n';
            break;
          case 'r':
            c = '\r';
            break;
          case 't':
            c = '\t';
            break;
          case 'b':
            c = '\b';
            break;
          case 'f':
            c = '\f';
            break;
          case '\n':
            continue;
          case '\r':
            if (src.peekChar() == '\n') src.nextChar();
            continue;
          default:
            if (c >= '0' && c <= '7') {
              int v = c - '0';
              for (int i = 0; i < 2; ++i) {
                int d = src.peekChar();
                if (d < '0' || d > '7') break;
                src.nextChar();
                v = v * 8 + (d - '0');
              }
              c = v & 0xFF;
            }
            break;
        }
      }
      text.add((char)c);
    }
    out->makeString(text.take());
  }

  // A hex string after its "<"; an odd last digit is completed with 0.
  void readHexString(pdftoken::BadHexDigit bad, PdfObject* out) {
    pdftoken::TokenText text(buffer, size);
    int high = -1;
    for (;;) {
      int c = src.nextChar();
      if (c == '>') break;
      if (c < 0) {
        src.tokenError("Unterminated hex string", 0);
        break;
      }
      if (pdftoken::isSpace(c)) continue;
      int v = pdftoken::hexValue(c);
      if (v < 0) {
        src.tokenError("Illegal character <{0:02x}> in hex string", c);
        if (bad == pdftoken::BadHexDigit::skipped) continue;
        v = 0;
      }
      if (high < 0) {
        high = v;
      } else {
        text.add((char)((high << 4) | v));
        high = -1;
      }
    }
    if (high >= 0) text.add((char)(high << 4));
    out->makeString(text.take());
  }

  // A name after its "/", with #xx escapes.
  void readName(PdfObject* out) {
    pdftoken::TokenText text(buffer, size);
    for (;;) {
      int c = src.peekChar();
      if (!pdftoken::isRegular(c)) break;
      src.nextChar();
      if (c == '#') {
        // Two hex digits make one byte; a '#' without them stands for itself, and what
        // follows it is read as usual (/Im#2 is the name "Im#2").
        int first = pdftoken::hexValue(src.peekChar());
        if (first >= 0) {
          int firstByte = src.peekChar();
          src.nextChar();
          int second = pdftoken::hexValue(src.peekChar());
          if (second < 0) {
            text.add('#');
            c = firstByte;
          } else {
            src.nextChar();
            c = (first << 4) | second;
          }
        }
      }
      text.add((char)c);
    }
    if (const char* shortName = text.shortText()) {
      out->makeName(shortName);
      return;
    }
    ByteString* s = text.take();
    out->makeName(s->data);
    delete s;
  }

  // A number whose first byte c ('-', '.' or a digit) was read: an integer that wraps like a
  // signed 32-bit value, or a real of which only the first nine fraction digits count.
  void readNumber(int c, PdfObject* out) {
    bool negative = false;
    unsigned intPart = 0;
    if (c == '-') {
      negative = true;
    } else if (c != '.') {
      intPart = (unsigned)(c - '0');
    }
    bool fraction = c == '.';
    while (!fraction) {
      int d = src.peekChar();
      if (d >= '0' && d <= '9') {
        src.nextChar();
        intPart = intPart * 10u + (unsigned)(d - '0');
      } else if (d == '.') {
        src.nextChar();
        fraction = true;
      } else {
        out->makeInt(negative ? (int)(0u - intPart) : (int)intPart);
        return;
      }
    }
    long long frac = 0;
    long long scale = 1;
    int digits = 0;
    for (;;) {
      int d = src.peekChar();
      if (d == '-') {
        reportError(errSyntaxWarning, src.getPos(), "Badly formatted number");
        src.nextChar();
        continue;
      }
      if (d < '0' || d > '9') break;
      src.nextChar();
      if (digits < 9) {
        frac = frac * 10 + (d - '0');
        scale *= 10;
        ++digits;
      }
    }
    double value = (double)(int)intPart + (double)frac / (double)scale;
    out->makeReal(negative ? -value : value);
  }

private:
  Source& src;
  char* buffer;
  int size;
};

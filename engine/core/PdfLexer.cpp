/*
 * Splits the bytes of one stream, or of an array of streams read one after another, into PDF
 * tokens. getToken skips white space and comments, then picks a reader by the first byte; the
 * readers take bytes with nextByte and look ahead with peekByte. Only nextByte moves on to the
 * following stream, so a name, number or keyword ends where its stream ends, while a string runs
 * on into the next. The readers share tokenBuffer, which holds one token at a time.
 */
#include "engine/core/PdfLexer.h"

#include "engine/core/ByteString.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/PdfArray.h"
#include "engine/core/Stream.h"

namespace {

// 0 regular, 1 white space, 2 delimiter.
struct CharClasses {
  unsigned char table[256];
  CharClasses() {
    for (int i = 0; i < 256; ++i) table[i] = 0;
    // Zero counts as white space, but vertical tab (0x0B) does not and stays a regular byte.
    for (unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) table[c] = 1;
    for (char c : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'}) table[(unsigned char)c] = 2;
  }
};
const CharClasses classes;

inline bool isSpace(int c) {
  return c >= 0 && classes.table[c] == 1;
}
// Regular bytes make up names, numbers and keywords; -1 (the end) is not regular.
inline bool isRegular(int c) {
  return c >= 0 && classes.table[c] == 0;
}
inline int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Collects bytes in the lexer's fixed buffer and spills into a ByteString when it is full,
// so that short tokens cost no allocation.
class TokenText {
public:
  TokenText(char* buffer, int size) : buf(buffer), cap(size), n(0), spill(nullptr) {}
  ~TokenText() { delete spill; }
  void add(char c) {
    if (n == cap) flush();
    buf[n++] = c;
  }
  // A new string holding everything collected.
  ByteString* take() {
    flush();
    ByteString* s = spill ? spill : new ByteString();
    // The string now belongs to the caller; clearing spill keeps the destructor from deleting it.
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

}  // namespace

PdfLexer::PdfLexer(CrossRefTable* xref, Stream* stream)
    : streams(nullptr), streamIndex(0), current(stream), ownsArray(true) {
  // streams stays null in this form, so nextByte reports the end once this stream runs out.
  currentStream.makeStream(stream);
  stream->reset();
}

PdfLexer::PdfLexer(CrossRefTable* xref, PdfObject* streamArray)
    : streams(nullptr), streamIndex(0), current(nullptr), ownsArray(true) {
  if (streamArray->isArray()) {
    streams = streamArray->getArray();
    // Blanking the caller's object hands its array reference to the lexer, which drops it in the
    // destructor; releasing the object later does not drop it again.
    streamArray->type = pdfNone;
    openStream(0);
  } else {
    streamArray->release();
  }
}

PdfLexer::~PdfLexer() {
  closeCurrent();
  if (streams && ownsArray) streams->decRef();
}

// Opens the first stream at or after index. When none is left, current stays null, and that is how
// the other methods know the input is over.
void PdfLexer::openStream(int index) {
  streamIndex = index;
  current = nullptr;
  while (streams && streamIndex < streams->getLength()) {
    streams->get(streamIndex, &currentStream);
    if (currentStream.isStream()) {
      current = currentStream.getStream();
      current->reset();
      return;
    }
    // Anything that is not a stream contributes no bytes.
    currentStream.release();
    ++streamIndex;
  }
}

void PdfLexer::closeCurrent() {
  if (current) {
    // The stream is closed while currentStream still holds it, since the release below may give up
    // the last reference.
    current->close();
    current = nullptr;
  }
  currentStream.release();
}

int PdfLexer::nextByte() {
  // The loop passes over empty streams: each gives the end at once and the next is tried.
  while (current) {
    int c = current->readChar();
    if (c >= 0) return c;
    closeCurrent();
    if (streams) openStream(streamIndex + 1);
  }
  return -1;
}

int PdfLexer::peekByte() {
  // The end of the current stream reads as -1 even when more streams follow, so 12 at the end of
  // one and 34 at the start of the next make two numbers.
  return current ? current->peekChar() : -1;
}

int PdfLexer::getPos() {
  return current ? current->getPos() : -1;
}

PdfObject* PdfLexer::getToken(PdfObject* out) {
  int c;
  // White space and comments.
  for (;;) {
    c = nextByte();
    if (c < 0) return out->makeEof();
    if (isSpace(c)) continue;
    if (c == '%') {
      do {
        c = peekByte();
        // The line end is only peeked at and is skipped as white space by the outer loop. Stopping
        // at -1 keeps a comment from swallowing the start of the next stream.
        if (c < 0 || c == '\n' || c == '\r') break;
        nextByte();
      } while (true);
      continue;
    }
    break;
  }

  switch (c) {
    case '(':
      readString(out);
      return out;
    case '<':
      if (peekByte() == '<') {
        nextByte();
        return out->makeCmd("<<");
      }
      readHexString(out);
      return out;
    case '>':
      if (peekByte() == '>') {
        nextByte();
        return out->makeCmd(">>");
      }
      reportError(errSyntaxError, getPos(), "Illegal character '>'");
      return out->makeError();
    case ')':
    case '{':
    case '}':
      reportError(errSyntaxError, getPos(), "Illegal character '{0:c}'", c);
      return out->makeError();
    case '[':
      return out->makeCmd("[");
    case ']':
      return out->makeCmd("]");
    case '/':
      readName(out);
      return out;
    default:
      break;
  }
  if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
    readNumber(c, out);
    return out;
  }
  readKeyword(c, out);
  return out;
}

void PdfLexer::readString(PdfObject* out) {
  TokenText text(tokenBuffer, (int)sizeof(tokenBuffer));
  // Counts the opening parenthesis already taken. Balanced inner pairs stay in the text, so
  // (a(b)c) gives a(b)c.
  int depth = 1;
  for (;;) {
    int c = nextByte();
    if (c < 0) {
      reportError(errSyntaxError, getPos(), "Unterminated string");
      break;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) break;
    } else if (c == '\\') {
      // An escaped byte skips the parenthesis tests above, so an escaped parenthesis is added
      // without changing depth.
      c = nextByte();
      switch (c) {
        case -1:
          reportError(errSyntaxError, getPos(), "Unterminated string");
          out->makeString(text.take());
          return;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case '\n':
          // A backslash before a line end joins the two lines: neither byte reaches the text, and
          // CR LF counts as one line end.
          continue;
        case '\r':
          if (peekByte() == '\n') nextByte();
          continue;
        default:
          if (c >= '0' && c <= '7') {
            int v = c - '0';
            // Takes up to two more octal digits: \053 gives 43, a plus sign. The mask below keeps
            // the low eight bits, so \400 gives 0.
            for (int i = 0; i < 2; ++i) {
              int d = peekByte();
              if (d < '0' || d > '7') break;
              nextByte();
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

void PdfLexer::readHexString(PdfObject* out) {
  TokenText text(tokenBuffer, (int)sizeof(tokenBuffer));
  // The first digit of a pair waits here; -1 means none is waiting.
  int high = -1;
  for (;;) {
    int c = nextByte();
    if (c == '>') break;
    if (c < 0) {
      reportError(errSyntaxError, getPos(), "Unterminated hex string");
      break;
    }
    if (isSpace(c)) continue;
    int v = hexValue(c);
    if (v < 0) {
      reportError(errSyntaxError, getPos(), "Illegal character <{0:02x}> in hex string", c);
      v = 0;
    }
    if (high < 0) {
      high = v;
    } else {
      text.add((char)((high << 4) | v));
      high = -1;
    }
  }
  // A last digit without a partner counts as the high half of a byte, so <901> gives 0x90 and
  // 0x10.
  if (high >= 0) text.add((char)(high << 4));
  out->makeString(text.take());
}

void PdfLexer::readName(PdfObject* out) {
  TokenText text(tokenBuffer, (int)sizeof(tokenBuffer));
  for (;;) {
    int c = peekByte();
    // The byte that ends a name is left unread, because it may begin the next token, as in /A/B.
    if (!isRegular(c)) break;
    nextByte();
    if (c == '#') {
      int first = hexValue(peekByte());
      if (first >= 0) {
        nextByte();
        // The second digit is consumed whatever it is, but never from the next stream.
        int secondByte = peekByte();
        if (secondByte >= 0) nextByte();
        int second = hexValue(secondByte);
        if (second < 0) {
          reportError(errSyntaxError, getPos(), "Illegal digit in hex char in name");
          second = 0;
        }
        // A#42 becomes AB: 4 and 2 join to 0x42.
        c = (first << 4) | second;
      }
      // Otherwise the '#' stands for itself and the next byte is read as usual.
    }
    text.add((char)c);
  }
  ByteString* s = text.take();
  out->makeName(s->data);
  delete s;
}

void PdfLexer::readNumber(int c, PdfObject* out) {
  bool negative = false;
  unsigned intPart = 0;  // wraps like a signed 32-bit value
  if (c == '-') {
    negative = true;
    // No digit has been taken yet after a minus sign, so intPart stays 0 and the loop below reads
    // the first one.
    c = -1;
  }
  if (c >= '0' && c <= '9') intPart = (unsigned)(c - '0');
  if (c != '.') {
    for (;;) {
      int d = peekByte();
      if (d >= '0' && d <= '9') {
        nextByte();
        intPart = intPart * 10u + (unsigned)(d - '0');
      } else if (d == '.') {
        nextByte();
        break;
      } else {
        int v = (int)intPart;
        // Negating in unsigned arithmetic lets -2147483648 come out right without a signed
        // overflow.
        out->makeInt(negative ? (int)(0u - intPart) : v);
        return;
      }
    }
  }
  // The fraction: only its first nine digits count.
  long long fraction = 0;
  long long scale = 1;
  int digits = 0;
  for (;;) {
    int d = peekByte();
    // A minus sign inside the fraction is reported and skipped, so 1.-5 reads as 1.5.
    if (d == '-') {
      reportError(errSyntaxWarning, getPos(), "Badly formatted number");
      nextByte();
      continue;
    }
    if (d < '0' || d > '9') break;
    nextByte();
    // Later digits are still consumed, so they do not turn into a token of their own.
    if (digits < 9) {
      fraction = fraction * 10 + (d - '0');
      scale *= 10;
      ++digits;
    }
  }
  // For -3.25 this is 3 + 25 / 100, negated below.
  double value = (double)(int)intPart + (double)fraction / (double)scale;
  out->makeReal(negative ? -value : value);
}

void PdfLexer::readKeyword(int c, PdfObject* out) {
  int n = 0;
  tokenBuffer[n++] = (char)c;
  for (;;) {
    int d = peekByte();
    if (!isRegular(d)) break;
    nextByte();
    // One place is kept for the closing zero.
    if (n == (int)sizeof(tokenBuffer) - 1) {
      // The byte that does not fit is dropped; what follows it makes the next token.
      reportError(errSyntaxError, getPos(), "Command token too long");
      break;
    }
    tokenBuffer[n++] = (char)d;
  }
  tokenBuffer[n] = 0;
  // Only these exact spellings, length included, become booleans or null; trues is a command.
  if (n == 4 && tokenBuffer[0] == 't' && tokenBuffer[1] == 'r' && tokenBuffer[2] == 'u' &&
      tokenBuffer[3] == 'e') {
    out->makeBool(true);
  } else if (n == 5 && tokenBuffer[0] == 'f' && tokenBuffer[1] == 'a' && tokenBuffer[2] == 'l' &&
             tokenBuffer[3] == 's' && tokenBuffer[4] == 'e') {
    out->makeBool(false);
  } else if (n == 4 && tokenBuffer[0] == 'n' && tokenBuffer[1] == 'u' && tokenBuffer[2] == 'l' &&
             tokenBuffer[3] == 'l') {
    out->makeNull();
  } else {
    out->makeCmd(tokenBuffer);
  }
}

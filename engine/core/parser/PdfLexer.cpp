#include "engine/core/parser/PdfLexer.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfNameText.h"
#include "engine/core/parser/PdfTokenReader.h"
#include "engine/core/stream/Stream.h"

namespace {

// The lexer as the byte source of the shared token readers.
struct LexerSource {
  PdfLexer& lexer;
  int nextChar() { return lexer.nextByte(); }
  int peekChar() { return lexer.peekByte(); }
  int getPos() { return lexer.getPos(); }
  void tokenError(const char* format, int value) {
    reportError(errSyntaxError, lexer.getPos(), format, value);
  }
};

}  // namespace

PdfLexer::PdfLexer(CrossRefTable* xref, Stream* stream)
    : streams(nullptr), streamIndex(0), current(stream), ownsArray(true) {
  currentStream.makeStream(stream);
  stream->reset();
}

PdfLexer::PdfLexer(CrossRefTable* xref, PdfObject* streamArray)
    : streams(nullptr), streamIndex(0), current(nullptr), ownsArray(true) {
  if (streamArray->isArray()) {
    streams = streamArray->getArray();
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

void PdfLexer::openStream(int index) {
  streamIndex = index;
  current = nullptr;
  windowless = false;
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
    syncWindow();
    current->close();
    current = nullptr;
  }
  currentStream.release();
}

bool PdfLexer::refillWindow() {
  syncWindow();
  if (windowless) return false;
  int n = current->bufferedBytes(&windowStart);
  if (n <= 0) {
    windowStart = nullptr;
    return false;
  }
  window = windowStart;
  windowEnd = windowStart + n;
  return true;
}

int PdfLexer::nextByteSlow() {
  while (current) {
    if (refillWindow()) return *window++;
    int c = current->readChar();
    if (c >= 0) {
      // A byte without a window: the stream has none to show.
      windowless = true;
      return c;
    }
    closeCurrent();
    if (streams) openStream(streamIndex + 1);
  }
  return -1;
}

int PdfLexer::peekByteSlow() {
  if (!current) return -1;
  if (refillWindow()) return *window;
  return current->peekChar();
}

int PdfLexer::getPos() { return current ? current->getPos() + (int)(window - windowStart) : -1; }

PdfObject* PdfLexer::getToken(PdfObject* out) {
  int c;
  // White space and comments.
  for (;;) {
    c = nextByte();
    if (c < 0) return out->makeEof();
    if (pdftoken::isSpace(c)) continue;
    if (c == '%') {
      do {
        c = peekByte();
        if (c < 0 || c == '\n' || c == '\r') break;
        nextByte();
      } while (true);
      continue;
    }
    break;
  }

  // Unsigned integers are most of the tokens of a file's objects (numbers, references): taken
  // straight out of the window when their end is in sight there.
  if (c >= '0' && c <= '9') {
    const unsigned char* p = window;
    unsigned value = (unsigned)(c - '0');
    while (p < windowEnd && (unsigned)(*p - '0') < 10u) value = value * 10u + (unsigned)(*p++ - '0');
    if (p < windowEnd && *p != '.') {
      window = p;
      return out->makeInt((int)value);
    }
    readNumber(c, out);
    return out;
  }

  switch (c) {
    case '(':
      readString(out);
      return out;
    case '<':
      if (peekByte() == '<') {
        nextByte();
        return out->makeCommonCmd(kwDictOpen);
      }
      readHexString(out);
      return out;
    case '>':
      if (peekByte() == '>') {
        nextByte();
        return out->makeCommonCmd(kwDictClose);
      }
      reportError(errSyntaxError, getPos(), "Illegal character '>'");
      return out->makeError();
    case ')':
    case '{':
    case '}':
      reportError(errSyntaxError, getPos(), "Illegal character '{0:c}'", c);
      return out->makeError();
    case '[':
      return out->makeCommonCmd(kwArrayOpen);
    case ']':
      return out->makeCommonCmd(kwArrayClose);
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
  LexerSource src{*this};
  PdfTokenReader<LexerSource>(src, tokenBuffer, (int)sizeof(tokenBuffer)).readLiteralString(out);
}

void PdfLexer::readHexString(PdfObject* out) {
  LexerSource src{*this};
  PdfTokenReader<LexerSource>(src, tokenBuffer, (int)sizeof(tokenBuffer))
      .readHexString(pdftoken::BadHexDigit::zero, out);
}

// The fast paths below take a token straight out of the window when its end (a byte that is
// not part of it) is in sight there; a token cut by the window's end, or one that needs
// escapes or error reports, goes through the byte-by-byte readers, which give the same result.

void PdfLexer::readName(PdfObject* out) {
  const unsigned char* p = window;
  unsigned hash = nameTextHashStart;  // the shared-name table's key, made on the way
  while (p < windowEnd && pdftoken::classes.table[*p] == 0 && *p != '#') hash = nameTextHashStep(hash, *p++);
  if (p < windowEnd && *p != '#') {
    out->type = pdfName;
    out->name = dupNameTextHashed((const char*)window, (size_t)(p - window), hash);
    window = p;
    return;
  }
  LexerSource src{*this};
  PdfTokenReader<LexerSource>(src, tokenBuffer, (int)sizeof(tokenBuffer)).readName(out);
}

void PdfLexer::readNumber(int c, PdfObject* out) {
  // Integers: the value wraps like a signed 32-bit value, as in the full reader.
  if (c != '.') {
    const unsigned char* p = window;
    unsigned value = c == '-' ? 0u : (unsigned)(c - '0');
    while (p < windowEnd && *p >= '0' && *p <= '9') value = value * 10u + (unsigned)(*p++ - '0');
    if (p < windowEnd && *p != '.') {
      window = p;
      out->makeInt(c == '-' ? (int)(0u - value) : (int)value);
      return;
    }
  }
  LexerSource src{*this};
  PdfTokenReader<LexerSource>(src, tokenBuffer, (int)sizeof(tokenBuffer)).readNumber(c, out);
}

void PdfLexer::readKeyword(int c, PdfObject* out) {
  // The reference keyword, one letter, is most of the keywords a file's objects hold.
  if (c == 'R' && window < windowEnd && !pdftoken::isRegular(*window)) {
    out->makeCommonCmd(kwRef);
    return;
  }
  int n = 0;
  tokenBuffer[n++] = (char)c;
  for (;;) {
    int d = peekByte();
    if (!pdftoken::isRegular(d)) break;
    nextByte();
    if (n == (int)sizeof(tokenBuffer) - 1) {
      // The byte that does not fit is dropped; what follows it makes the next token.
      reportError(errSyntaxError, getPos(), "Command token too long");
      break;
    }
    tokenBuffer[n++] = (char)d;
  }
  tokenBuffer[n] = 0;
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
    out->makeCommonCmd(tokenBuffer);
  }
}

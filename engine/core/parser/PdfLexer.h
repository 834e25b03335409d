#pragma once
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

class CrossRefTable;
class PdfArray;

// Turns the bytes of one stream, or of several streams read one after the other, into PDF
// tokens: numbers, strings, names, keywords (cmd), booleans, null, error and eof. A token
// never spans two streams.
class PdfLexer {
public:
  // Takes the stream and resets it.
  PdfLexer(CrossRefTable* xref, Stream* stream);
  // Reads the streams of an array (items resolved through xref) one after the other; the
  // lexer takes the array object.
  PdfLexer(CrossRefTable* xref, PdfObject* streamArray);
  ~PdfLexer();
  PdfLexer(const PdfLexer&) = delete;
  PdfLexer& operator=(const PdfLexer&) = delete;

  PdfObject* getToken(PdfObject* out);

  // The next byte 0..255; -1 after the last stream.
  int nextByte() { return window < windowEnd ? *window++ : nextByteSlow(); }
  // The next byte of the current stream without consuming it; -1 when no stream is left.
  int peekByte() { return window < windowEnd ? *window : peekByteSlow(); }
  // Position in the current stream; -1 when no stream is left.
  int getPos();
  // The stream being read, or null after the last, positioned after the bytes the lexer
  // has taken: the caller may read or move it.
  Stream* getStream() {
    syncWindow();
    return current;
  }

private:
  PdfArray* streams;  // null when the lexer reads a single stream
  int streamIndex;
  PdfObject currentStream;  // the stream being read (owned), none after the last
  Stream* current;          // its stream, cached
  bool ownsArray;
  // Bytes are taken straight out of the current stream's read-ahead buffer; the stream hears
  // how many were taken only when the window is given back (syncWindow), which happens
  // before anyone else touches the stream.
  const unsigned char* windowStart = nullptr;
  const unsigned char* window = nullptr;
  const unsigned char* windowEnd = nullptr;
  bool windowless = false;  // the current stream keeps no buffer to look into
  char tokenBuffer[128];

  int nextByteSlow();
  int peekByteSlow();
  bool refillWindow();
  void syncWindow() {
    if (window != windowStart) current->consumeBuffered((int)(window - windowStart));
    windowStart = window = windowEnd = nullptr;
  }

  void openStream(int index);
  void closeCurrent();
  void readString(PdfObject* out);
  void readHexString(PdfObject* out);
  void readName(PdfObject* out);
  void readNumber(int c, PdfObject* out);
  void readKeyword(int c, PdfObject* out);
};

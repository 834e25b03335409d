#pragma once
#include "engine/core/objects/PdfObject.h"

class ByteString;
class CrossRefTable;
class PdfArray;
class RenderCancel;
class Stream;

// The content-stream tokenizer: delivers one operator with its operands at a time, assembles
// arrays and dictionaries inline and hands out inline-image data. It reads the whole content
// into memory at once (direct runs, so that the table's lock is held only while reading) or
// streams it in blocks (recording). Streams of a content array are joined with one LF so that
// no token runs across a seam.
class GfxContentParser {
public:
  // Slots readOperator needs in its operand array: the 33rd operand ends the stream.
  static const int operandSlots = 33;
  static const int blockSize = 10240;
  // Whole-mode content beyond this is not read: nothing legitimate comes near it, and a
  // hostile filter chain must not decide how much memory is taken.
  static const int maxWholeLength = 256 * 1024 * 1024;
  // More counted errors than this end the content at the next operator.
  static const int maxErrors = 100;
  // Arrays and dictionaries nest at most this deep; deeper openers read as null.
  static const int maxNesting = 500;

  // Whole-mode reading polls the cancel object (when given) between blocks and stops reading
  // when told: a drawing aborted while megabytes of content are decoded returns at once.
  GfxContentParser(CrossRefTable* xref, PdfObject* content, bool whole, RenderCancel* cancel = nullptr);
  ~GfxContentParser();
  GfxContentParser(const GfxContentParser&) = delete;
  GfxContentParser& operator=(const GfxContentParser&) = delete;

  // False when the content object was unusable: nothing is to be run.
  bool isOk() const { return ok; }
  int getErrorCount() const { return errorCount; }

  // The next byte, or -1 at the end.
  int nextChar() {
    if (readPos >= bufEnd && !refill()) return -1;
    return *readPos++;
  }
  int peekChar() {
    if (readPos >= bufEnd && !refill()) return -1;
    return *readPos;
  }
  // Position in the content: bytes before the current buffer plus the read position in it.
  int getPos() const { return (int)(consumed + (readPos - bufStart)); }

  // The next token: a value, an operator (cmd) whose name is also left in the token buffer,
  // the error object or the end-of-file object.
  PdfObject* readToken(PdfObject* out, int depth);
  // The next operator and its operands (operands needs operandSlots entries). Returns the
  // operator's name, or null at the end of the content, at the 33rd operand or after too many
  // errors; the operands are then released.
  const char* readOperator(PdfObject* operands, int* count);
  // After "BI": reads the inline image's dictionary up to "ID" and returns its data as a
  // stream (the caller deletes it, before this tokenizer), or null.
  Stream* readInlineImage();

private:
  CrossRefTable* xref;
  RenderCancel* cancel;
  char tokenBuffer[128];
  const unsigned char* bufStart;
  const unsigned char* readPos;
  const unsigned char* bufEnd;
  ByteString* wholeContent;  // whole mode
  long long consumed;
  PdfArray* streams;  // streaming mode
  int streamIndex;
  PdfObject currentStream;
  unsigned char* streamBuffer;
  int errorCount;
  bool ok;

  struct TokenSource;

  void readWhole(PdfObject* content);
  bool appendStream(Stream* stream);
  void openStreams(PdfObject* content);
  bool refill();
  void countedError(const char* format, ...);

  void skipSpaceAndComments();
  void readString(PdfObject* out);
  void readHexString(PdfObject* out);
  void readName(PdfObject* out);
  void readNumber(int c, PdfObject* out);
  void readCommand(int c, PdfObject* out);
  void readDict(PdfObject* out, int depth);
  void readArray(PdfObject* out, int depth);
};

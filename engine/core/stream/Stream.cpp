/*
 * Supplies the default behaviour of a stream on top of the few operations that a subclass must
 * define. Block reads, lines and skips all come down to readChar and peekChar, so a subclass
 * overrides them only to be faster or to differ. The remaining queries give neutral answers.
 */
#include "engine/core/stream/Stream.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"

bool isPdfWhiteSpace(int c) {
  return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

Stream::~Stream() = default;

bool Stream::isEmbedded() { return false; }

void Stream::close() {}

int Stream::getRawChar() {
  reportError(errInternalError, -1, "Called getRawChar() on non-predictor stream");
  return -1;
}

int Stream::getRawBlock(unsigned char* buffer, int n) {
  int count = 0;
  // The count is tested first, so no raw byte is consumed beyond the n requested.
  for (int c; count < n && (c = getRawChar()) >= 0; ++count) buffer[count] = (unsigned char)c;
  return count;
}

int Stream::readBlock(char* buffer, int n) {
  int count = 0;
  while (count < n) {
    int c = readChar();
    if (c < 0) break;
    buffer[count++] = (char)c;
  }
  return count;
}

char* Stream::readLine(char* buffer, int size) {
  // Peeking tells the end of the data from an empty line: the first gives null, the second an
  // empty string.
  if (size < 0 || peekChar() < 0) return nullptr;
  int count = 0;
  // One byte is kept for the NUL. The rest of a longer line stays unread: with size 3, "abcdef"
  // gives "ab" and the next call starts at 'c'.
  while (count < size - 1) {
    int c = readChar();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      // CR LF counts as one line end; a left-over LF would read as an extra empty line.
      if (peekChar() == '\n') readChar();
      break;
    }
    buffer[count++] = (char)c;
  }
  if (size > 0) buffer[count] = '\0';
  return buffer;
}

int Stream::bufferedBytes(const unsigned char** at) {
  *at = nullptr;
  return 0;
}

void Stream::consumeBuffered(int) {}

int Stream::skipBytes(int n) {
  char scratch[4096];
  int skipped = 0;
  while (skipped < n) {
    int step = n - skipped < (int)sizeof(scratch) ? n - skipped : (int)sizeof(scratch);
    int got = readBlock(scratch, step);
    skipped += got;
    // A short block means the end of the data, so the total may be less than n.
    if (got < step) break;
  }
  return skipped;
}

ByteString* Stream::getFilterText(int psLevel, const char* indent) { return new ByteString(); }

bool Stream::isBinaryData(bool last) { return last; }

Stream* Stream::getRawSource() { return this; }

bool Stream::isEncoding() { return false; }

void Stream::queryImageInfo(int* bitsPerComponent, StreamColorMode* colorMode) {}

Stream* Stream::getSource() { return nullptr; }

int Stream::getLength() {
  PdfDict* dict = getDictionary();
  if (!dict) return 0;
  PdfObject length;
  dict->lookup("Length", &length, 0);
  // A missing or non-integer Length counts as 0.
  int result = length.isInt() ? length.getInt() : 0;
  length.release();
  return result;
}

int Stream::getErrorCode() { return 0; }

const char* Stream::getErrorMessage() { return ""; }

void Stream::setError(int code, const char* message) {}

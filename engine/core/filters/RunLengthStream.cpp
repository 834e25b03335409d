/*
 * Expands run-length data one run at a time. fillBuffer reads a length byte, puts the whole run
 * into buf and sets bufPtr and bufEnd around it; the readers consume that range and call
 * fillBuffer again when it is empty. Once eof is set, only reset lets decoding start again.
 */
#include "engine/core/filters/RunLengthStream.h"

#include <cstring>

#include "engine/core/base/ByteString.h"

RunLengthStream::RunLengthStream(Stream* source)
    : FilterStream(source), bufPtr(buf), bufEnd(buf), eof(false) {}

RunLengthStream::~RunLengthStream() = default;

Stream* RunLengthStream::clone() { return new RunLengthStream(source->clone()); }

int RunLengthStream::getStreamKind() { return streamKindRunLength; }

void RunLengthStream::reset() {
  clearDecodeError();
  source->reset();
  bufPtr = bufEnd = buf;
  eof = false;
}

bool RunLengthStream::fillBuffer() {
  if (eof) return false;
  int length = source->readChar();
  if (length == 0x80 || length < 0) {
    eof = true;
    return false;
  }
  int count;
  if (length < 0x80) {
    // The largest literal length, 0x7f, gives 128 bytes, exactly the size of buf.
    count = length + 1;
    int got = source->readBlock(buf, count);
    if (got < 0) got = 0;
    if (got < count) {
      memset(buf + got, 0xff, count - got);  // bytes missing at the end of the data
      setDecodeError(streamErrDamaged, "Run-length data ends inside a run");
    }
  } else {
    // 0x81 gives 128 copies and 0xff gives 2, so a repeated run fits buf as well.
    count = 0x101 - length;
    int c = source->readChar();
    if (c < 0) setDecodeError(streamErrDamaged, "Run-length data ends inside a run");
    // A run whose value byte is missing still gets its full length, filled with 0xff.
    memset(buf, c < 0 ? 0xff : c, count);
  }
  bufPtr = buf;
  bufEnd = buf + count;
  return true;
}

int RunLengthStream::readChar() {
  if (bufPtr >= bufEnd && !fillBuffer()) return -1;
  // The cast returns byte 0xff as 255; through a signed char it would become -1, the end mark.
  return (unsigned char)*bufPtr++;
}

int RunLengthStream::peekChar() {
  if (bufPtr >= bufEnd && !fillBuffer()) return -1;
  return (unsigned char)*bufPtr;
}

int RunLengthStream::readBlock(char* buffer, int n) {
  int count = 0;
  while (count < n) {
    if (bufPtr >= bufEnd && !fillBuffer()) break;
    int take = (int)(bufEnd - bufPtr);
    if (take > n - count) take = n - count;
    memcpy(buffer + count, bufPtr, take);
    bufPtr += take;
    count += take;
  }
  return count;
}

ByteString* RunLengthStream::getFilterText(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  ByteString* text = source->getFilterText(psLevel, indent);
  if (!text) return nullptr;
  text->append(indent)->append("/RunLengthDecode filter\n");
  return text;
}

bool RunLengthStream::isBinaryData(bool last) { return source->isBinaryData(true); }

/*
 * Decodes hexadecimal text from a source stream into bytes, one pair of digits at a time. peekChar
 * decodes a pair into buf and returns the same byte until readChar empties buf again; readBlock is
 * a loop over readChar. Illegal characters are reported and mark the data as damaged, but decoding
 * goes on. After '>' the eof flag stops further reads from the source until reset.
 */
#include "engine/core/filters/ASCIIHexStream.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"

namespace {
bool isCSpace(int c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Returns -1 for anything that is no digit, including the negative end-of-data value.
int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

ASCIIHexStream::ASCIIHexStream(Stream* source) : FilterStream(source), buf(-1), eof(false) {}

ASCIIHexStream::~ASCIIHexStream() = default;

Stream* ASCIIHexStream::clone() { return new ASCIIHexStream(source->clone()); }

int ASCIIHexStream::getStreamKind() { return streamKindASCIIHex; }

void ASCIIHexStream::reset() {
  clearDecodeError();
  source->reset();
  buf = -1;
  eof = false;
}

int ASCIIHexStream::readChar() {
  int c = peekChar();
  // Emptying buf is what moves the stream on; at the end it is -1 already.
  buf = -1;
  return c;
}

int ASCIIHexStream::peekChar() {
  if (buf >= 0) return buf;
  if (eof) return -1;
  int c1, c2;
  do {
    c1 = source->readChar();
  } while (isCSpace(c1));
  if (c1 == '>') {
    eof = true;
    return -1;
  }
  do {
    c2 = source->readChar();
  } while (isCSpace(c2));
  if (c2 == '>') {
    eof = true;
    // A single digit before '>' counts as if followed by 0, so "7>" gives 0x70. eof is set
    // already, but this byte is still delivered and only the next call returns -1.
    c2 = '0';
  }

  int value;
  int high = hexValue(c1);
  if (c1 < 0) {
    eof = true;
    value = 0;
  } else {
    if (high < 0) {
      reportError(errSyntaxError, getPos(), "Illegal character <{0:02x}> in ASCIIHex stream", c1);
      setDecodeError(streamErrDamaged, "ASCIIHex data holds a character that is not a hex digit");
      // The bad character counts as digit 0 and its partner is kept: "G5" gives 0x05. A bad second
      // character likewise leaves the low half 0, so "5G" gives 0x50.
      high = 0;
    }
    value = high << 4;
    int low = hexValue(c2);
    if (c2 < 0) {
      eof = true;
      value = 0;
    } else if (low < 0) {
      reportError(errSyntaxError, getPos(), "Illegal character <{0:02x}> in ASCIIHex stream", c2);
      setDecodeError(streamErrDamaged, "ASCIIHex data holds a character that is not a hex digit");
    } else {
      value += low;
    }
  }
  buf = value;
  return buf;
}

int ASCIIHexStream::readBlock(char* buffer, int n) {
  int count = 0;
  while (count < n) {
    int c = readChar();
    if (c < 0) break;
    buffer[count++] = (char)c;
  }
  return count;
}

ByteString* ASCIIHexStream::getFilterText(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  ByteString* text = source->getFilterText(psLevel, indent);
  if (!text) return nullptr;
  text->append(indent)->append("/ASCIIHexDecode filter\n");
  return text;
}

bool ASCIIHexStream::isBinaryData(bool last) { return source->isBinaryData(false); }

/*
 * Decodes LZW data one code at a time. processNextCode reads a code, expands it into seqBuf and,
 * except after a clear, adds one table entry; the readers hand out seqBuf from seqIndex up to
 * seqLength before asking for another code. With a predictor, the public readers go to pred, which
 * fetches the decoded bytes through getRawChar and getRawBlock. reset restarts the source, the bit
 * buffer and the table together, as none of them makes sense without the others.
 */
#include "engine/core/filters/LZWStream.h"

#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/filters/StreamPredictor.h"

LZWStream::LZWStream(Stream* source, int predictor, int columns, int colors, int bits, int early)
    : FilterStream(source),
      pred(nullptr),
      predParams{predictor, columns, colors, bits},
      failed(false),
      early(early),
      eof(false),
      inputBuf(0),
      inputBits(0),
      prevCode(0),
      newChar(0) {
  if (predictor != 1) {
    pred = new StreamPredictor(this, predictor, columns, colors, bits);
    if (!pred->isOk()) {
      failed = pred->isTooLarge();
      delete pred;
      pred = nullptr;
    }
  }
  clearTable();
}

LZWStream::~LZWStream() { delete pred; }

Stream* LZWStream::clone() {
  return new LZWStream(source->clone(), predParams[0], predParams[1], predParams[2], predParams[3], early);
}

int LZWStream::getStreamKind() { return streamKindLZW; }

void LZWStream::reset() {
  clearDecodeError();
  source->reset();
  if (pred) pred->reset();
  // A refused row size ends the stream at once, because processNextCode returns false while eof is
  // set.
  eof = failed;
  if (failed) setDecodeError(streamErrNoDecoder, "LZW predictor rows are too large");
  inputBits = 0;
  inputBuf = 0;
  clearTable();
}

void LZWStream::clearTable() {
  // Codes below 256 stand for themselves and 256 and 257 are reserved, so 258 is the first free
  // entry. Old entries need no wiping: only codes below nextCode are looked up.
  nextCode = 258;
  nextBits = 9;
  seqIndex = seqLength = 0;
  first = true;
}

int LZWStream::readCode() {
  while (inputBits < nextBits) {
    int c = source->readChar();
    if (c < 0) return -1;
    // Fewer than 12 bits wait here before a byte is added, so at most 19 are live and the mask
    // drops only used ones.
    inputBuf = ((inputBuf << 8) | c) & 0xffffff;
    inputBits += 8;
  }
  // Codes are packed high bit first. A 9-bit code read from an empty buffer takes two bytes,
  // shifts right by 7 and leaves 7 bits for the next code.
  int code = (inputBuf >> (inputBits - nextBits)) & ((1 << nextBits) - 1);
  inputBits -= nextBits;
  return code;
}

bool LZWStream::processNextCode() {
  if (eof) return false;
  int code;
  for (;;) {
    code = readCode();
    if (code < 0 || code == 257) {
      eof = true;
      return false;
    }
    if (code != 256) break;
    clearTable();
  }
  // The last table index is 4096, so the table must be cleared before another entry is added.
  if (nextCode >= 4097) {
    reportError(errSyntaxError, getPos(), "Bad LZW stream - expected clear-table code");
    setDecodeError(streamErrDamaged, "LZW data lacks a clear-table code");
    clearTable();
  }

  // Taken before seqLength changes: the new entry is the previous sequence plus one byte.
  int nextLength = seqLength + 1;
  if (code < 256) {
    seqBuf[0] = (unsigned char)code;
    seqLength = 1;
  } else if (code < nextCode) {
    seqLength = table[code].length;
    // Entries link backwards from their last byte, so the buffer is filled from its end until j is
    // the plain byte that starts the sequence.
    int j = code;
    for (int i = seqLength - 1; i > 0; --i) {
      seqBuf[i] = table[j].tail;
      j = table[j].head;
    }
    seqBuf[0] = (unsigned char)j;
  } else if (code == nextCode) {
    // The code names the entry about to be added. seqBuf still holds the previous sequence and
    // newChar its first byte, so codes 65, 258 give A and then AA.
    seqBuf[seqLength] = (unsigned char)newChar;
    ++seqLength;
  } else {
    reportError(errSyntaxError, getPos(), "Bad LZW stream - unexpected code");
    setDecodeError(streamErrDamaged, "LZW data holds a code out of sequence");
    eof = true;
    return false;
  }
  newChar = seqBuf[0];
  if (first) {
    first = false;
  } else {
    table[nextCode].length = nextLength;
    table[nextCode].head = prevCode;
    table[nextCode].tail = (unsigned char)newChar;
    ++nextCode;
    long long reach = (long long)nextCode + early;
    // With early 1 codes grow to 10 bits when nextCode is 511, with early 0 at 512. Equality is
    // enough because nextCode rises by one at a time.
    if (reach == 512)
      nextBits = 10;
    else if (reach == 1024)
      nextBits = 11;
    else if (reach == 2048)
      nextBits = 12;
  }
  prevCode = code;
  seqIndex = 0;
  return true;
}

int LZWStream::getRawChar() {
  if (seqIndex >= seqLength && !processNextCode()) return -1;
  return seqBuf[seqIndex++];
}

int LZWStream::readChar() {
  if (pred) return pred->readChar();
  return getRawChar();
}

int LZWStream::peekChar() {
  if (pred) return pred->peekChar();
  if (seqIndex >= seqLength && !processNextCode()) return -1;
  return seqBuf[seqIndex];
}

int LZWStream::readRawBlock(char* buffer, int n) {
  int count = 0;
  while (count < n) {
    if (seqIndex >= seqLength && !processNextCode()) break;
    int take = seqLength - seqIndex;
    if (take > n - count) take = n - count;
    memcpy(buffer + count, seqBuf + seqIndex, take);
    seqIndex += take;
    count += take;
  }
  return count;
}

int LZWStream::getRawBlock(unsigned char* buffer, int n) {
  return n > 0 ? readRawBlock((char*)buffer, n) : 0;
}

int LZWStream::readBlock(char* buffer, int n) {
  if (n <= 0) return 0;
  if (pred) return pred->readBlock(buffer, n);
  return readRawBlock(buffer, n);
}

ByteString* LZWStream::getFilterText(int psLevel, const char* indent) {
  if (psLevel < 2 || pred) return nullptr;
  ByteString* text = source->getFilterText(psLevel, indent);
  if (!text) return nullptr;
  text->append(indent)->append("<< ");
  // The PostScript filter assumes EarlyChange 1, so only 0 has to be written.
  if (!early) text->append("/EarlyChange 0 ");
  text->append(">> /LZWDecode filter\n");
  return text;
}

bool LZWStream::isBinaryData(bool last) { return source->isBinaryData(true); }

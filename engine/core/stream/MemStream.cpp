/*
 * Serves a window of a memory block, from start for length bytes, with current as the read pointer
 * and end as its limit. Positions are offsets from the block's beginning, not from the window's.
 * ownsBlock decides whether the destructor frees the block. Sub-streams borrow it without holding
 * a reference, so the block must outlive them.
 */
#include "engine/core/stream/MemStream.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

// Only negative values are corrected here; the caller must pass a window that lies inside the
// block.
MemStream::MemStream(char* block, int start, int length, PdfObject* dict, bool ownsBlock)
    : BaseStream(dict), block(block), start(start), length(length), ownsBlock(ownsBlock) {
  if (this->start < 0) this->start = 0;
  if (this->length < 0) this->length = 0;
  current = block + this->start;
  end = block + this->start + this->length;
}

MemStream::~MemStream() {
  if (ownsBlock) free(block);
}

Stream* MemStream::clone() {
  PdfObject dictCopy;
  dict.copyTo(&dictCopy);
  if (!ownsBlock) return new MemStream(block, start, length, &dictCopy, false);
  // An owned block is copied from its beginning, not from start, so that the same offsets hold in
  // the copy: start 100 and length 50 copy 150 bytes. The clone begins at its start, not at the
  // current position.
  int size = start + length;
  char* copy = (char*)memAlloc(size);
  if (size > 0) memcpy(copy, block, size);
  return new MemStream(copy, start, length, &dictCopy, true);
}

int MemStream::getStreamKind() { return streamKindOther; }

void MemStream::reset() { current = block + start; }

int MemStream::readChar() { return current < end ? (unsigned char)*current++ : -1; }

int MemStream::peekChar() { return current < end ? (unsigned char)*current : -1; }

int MemStream::bufferedBytes(const unsigned char** at) {
  *at = (const unsigned char*)current;
  return current < end ? (int)(end - current) : 0;
}

// n must not exceed what bufferedBytes returned, as nothing is checked here.
void MemStream::consumeBuffered(int n) { current += n; }

int MemStream::readBlock(char* buffer, int n) {
  if (n <= 0) return 0;
  long long left = end - current;
  if (n > left) n = (int)left;
  if (n > 0) memcpy(buffer, current, n);
  current += n;
  return n;
}

int MemStream::getPos() { return (int)(current - block); }

void MemStream::setPos(int position, int direction) {
  long long pos = position;
  // Counts back from the window's end: with start 100 and length 50, position 10 leads to 140. The
  // result is then held between 100 and 150.
  if (direction < 0) pos = (long long)start + length - pos;
  if (pos < start) pos = start;
  if (pos > (long long)start + length) pos = (long long)start + length;
  current = block + pos;
}

int MemStream::getLength() { return length; }

BaseStream* MemStream::makeSubStream(int subStart, bool limited, int subLength, PdfObject* subDict) {
  long long limit = (long long)start + length;
  long long newStart = subStart;
  if (newStart < start) newStart = start;
  if (newStart > limit) newStart = limit;
  long long newLength = limit - newStart;
  // A requested length counts only if it fits in the window. In a window from 0 to 1000 with
  // subStart 900, a length of 50 is kept, while 200 gives way to the 100 bytes that are left.
  if (limited && subLength >= 0 && newStart + subLength <= limit) newLength = subLength;
  return new MemStream(block, (int)newStart, (int)newLength, subDict, false);
}

int MemStream::getStart() { return start; }

void MemStream::moveStart(int delta) {
  // Keep the window inside the block whatever the caller asks for.
  long long newStart = (long long)start + delta;
  long long limit = (long long)start + length;
  if (newStart < 0) newStart = 0;
  if (newStart > limit) newStart = limit;
  // The window's end stays fixed and the length makes up the difference: start 100 and length 50
  // moved by 20 become start 120 and length 30, and a negative delta lengthens the window.
  length = (int)(limit - newStart);
  start = (int)newStart;
  current = block + start;
  end = block + start + length;
}

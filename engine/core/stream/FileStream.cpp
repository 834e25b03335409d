/*
 * Reads a file through a private buffer on top of a reference-counted SharedFile record that
 * clones and sub-streams have in common. Reads drain the bytes between bufferPtr and bufferEnd and
 * call fillBuffer when none are left. bufferPos is the file offset of the buffer's first byte, so
 * the current position is bufferPos plus the distance of bufferPtr from buffer. Moving the stream
 * only empties the buffer and sets bufferPos; the file is read at the next fill.
 */
#include "engine/core/stream/FileStream.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/SharedFile.h"
#include "engine/core/objects/PdfDict.h"

FileStream::FileStream(FILE* file, ByteString* path, int start, bool limited, int length, PdfObject* dict)
    : BaseStream(dict),
      shared(new SharedFile(file, path, true)),
      start(0),
      limited(false),
      length(0),
      bufferPtr(buffer),
      bufferEnd(buffer),
      bufferPos(0) {}

FileStream::FileStream(FILE* file, int start, bool limited, int length, PdfObject* dict)
    : BaseStream(dict),
      shared(new SharedFile(file, nullptr, false)),
      start(0),
      limited(false),
      length(0),
      bufferPtr(buffer),
      bufferEnd(buffer),
      bufferPos(0) {}

FileStream::FileStream(SharedFile* shared, int start, bool limited, int length, PdfObject* dict)
    : BaseStream(dict),
      shared(shared),
      start(start < 0 ? 0 : start),
      limited(limited),
      length(length < 0 ? 0 : length),
      bufferPtr(buffer),
      bufferEnd(buffer),
      bufferPos(this->start) {
  // Other streams already hold this record, so this one takes its own reference, which the
  // destructor gives back.
  shared->addRef();
}

FileStream::~FileStream() {
  // The buffer starts out as firstBuffer, a part of this object, and may be freed only once
  // fillBuffer has replaced it with an allocated one.
  if (buffer != firstBuffer) free(buffer);
  shared->release();
}

Stream* FileStream::clone() {
  PdfObject dictCopy;
  dict.copyTo(&dictCopy);
  return new FileStream(shared, start, limited, length, &dictCopy);
}

int FileStream::getStreamKind() { return streamKindFile; }

bool FileStream::isEmbedded() { return false; }

void FileStream::reset() {
  bufferPtr = bufferEnd = buffer;
  bufferPos = start;
}

// Must be called only when the buffer is used up, because it counts everything in it as passed. On
// failure the buffer stays empty and bufferPos stays put, so another call tries the same offset
// again.
bool FileStream::fillBuffer() {
  bufferPos += (int)(bufferEnd - buffer);
  bufferPtr = bufferEnd = buffer;
  // Most streams made at an object's offset read one small object: their first fill stays
  // short, the later ones take the whole buffer.
  long long want = bufferPos == start ? firstFillSize : bufferSize;
  // The end is computed in 64 bits because start + length can exceed an int. With start 1000 and
  // length 600, the first fill reads 512 bytes, the second starts at 1512 and is cut to the 88
  // left before 1600, and the third returns false. Those 88 bytes still fit firstBuffer, so
  // nothing is allocated.
  if (limited) {
    long long limit = (long long)start + length;
    if (bufferPos >= limit) return false;
    if (limit - bufferPos < want) want = limit - bufferPos;
  }
  if (want > bufferCapacity) {
    // What the old buffer held has been counted into bufferPos: it can go.
    if (buffer != firstBuffer) free(buffer);
    buffer = (char*)memAlloc(bufferSize);
    bufferCapacity = bufferSize;
    bufferPtr = bufferEnd = buffer;
  }
  int got = shared->readAt(bufferPos, buffer, (int)want);
  if (got <= 0) return false;
  bufferEnd = buffer + got;
  return true;
}

int FileStream::readChar() {
  if (bufferPtr >= bufferEnd && !fillBuffer()) return -1;
  return (unsigned char)*bufferPtr++;
}

int FileStream::peekChar() {
  if (bufferPtr >= bufferEnd && !fillBuffer()) return -1;
  return (unsigned char)*bufferPtr;
}

int FileStream::bufferedBytes(const unsigned char** at) {
  if (bufferPtr >= bufferEnd && !fillBuffer()) {
    *at = nullptr;
    return 0;
  }
  *at = (const unsigned char*)bufferPtr;
  return (int)(bufferEnd - bufferPtr);
}

void FileStream::consumeBuffered(int n) { bufferPtr += n; }

int FileStream::readBlock(char* out, int n) {
  int count = 0;
  // Goes on across fills, so a result below n means that the window or the file ended or a read
  // failed.
  while (count < n) {
    if (bufferPtr >= bufferEnd && !fillBuffer()) break;
    int take = (int)(bufferEnd - bufferPtr);
    if (take > n - count) take = n - count;
    memcpy(out + count, bufferPtr, take);
    bufferPtr += take;
    count += take;
  }
  return count;
}

int FileStream::getPos() { return bufferPos + (int)(bufferPtr - buffer); }

void FileStream::setPos(int position, int direction) {
  if (direction >= 0) {
    bufferPos = position < 0 ? 0 : position;
  } else {
    // A negative direction counts back from the end of the whole file, even for a limited stream:
    // in a file of 5000 bytes, position 100 leads to 4900, and a position beyond the size leads to
    // 0.
    int size = shared->getSize();
    bufferPos = position > size ? 0 : size - position;
  }
  bufferPtr = bufferEnd = buffer;
}

// A limited stream answers its window's length. Otherwise an integer Length in the dictionary is
// taken as it stands, without comparing it to the file, and the file size is the fallback.
int FileStream::getLength() {
  if (limited) return length;
  PdfDict* d = getDictionary();
  if (d) {
    PdfObject obj;
    d->lookup("Length", &obj, 0);
    bool isInt = obj.isInt();
    int value = isInt ? obj.getInt() : 0;
    obj.release();
    if (isInt) return value;
  }
  return shared->getSize();
}

// subStart is an absolute file offset, not relative to this stream's start, and this stream's own
// limit does not narrow the new window.
BaseStream* FileStream::makeSubStream(int subStart, bool subLimited, int subLength, PdfObject* subDict) {
  return new FileStream(shared, subStart, subLimited, subLength, subDict);
}

ByteString* FileStream::getFileName() { return shared->getPath(); }

int FileStream::getStart() { return start; }

void FileStream::moveStart(int delta) {
  long long moved = (long long)start + delta;
  // The sum is made in 64 bits so that it can be clamped rather than overflow: 2000000000 +
  // 500000000 becomes 0x7FFFFFFF. length is left alone, so a limited window moves as a whole.
  start = moved < 0 ? 0 : moved > 0x7FFFFFFF ? 0x7FFFFFFF : (int)moved;
  bufferPtr = bufferEnd = buffer;
  bufferPos = start;
}

bool FileStream::hasFileName() { return getFileName() != nullptr; }

bool FileStream::rewriteFileRange(int offset, Stream* update) {
  return shared->rewriteFrom(offset, update) == 0;
}

bool FileStream::copyHeadToFile(int count, FILE* out) { return shared->copyHeadTo(count, out); }

void FileStream::replaceFile(FILE* file, ByteString* path) { shared->replaceFile(file, path); }

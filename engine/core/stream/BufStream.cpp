/*
 * Keeps a window of upcoming bytes as ints, where -1 marks the end of the data, so that a decoder
 * can look ahead without consuming. The slots hold -1 until reset fills them from the source.
 * After that, each readChar takes the first slot, shifts the rest down and pulls one more byte in
 * at the back.
 */
#include "engine/core/stream/BufStream.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

BufStream::BufStream(Stream* source, int bufferSize) : FilterStream(source) {
  this->bufferSize = bufferSize < 1 ? 1 : bufferSize;
  lookahead = (int*)memAllocArray(this->bufferSize, (int)sizeof(int));
  for (int i = 0; i < this->bufferSize; ++i) lookahead[i] = -1;
}

BufStream::~BufStream() { free(lookahead); }

Stream* BufStream::clone() { return new BufStream(source->clone(), bufferSize); }

int BufStream::getStreamKind() { return streamKindOther; }

void BufStream::reset() {
  source->reset();
  for (int i = 0; i < bufferSize; ++i) lookahead[i] = source->readChar();
}

int BufStream::readChar() {
  int c = lookahead[0];
  memmove(lookahead, lookahead + 1, (size_t)(bufferSize - 1) * sizeof(int));
  lookahead[bufferSize - 1] = source->readChar();
  return c;
}

int BufStream::peekChar() { return lookahead[0]; }

int BufStream::readBlock(char* buffer, int n) {
  int count = 0;
  while (count < n && lookahead[0] >= 0) buffer[count++] = (char)readChar();
  return count;
}

ByteString* BufStream::getFilterText(int psLevel, const char* indent) { return nullptr; }

bool BufStream::isBinaryData(bool last) { return source->isBinaryData(true); }

int BufStream::lookAhead(int i) { return i >= 0 && i < bufferSize ? lookahead[i] : -1; }

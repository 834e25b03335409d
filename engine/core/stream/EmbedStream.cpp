/*
 * Forwards reads to a borrowed source from wherever it stands and, when limited, counts remaining
 * down so that the reader stops at the end of the embedded data. Reading here moves the source
 * too, and reset does nothing, so the bytes cannot be read again through this stream. Calls that
 * would reposition it or cut a sub-stream report an internal error.
 */
#include "engine/core/stream/EmbedStream.h"

#include "engine/core/base/ErrorReport.h"

EmbedStream::EmbedStream(Stream* source, PdfObject* dict, bool limited, int length)
    : BaseStream(dict), source(source), limited(limited), remaining(length < 0 ? 0 : length) {}

EmbedStream::~EmbedStream() = default;

Stream* EmbedStream::clone() {
  PdfObject dictCopy;
  dict.copyTo(&dictCopy);
  // The clone borrows the same source and gets only the bytes still remaining. Reading through
  // either stream advances the source for both, while each keeps its own count.
  return new EmbedStream(source, &dictCopy, limited, remaining);
}

int EmbedStream::getStreamKind() { return source->getStreamKind(); }

bool EmbedStream::isEmbedded() { return true; }

void EmbedStream::reset() {}

int EmbedStream::readChar() {
  if (limited) {
    if (remaining == 0) return -1;
    --remaining;
  }
  return source->readChar();
}

int EmbedStream::peekChar() {
  if (limited && remaining == 0) return -1;
  return source->peekChar();
}

int EmbedStream::bufferedBytes(const unsigned char** at) {
  if (limited && remaining == 0) {
    *at = nullptr;
    return 0;
  }
  int n = source->bufferedBytes(at);
  // The source may have buffered bytes beyond the embedded data: with 100 buffered and 30
  // remaining, only 30 are offered. The caller must not consume more than that, since
  // consumeBuffered does not check.
  if (limited && n > remaining) n = remaining;
  return n;
}

void EmbedStream::consumeBuffered(int n) {
  source->consumeBuffered(n);
  if (limited) remaining -= n;
}

int EmbedStream::readBlock(char* buffer, int n) {
  if (n <= 0) return 0;
  if (limited && n > remaining) n = remaining;
  int got = source->readBlock(buffer, n);
  if (limited) remaining -= got;
  return got;
}

int EmbedStream::getPos() { return source->getPos(); }

void EmbedStream::setPos(int position, int direction) {
  reportError(errInternalError, -1, "Called setPos() on EmbedStream");
}

BaseStream* EmbedStream::makeSubStream(int start, bool limited, int length, PdfObject* dict) {
  reportError(errInternalError, -1, "Called makeSubStream() on EmbedStream");
  // The dictionary was handed over with the call; no stream takes it, so drop it here.
  if (dict) dict->release();
  return nullptr;
}

int EmbedStream::getStart() {
  reportError(errInternalError, -1, "Called getStart() on EmbedStream");
  return 0;
}

void EmbedStream::moveStart(int delta) {
  reportError(errInternalError, -1, "Called moveStart() on EmbedStream");
}

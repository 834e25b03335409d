/*
 * Answers every read with the end of the data while still owning its source, and records an error
 * at construction that reset leaves in place, so that callers can tell this from truly empty data.
 */
#include "engine/core/stream/EOFStream.h"

EOFStream::EOFStream(Stream* source) : FilterStream(source) {
  setDecodeError(streamErrNoDecoder, "No decoder could be built for the stream's filters");
}

EOFStream::~EOFStream() = default;

Stream* EOFStream::clone() { return new EOFStream(source->clone()); }

int EOFStream::getStreamKind() { return streamKindOther; }

void EOFStream::reset() {}

int EOFStream::readChar() { return -1; }

int EOFStream::peekChar() { return -1; }

int EOFStream::readBlock(char* buffer, int n) { return 0; }

ByteString* EOFStream::getFilterText(int psLevel, const char* indent) { return nullptr; }

bool EOFStream::isBinaryData(bool last) { return false; }

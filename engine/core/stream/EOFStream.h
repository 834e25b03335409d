#pragma once
#include "engine/core/stream/FilterStream.h"

// Reads as empty. Stands in for a filter that cannot be built, so that the stream object
// still exists and its raw source stays reachable.
class EOFStream : public FilterStream {
public:
  explicit EOFStream(Stream* source);
  ~EOFStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;
};

#pragma once
#include "engine/core/stream/FilterStream.h"

// RunLengthDecode: a length byte L, then L + 1 literal bytes (L < 128) or one byte repeated
// 257 - L times (L > 128); 128 ends the data.
class RunLengthStream : public FilterStream {
public:
  explicit RunLengthStream(Stream* source);
  ~RunLengthStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;

private:
  bool fillBuffer();

  char buf[128];
  char* bufPtr;
  char* bufEnd;
  bool eof;
};

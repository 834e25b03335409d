#pragma once
#include "engine/core/stream/FilterStream.h"

// A look-ahead window of bufferSize bytes over its source: peekChar sees the first, and the
// decoder that reads through it can inspect what follows without consuming it.
class BufStream : public FilterStream {
public:
  BufStream(Stream* source, int bufferSize);
  ~BufStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;

  // Byte i of the window (0 is the next byte), -1 past the data or outside the window.
  int lookAhead(int i);

private:
  int* lookahead;
  int bufferSize;
};

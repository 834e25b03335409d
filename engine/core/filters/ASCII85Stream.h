#pragma once
#include "engine/core/stream/FilterStream.h"

// ASCII85Decode: groups of five characters '!'..'u' give four bytes, 'z' four zeros, '~' ends.
class ASCII85Stream : public FilterStream {
public:
  explicit ASCII85Stream(Stream* source);
  ~ASCII85Stream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;

private:
  int c[5];
  int b[4];
  int index;
  int n;
  bool eof;
};

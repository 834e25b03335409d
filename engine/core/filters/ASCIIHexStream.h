/*
 * Declares a decoding filter that looks at most one decoded byte ahead.
 */
#pragma once
#include "engine/core/stream/FilterStream.h"

// ASCIIHexDecode: pairs of hexadecimal digits up to '>', white space skipped.
class ASCIIHexStream : public FilterStream {
public:
  explicit ASCIIHexStream(Stream* source);
  ~ASCIIHexStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;

private:
  // Byte decoded but not yet taken, 0 to 255, or -1 if there is none.
  int buf;
  bool eof;
};

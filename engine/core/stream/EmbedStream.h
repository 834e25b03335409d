#pragma once
#include "engine/core/stream/BaseStream.h"

// A base stream that reads on from where another stream stands (the data of an inline image,
// the members of an object stream). It neither owns nor rewinds its source; when limited it
// delivers at most the given number of bytes.
class EmbedStream : public BaseStream {
public:
  EmbedStream(Stream* source, PdfObject* dict, bool limited, int length);
  ~EmbedStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  bool isEmbedded() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  int bufferedBytes(const unsigned char** at) override;
  void consumeBuffered(int n) override;
  int getPos() override;
  void setPos(int position, int direction = 0) override;
  BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* dict) override;
  int getStart() override;
  void moveStart(int delta) override;

private:
  Stream* source;
  bool limited;
  int remaining;
};

#pragma once
#include "engine/core/stream/BaseStream.h"

// A base stream over a block of memory. The engine never hands its blocks over (ownsBlock is
// false): the block must outlive the stream.
class MemStream : public BaseStream {
public:
  MemStream(char* block, int start, int length, PdfObject* dict, bool ownsBlock = false);
  ~MemStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  int bufferedBytes(const unsigned char** at) override;
  void consumeBuffered(int n) override;
  int getPos() override;
  void setPos(int position, int direction = 0) override;
  int getLength() override;
  BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* dict) override;
  int getStart() override;
  void moveStart(int delta) override;

private:
  char* block;
  int start;
  int length;
  char* end;
  char* current;
  bool ownsBlock;
};

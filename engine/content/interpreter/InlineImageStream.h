#pragma once
#include "engine/core/stream/BaseStream.h"

class GfxContentParser;

// The data of an inline image, read straight from the content tokenizer's buffer (with its
// refills). Reset and close do nothing; it must not outlive the tokenizer.
class InlineImageStream : public BaseStream {
public:
  // Takes over the dictionary.
  InlineImageStream(GfxContentParser* parser, PdfObject* dict);
  ~InlineImageStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  bool isEmbedded() override;
  void reset() override;
  void close() override;
  int readChar() override;
  int peekChar() override;
  int getPos() override;
  void setPos(int position, int direction = 0) override;
  BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* dict) override;
  int getStart() override;
  void moveStart(int delta) override;

private:
  GfxContentParser* parser;
};

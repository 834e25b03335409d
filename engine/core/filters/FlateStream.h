#pragma once
#include "engine/core/stream/FilterStream.h"

class FlateInflater;
class StreamPredictor;

// FlateDecode over zlib (zlib format with its header), with an optional PNG or TIFF predictor.
class FlateStream : public FilterStream {
public:
  static const int windowSize = 32768;

  FlateStream(Stream* source, int predictor, int columns, int colors, int bits);
  ~FlateStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  void close() override;
  int readChar() override;
  int peekChar() override;
  // The decoded bytes waiting in the window (none through a predictor).
  int bufferedBytes(const unsigned char** at) override;
  void consumeBuffered(int n) override;
  int getRawChar() override;
  int getRawBlock(unsigned char* buffer, int n) override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;

private:
  void fillBuffer();
  void releaseInflater();
  int readRawBlock(char* buffer, int n);

  StreamPredictor* pred;
  int predParams[4];  // predictor, columns, colors, bits: kept for clone
  bool failed;        // the predictor's row size was refused: the stream reads as empty
  unsigned char* window;
  int index;
  int remain;
  bool endOfBlock;
  bool eof;
  // The first fill after reset decodes a short stretch only: readers that look at a stream's
  // first bytes (a font program's kind) would otherwise inflate a whole window for them.
  bool firstFill;
  FlateInflater* inflater;
};

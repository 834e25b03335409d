#pragma once
#include "engine/core/stream/FilterStream.h"

class StreamPredictor;

// LZWDecode: variable-width codes of 9 to 12 bits, clear code 256, end code 257, and an
// optional PNG or TIFF predictor over the decoded bytes.
class LZWStream : public FilterStream {
public:
  LZWStream(Stream* source, int predictor, int columns, int colors, int bits, int early);
  ~LZWStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int getRawChar() override;
  int getRawBlock(unsigned char* buffer, int n) override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;

private:
  struct TableEntry {
    int length;
    int head;
    unsigned char tail;
  };

  bool processNextCode();
  void clearTable();
  int readCode();
  int readRawBlock(char* buffer, int n);

  StreamPredictor* pred;
  int predParams[4];  // predictor, columns, colors, bits: kept for clone
  bool failed;        // the predictor's row size was refused: the stream reads as empty
  int early;
  bool eof;
  int inputBuf;
  int inputBits;
  TableEntry table[4097];
  int nextCode;
  int nextBits;
  int prevCode;
  int newChar;
  unsigned char seqBuf[4097];
  int seqLength;
  int seqIndex;
  bool first;
};

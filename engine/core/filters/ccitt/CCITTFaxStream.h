#pragma once
#include "engine/core/stream/FilterStream.h"

// CCITTFaxDecode: bi-level fax coding, one-dimensional (T.4 modified Huffman), mixed (T.4
// with a tag bit per row) and two-dimensional (T.6), into rows of one bit per pixel, most
// significant bit first, each row padded to whole bytes. White is 1 unless BlackIs1.
//
// A row is kept as its changing elements (the columns where the colour changes) rather than
// as pixels, so both decoding and long runs of output cost by the changes, not the width.
// The element lists grow with the data actually decoded: a dictionary may claim two billion
// columns, and memory follows what the bits can describe, not that claim.
class CCITTFaxStream : public FilterStream {
public:
  // encoding is K: < 0 two-dimensional, 0 one-dimensional, > 0 mixed. columns below 1
  // become 1, above 2^31 - 3 that value.
  CCITTFaxStream(Stream* source, int encoding, bool endOfLine, bool byteAlign, int columns, int rows,
                 bool endOfBlock, bool black);
  ~CCITTFaxStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;

  int getColumns() const { return columns; }

private:
  bool readRow();
  bool decodeTwoDimRow();
  void decodeOneDimRow();
  void finishRow();
  // A run of one colour: the sum of its make-up codes and terminating code; -1 at the end
  // of the data.
  int readRun(bool blackRun);
  void addPixels(long long a1, int blackPixels);
  void addPixelsNeg(long long a1, int blackPixels);
  void growLines(int needed);
  // Ends the data after a search for a code passed over too many bits (reported as damage).
  void endSkippedData();
  int getTwoDimCode();
  int getWhiteCode();
  int getBlackCode();
  int lookBits(int n);
  void eatBits(int n);
  // The next output byte of the current row before blackXOR; the row must not be used up.
  int nextRowByte();
  bool ensureRow();

  int encoding;
  bool endOfLine;
  bool byteAlign;
  int columns;
  int rows;
  bool endOfBlock;
  bool black;
  int blackXOR;
  bool eof;
  bool nextLine2D;
  int row;
  unsigned int inputBuf;
  int inputBits;
  long long inputBytes;  // bytes read from the source since reset
  int* codingLine;       // changing elements of the current row
  int* refLine;          // the reference row, then guard entries at columns
  int lineCapacity;      // entries allocated in each of the two lines
  int codingLength;      // valid entries of codingLine once a row is complete
  int nextCol;
  int a0i;
  bool err;
};

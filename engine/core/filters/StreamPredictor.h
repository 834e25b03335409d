#pragma once
class Stream;

// Undoes the PNG (10..15) and TIFF (2) predictors of LZW and Flate data: reads the filter's
// undecoded bytes through Stream::getRawChar / getRawBlock and hands out reconstructed rows.
class StreamPredictor {
public:
  // Largest row accepted, in bytes: anything above is not an image row but a hostile size.
  static const long long maxRowBytes = 64LL << 20;

  StreamPredictor(Stream* source, int predictor, int width, int nComps, int nBits);
  ~StreamPredictor();
  StreamPredictor(const StreamPredictor&) = delete;
  StreamPredictor& operator=(const StreamPredictor&) = delete;

  // The parameters were accepted; when not, the owning filter reads without prediction.
  bool isOk() const { return ok; }
  // The parameters were plausible but the row would be too large to allocate: the owning
  // filter fails the stream instead of delivering undecoded bytes.
  bool isTooLarge() const { return tooLarge; }

  void reset();
  int readChar();
  int peekChar();
  int readBlock(char* buffer, int n);
  bool nextLine();

private:
  void undoTiff();

  Stream* source;
  int predictor;
  int width;
  int nComps;
  int nBits;
  int nVals;
  int pixBytes;
  int rowBytes;
  unsigned char* predLine;  // the current row, after pixBytes leading zeros
  unsigned char* prevLine;  // the row above, for the Paeth predictor
  unsigned char* rawLine;   // the current row's encoded bytes
  int predIdx;
  bool ok;
  bool tooLarge;
};

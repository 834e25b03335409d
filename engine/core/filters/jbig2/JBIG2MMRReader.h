#pragma once
#include <cstdint>

class Stream;

// Reads the mode and run-length codes of MMR-coded bitmaps. Bytes are taken only when a code
// needs them, so that data after an end-of-block code stays unread; the end of data reads as
// 0xFF bytes.
class JBIG2MMRReader {
public:
  JBIG2MMRReader();

  void attachStream(Stream* s) { stream = s; }
  void resetByteCount() { byteCounter = 0; }
  unsigned byteCount() const { return byteCounter; }

  void restart();
  // 0 pass, 1 horizontal, 2 vertical 0, 3..8 vertical right/left 1..3; -1 for no valid code.
  int next2DCode();
  int nextWhiteRun();
  int nextBlackRun();
  uint32_t peek24();
  // Skips to length bytes after the last restart.
  void skipTo(unsigned length);
  unsigned bytesSinceRestart() const { return bytesRead; }

private:
  void fill(unsigned bits);
  unsigned peek(unsigned bits) {
    fill(bits);
    return (unsigned)(buffer >> (held - bits)) & ((1u << bits) - 1);
  }
  void consume(unsigned bits) { held -= bits; }
  unsigned lookup(const uint8_t* lengths, unsigned tableBits, unsigned* index);
  int nextRun(const int16_t* table, const uint8_t* lengths, unsigned tableBits, const char* message);

  Stream* stream;
  uint64_t buffer;
  unsigned held;
  unsigned bytesRead;
  unsigned byteCounter;
};

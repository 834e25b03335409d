#pragma once
#include <cstdint>

#include "engine/core/filters/jbig2/JBIG2HuffTables.h"

class Stream;

// Reads Huffman-coded values and plain bit fields, most significant bit of each byte first.
// The end of data reads as 0xFF bytes.
class JBIG2HuffReader {
public:
  JBIG2HuffReader() : stream(nullptr), buffer(0), bitsLeft(0), byteCounter(0), eofReads(0) {}

  void attachStream(Stream* s) {
    stream = s;
    eofReads = 0;
  }
  // True once a read found the end of the data.
  bool pastEnd() const { return eofReads > 0; }
  void resetByteCount() { byteCounter = 0; }
  unsigned byteCount() const { return byteCounter; }

  // The next read starts on a byte boundary.
  void restart() { bitsLeft = 0; }
  unsigned takeBit();
  uint32_t takeBits(unsigned n);
  // False for the out-of-band value or when no line matches.
  bool decodeValue(int* result, const JBIG2HuffLine* table);
  // Sorts the first n lines by prefix length (dropping length 0), moves the EOT line after
  // them and assigns canonical prefixes. The table must have room for n + 1 lines.
  static void assignPrefixes(JBIG2HuffLine* table, int n);

private:
  Stream* stream;
  unsigned buffer;
  unsigned bitsLeft;
  unsigned byteCounter;
  unsigned eofReads;
};

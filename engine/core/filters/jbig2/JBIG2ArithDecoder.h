#pragma once
#include <cstdint>

#include "engine/core/filters/jbig2/JBIG2ArithContexts.h"

class Stream;

// The adaptive binary arithmetic (MQ) decoder of JBIG2, with the integer and symbol-ID
// procedures built on it. Registers are scaled by 2^16 so that the interval's top bit is bit 31.
class JBIG2ArithDecoder {
 public:
  JBIG2ArithDecoder();

  void attachStream(Stream* stream) { this->stream = stream; }
  void resetByteCount() { byteCounter = 0; }
  unsigned byteCount() const { return byteCounter; }

  void initDecoder();
  int decodeBit(unsigned context, JBIG2ArithContexts* contexts);
  // False for the out-of-band value (result untouched).
  bool decodeInteger(int* result, JBIG2ArithContexts* contexts);
  unsigned decodeSymbolId(unsigned codeLength, JBIG2ArithContexts* contexts);
  // True once the decoder has gone far past the end of its data (or a marker): the data is
  // cut short or damaged, and the procedures stop rather than decode megapixels of nothing.
  // Real data ends within a few byte-in steps of its marker.
  bool exhausted() const { return pastEnd > 4096; }

 private:
  unsigned readByte();
  void byteIn();
  int decodeIntegerBit(JBIG2ArithContexts* contexts);

  unsigned buf0, buf1;
  uint32_t c, a;
  int ct;
  unsigned prev;
  Stream* stream;
  unsigned byteCounter;
  unsigned pastEnd;
};

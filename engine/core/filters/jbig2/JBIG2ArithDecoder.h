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
  // The data ends after this many bytes of the count: from there on the decoder is fed 0xFF,
  // as at the end of the stream, instead of reading on into what follows the data.
  void limitBytes(unsigned long long limit) { byteLimit = limit; }

  void initDecoder();
  // The usual decision, the more probable symbol with no renormalisation, inline; the rest
  // out of line.
  int decodeBit(unsigned context, JBIG2ArithContexts* contexts) {
    const unsigned state = contexts->states[context];
    const uint32_t rest = a - qeTable[state >> 1].qe;
    if (c < rest && (rest & 0x80000000u) && !pastEnd) {
      a = rest;
      return (int)(state & 1);
    }
    return decodeBitSlow(context, contexts);
  }
  // False for the out-of-band value (result untouched).
  bool decodeInteger(int* result, JBIG2ArithContexts* contexts);
  unsigned decodeSymbolId(unsigned codeLength, JBIG2ArithContexts* contexts);
  // True once the decoder has gone far past the end of its data (or a marker): the data is
  // cut short or damaged, and the procedures stop rather than decode megapixels of nothing.
  // Real data ends within a few byte-in steps of its marker and decodes at most a few thousand
  // decisions from the fill after it; but with its contexts at the most skewed states the fill
  // yields up to 2^15 decisions per bit, so the decisions are counted too: per segment, and
  // over the whole stream so that many short segments cannot add up to minutes of work.
  bool exhausted() const {
    return pastEnd > 4096 || fillDecisions > maxFillDecisions || streamFillDecisions > maxStreamFillDecisions;
  }
  // Only the stream's budget of fill decisions is spent. A generic region decodes to its
  // full height from the fill, as other readers decode it: its own size bounds that work,
  // and this bounds many such regions together.
  bool streamFillSpent() const { return streamFillDecisions > maxStreamFillDecisions; }
  // A new stream (page or globals) starts a new budget for the fill decisions.
  void resetFillBudget() { streamFillDecisions = 0; }

  static constexpr unsigned maxFillDecisions = 1u << 20;
  static constexpr unsigned long long maxStreamFillDecisions = 1ull << 24;

private:
  // The probability estimation table: Qe (scaled like the interval register), the next state
  // after an MPS and after an LPS, and whether an LPS switches the MPS.
  struct QeEntry {
    uint32_t qe;
    uint8_t nmps, nlps, switchMps;
  };
  static const QeEntry qeTable[47];

  int decodeBitSlow(unsigned context, JBIG2ArithContexts* contexts);
  unsigned readByte();
  void byteIn();
  int decodeIntegerBit(JBIG2ArithContexts* contexts);

  unsigned buf0, buf1;
  uint32_t c, a;
  int ct;
  unsigned prev;
  Stream* stream;
  unsigned byteCounter;
  unsigned long long byteLimit;
  unsigned pastEnd;
  unsigned fillDecisions;
  unsigned long long streamFillDecisions;
};

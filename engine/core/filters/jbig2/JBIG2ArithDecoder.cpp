/*
 * Recovers bits by narrowing an interval: a is its size, c the code's position in it, and a
 * context's state byte picks the qeTable row that splits it. initDecoder must run after the stream
 * is attached and before the first decision. decodeBitSlow adapts the context and renormalises,
 * pulling bytes through byteIn when ct reaches zero. Integers and symbol IDs are chains of
 * decisions in which earlier bits choose the next context.
 */
#include "engine/core/filters/jbig2/JBIG2ArithDecoder.h"

#include "engine/core/stream/Stream.h"

const JBIG2ArithDecoder::QeEntry JBIG2ArithDecoder::qeTable[47] = {
    {0x56010000, 1, 1, 1},   {0x34010000, 2, 6, 0},   {0x18010000, 3, 9, 0},   {0x0AC10000, 4, 12, 0},
    {0x05210000, 5, 29, 0},  {0x02210000, 38, 33, 0}, {0x56010000, 7, 6, 1},   {0x54010000, 8, 14, 0},
    {0x48010000, 9, 14, 0},  {0x38010000, 10, 14, 0}, {0x30010000, 11, 17, 0}, {0x24010000, 12, 18, 0},
    {0x1C010000, 13, 20, 0}, {0x16010000, 29, 21, 0}, {0x56010000, 15, 14, 1}, {0x54010000, 16, 14, 0},
    {0x51010000, 17, 15, 0}, {0x48010000, 18, 16, 0}, {0x38010000, 19, 17, 0}, {0x34010000, 20, 18, 0},
    {0x30010000, 21, 19, 0}, {0x28010000, 22, 19, 0}, {0x24010000, 23, 20, 0}, {0x22010000, 24, 21, 0},
    {0x1C010000, 25, 22, 0}, {0x18010000, 26, 23, 0}, {0x16010000, 27, 24, 0}, {0x14010000, 28, 25, 0},
    {0x12010000, 29, 26, 0}, {0x11010000, 30, 27, 0}, {0x0AC10000, 31, 28, 0}, {0x09C10000, 32, 29, 0},
    {0x08A10000, 33, 30, 0}, {0x05210000, 34, 31, 0}, {0x04410000, 35, 32, 0}, {0x02A10000, 36, 33, 0},
    {0x02210000, 37, 34, 0}, {0x01410000, 38, 35, 0}, {0x01110000, 39, 36, 0}, {0x00850000, 40, 37, 0},
    {0x00490000, 41, 38, 0}, {0x00250000, 42, 39, 0}, {0x00150000, 43, 40, 0}, {0x00090000, 44, 41, 0},
    {0x00050000, 45, 42, 0}, {0x00010000, 45, 43, 0}, {0x56010000, 46, 46, 0}};

JBIG2ArithDecoder::JBIG2ArithDecoder()
    : buf0(0),
      buf1(0),
      c(0),
      a(0),
      ct(0),
      prev(0),
      stream(nullptr),
      byteCounter(0),
      byteLimit(~0ull),
      pastEnd(0),
      fillDecisions(0),
      streamFillDecisions(0) {}

unsigned JBIG2ArithDecoder::readByte() {
  // Bytes made up beyond byteLimit are not counted, whereas a read that finds the end of the
  // stream is.
  if (byteCounter >= byteLimit) return 0xFF;
  ++byteCounter;
  int ch = stream ? stream->readChar() : -1;
  return ch < 0 ? 0xFF : (unsigned)ch;
}

void JBIG2ArithDecoder::initDecoder() {
  pastEnd = 0;
  fillDecisions = 0;
  buf0 = readByte();
  buf1 = readByte();
  // c holds the code inverted: a byte enters as 0xFF minus its value. The 1-bits fed after a
  // marker therefore add nothing, and byteIn can leave c alone there.
  c = (buf0 ^ 0xFF) << 16;
  byteIn();
  c <<= 7;
  ct -= 7;
  a = 0x80000000u;
}

void JBIG2ArithDecoder::byteIn() {
  if (buf0 == 0xFF) {
    if (buf1 > 0x8F) {
      // A marker: feed 1-bits from here on without reading further.
      ct = 8;
      if (pastEnd <= 4096) ++pastEnd;
    } else {
      buf0 = buf1;
      buf1 = readByte();
      // After a 0xFF byte the next one brings only seven new bits, its top bit overlapping those
      // already in c, hence the shift by 9 and a ct of 7.
      c = c + 0xFE00 - (buf0 << 9);
      ct = 7;
    }
  } else {
    buf0 = buf1;
    buf1 = readByte();
    c = c + 0xFF00 - (buf0 << 8);
    ct = 8;
  }
}

int JBIG2ArithDecoder::decodeBitSlow(unsigned context, JBIG2ArithContexts* contexts) {
  uint8_t& state = contexts->states[context];
  unsigned index = state >> 1;
  int mps = state & 1;
  const QeEntry& entry = qeTable[index];
  uint32_t qe = entry.qe;
  int bit;
  if (pastEnd) {
    // Saturating: the callers poll exhausted() between rows and symbols.
    if (fillDecisions <= maxFillDecisions) ++fillDecisions;
    if (streamFillDecisions <= maxStreamFillDecisions) ++streamFillDecisions;
  }
  a -= qe;
  if (c < a) {
    if (a & 0x80000000u) return mps;
    // When what is left of the interval is smaller than qe, the two symbols swap places. With a at
    // 0x80000000 and a zero state, a drops to 0x29FF0000, below 0x56010000, so a smaller c yields
    // bit 1 and the state becomes 3.
    if (a < qe) {
      bit = 1 - mps;
      state = (uint8_t)((entry.nlps << 1) | (entry.switchMps ? 1 - mps : mps));
    } else {
      bit = mps;
      state = (uint8_t)((entry.nmps << 1) | mps);
    }
  } else {
    c -= a;
    if (a < qe) {
      bit = mps;
      state = (uint8_t)((entry.nmps << 1) | mps);
    } else {
      bit = 1 - mps;
      state = (uint8_t)((entry.nlps << 1) | (entry.switchMps ? 1 - mps : mps));
    }
    a = qe;
  }
  do {
    if (ct == 0) byteIn();
    a <<= 1;
    c <<= 1;
    --ct;
  } while (!(a & 0x80000000u));
  return bit;
}

int JBIG2ArithDecoder::decodeIntegerBit(JBIG2ArithContexts* contexts) {
  int bit = decodeBit(prev, contexts);
  // The leading 1 marks how many bits came before; from 256 on, the last eight are kept below bit
  // 8. prev stays under 512, so the table needs 512 states.
  if (prev < 256)
    prev = (prev << 1) | bit;
  else
    prev = (((prev << 1) | bit) & 0x1FF) | 0x100;
  return bit;
}

bool JBIG2ArithDecoder::decodeInteger(int* result, JBIG2ArithContexts* contexts) {
  prev = 1;
  int sign = decodeIntegerBit(contexts);
  int bits;
  uint32_t offset;
  // Each further 1 selects a wider range that starts where the previous one ended. The bits 0, 1,
  // 0, 0101 mean positive, four value bits, and 5 + 4 = 9.
  if (!decodeIntegerBit(contexts)) {
    bits = 2, offset = 0;
  } else if (!decodeIntegerBit(contexts)) {
    bits = 4, offset = 4;
  } else if (!decodeIntegerBit(contexts)) {
    bits = 6, offset = 20;
  } else if (!decodeIntegerBit(contexts)) {
    bits = 8, offset = 84;
  } else if (!decodeIntegerBit(contexts)) {
    bits = 12, offset = 340;
  } else {
    bits = 32, offset = 4436;
  }
  uint32_t value = 0;
  for (int i = 0; i < bits; ++i) value = (value << 1) | (uint32_t)decodeIntegerBit(contexts);
  value += offset;  // wraps like the 32-bit register of the coder
  if (sign && value == 0) return false;
  *result = sign ? (int)(0u - value) : (int)value;
  return true;
}

unsigned JBIG2ArithDecoder::decodeSymbolId(unsigned codeLength, JBIG2ArithContexts* contexts) {
  // The leading 1 keeps prefixes of different lengths in separate contexts, all below
  // 2^codeLength. With codeLength 3, bits 1, 0, 1 take p through 3, 6 and 13, giving 13 - 8 = 5.
  unsigned p = 1;
  for (unsigned i = 0; i < codeLength; ++i) p = (p << 1) | (unsigned)decodeBit(p, contexts);
  return p - (1u << codeLength);
}

/*
 * Decodes fax codes by table lookup on a small bit buffer. The low held bits of buffer are the
 * unread ones: fill appends bytes below them, lookup finds a code without removing it, and consume
 * then drops its length. restart begins a new bitmap's count in bytesRead, while byteCounter runs
 * on across restarts. A code that matches nothing is reported and costs one bit.
 */
#include "engine/core/filters/jbig2/JBIG2MMRReader.h"

#include "engine/core/base/ErrorReport.h"
#include "engine/core/filters/jbig2/JBIG2MMRCodes.h"
#include "engine/core/stream/Stream.h"

namespace {
const unsigned whiteBits = 12, blackBits = 13, modeBits = 7;

// Direct lookup tables indexed by the next tableBits bits: the code's value and its length
// (0: no code starts with those bits).
struct MMRTables {
  int16_t white[1 << whiteBits], black[1 << blackBits], mode[1 << modeBits];
  uint8_t whiteLength[1 << whiteBits], blackLength[1 << blackBits], modeLength[1 << modeBits];

  static void fillTable(const JBIG2MMRCode* codes, int count, unsigned bits, int16_t* values,
                        uint8_t* lengths) {
    for (unsigned i = 0; i < (1u << bits); ++i) lengths[i] = 0, values[i] = 0;
    for (int k = 0; k < count; ++k) {
      // A code shorter than the index owns every entry that begins with it: a 3-bit code in the
      // 7-bit mode table leaves 4 spare bits and fills 16 entries. No code may be longer than its
      // table's index.
      unsigned spare = bits - codes[k].length;
      unsigned first = (unsigned)codes[k].code << spare;
      for (unsigned j = 0; j < (1u << spare); ++j) {
        values[first + j] = codes[k].value;
        lengths[first + j] = codes[k].length;
      }
    }
  }
  MMRTables() {
    fillTable(jbig2WhiteCodes, jbig2WhiteCodeCount, whiteBits, white, whiteLength);
    fillTable(jbig2BlackCodes, jbig2BlackCodeCount, blackBits, black, blackLength);
    fillTable(jbig2ModeCodes, jbig2ModeCodeCount, modeBits, mode, modeLength);
  }
};

const MMRTables& tables() {
  // Built on the first call and shared by all readers afterwards; the language makes this
  // initialisation thread-safe.
  static const MMRTables instance;
  return instance;
}
}  // namespace

JBIG2MMRReader::JBIG2MMRReader() : stream(nullptr), buffer(0), held(0), bytesRead(0), byteCounter(0) {}

void JBIG2MMRReader::restart() {
  buffer = 0;
  held = 0;
  bytesRead = 0;
}

void JBIG2MMRReader::fill(unsigned bits) {
  while (held < bits) {
    int c = stream ? stream->readChar() : -1;
    buffer = (buffer << 8) | (unsigned)(c < 0 ? 0xFF : c);
    held += 8;
    ++bytesRead;
    ++byteCounter;
  }
}

// The code at the read position, reading bytes only while no code fits in the bits held: a
// code found with the missing bits taken as 0 is the code when it fits in the held bits.
// Returns its length (0: none).
unsigned JBIG2MMRReader::lookup(const uint8_t* lengths, unsigned tableBits, unsigned* index) {
  for (;;) {
    if (held >= tableBits) {
      *index = peek(tableBits);
      return lengths[*index];
    }
    // With 011 held and a 7-bit table, the index tried is 0110000. A match of up to 3 bits is
    // final, since the padding played no part in it; a longer one rests on invented zeros, so
    // another byte is read.
    unsigned padded = (unsigned)(buffer & ((1u << held) - 1)) << (tableBits - held);
    unsigned length = lengths[padded];
    if (length && length <= held) {
      *index = padded;
      return length;
    }
    fill(held + 8);
  }
}

int JBIG2MMRReader::next2DCode() {
  const MMRTables& t = tables();
  unsigned index;
  if (!lookup(t.modeLength, modeBits, &index)) {
    reportError(errSyntaxError, stream ? stream->getPos() : -1, "Bad two dim code in JBIG2 MMR stream");
    // lookup fails only with a full index of bits held, so there is a bit to drop, and dropping it
    // keeps repeated calls moving through bad data.
    consume(1);
    return -1;
  }
  consume(t.modeLength[index]);
  return t.mode[index];
}

int JBIG2MMRReader::nextRun(const int16_t* table, const uint8_t* lengths, unsigned tableBits,
                            const char* message) {
  unsigned index;
  if (!lookup(lengths, tableBits, &index)) {
    reportError(errSyntaxError, stream ? stream->getPos() : -1, message);
    consume(1);
    // A bad run code counts as a run of 1, so callers cannot tell it from a real one; next2DCode
    // answers -1 instead.
    return 1;
  }
  consume(lengths[index]);
  return table[index];
}

int JBIG2MMRReader::nextWhiteRun() {
  const MMRTables& t = tables();
  return nextRun(t.white, t.whiteLength, whiteBits, "Bad white code in JBIG2 MMR stream");
}

int JBIG2MMRReader::nextBlackRun() {
  const MMRTables& t = tables();
  return nextRun(t.black, t.blackLength, blackBits, "Bad black code in JBIG2 MMR stream");
}

// Unlike lookup, this reads until 24 bits are held, whether or not a code needs them. Nothing is
// consumed, so the following calls see the same bits.
uint32_t JBIG2MMRReader::peek24() { return peek(24); }

void JBIG2MMRReader::skipTo(unsigned length) {
  // Bytes still in the buffer are already part of bytesRead, so dropping them leaves the count
  // right. A length already passed reads nothing.
  held = 0;
  while (bytesRead < length) {
    if (!stream || stream->readChar() < 0) break;
    ++bytesRead;
    ++byteCounter;
  }
}

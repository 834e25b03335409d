/*
 * Turns a byte stream into bits, and bits into table values. takeBit refills one byte at a time,
 * and both takeBits and decodeValue draw on it, so plain fields and coded values can be mixed
 * freely. Tables built at run time must pass through assignPrefixes before decodeValue can match
 * them.
 */
#include "engine/core/filters/jbig2/JBIG2HuffReader.h"

#include <algorithm>
#include <vector>

#include "engine/core/stream/Stream.h"

unsigned JBIG2HuffReader::takeBit() {
  if (bitsLeft == 0) {
    int c = stream ? stream->readChar() : -1;
    if (c < 0 && eofReads < 0xFFFFFFFFu) ++eofReads;
    buffer = c < 0 ? 0xFF : (unsigned)c;
    // Bytes made up after the end of the data are counted too.
    ++byteCounter;
    bitsLeft = 8;
  }
  --bitsLeft;
  return (buffer >> bitsLeft) & 1;
}

uint32_t JBIG2HuffReader::takeBits(unsigned n) {
  uint32_t value = 0;
  for (unsigned i = 0; i < n && i < 32; ++i) value = (value << 1) | takeBit();
  return value;
}

bool JBIG2HuffReader::decodeValue(int* result, const JBIG2HuffLine* table) {
  unsigned prefix = 0, length = 0;
  for (const JBIG2HuffLine* line = table; line->rangeLength != jbig2HuffEOT; ++line) {
    if (line->prefixLength > 32) return false;
    // Bits are only ever added to the prefix, so lines must come in order of increasing length; a
    // shorter line after a longer one can never match.
    while (length < line->prefixLength) {
      prefix = (prefix << 1) | takeBit();
      ++length;
    }
    if (length != line->prefixLength || prefix != line->prefix) continue;
    if (line->rangeLength == jbig2HuffOOB) return false;
    if (line->rangeLength == jbig2HuffLow) {
      *result = (int)((uint32_t)line->value - takeBits(32));
    } else if (line->rangeLength > 0) {
      *result = (int)((uint32_t)line->value + takeBits(line->rangeLength));
    } else {
      *result = line->value;
    }
    return true;
  }
  return false;
}

void JBIG2HuffReader::assignPrefixes(JBIG2HuffLine* table, int n) {
  // Stable sort by prefix length; lines of length 0 have no code and drop out.
  std::vector<JBIG2HuffLine> coded;
  coded.reserve(n > 0 ? (size_t)n : 0);
  for (int i = 0; i < n; ++i)
    if (table[i].prefixLength > 0) coded.push_back(table[i]);
  std::stable_sort(coded.begin(), coded.end(), [](const JBIG2HuffLine& a, const JBIG2HuffLine& b) {
    return a.prefixLength < b.prefixLength;
  });
  int sorted = (int)coded.size();
  std::copy(coded.begin(), coded.end(), table);
  table[sorted] = table[n];
  table[sorted].rangeLength = jbig2HuffEOT;
  if (sorted == 0) return;
  table[0].prefix = 0;
  // Each code is the previous one plus 1, widened with zeros to its own length: lengths 1, 2, 3, 3
  // get 0, 10, 110, 111.
  for (int i = 1; i < sorted; ++i) {
    unsigned shift = table[i].prefixLength - table[i - 1].prefixLength;
    unsigned p = table[i - 1].prefix + 1;
    table[i].prefix = shift >= 32 ? 0 : p << shift;
  }
}

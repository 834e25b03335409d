#pragma once
#include <cstdint>

// One line of a Huffman table: values value .. value + 2^rangeLength - 1 under prefix.
struct JBIG2HuffLine {
  int value;
  unsigned prefixLength;
  unsigned rangeLength;
  unsigned prefix;
};

// Marks in rangeLength: the lower range (value - n), the out-of-band line, the end of a table.
const unsigned jbig2HuffLow = 0xFFFFFFFDu;
const unsigned jbig2HuffOOB = 0xFFFFFFFEu;
const unsigned jbig2HuffEOT = 0xFFFFFFFFu;

// The standard tables B.1 to B.15 (index 1 to 15), prefixes assigned, each ended by EOT.
const JBIG2HuffLine* jbig2StandardTable(int number);

#pragma once
#include <vector>

#include "engine/core/filters/jbig2/JBIG2HuffTables.h"
#include "engine/core/filters/jbig2/JBIG2Segment.h"

// A Huffman table defined by a code table segment, ended by its EOT line.
class JBIG2CodeTable : public JBIG2Segment {
public:
  static JBIG2CodeTable* create(uint32_t number, const JBIG2HuffLine* lines, int count) {
    JBIG2CodeTable* table = new JBIG2CodeTable(number);
    table->lines.assign(lines, lines + count);
    return table;
  }
  JBIG2SegmentKind segmentKind() override { return jbig2SegmentCodeTable; }
  JBIG2HuffLine* getTable() { return lines.data(); }

private:
  explicit JBIG2CodeTable(uint32_t number) : JBIG2Segment(number) {}
  std::vector<JBIG2HuffLine> lines;
};

#pragma once
#include <vector>

#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2Segment.h"

// The patterns of a pattern dictionary, all of one size; owns them.
class JBIG2PatternDict : public JBIG2Segment {
public:
  explicit JBIG2PatternDict(uint32_t number) : JBIG2Segment(number) {}
  ~JBIG2PatternDict() override {
    for (JBIG2Bitmap* bitmap : bitmaps) delete bitmap;
  }
  JBIG2SegmentKind segmentKind() override { return jbig2SegmentPatternDict; }
  unsigned getSize() const { return (unsigned)bitmaps.size(); }

  std::vector<JBIG2Bitmap*> bitmaps;
};

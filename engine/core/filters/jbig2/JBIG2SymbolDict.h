#pragma once
#include <vector>

#include "engine/core/filters/jbig2/JBIG2ArithContexts.h"
#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2Segment.h"

// The symbols a symbol dictionary exports, and the coding statistics it retains for later
// dictionaries (null when not retained). Owns all of them.
class JBIG2SymbolDict : public JBIG2Segment {
public:
  explicit JBIG2SymbolDict(uint32_t number) : JBIG2Segment(number) {}
  ~JBIG2SymbolDict() override {
    for (JBIG2Bitmap* bitmap : bitmaps) delete bitmap;
    delete genericContexts;
    delete refinementContexts;
  }
  JBIG2SegmentKind segmentKind() override { return jbig2SegmentSymbolDict; }
  unsigned getSize() const { return (unsigned)bitmaps.size(); }

  std::vector<JBIG2Bitmap*> bitmaps;
  JBIG2ArithContexts* genericContexts = nullptr;
  JBIG2ArithContexts* refinementContexts = nullptr;
};

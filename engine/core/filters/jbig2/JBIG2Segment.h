#pragma once
#include <cstdint>

enum JBIG2SegmentKind {
  jbig2SegmentBitmap = 0,
  jbig2SegmentSymbolDict = 1,
  jbig2SegmentPatternDict = 2,
  jbig2SegmentCodeTable = 3
};

// What a segment leaves behind for later segments of the same page.
class JBIG2Segment {
public:
  explicit JBIG2Segment(uint32_t number) : number(number) {}
  virtual ~JBIG2Segment() = default;
  JBIG2Segment(const JBIG2Segment&) = delete;
  JBIG2Segment& operator=(const JBIG2Segment&) = delete;

  virtual JBIG2SegmentKind segmentKind() = 0;
  uint32_t getNumber() const { return number; }
  void setNumber(uint32_t n) { number = n; }

private:
  uint32_t number;
};

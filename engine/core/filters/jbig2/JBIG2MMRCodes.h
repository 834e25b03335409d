#pragma once
#include <cstdint>

// The run-length and mode codes of two-dimensional fax coding.
struct JBIG2MMRCode {
  uint8_t length;
  uint16_t code;
  int16_t value;
};

extern const JBIG2MMRCode jbig2WhiteCodes[];
extern const int jbig2WhiteCodeCount;
extern const JBIG2MMRCode jbig2BlackCodes[];
extern const int jbig2BlackCodeCount;
// Mode codes: 0 pass, 1 horizontal, 2 vertical 0, 3/4 vertical right/left 1, 5/6 right/left 2,
// 7/8 right/left 3.
extern const JBIG2MMRCode jbig2ModeCodes[];
extern const int jbig2ModeCodeCount;

#pragma once
// Shared by the fuzz targets that take their choices, sizes and numbers from the input's bytes:
// a reader that gives zeros once the input is spent, so that every input is a whole case.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzByteReader {
  const uint8_t* p;
  size_t n;

  bool more() const { return n > 0; }
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  // Two bytes (low first) modulo limit.
  int below(int limit) { return (int)((byte() | (byte() << 8)) % limit); }
  // Four bytes as a float: anything, including NaN and infinities.
  double rawFloat() {
    float f;
    uint8_t b[4] = {byte(), byte(), byte(), byte()};
    memcpy(&f, b, 4);
    return f;
  }
  // A kind byte, then a raw float when its top bit is set, else a signed 16-bit count of
  // 1/unit steps.
  double number(double unit) {
    uint8_t kind = byte();
    if (kind & 0x80) return rawFloat();
    int16_t v = (int16_t)(byte() | (byte() << 8));
    return v / unit;
  }
};

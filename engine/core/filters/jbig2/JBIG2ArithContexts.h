#pragma once
#include <cstdint>

// A table of adaptive contexts of the arithmetic decoder: one state byte per context,
// (probability-state index << 1) | MPS. A new or reset table is all zero.
class JBIG2ArithContexts {
public:
  explicit JBIG2ArithContexts(int count);
  ~JBIG2ArithContexts();
  JBIG2ArithContexts(const JBIG2ArithContexts&) = delete;
  JBIG2ArithContexts& operator=(const JBIG2ArithContexts&) = delete;

  void reset();
  JBIG2ArithContexts* copy() const;
  // Only between tables of the same count.
  void copyFrom(const JBIG2ArithContexts* other);
  int getCount() const { return count; }

  uint8_t* states;

private:
  int count;
};

/*
 * Turns numbers into digits from the lowest upwards, filling the buffer from its end towards its
 * start. That way no length has to be worked out first, and padding and sign are simply put in
 * front last. The caller gets a pointer into its own buffer, so the text lives as long as that
 * buffer.
 */
#include "engine/core/base/NumberDigits.h"

#include <cmath>

namespace {
const char digitChars[] = "0123456789abcdef";
const int digitBufferSize = 65;

// A radix other than 2, 8 or 16 counts as 10.
int checkedRadix(int radix) { return (radix == 2 || radix == 8 || radix == 16) ? radix : 10; }

// Writes the digits of magnitude backwards from end; returns the new start.
char* writeDigits(char* end, char* limit, uint64_t magnitude, int radix) {
  char* p = end;
  do {
    if (p <= limit) break;
    *--p = digitChars[magnitude % (uint64_t)radix];
    magnitude /= (uint64_t)radix;
  } while (magnitude);
  return p;
}
}  // namespace

void formatIntDigits(char* buffer, int bufferSize, int64_t value, bool zeroPad, int width, int radix,
                     char** start, int* count) {
  radix = checkedRadix(radix);
  bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude 2^63 has no
  // signed form.
  uint64_t magnitude = negative ? 0 - (uint64_t)value : (uint64_t)value;
  char* end = buffer + bufferSize;
  // Keep one place for the sign of a negative value.
  char* limit = buffer + (negative ? 1 : 0);
  char* p = writeDigits(end, limit, magnitude, radix);
  if (zeroPad) {
    // For -42 and width 5 the digits are padded to 4 places, 0042, and the sign makes it -0042.
    int padTo = negative ? width - 1 : width;
    while (end - p < padTo && p > limit) *--p = '0';
  }
  if (negative && p > buffer) *--p = '-';
  *start = p;
  *count = (int)(end - p);
}

void formatUIntDigits(char* buffer, uint64_t value, bool zeroPad, int width, int radix, char** start,
                      int* count) {
  radix = checkedRadix(radix);
  // No size is passed here, so the buffer must hold at least 65 characters.
  char* end = buffer + digitBufferSize;
  char* p = writeDigits(end, buffer, value, radix);
  if (zeroPad) {
    while (end - p < width && p > buffer) *--p = '0';
  }
  *start = p;
  *count = (int)(end - p);
}

namespace {
// One decimal digit of n (the lowest), clamped to 0..9; n becomes n / 10.
int nextDecimalDigit(double* n) {
  // For n = 127, q is floor(12.75) = 12 and the digit is 127 - 120 = 7.
  double q = std::floor((*n + 0.5) * 0.1);
  double d = std::floor(*n - 10.0 * q + 0.5);
  *n = q;
  if (!(d >= 0.0)) return 0;  // also NaN
  if (d > 9.0) return 9;
  return (int)d;
}
}  // namespace

void formatDoubleDigits(int precision, bool trim, double value, char* buffer, char** start, int* count) {
  const int maxChars = digitBufferSize - 1;
  if (std::isnan(value)) value = 0.0;
  if (std::fabs(value) <= 1.175e-38)
    value = 0.0;
  else if (value > 3.403e38)
    value = 3.403e38;
  else if (value < -3.403e38)
    value = -3.403e38;
  if (precision < 0) precision = 0;
  if (precision > 308) precision = 308;

  bool negative = value < 0;
  double m = negative ? -value : value;
  // The value becomes a rounded whole number: 2.5 with precision 2 gives 250, read back as 0, 5,
  // the point, then 2. That is 2.50, or 2.5 with trim, which skips zeros until the first other
  // digit.
  double n = std::floor(m * std::pow(10.0, precision) + 0.5);
  if (!std::isfinite(n)) n = 0.0;

  char* end = buffer + digitBufferSize;
  char* p = end;
  int written = 0;
  bool started = !trim;
  for (int i = 0; i < precision; ++i) {
    int d = nextDecimalDigit(&n);
    if (d != 0) started = true;
    if (started && written < maxChars) {
      *--p = (char)('0' + d);
      ++written;
    }
  }
  if (written > 0 && written < maxChars) {
    *--p = '.';
    ++written;
  }
  // Runs at least once, so 0.5 keeps its leading zero.
  do {
    int d = nextDecimalDigit(&n);
    if (written < maxChars) {
      *--p = (char)('0' + d);
      ++written;
    }
  } while (n >= 1.0 && written < maxChars);
  if (negative && written < maxChars) {
    *--p = '-';
    ++written;
  }
  *start = p;
  *count = written;
}

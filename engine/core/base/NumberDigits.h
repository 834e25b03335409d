#pragma once
#include <cstdint>

// Digit writers of the formatter. Each writes its text right-aligned at the end of the
// caller's buffer (not NUL-terminated) and hands back the first character and the count.
// The buffers hold 65 characters: 64 binary digits and a sign.

// Lower-case digits of the magnitude in radix 2, 8, 10 or 16, zero-padded to width (less one
// place for the sign of a negative value), then '-' for a negative value.
void formatIntDigits(char* buffer, int bufferSize, int64_t value, bool zeroPad, int width, int radix,
                     char** start, int* count);
void formatUIntDigits(char* buffer, uint64_t value, bool zeroPad, int width, int radix, char** start,
                      int* count);
// Fixed point with precision decimals; trim drops trailing zero decimals (and then the point).
void formatDoubleDigits(int precision, bool trim, double value, char* buffer, char** start, int* count);

#include "text/TextLayoutMath.h"

int TruncateToInt(double value) {
  if (!(value == value)) return 0;
  if (value > 2147483647.0) return 2147483647;
  if (value < -2147483647.0) return -2147483647;
  return (int)value;
}

bool IsRightToLeftChar(uint32_t value) {
  uint32_t v = value & 0xFFFF;
  return (v >= 0x0590 && v <= 0x05FF) || (v >= 0x0600 && v <= 0x06FF) || (v >= 0x0750 && v <= 0x077F) ||
         (v >= 0x08A0 && v <= 0x08FF) || (v >= 0xFB1D && v <= 0xFB4F) || (v >= 0xFB50 && v <= 0xFDFF) ||
         (v >= 0xFE70 && v <= 0xFEFF);
}

bool IsHangulChar(uint32_t v) {
  return (v >= 0xAC00 && v <= 0xD7AF) || (v >= 0x1100 && v <= 0x11FF) || (v >= 0x3130 && v <= 0x318F);
}

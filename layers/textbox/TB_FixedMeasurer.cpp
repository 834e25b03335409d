/*
 * Measures characters without a font: one width for codes up to 0xFF, another above, overrides for
 * codes below 128, and a count of the calls made.
 */
#include "layers/textbox/TB_Measurer.h"

TB_FixedMeasurer::TB_FixedMeasurer(int narrow, int wide) : narrow(narrow), wide(wide) {
  metrics.height = 1000;
  metrics.ascent = 800;
  metrics.descent = 200;
  metrics.internalLeading = 0;
  for (int i = 0; i < 128; ++i) {
    own[i] = 0;
    hasOwn[i] = false;
  }
}

void TB_FixedMeasurer::SetWidth(char16_t c, int width) {
  if (c < 128) {
    own[c] = width;
    hasOwn[c] = true;
  }
}

int TB_FixedMeasurer::CharWidth(char16_t c) {
  ++calls;
  if (c < 128 && hasOwn[c]) return own[c];
  return c > 0xFF ? wide : narrow;
}

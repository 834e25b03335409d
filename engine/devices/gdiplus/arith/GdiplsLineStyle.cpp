/*
 * Converts line widths, dash patterns, opacities and colour components into the units the device
 * draws with. Dashes are first scaled to device pixels by scaleDashToDevice and can then be
 * expressed in pen widths by gdiplusDashPattern.
 */
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"

#include <cmath>

// This is the length of the transformed vector (1, 1) divided by the root of 2, so a uniform scale
// of 2 gives 2, mirrored or not.
double lineScaleFactor(const double* m) {
  double a = m[0] + m[2];
  double b = m[1] + m[3];
  return sqrt((a * a + b * b) / 2);
}

int scaleDashToDevice(const double* dash, int count, double phase, double k, double* out, double* outPhase) {
  int n = count < gdiplsMaxDashes ? count : gdiplsMaxDashes;
  if (n < 0 || !dash) n = 0;
  for (int i = 0; i < n; ++i) {
    double v = dash[i] * k;
    out[i] = v < 1.0 ? 1.0 : v;
  }
  *outPhase = phase * k;
  return n;
}

int gdiplusDashPattern(const double* dash, int dashCount, double phase, double lineWidth, int lineCap,
                       float* out, float* offset) {
  int n = dashCount < gdiplsMaxDashes ? dashCount : gdiplsMaxDashes;
  if (n <= 0 || !dash) {
    *offset = 0;
    return 0;
  }
  for (int i = 0; i < n; ++i) out[i] = (float)dash[i];
  if (dashCount & 1) {
    out[n] = out[n - 1];
    ++n;
  }
  if (lineWidth >= 1.0) {
    // GDI+ measures dashes in pen widths: 6 and 4 under a width of 2 become 3 and 2. With cap 2
    // one unit then moves from gap to dash, giving 4 and 1.
    for (int i = 0; i < n; ++i) out[i] = (float)(out[i] / lineWidth);
    if (lineCap == 2) {
      for (int i = 1; i < n; i += 2) {
        if (out[i] > 1.0f) {
          out[i - 1] += 1.0f;
          out[i] -= 1.0f;
        }
      }
    }
  }
  *offset = (float)(phase / (lineWidth < 1.0 ? 1.0 : lineWidth));
  return n;
}

double blendedOpacity(BlendFunction blend, double current, double newOpacity) {
  if (!blend) return newOpacity;
  unsigned char src = (unsigned char)(int)(current * 255);
  unsigned char backdrop = (unsigned char)(int)(newOpacity * 255);
  unsigned char result = 0;
  blend(&src, &backdrop, &result, mono8);
  return result / 255.0;
}

unsigned char colorComponentByte(int c) {
  // Components are fixed point with 65536 as 1.0, and 0x8000 rounds: 32768 gives 128.
  long long v = ((long long)c * 255 + 0x8000) >> 16;
  // Components outside [0, 1] (a Decode range beyond it) stay in the byte range.
  return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
}

double deviceFlatness(int flatness) { return flatness < 1 ? 1.0 : (double)flatness; }

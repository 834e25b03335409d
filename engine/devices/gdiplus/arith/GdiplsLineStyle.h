#pragma once
// Line-style arithmetic of the GDI+ device: from the graphics state to device pixels, and
// from device pixels to what a GDI+ pen takes (lengths in pen widths).

#include "engine/rasterizer/SoftwareBlend.h"

// The dash lengths kept from the graphics state; GDI+ gets one more when the count is odd.
const int gdiplsMaxDashes = 20;

// Scale of widths and dashes under a matrix: sqrt(((m0 + m2)^2 + (m1 + m3)^2) / 2).
double lineScaleFactor(const double* m);

// The state's dash in device pixels: at most 20 lengths, each times k and raised to 1.0 when
// smaller; the phase times k, not raised. Answers the number of lengths written to out.
int scaleDashToDevice(const double* dash, int count, double phase, double k, double* out, double* outPhase);

// A GDI+ custom dash: the lengths (pixels) as floats, the last repeated once when the count is
// odd; divided by the width when it is at least 1, projecting caps lengthening each dash by
// one pen width at the expense of the following gap where that gap exceeds one; the offset is
// the phase over the pen width. out holds 21 floats; answers how many it holds.
int gdiplusDashPattern(const double* dash, int dashCount, double phase, double lineWidth, int lineCap,
                       float* out, float* offset);

// An opacity change while a blend mode is active combines the old and new opacity through the
// blend function on single bytes; without one the new opacity stands.
double blendedOpacity(BlendFunction blend, double current, double newOpacity);

// A 16.16 colour component as a byte: (c * 255 + 0x8000) >> 16.
unsigned char colorComponentByte(int c);

// Integer flatness of the state, raised to 1.
double deviceFlatness(int flatness);

#pragma once
// The blend modes of the GDI+ device, done in software on 8-bit components (GDI+ has none).
// Arithmetic differs in places from the raster device's functions on purpose (truncating
// divisions, a floating-point luminance, ColorBurn of a black source): each device keeps
// its own output.

#include "engine/rasterizer/RasterTypes.h"

// Reads and writes one byte per component of the mode (1 for grey, 3 for RGB), never an
// alpha byte; the result may be the backdrop's memory.
typedef void (*BlendFunction)(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                              RasterPixelMode mode);

// Indexed by the blend mode number of the graphics state; entry 0 (Normal) is null.
extern const BlendFunction blendFunctionTable[16];

void blendMultiply(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                   RasterPixelMode mode);
void blendScreen(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                 RasterPixelMode mode);
void blendOverlay(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                  RasterPixelMode mode);
void blendDarken(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                 RasterPixelMode mode);
void blendLighten(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                  RasterPixelMode mode);
void blendColorDodge(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode);
void blendColorBurn(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode);
void blendHardLight(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode);
void blendSoftLight(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode);
void blendDifference(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode);
void blendExclusion(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                    RasterPixelMode mode);
void blendHue(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
              RasterPixelMode mode);
void blendSaturation(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode);
void blendColor(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                RasterPixelMode mode);
void blendLuminosity(const unsigned char* src, const unsigned char* backdrop, unsigned char* result,
                     RasterPixelMode mode);

// (0.59 g + 0.3 r) + 0.11 b in doubles, truncated: grey 1 has luminance 0, grey 128 has 127.
int blendLuminance(int c0, int c1, int c2);
void blendClipColor(int c0, int c1, int c2, unsigned char* out);
void blendSetLuminance(int c0, int c1, int c2, int l, unsigned char* out);

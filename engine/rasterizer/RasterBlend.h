#pragma once
// The PDF blend modes other than Normal as byte functions on one pixel, as the raster
// device's compositing pipe uses them. Colours hold one byte per component of the mode
// (RGB always in the order red, green, blue); the result may be the backdrop's memory.

#include "engine/rasterizer/RasterTypes.h"

typedef void (*RasterBlendFunction)(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                                    RasterPixelMode mode);

// Indexed by the blend mode number of the graphics state; entry 0 (Normal) is null.
extern const RasterBlendFunction rasterBlendTable[16];

void rasterBlendMultiply(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                         RasterPixelMode mode);
void rasterBlendScreen(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                       RasterPixelMode mode);
void rasterBlendOverlay(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                        RasterPixelMode mode);
void rasterBlendDarken(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                       RasterPixelMode mode);
void rasterBlendLighten(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                        RasterPixelMode mode);
void rasterBlendColorDodge(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode);
void rasterBlendColorBurn(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode);
void rasterBlendHardLight(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode);
void rasterBlendSoftLight(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode);
void rasterBlendDifference(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode);
void rasterBlendExclusion(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                          RasterPixelMode mode);
void rasterBlendHue(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                    RasterPixelMode mode);
void rasterBlendSaturation(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode);
void rasterBlendColor(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                      RasterPixelMode mode);
void rasterBlendLuminosity(const unsigned char* src, const unsigned char* dest, unsigned char* blend,
                           RasterPixelMode mode);

// Building blocks of the non-separable modes. Components are ints that may lie outside
// 0..255 before clipping.
inline int rasterBlendLum(int r, int g, int b) { return (77 * r + 150 * g + 28 * b + 255) >> 8; }
void rasterBlendClipColor(int r, int g, int b, unsigned char* out);
void rasterBlendSetLuminosity(int r, int g, int b, int lum, unsigned char* out);

// Shared with the GDI+ device's blend functions: the largest minus the smallest component,
// and a colour given the saturation sat (the middle component scaled in full precision).
int blendSaturationRange(int c0, int c1, int c2);
void blendSetSaturation(int& c0, int& c1, int& c2, int sat);

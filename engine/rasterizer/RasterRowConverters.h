#pragma once
// Integer converters of one row of 8-bit samples straight to device pixels, without a
// colour space: RGB or CMYK, stored plainly or complemented (255 - v, as some DCT images
// store them), to grey (1 byte per pixel) or RGB (3 bytes, always red, green, blue).

void rgbLineToGray(const unsigned char* src, unsigned char* dest, int count);
void invertedRgbLineToGray(const unsigned char* src, unsigned char* dest, int count);
void cmykLineToGray(const unsigned char* src, unsigned char* dest, int count);
void invertedCmykLineToGray(const unsigned char* src, unsigned char* dest, int count);
void invertedCmykLineToRGB(const unsigned char* src, unsigned char* dest, int count);

// CMYK to RGB mixes the colours of the sixteen ink corners. Both mixes are in use and differ in
// the last bit now and then: the colour spaces keep only the paper corner exact, the image row
// converters every full-intensity component (also the yellow corner's red).
enum class CmykMix { paperExact, everyFullComponentExact };

// A row of 4-byte CMYK pixels (complemented when inverted) to 3-byte RGB; may convert in place.
void cmykRowToRGB(const unsigned char* src, unsigned char* dest, int count, bool inverted, CmykMix mix);

#pragma once
// Integer converters of one row of 8-bit samples straight to device pixels, without a
// colour space: RGB or CMYK, stored plainly or complemented (255 - v, as some DCT images
// store them), to grey (1 byte per pixel) or RGB (3 bytes, always red, green, blue).

void rgbLineToGray(const unsigned char* src, unsigned char* dest, int count);
void invertedRgbLineToGray(const unsigned char* src, unsigned char* dest, int count);
void cmykLineToGray(const unsigned char* src, unsigned char* dest, int count);
void invertedCmykLineToGray(const unsigned char* src, unsigned char* dest, int count);
void invertedCmykLineToRGB(const unsigned char* src, unsigned char* dest, int count);

// The attribute texts of the "Annotation" element, read and written without the XML parser:
// the box, colours, times and pop-up sizes. Readers take hostile text (huge, NaN or infinite
// numbers, megabytes of digits) and answer the defaults the element's rules give.
#pragma once

#include <cstdint>
#include <string>

namespace kv::annot {

// "%.3f,%.3f,%.3f,%.3f" of x0, y0, x1, y1.
std::wstring BBoxAttribute(const double* box);
// Four numbers "a,b,c,d" (blanks allowed before each number), each kept with single
// precision; false, box untouched, unless all four are finite numbers a float can hold.
bool ParseBBoxAttribute(const wchar_t* text, double* box);

// "r,g,b" of a colour reference's three low bytes (-1 gives 255,255,255).
std::wstring ColorAttribute(int32_t color);
// The fill colour's text: "-1,-1,-1" for none.
std::wstring FillColorAttribute(int32_t fillColor);
// The three integers of "%d,%d,%d" (saturated to int); false when there are not three.
bool ParseIntTriple(const wchar_t* text, int* values);
// "color": each value taken modulo 256; current when the text is not three integers.
int32_t ColorFromAttribute(const wchar_t* text, int32_t current);
// "fillcolor": three values of 0 to 255, else -1 (none).
int32_t FillColorFromAttribute(const wchar_t* text);

// A time (seconds since 1970 UTC) written whole, in decimal.
std::wstring TimeAttribute(int64_t time);
// The decimal integer at the start of the text (blanks and a sign allowed), held to the 64-bit
// range; 0 when there is none.
int64_t ParseTimeAttribute(const wchar_t* text);

// A number read from an attribute as an integer: its integer part held to the int range, 0
// for NaN.
int WholeNumber(double v);
// A position read from an attribute: 0 for NaN or an infinity, which no page has.
double FiniteOrZero(double v);

}  // namespace kv::annot

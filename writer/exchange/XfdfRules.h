// The value texts of XFDF records: flag words, "#RRGGBB" colours, the number formats, number,
// dash, point and gesture lists and border style words. The writer and the reader share them,
// so what one writes the other reads back. Every reading is of untrusted text: numbers that
// do not parse or are not finite count as absent, and no list grows past what its text holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::xfdf {

// The colour value for "no colour".
constexpr int32_t kNoColor = -1;

// The words of the set flag bits, in bit order, joined by ",".
std::wstring flagWords(int flags);
// The bits of every flag word found anywhere in the text (also inside longer words).
int parseFlagWords(std::wstring_view text);

// "#RRGGBB" in upper case of a COLORREF (red in the low byte).
std::wstring formatColor(int32_t colorRef);
// kNoColor for an empty text, the colour of a seven-character text, black for any other.
int32_t readColor(std::wstring_view text);

// "%f" (six decimals) and three decimals; a value that is not finite is written as 0.
std::wstring formatNumber(double value);
std::wstring formatNumber3(double value);
// The leading number of the text after blanks and an optional sign, as the C library reads
// "%f"; false when there is none or it is not finite.
bool parseNumber(std::wstring_view text, double& value);

// Values "%f" joined by ",".
std::wstring formatNumberList(const double* values, size_t count);
// Split at ",", items trimmed of blanks, empty and unparsed items dropped.
std::vector<double> parseNumberList(std::wstring_view text);
// The dash pattern: the number list, or the one value 3 when the attribute is missing.
std::vector<double> parseDashes(const std::wstring* text);

// "x1,y1,x2,y2"-style readings: `count` numbers separated by "," (blanks allowed before each
// number); false unless every one parses.
bool parseNumberTuple(std::wstring_view text, double* out, int count);

// An ink stroke: points "%f,%f" joined by ";"; reading keeps the items that parse as a pair.
std::wstring formatGesture(const std::vector<double>& xy);
std::vector<double> parseGesture(std::wstring_view text);

// Border styles 0-4: "solid", "dash", "bevelled", "inset", "underline"; empty for others.
std::wstring styleWord(int style);
// 0 (solid) for a word that is none of the five.
int parseStyleWord(std::wstring_view text);

// The text trimmed of blanks (space, tab, CR, LF) at both ends.
std::wstring_view trimBlanks(std::wstring_view text);

}  // namespace kv::xfdf

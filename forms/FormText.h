// The byte forms the field model compares names in: full names are FE FF and UTF-16BE with the
// partial names joined by 00 2E; test groups are matched on the same names in UTF-8.
#pragma once

#include <string>

class ByteString;

// The characters of a PDF text string (a partial name) as UTF-16BE bytes without a mark,
// appended to out; how many characters were appended.
int appendPartialName(std::string* out, const ByteString* pdfText);
// Wide text (UTF-16 units, one per wchar_t; a wider unit is split into a surrogate pair) as
// UTF-16BE after FE FF, the form full names take.
std::string fullNameOfWide(const wchar_t* text);
// A full name (FE FF and UTF-16BE) or any PDF text string as UTF-8; unpaired surrogates
// become U+FFFD.
std::string pdfTextToUtf8(const ByteString* text);
std::string wideToUtf8(const wchar_t* text);
// A new wide text (delete[]) of a full name or PDF text string.
wchar_t* pdfTextToWideCopy(const ByteString* text);

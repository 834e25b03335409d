#pragma once
// UTF-8 encoding of Unicode code points, shared by every part of the engine that writes UTF-8
// (the platform layer keeps its own, below the engine).
#include <string>
#include <string_view>

// Longest UTF-8 form of one code point.
const int utf8MaxBytes = 4;

// Writes the UTF-8 form of the code point u to out (room for utf8MaxBytes) and answers its
// length, 1 to 4; 0 for a value above U+10FFFF, which has none. Surrogate values are written
// as they are (three bytes), for callers that carry UTF-16 units through.
int encodeUtf8(unsigned u, char* out);

// Appends the UTF-8 form of u to out; nothing for a value above U+10FFFF.
void appendUtf8(std::string& out, unsigned u);

// The UTF-8 form of wide text: UTF-16 units on Windows, code points natively. A surrogate pair
// becomes its code point; a lone surrogate, or a value that is no code point, becomes U+FFFD.
std::string utf8OfWide(std::wstring_view text);

// UTF-16 units (one per wchar_t in both builds) of UTF-8 text, up to its end or a NUL byte. A
// byte that begins no well-formed sequence, an overlong form, a surrogate or a value past
// U+10FFFF becomes U+FFFD; code points above U+FFFF become surrogate pairs.
std::wstring utf16OfUtf8(std::string_view bytes);

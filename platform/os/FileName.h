#pragma once

// Decoding of the engine's UTF-8 file names into UTF-16 units: two- and three-byte forms are
// decoded, every other byte (four-byte lead bytes, stray continuation bytes, a lead byte
// whose continuation is missing, overlong forms such as C0 80 for NUL or C0 AF for '/')
// stands for the character of its own value. Three-byte forms
// of surrogate halves decode to those halves, so names made by wideToUtf8 come back whole.
//
// Decodes at most capacity characters into out and puts a NUL after them (out holds
// capacity + 1 units). Returns the count; *complete (when given) tells whether the whole
// text fitted, so that callers can refuse a path instead of using a cut one.
int decodeUtf8FileName(const char* text, wchar_t* out, int capacity, bool* complete);

// The reverse for names the system gives: each of the count UTF-16 units on its own (surrogate
// halves too) in its one-, two- or three-byte form, which decodeUtf8FileName turns back into
// the same units, then a NUL. Returns the bytes written before the NUL, or -1 with buffer
// empty when they do not fit in size bytes.
int encodeUtf8FileName(const wchar_t* units, int count, char* buffer, int size);

// The longest path, in decoded characters, that the Windows file functions accept.
const int maxFileNameChars = 260;

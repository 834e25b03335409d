#pragma once

// Primitives over NUL-terminated wide text (UTF-16 units in wchar_t).

int wideStrLen(const wchar_t* text);  // 0 for null
// Copies n units (NULs among them too), storing at most capacity; a NUL follows when there
// is room.
void wideStrCopyN(wchar_t* buffer, int capacity, const wchar_t* text, int n);
// The first occurrence of needle in haystack; null when absent or the haystack is empty; an
// empty needle is found at the start.
const wchar_t* wideStrFind(const wchar_t* haystack, const wchar_t* needle);
// -1, 0 or 1 by the unsigned value of the first differing unit; a text that ends first is lower.
int wideStrCompareN(const wchar_t* a, const wchar_t* b, int n);
int wideStrCompare(const wchar_t* a, const wchar_t* b);
// The decimal value of the digits after an optional '-'; stops at the first other unit.
int wideStrToInt(const wchar_t* text);

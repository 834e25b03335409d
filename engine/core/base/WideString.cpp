/*
 * Measures, copies, searches, compares and parses wide text unit by unit, without any locale.
 * Length, search and parsing accept null text; copying and comparing need valid pointers.
 */
#include "engine/core/base/WideString.h"

int wideStrLen(const wchar_t* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n]) ++n;
  return n;
}

void wideStrCopyN(wchar_t* buffer, int capacity, const wchar_t* text, int n) {
  int i = 0;
  for (; i < n && i < capacity; ++i) buffer[i] = text[i];
  if (i < capacity) buffer[i] = 0;
}

const wchar_t* wideStrFind(const wchar_t* haystack, const wchar_t* needle) {
  if (!haystack || !needle) return nullptr;
  if (!*needle) return haystack;
  for (const wchar_t* h = haystack; *h; ++h) {
    // A NUL in the haystack differs from any needle unit still to be matched, so this loop cannot
    // run past the end.
    int j = 0;
    while (needle[j] && h[j] == needle[j]) ++j;
    if (!needle[j]) return h;
  }
  return nullptr;
}

int wideStrCompareN(const wchar_t* a, const wchar_t* b, int n) {
  for (int i = 0; i < n; ++i) {
    unsigned x = (unsigned)a[i], y = (unsigned)b[i];
    if (x != y) return x < y ? -1 : 1;  // a NUL is the lowest unit: the shorter text is lower
    if (x == 0) return 0;
  }
  return 0;
}

int wideStrCompare(const wchar_t* a, const wchar_t* b) {
  for (int i = 0;; ++i) {
    unsigned x = (unsigned)a[i], y = (unsigned)b[i];
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int wideStrToInt(const wchar_t* text) {
  if (!text) return 0;
  bool negative = *text == L'-';
  if (negative) ++text;
  unsigned value = 0;  // wraps instead of overflowing
  for (; *text >= L'0' && *text <= L'9'; ++text) value = value * 10 + (unsigned)(*text - L'0');
  // Negating in unsigned arithmetic lets "-2147483648" come out as the lowest int.
  return (int)(negative ? 0u - value : value);
}

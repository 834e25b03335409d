/*
 * Turns one page-label dictionary into label text. The constructor reads style, prefix and start
 * number once; formatLabel later derives a page's number from them and writes the prefix followed
 * by that number. Both roman styles get their digits from formatRomanNumeral, while letter labels
 * are described by one letter and a repeat count. A caller can measure with a null buffer before
 * it writes.
 */
#include "engine/document/labels/PageLabelRange.h"

#include <cstdio>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/WideString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"

PageLabelRange::PageLabelRange(int firstPageA, PdfDict* dict)
    : firstPage(firstPageA), style(styleNone), prefix(nullptr), prefixLength(0), startNumber(1) {
  PdfObject obj;
  dict->lookup("S", &obj);
  if (obj.isName("D"))
    style = styleDecimal;
  else if (obj.isName("R"))
    style = styleUpperRoman;
  else if (obj.isName("r"))
    style = styleLowerRoman;
  else if (obj.isName("A"))
    style = styleUpperLetters;
  else if (obj.isName("a"))
    style = styleLowerLetters;
  obj.release();
  dict->lookup("P", &obj);
  if (obj.isString()) {
    // The first call has no buffer and just yields the character count; the array holds one more
    // for the NUL set after the second call.
    int count = pdfTextToWide(obj.getString(), nullptr, 0);
    prefix = new wchar_t[count + 1];
    prefixLength = pdfTextToWide(obj.getString(), prefix, count + 1);
    prefix[prefixLength] = 0;
  }
  obj.release();
  dict->lookup("St", &obj);
  if (obj.isInt()) startNumber = obj.getInt();
  obj.release();
}

PageLabelRange::~PageLabelRange() { delete[] prefix; }

void formatRomanNumeral(long long v, ByteString* out, bool upperCase) {
  static const struct {
    int value;
    const char* upper;
    const char* lower;
  } table[] = {{1000, "M", "m"}, {900, "CM", "cm"}, {500, "D", "d"},  {400, "CD", "cd"}, {100, "C", "c"},
               {90, "XC", "xc"}, {50, "L", "l"},    {40, "XL", "xl"}, {10, "X", "x"},    {9, "IX", "ix"},
               {5, "V", "v"},    {4, "IV", "iv"},   {1, "I", "i"}};
  if (v < 1 || v > 3999) {
    char digits[24];
    snprintf(digits, sizeof digits, "%lld", v);
    out->append(digits);
    return;
  }
  // Values run from large to small and include the subtractive pairs, so taking the largest that
  // still fits gives the numeral: 1994 becomes M, CM, XC, IV. The range check above also keeps
  // this loop short.
  for (const auto& entry : table) {
    while (v >= entry.value) {
      out->append(upperCase ? entry.upper : entry.lower);
      v -= entry.value;
    }
  }
}

int PageLabelRange::formatLabel(int n, wchar_t* buffer, int capacity) const {
  // firstPage is 0-based and n is 1-based, hence the extra 1: with firstPage 4 and startNumber 1,
  // page 5 gives 1 + 5 - 4 - 1 = 1.
  long long v = (long long)startNumber + n - firstPage - 1;
  ByteString digits;
  long long letterCount = 0;
  wchar_t letter = 0;
  switch (style) {
    case styleDecimal: {
      char text[24];
      snprintf(text, sizeof text, "%lld", v);
      digits.append(text);
      break;
    }
    case styleUpperRoman:
    case styleLowerRoman:
      formatRomanNumeral(v, &digits, style == styleUpperRoman);
      break;
    case styleUpperLetters:
    case styleLowerLetters: {
      // The letter repeats once for every 26 numbers; the repeats are written straight into
      // the buffer, never built up, since a large start value asks for millions of them.
      letterCount = (v + 25) / 26;
      // A v of -51 or less divides to a negative count, which would cut into the prefix length in
      // the total.
      if (letterCount < 0) letterCount = 0;
      // The remainder takes the sign of v - 1, so 26 is added to keep the index within 0 to 25.
      // For v = 28 the index is 1 and the count 2, giving BB.
      long long index = ((v - 1) % 26 + 26) % 26;
      letter = (wchar_t)((style == styleUpperLetters ? 'A' : 'a') + index);
      break;
    }
  }
  long long total = (long long)prefixLength + digits.length + letterCount;
  // Clamped while still 64-bit, because the narrowing to int below could otherwise turn negative.
  if (total > 0x7fffffff) total = 0x7fffffff;
  int length = (int)total;
  if (!buffer || capacity <= 0) return length;
  if (length > capacity) length = capacity;
  wideStrCopyN(buffer, capacity, prefix ? prefix : L"", prefixLength < length ? prefixLength : length);
  int at = prefixLength < length ? prefixLength : length;
  // At most one of digits and letterCount is non-zero, so only one of these two loops adds
  // anything after the prefix.
  for (int i = 0; at < length && i < digits.length; ++i)
    buffer[at++] = (wchar_t)(unsigned char)digits.data[i];
  while (at < length) buffer[at++] = letter;
  if (length < capacity) buffer[length] = 0;
  return length;
}

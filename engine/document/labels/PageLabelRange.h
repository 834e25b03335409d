#pragma once

class ByteString;
class PdfDict;

// One entry of the catalog's PageLabels number tree: the pages from firstPage (0-based) on are
// labelled with a prefix and numbers in a style, counting from startNumber.
class PageLabelRange {
public:
  enum Style {
    styleNone = 0,
    styleDecimal,
    styleUpperRoman,
    styleLowerRoman,
    styleUpperLetters,
    styleLowerLetters
  };

  // From the tree key and the label dictionary (S, P, St).
  PageLabelRange(int firstPage, PdfDict* dict);
  ~PageLabelRange();
  PageLabelRange(const PageLabelRange&) = delete;
  PageLabelRange& operator=(const PageLabelRange&) = delete;

  // Writes the label of page n (1-based) into buffer (capacity in characters; a NUL follows
  // when there is room) and answers its length, cut to the capacity. Without a buffer it only
  // measures. Numbers are computed in 64 bits, so no start value or page number overflows.
  int formatLabel(int n, wchar_t* buffer, int capacity) const;

  int firstPage;
  int style;
  wchar_t* prefix;  // owned, NUL-terminated, may be null
  int prefixLength;
  int startNumber;
};

// Appends v as a roman numeral (1 to 3999) in upper or lower case; other values in decimal.
void formatRomanNumeral(long long v, ByteString* out, bool upperCase);

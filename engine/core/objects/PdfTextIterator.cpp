/*
 * Settles the character width and byte order once, in the constructor, and every later read works
 * by index straight from the string's bytes. Nothing is copied, so the string must outlive the
 * iterator.
 */
#include "engine/core/objects/PdfTextIterator.h"

#include "engine/core/base/ByteString.h"

PdfTextIterator::PdfTextIterator(const ByteString* text) : mark(0), string(text) {
  if (text && text->length >= 2) {
    unsigned char b0 = (unsigned char)text->data[0], b1 = (unsigned char)text->data[1];
    if (b0 == 0xFE && b1 == 0xFF)
      mark = 0xFEFF;
    else if (b0 == 0xFF && b1 == 0xFE)
      mark = 0xFFFE;
  }
}

int PdfTextIterator::getLength() const {
  if (!string) return 0;
  // The two mark bytes are not counted: FE FF 00 41 00 has length 5 and gives (5 - 2) / 2 = 1.
  return mark ? (string->length - 2) / 2 : string->length;
}

unsigned PdfTextIterator::charAt(int i) const {
  if (i < 0 || i >= getLength()) return 0;
  const unsigned char* d = (const unsigned char*)string->data;
  if (mark == 0xFEFF) return (unsigned)(d[2 + 2 * i] << 8) | d[3 + 2 * i];
  if (mark == 0xFFFE) return (unsigned)(d[3 + 2 * i] << 8) | d[2 + 2 * i];
  return d[i];
}

int PdfTextIterator::compare(const PdfTextIterator* other) const {
  for (int i = 0;; ++i) {
    unsigned a = charAt(i), b = other->charAt(i);
    if (a == 0 && b == 0) return 0;
    if (b == 0) return 1;
    if (a == 0) return -1;
    if (a != b) return b < a ? 1 : -1;
  }
}

#pragma once

class ByteString;

// Reads the characters of a PDF text string: UTF-16 units after a mark FE FF (big-endian) or
// FF FE (little-endian), else one byte per character (the byte's own value, not mapped).
class PdfTextIterator {
public:
  unsigned mark;             // 0 single-byte, 0xFEFF big-endian, 0xFFFE little-endian
  const ByteString* string;  // not owned

  explicit PdfTextIterator(const ByteString* text);

  // Character i; 0 past the end.
  unsigned charAt(int i) const;
  // Number of characters (a trailing odd byte of UTF-16 is ignored).
  int getLength() const;
  // Walks both while the characters are equal and non-zero: 0 when both stop at 0, 1 when
  // only the other stopped, -1 when only this one did, else by the smaller unsigned value.
  int compare(const PdfTextIterator* other) const;
};

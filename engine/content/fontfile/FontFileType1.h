#pragma once

#include "engine/content/fontfile/FontFileBase.h"

// The clear-text part of a Type 1 program (text or binary segments): its FontName, its
// Encoding and its FontMatrix. Parsing happens on first use.
class FontFileType1 : public FontFileBase {
public:
  // Keeps the bytes (the caller keeps them alive); parsing is lazy.
  static FontFileType1* make(const unsigned char* bytes, int length);
  ~FontFileType1() override;

  // The font name, or null when the program names none; owned by the parser.
  const char* getName();
  // 256 glyph names (null where a code has none), or null when the program has no
  // encoding of its own; owned by the parser (may be the built-in StandardEncoding).
  const char* const* getEncoding();
  const double* getFontMatrix();

private:
  FontFileType1(const unsigned char* bytes, int length);
  void parse();
  void joinSegments();
  void readEncodingLines(int* position);

  char* name;
  char** ownEncoding;           // 256 owned names, or null
  const char* const* encoding;  // ownEncoding, standardEncoding or null
  double fontMatrix[6];
  int parsed;
};

#pragma once

class ByteString;
class ToUnicodeMap;

// What a composite font without a program is drawn with: an installed font of a CJK
// character collection when its text is CJK, else the standard substitute of its style.
struct CompositeSubstituteStyle {
  // "Adobe-Korea1", "Adobe-Japan1", "Adobe-CNS1", "Adobe-GB1", or null for Latin text.
  const char* collection = nullptr;
  bool serif = false;
  bool bold = false;
  bool italic = false;
  bool fixedWidth = false;
};

// The style of a font from its name (e.g. "Batang", "Arial,Bold", "MS-Mincho"), its
// descriptor flags, its descriptor's character collection and the text its codes map to
// (toUnicode may be null). The name wins over the flags, which are often left at defaults.
CompositeSubstituteStyle compositeSubstituteStyle(const ByteString* name, int flags,
                                                  const ByteString* collection,
                                                  const ToUnicodeMap* toUnicode);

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
// Whether a font without a program of its own is drawn with a bold substitute: its flags say
// so, its descriptor's weight is 600 or more, or its name says so (",Bold", "-Bold",
// "SemiBold", "Demi", "Black", "Heavy"); the flags are often left at their defaults.
bool substituteIsBold(const ByteString* name, int flags, int weight);

CompositeSubstituteStyle compositeSubstituteStyle(const ByteString* name, int flags,
                                                  const ByteString* collection,
                                                  const ToUnicodeMap* toUnicode);

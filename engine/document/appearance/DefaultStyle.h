#pragma once
#include "engine/core/base/StringHashMap.h"

class ByteString;
class PtrList;

// An editor of a free-text DS string: "name:value" properties separated by ";" (color,
// text-align, font-family, font-size and the font shorthand). A name given twice keeps both
// entries; the one read last is the one found.
class DefaultStyle {
public:
  StringHashMap properties;  // name -> ByteString* value (owned)

  explicit DefaultStyle(const ByteString* text);
  ~DefaultStyle();
  DefaultStyle(const DefaultStyle&) = delete;
  DefaultStyle& operator=(const DefaultStyle&) = delete;

  // A new string: "name:value" in the map's order, separated by "; ", ending with a blank.
  ByteString* toString() const;

  // From "#rrggbb" (whose stored text is upper-cased) or "rgb(r,g,b)".
  bool getColor(double* red, double* green, double* blue);
  void setColor(double red, double green, double blue);
  // 0 left, 1 center, 2 right, -1 anything else or absent.
  int getTextAlign() const;
  void setTextAlign(int align);
  // A new string with the first family of font-family, else of the font shorthand; null.
  ByteString* getFontFamily() const;
  void setFontFamily(const char* name);
  // font-size, else the "NNpt" word of the font shorthand; 0 when none.
  double getFontSize() const;
  void setFontSize(double size);

private:
  ByteString* get(const char* name) const { return (ByteString*)properties.lookup(name); }
  void set(const char* name, ByteString* value);
};

// The maximal runs of text that hold none of the separator characters, as a new list of new
// strings; empty pieces never occur, and a null or empty text gives an empty list.
PtrList* splitStyleText(const char* separators, const char* text);
// Deletes the list and its strings.
void deleteStyleTextList(PtrList* list);

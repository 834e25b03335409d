// Reading and rewriting free-text DS strings.
#include "engine/document/appearance/DefaultStyle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/appearance/DefaultAppearance.h"

// Parses a style string into a map of name and value strings, and answers questions about colour,
// alignment, family and size from it. The constructor cuts the text at colons and semicolons;
// getters interpret the stored values at each call, falling back to the font shorthand for family
// and size. Setters format a value and pass it to set, which overwrites the stored string or adds
// a new entry. Strings returned by toString and getFontFamily belong to the caller, and lists from
// splitStyleText must go back to deleteStyleTextList.
PtrList* splitStyleText(const char* separators, const char* text) {
  PtrList* list = new PtrList();
  if (!text) return list;
  const char* p = text;
  while (*p) {
    while (*p && strchr(separators, *p)) ++p;
    const char* start = p;
    while (*p && !strchr(separators, *p)) ++p;
    if (p > start) list->append(new ByteString(start, (int)(p - start)));
  }
  return list;
}

void deleteStyleTextList(PtrList* list) {
  if (!list) return;
  for (int i = 0; i < list->length; ++i) delete (ByteString*)list->items[i];
  delete list;
}

DefaultStyle::DefaultStyle(const ByteString* text) : properties(true, 7) {
  if (!text) return;
  const char* s = text->data;
  int n = text->length;
  int i = 0;
  // Each round reads one property. For "  text-align: left   ;font-size" the first stores
  // "text-align" with "left"; the second finds no colon, reaches the end and stores nothing.
  while (i < n) {
    while (i < n && isPdfWhiteSpace((unsigned char)s[i])) ++i;
    if (i >= n) break;
    // The name keeps blanks before its colon ("color :" names "color ").
    int nameStart = i;
    int colon = i + 1;
    while (colon < n && s[colon] != ':') ++colon;
    int nameEnd = colon < n ? colon : n;
    i = nameEnd < n ? nameEnd + 1 : n;
    while (i < n && isPdfWhiteSpace((unsigned char)s[i])) ++i;
    if (i >= n) break;  // a name without a value is dropped
    int valueStart = i;
    int semi = i + 1;
    while (semi < n && s[semi] != ';') ++semi;
    int valueEnd = semi < n ? semi : n;
    while (valueEnd > valueStart + 1 && isPdfWhiteSpace((unsigned char)s[valueEnd - 1])) --valueEnd;
    i = semi < n ? semi + 1 : n;
    properties.add(new ByteString(s + nameStart, nameEnd - nameStart),
                   new ByteString(s + valueStart, valueEnd - valueStart));
  }
}

// Frees the values, which the map hands out as untyped pointers; the keys are not touched here.
DefaultStyle::~DefaultStyle() {
  HashIterator* it;
  ByteString* key;
  void* value;
  properties.startIteration(&it);
  while (properties.getNext(&it, &key, &value)) delete (ByteString*)value;
}

ByteString* DefaultStyle::toString() const {
  ByteString* out = new ByteString();
  HashIterator* it;
  ByteString* key;
  void* value;
  bool first = true;
  properties.startIteration(&it);
  while (properties.getNext(&it, &key, &value)) {
    if (!first) out->append("; ");
    out->append(key)->append(':')->append((ByteString*)value);
    first = false;
  }
  out->append(' ');
  return out;
}

// Takes ownership of value. An existing entry keeps its string object and receives a copy of the
// text, so no second entry of that name arises. The value must not be the stored string itself,
// since that is cleared before the copy.
void DefaultStyle::set(const char* name, ByteString* value) {
  ByteString* old = get(name);
  if (old) {
    old->clear()->append(value);
    delete value;
  } else {
    properties.add(new ByteString(name), value);
  }
}

namespace {

// Expects upper case: 'A' is 65 and gives 10, '0' is 48 and gives 0. This is why getColor
// upper-cases the text first.
int hexDigit(char c) { return c >= 'A' ? c - 55 : c - 48; }

// A component as a byte for "#rrggbb": rounded, held to 0..255 (a negative or undefined
// component would otherwise print a sign into the colour).
int colorByte(double c) {
  // A component of 0.5 gives 127.5 + 0.5 = 128, printed as 80 in hex.
  double v = c * 255 + 0.5;
  // Written as a negation so that NaN, which fails every ordered comparison, also ends up as 0.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return (int)v;
}

bool startsWithDigit(const ByteString* s) { return s->length > 0 && s->data[0] >= '0' && s->data[0] <= '9'; }

// The text of s up to its first comma, as a new string.
ByteString* beforeComma(const ByteString* s) {
  const char* comma = (const char*)memchr(s->data, ',', (size_t)s->length);
  return new ByteString(s->data, comma ? (int)(comma - s->data) : s->length);
}

}  // namespace

bool DefaultStyle::getColor(double* red, double* green, double* blue) {
  ByteString* color = get("color");
  if (!color) return false;
  if (color->length == 7 && color->data[0] == '#') {
    color->toUpperCase();
    const char* d = color->data;
    *red = (hexDigit(d[1]) * 16 + hexDigit(d[2])) / 255.0;
    *green = (hexDigit(d[3]) * 16 + hexDigit(d[4])) / 255.0;
    *blue = (hexDigit(d[5]) * 16 + hexDigit(d[6])) / 255.0;
    return true;
  }
  // The shortest full form, "rgb(0,0,0)", has ten characters.
  if (color->length >= 10 && !color->compareN("rgb", 3)) {
    // The letters r, g and b count as separators too, so the prefix disappears with the
    // punctuation: "rgb(255, 128, 0)" leaves "255", "128" and "0".
    PtrList* parts = splitStyleText("rgb(,) ", color->data);
    // Checked before any output is written, so "rgb(1,2)" returns false with the caller's values
    // unchanged.
    bool ok = parts->length == 3;
    if (ok) {
      *red = atoi(((ByteString*)parts->items[0])->data) / 255.0;
      *green = atoi(((ByteString*)parts->items[1])->data) / 255.0;
      *blue = atoi(((ByteString*)parts->items[2])->data) / 255.0;
    }
    deleteStyleTextList(parts);
    return ok;
  }
  return false;
}

void DefaultStyle::setColor(double red, double green, double blue) {
  ByteString* value =
      ByteString::format("#{0:02x}{1:02x}{2:02x}", colorByte(red), colorByte(green), colorByte(blue));
  set("color", value->toUpperCase());
}

int DefaultStyle::getTextAlign() const {
  ByteString* align = get("text-align");
  if (!align) return -1;
  if (!align->compare("left")) return 0;
  if (!align->compare("center")) return 1;
  if (!align->compare("right")) return 2;
  return -1;
}

void DefaultStyle::setTextAlign(int align) {
  set("text-align", new ByteString(align == 1 ? "center" : align == 2 ? "right" : "left"));
}

ByteString* DefaultStyle::getFontFamily() const {
  ByteString* family = get("font-family");
  // An empty font-family, as setFontFamily stores for a null name, counts as absent and lets the
  // font shorthand answer.
  if (family && family->length > 0) return beforeComma(family);
  ByteString* font = get("font");
  if (!font || font->length < 3) return nullptr;
  PtrList* words = splitStyleText(" ", font->data);
  ByteString* result = nullptr;
  for (int i = 0; i < words->length && !result; ++i) {
    ByteString* w = (ByteString*)words->items[i];
    // Sizes and the plain style words are passed over, so "bold 12pt Arial,sans-serif" reaches
    // "Arial,sans-serif" and yields "Arial".
    if (startsWithDigit(w) || !w->compare("normal") || !w->compare("italic") || !w->compare("bold")) continue;
    result = beforeComma(w);
  }
  deleteStyleTextList(words);
  return result;
}

void DefaultStyle::setFontFamily(const char* name) { set("font-family", new ByteString(name ? name : "")); }

double DefaultStyle::getFontSize() const {
  ByteString* size = get("font-size");
  // The unit is ignored here: "14.5pt" reads as 14.5.
  if (size && size->length > 0) return leadingNumber(size->data);
  ByteString* font = get("font");
  if (!font || font->length < 3) return 0;
  PtrList* words = splitStyleText(" ", font->data);
  double result = 0;
  for (int i = 0; i < words->length; ++i) {
    ByteString* w = (ByteString*)words->items[i];
    // Three bytes are the least that hold a digit and "pt"; the length test also keeps the pointer
    // to the last two bytes inside the word.
    if (w->length >= 3 && startsWithDigit(w) && !strcmp(w->data + w->length - 2, "pt")) {
      result = leadingNumber(w->data);
      break;
    }
  }
  deleteStyleTextList(words);
  return result;
}

void DefaultStyle::setFontSize(double size) { set("font-size", ByteString::format("{0:.1f}pt", size)); }

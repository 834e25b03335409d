// Reading and rewriting DA strings token by token.
#include "engine/document/appearance/DefaultAppearance.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/base/ByteString.h"
#include "engine/core/stream/Stream.h"

// Splits a content-operator string into tokens, remembers by index where the operands of the font
// and colour operators sit, and edits those tokens. The constructor finds the indices and rewrites
// the size as a whole number; getters then parse numbers out of the tokens on demand. Setters
// replace operands in place when the index is set, and otherwise append a complete operator and
// record its position. Existing tokens are not moved, so the indices stay valid between edits.
double leadingNumber(const char* text) {
  if (!text) return 0;
  double v = strtod(text, nullptr);
  return std::isfinite(v) ? v : 0;
}

// Adding 0.5 and truncating turns 9.6 into 10.1 and then 10. The range tests come before the cast
// because converting an out-of-range double to int is undefined.
int roundedSize(double value) {
  double v = value + 0.5;
  // NaN is the one value that differs from itself.
  if (!(v == v)) return 0;
  if (v >= (double)INT_MAX) return INT_MAX;
  if (v <= (double)INT_MIN) return INT_MIN;
  return (int)v;
}

DefaultAppearance::DefaultAppearance(const ByteString* text) {
  if (!text) return;
  // A token is a run of bytes that are not white space: "/F1(x)" stays one token, as the
  // strings this editor rewrites are written.
  int i = 0;
  while (i < text->length) {
    while (i < text->length && isPdfWhiteSpace((unsigned char)text->data[i])) ++i;
    int start = i;
    while (i < text->length && !isPdfWhiteSpace((unsigned char)text->data[i])) ++i;
    if (i > start) tokens.append(new ByteString(text->data + start, i - start));
  }
  // Tf takes two operands, so the scan starts at token 2 and fontIndex cannot be negative after a
  // match. Later matches overwrite earlier ones.
  for (int t = 2; t < tokens.length; ++t) {
    ByteString* op = token(t);
    if (!op->compare("Tf")) {
      fontIndex = t - 2;
    } else if (t >= 3) {
      if (!op->compare("rg"))
        fillIndex = t - 3;
      else if (!op->compare("RG"))
        strokeIndex = t - 3;
      else if (!op->compare("g"))
        grayIndex = t - 1;
    }
  }
  // Sizes are whole numbers from here on.
  if (fontIndex >= 0) setFontSize(leadingNumber(token(fontIndex + 1)->data));
  // With RG alone, both indices name the same operands, so a later setFillColor rewrites the RG
  // numbers and adds no rg.
  if (fillIndex < 0) fillIndex = strokeIndex;
}

DefaultAppearance::~DefaultAppearance() {
  for (int i = 0; i < tokens.length; ++i) delete token(i);
}

ByteString* DefaultAppearance::toString() const {
  ByteString* s = new ByteString();
  for (int i = 0; i < tokens.length; ++i) s->append(token(i))->append(' ');
  return s;
}

// Takes ownership of text and frees the token it replaces; the index must already exist.
void DefaultAppearance::setToken(int index, ByteString* text) {
  delete token(index);
  tokens.items[index] = text;
}

void DefaultAppearance::appendToken(ByteString* text) { tokens.append(text); }

double DefaultAppearance::getFontSize() const {
  if (fontIndex < 0) return 0;
  return leadingNumber(token(fontIndex + 1)->data);
}

void DefaultAppearance::setFontSize(double size) {
  ByteString* number = ByteString::format("{0:d}", roundedSize(size));
  if (fontIndex >= 0) {
    setToken(fontIndex + 1, number);
    return;
  }
  // The index is taken before appending, so it names the font token: "0 g" holds two tokens,
  // giving fontIndex 2 and the size at 3.
  fontIndex = tokens.length;
  appendToken(new ByteString("/Helv"));
  appendToken(number);
  appendToken(new ByteString("Tf"));
}

ByteString* DefaultAppearance::getFontName() const {
  if (fontIndex < 0) return nullptr;
  ByteString* name = token(fontIndex);
  return new ByteString(name, 1, name->length - 1);
}

void DefaultAppearance::setFontName(const char* name) {
  ByteString* text = new ByteString(name ? name : "");
  if (text->length == 0 || text->data[0] != '/') text->insert(0, '/');
  if (fontIndex >= 0) {
    setToken(fontIndex, text);
    return;
  }
  fontIndex = tokens.length;
  appendToken(text);
  appendToken(new ByteString("10"));
  appendToken(new ByteString("Tf"));
}

// An RGB triple is preferred; without one, the g operand fills all three outputs. On false the
// outputs are left untouched.
bool DefaultAppearance::readColor(int index, double* red, double* green, double* blue) const {
  if (index >= 0) {
    *red = leadingNumber(token(index)->data);
    *green = leadingNumber(token(index + 1)->data);
    *blue = leadingNumber(token(index + 2)->data);
    return true;
  }
  if (grayIndex >= 0) {
    *red = *green = *blue = leadingNumber(token(grayIndex)->data);
    return true;
  }
  return false;
}

bool DefaultAppearance::getFillColor(double* red, double* green, double* blue) const {
  return readColor(fillIndex, red, green, blue);
}

bool DefaultAppearance::getStrokeColor(double* red, double* green, double* blue) const {
  return readColor(strokeIndex, red, green, blue);
}

namespace {

ByteString* component(double c) {
  if (c == 0) return new ByteString("0");
  if (c == 1) return new ByteString("1");
  return ByteString::format("{0:.3f}", c);
}

}  // namespace

// The index is passed by pointer so that appending also updates the member. When the operands
// exist, op is unused and the operator in the text stays.
void DefaultAppearance::writeColor(int* index, const char* op, double red, double green, double blue) {
  if (*index >= 0) {
    setToken(*index, component(red));
    setToken(*index + 1, component(green));
    setToken(*index + 2, component(blue));
    return;
  }
  *index = tokens.length;
  appendToken(component(red));
  appendToken(component(green));
  appendToken(component(blue));
  appendToken(new ByteString(op));
}

void DefaultAppearance::setFillColor(double red, double green, double blue) {
  writeColor(&fillIndex, "rg", red, green, blue);
}

void DefaultAppearance::setStrokeColor(double red, double green, double blue) {
  writeColor(&strokeIndex, "RG", red, green, blue);
}

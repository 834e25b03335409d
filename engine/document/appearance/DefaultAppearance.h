#pragma once
#include "engine/core/base/PtrList.h"

class ByteString;

// An editor of a DA string (content operators such as "/Helv 12 Tf 0 0 1 rg"): the font name
// and size of the last Tf, the colour operands of the last rg, RG and g. The text is kept as
// blank-separated tokens and written back with toString, so operators this editor does not
// know survive an edit in their places.
class DefaultAppearance {
public:
  PtrList tokens;        // ByteString*, owned
  int fontIndex = -1;    // the font-name token of the last Tf; the size token follows it
  int fillIndex = -1;    // first operand of the last rg (of the last RG when there is no rg)
  int grayIndex = -1;    // operand of the last g
  int strokeIndex = -1;  // first operand of the last RG

  explicit DefaultAppearance(const ByteString* text);
  ~DefaultAppearance();
  DefaultAppearance(const DefaultAppearance&) = delete;
  DefaultAppearance& operator=(const DefaultAppearance&) = delete;

  // A new string: every token followed by one blank.
  ByteString* toString() const;

  double getFontSize() const;
  void setFontSize(double size);
  // A new string with the font name without its slash; null without a Tf.
  ByteString* getFontName() const;
  void setFontName(const char* name);

  bool getFillColor(double* red, double* green, double* blue) const;
  void setFillColor(double red, double green, double blue);
  bool getStrokeColor(double* red, double* green, double* blue) const;
  void setStrokeColor(double red, double green, double blue);

private:
  ByteString* token(int index) const { return (ByteString*)tokens.items[index]; }
  void setToken(int index, ByteString* text);
  void appendToken(ByteString* text);
  bool readColor(int index, double* red, double* green, double* blue) const;
  void writeColor(int* index, const char* op, double red, double green, double blue);
};

// The leading decimal number of a text, as the C library reads it; 0 when the text does not
// start with one or when it is out of the range of doubles.
double leadingNumber(const char* text);
// (value + 0.5) truncated, held to the range of int (NaN gives 0): sizes written as whole
// numbers without letting a hostile value overflow the conversion.
int roundedSize(double value);

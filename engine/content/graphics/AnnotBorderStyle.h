#pragma once

class PdfDict;

// An annotation's border: style 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline; the main
// colour (components 0 to 1); the quadrilaterals of a link (four x, y pairs each).
class AnnotBorderStyle {
public:
  enum { solid = 0, dashed = 1, beveled = 2, inset = 3, underline = 4 };

  AnnotBorderStyle() = default;
  ~AnnotBorderStyle();
  AnnotBorderStyle(const AnnotBorderStyle&) = delete;
  AnnotBorderStyle& operator=(const AnnotBorderStyle&) = delete;

  // Reads style, width and dash again from the annotation's BS or Border entry (the old dash
  // is freed first); the colour and quadrilaterals stay.
  void parse(PdfDict* annotDict);
  // Replaces the dash with a copy of count values (none for a count of 0 or less).
  void setDash(const double* values, int count);

  // Most dash values kept; a dash array beyond this describes no visible pattern.
  static const int maxDashCount = 64;

  int style = solid;
  double width = 1;
  double* dash = nullptr;  // malloc'ed, owned
  int dashCount = 0;
  double red = 0, green = 0, blue = 0;
  int quadCount = 0;
  double* quads = nullptr;  // 8 per quadrilateral, malloc'ed, owned
};

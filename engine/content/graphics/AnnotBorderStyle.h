#pragma once

// An annotation's border: kind 1 dashed, 4 underline, other values solid; colour components
// 0 to 1; quadrilaterals as four x, y pairs each.
class AnnotBorderStyle {
public:
  AnnotBorderStyle() = default;
  ~AnnotBorderStyle();
  AnnotBorderStyle(const AnnotBorderStyle&) = delete;
  AnnotBorderStyle& operator=(const AnnotBorderStyle&) = delete;

  int kind = 0;
  double width = 1;
  double* dash = nullptr;  // malloc'ed, owned
  int dashLength = 0;
  double red = 0, green = 0, blue = 0;
  int quadCount = 0;
  double* quadPoints = nullptr;  // 8 per quadrilateral, malloc'ed, owned
};

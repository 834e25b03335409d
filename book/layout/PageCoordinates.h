#pragma once

// A page number with a point or a rectangle in the page's PDF user space (points).
struct PagePoint {
  int page;
  float x, y;
};

struct PageRect {
  int page;
  double x0, y0, x1, y1;
};

/*
 * Keeps page boxes and rotations in the order they are added and serves them by page number.
 */
#include "book/layout/tests/TablePageSource.h"

TablePageSource::TablePageSource(int count, double w, double h, int rotate) {
  for (int i = 0; i < count; ++i) Add(w, h, rotate);
}

void TablePageSource::Add(double w, double h, int rotate) { AddBox(0, 0, w, h, rotate); }

void TablePageSource::AddBox(double x0, double y0, double x1, double y1, int rotate) {
  PageGeometry g = {{x0, y0, x1, y1}, rotate};
  pages.push_back(g);
}

bool TablePageSource::GetPageGeometry(int page, PageGeometry* out) const {
  // Page 1 is pages[0]; a number outside the table leaves out untouched.
  if (page < 1 || page > (int)pages.size()) return false;
  *out = pages[page - 1];
  return true;
}

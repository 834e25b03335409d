#pragma once
// Pages given as a table of boxes (points) and rotations, for the layout tests. At 72 dpi a
// page's pixels are its points.

#include <vector>

#include "book/layout/BookLayout.h"

class TablePageSource : public BookPageSource {
public:
  TablePageSource() = default;
  // count pages of w x h points.
  TablePageSource(int count, double w, double h, int rotate = 0);
  void Add(double w, double h, int rotate = 0);
  void AddBox(double x0, double y0, double x1, double y1, int rotate);
  int PageCount() const override { return (int)pages.size(); }
  bool GetPageGeometry(int page, PageGeometry* out) const override;

  std::vector<PageGeometry> pages;
};

// A layout over a source with its own input and result, for tests.
struct LayoutFixture {
  BookLayoutInput input;
  BookLayoutResult result;
  TablePageSource pages;

  BookLayout Layout() { return BookLayout(input, pages, result); }
  BookLayout LaidOut() {
    BookLayout layout = Layout();
    layout.LayoutPages();
    return layout;
  }
};

// How the view has the book draw the pages that meet the clip box of the paint's memory DC.
#include <algorithm>

#include "app/AppGlobals.h"
#include "book/CPDFBook.h"
#include "platform/mfc/gdi/CDC.h"

void DrawBookPages(CPDFBook* book, CDC* dc, const RECT& clip) {
  // The book's own painting is not wired yet: the background and the pages' places.
  dc->FillSolidRect(&clip, static_cast<COLORREF>(gBackgroundColor));
  int first = 0;
  int last = -1;
  book->GetVisiblePageRange(&first, &last);
  for (int page = std::max(first, 1); page <= last && page <= book->pageCount; ++page) {
    RECT r = book->GetPageLayoutRect(page);
    // Continuous modes paint in client coordinates, page modes with the origin at the scroll.
    if (book->viewMode == 3 || book->viewMode == 4)
      ::OffsetRect(&r, -book->visibleDocRect.left, -book->visibleDocRect.top);
    dc->FillSolidRect(&r, RGB(255, 255, 255));
  }
}

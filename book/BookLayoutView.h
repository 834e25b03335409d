// The layout arithmetic over a book: the book's state now, its engine document's pages and the
// book's last layout result. Made for one operation on the user-interface thread (or a render
// worker's question) and dropped after it.
#pragma once

#include "book/CPDFBook.h"
#include "book/layout/BookLayout.h"
#include "book/layout/DocumentPageSource.h"

struct BookLayoutView {
  BookLayoutInput input;
  DocumentPageSource pages;
  BookLayout layout;
  explicit BookLayoutView(CPDFBook* book)
      : input(book->LayoutInput()),
        pages(book->GetPDFDoc(), book->PagesStreamUnordered()),
        layout(input, pages, book->layoutResult) {}
  BookLayoutView(const BookLayoutView&) = delete;
  BookLayoutView& operator=(const BookLayoutView&) = delete;
};

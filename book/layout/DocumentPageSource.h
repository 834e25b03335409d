#pragma once

// The layout's pages read from an engine document: each page's display box, /Rotate and
// /UserUnit.
// While a document streams in without its page-ordered index, a page whose object has not
// arrived is measured as page 1.

#include "book/layout/BookLayout.h"

class PdfDocument;

class DocumentPageSource : public BookPageSource {
public:
  // doc may be null (no pages).
  DocumentPageSource(PdfDocument* doc, bool streamingUnordered);
  int PageCount() const override { return count; }
  bool GetPageGeometry(int page, PageGeometry* out) const override;

private:
  PdfDocument* doc;
  bool streamingUnordered;
  int count;
};

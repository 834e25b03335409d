#pragma once
#include <memory>

class PdfDocument;

// The document at a UTF-8 path, as the commands open it (the engine's count lock made first);
// null, after "kvtool: cannot open ..." on stderr, when it does not open.
std::unique_ptr<PdfDocument> openDocumentOrSay(const char* path);

// The document at a UTF-8 path opened for its objects alone (PdfOpenOptions::objectsOnly),
// with the password when one is given. Never null: the caller reads how the open ended from
// the document; its table (getXRef) may be missing or not ok. objectBudget, when above 0, is
// the bytes one parse may build (PdfOpenOptions::objectBudget).
std::unique_ptr<PdfDocument> openObjects(const char* path, const char* password = nullptr,
                                         long long objectBudget = 0);

// The page's UserUnit (1 for a page that does not load): the render commands draw a page at
// that many times their resolution, so that a page whose unit is larger than a point comes out
// as large as the peers draw it.
double pageUserUnit(PdfDocument* doc, int page);

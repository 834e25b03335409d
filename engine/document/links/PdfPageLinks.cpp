// A page's links.
#include "engine/document/PdfPage.h"
#include "engine/document/links/PdfLinkList.h"

// Builds a new list on every call; the caller must delete it.
PdfLinkList* PdfPage::getLinks() { return new PdfLinkList(doc, &annots, pageNum); }

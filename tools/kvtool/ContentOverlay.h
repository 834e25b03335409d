#pragma once
#include "writer/fullsave/XTavroWriter.h"

class PdfDocument;

// A writer made the overlay of a document's table for one edit: a page's content stream
// replaced by the bytes of a file, which every later drawing of the page shows. The document
// stays the caller's.
class ContentOverlay {
public:
  ContentOverlay() = default;
  ~ContentOverlay();
  // False, after a message on stderr, when the page, its content stream or the file is missing.
  bool replace(PdfDocument* doc, int page, const char* path);

private:
  XTavroWriter writer;
  bool attached = false;
};

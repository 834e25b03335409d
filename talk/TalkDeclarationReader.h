// What a document declares for talk, as the book asks for it: CTalkActivation's "DOC" and
// "TALK" texts.
#pragma once

#include "book/BookManagers.h"

class TalkDeclarationReader : public CTalkDeclarationReader {
public:
  // True when the document gives both an id and a declaration; the caller holds its lock.
  bool Read(PdfDocument* doc, CStringA* documentId, CStringA* declaration) override;
};

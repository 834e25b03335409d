// The page composer's collector over the editor's page collection: every annotation of a page,
// replies after what they answer.
#pragma once

#include "writer/compose/PageComposer.h"

class EditorAnnotCollector : public PageAnnotCollector {
public:
  void collect(PdfDocument* doc, int pageNum, const char* kind, std::vector<PdfRef>* ids,
               int* widgets) override;
};

// The base of the tools that turn one gesture on a page into a new annotation (and of the
// text-selection tool): it ends any selection when it is installed, shows the no-entry cursor
// where no page is, and carries the common road from a finished gesture to a new annotation.
#pragma once

#include "layers/CToolBase.h"

class BookAnnotation;

class CToolAnnotCreator : public CToolBase {
public:
  CToolAnnotCreator(CPDFBook* book, CWnd* host, int toolId);

  // Sends the host the Deselect command, so that no layer keeps a selection.
  void Activate() override;
  // Over a shown page the tool takes the move (the host shows its cursor); over the gap between
  // pages, or where no page is shown, the no-entry cursor, and the layers see the move.
  BOOL OnMouseMove(UINT flags, POINT point) override;

  // Registers the annotation's talk, applies the manager's defaults for its kind, creates it in
  // the document (attachment and extra: the embedded file or image object, else 0), repaints
  // its area, adds it to the manager and announces it to the host (book notification 11 with
  // 0x10000000 plus the id). The id, or -1 when the book has no annotation manager (nothing
  // is done then).
  int AddNewAnnot(BookAnnotation* annotation, int attachment, int extra);
};

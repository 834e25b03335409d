#pragma once
#include "engine/core/objects/PdfObject.h"

class PdfAnnot;
class PdfDocument;
class PtrList;

// A page's engine annotations in Annots order (those whose Subtype and Rect are usable).
// Annotations that are direct dictionaries get the numbers -1, -2, ... by position and the
// generation -pageNum, unless a writer is attached, which then holds them as objects of its own.
class PdfAnnotList {
public:
  PdfAnnotList(PdfDocument* doc, PdfObject* annots, int pageNum, bool displayOnly);
  ~PdfAnnotList();
  PdfAnnotList(const PdfAnnotList&) = delete;
  PdfAnnotList& operator=(const PdfAnnotList&) = delete;

  int getCount() const;
  // Null when i is outside the list.
  PdfAnnot* getAnnot(int i) const;
  // Takes the annotation over; a negative i counts as 0, one at or beyond the count appends.
  void insertAnnot(int i, PdfAnnot* annot);
  // Removes and deletes entry i; nothing when i is outside the list.
  void removeAnnot(int i);
  // The first annotation matching ref (PdfAnnot::matchRef), null when none.
  PdfAnnot* findAnnot(PdfRef ref) const;
  bool getHasWidgets() const { return hasWidgets; }

  // Items of one Annots array read at most; a longer array is cut with a report.
  static const int maxAnnots = 100000;

private:
  PdfDocument* doc;
  PtrList* annots;  // PdfAnnot*, owned
  bool hasWidgets;
};

#pragma once
#include "engine/core/objects/PdfObject.h"

#include <vector>

class PdfAnnot;
class PdfArray;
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
  // Takes in the items an edit appended to the page's Annots array: when annotsObj begins with
  // the items this list was read from, the annotations already handed out stay and the new
  // items are read after them. False (nothing changed) when the array is another one: the
  // caller then builds a new list.
  bool extend(PdfObject* annotsObj, int pageNum);
  // After an edit inserted or removed items of the Annots array in place and made the same
  // change to this list: the list counts as read from the array as it stands now.
  void syncItems(PdfObject* annotsObj, int pageNum);

  // Items of one Annots array read at most; a longer array is cut with a report.
  static const int maxAnnots = 100000;

private:
  PdfDocument* doc;
  PtrList* annots;  // PdfAnnot*, owned
  bool hasWidgets;
  bool displayOnly;
  std::vector<PdfRef> itemRefs;  // the number given to each array item read, usable or not

  // The array item i's number (see above).
  static PdfRef itemRef(const PdfObject& raw, int i, int pageNum);
  // Reads items from itemRefs.size() up to the array's end (at most maxAnnots in all).
  void readItems(PdfArray* array, int pageNum);
};

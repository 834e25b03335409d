// The book's editor of the document outline: it moves and retitles outline entries in the
// engine's outline and writes the changed links (/Prev, /Next, /First, /Last, /Count, /Parent,
// /Title) into the writer's objects through the update layer, so that the book's next save
// stores them. Portable: the outline panel calls it on the user-interface thread, tests call
// it natively.
#pragma once

class PdfDocument;
class PdfObject;
class PdfOutline;
class PdfOutlineItem;
class XPDObj;
class XPDUpdater;
class XTavroWriter;

class COutlineEditor {
public:
  COutlineEditor() = default;
  COutlineEditor(const COutlineEditor&) = delete;
  COutlineEditor& operator=(const COutlineEditor&) = delete;

  // The book binds it after every open; null for both clears the binding. Answers 1.
  int Bind(PdfDocument* doc, XPDUpdater* updater);

  // Moves the entry under newParent (null: the top level) at position among its children, the
  // position counted in the list as it is before the move. 1 when moved; 0 when refused: no
  // document, writer or outline, an entry that is not in this outline, a new parent inside the
  // entry's own subtree, a move onto the entry's own place, or a writer object that cannot be
  // made. A refused move leaves the outline and the document as they were.
  int MoveItem(PdfOutlineItem* entry, PdfOutlineItem* newParent, int position);

  // Writes the title (UTF-16 units) as a PDF text string into the entry and its /Title. 1 when
  // written; 0 without a document, writer or entry, or when the entry's writer object cannot be
  // made (the title is then unchanged).
  int RenameItem(PdfOutlineItem* entry, const wchar_t* title);

  PdfDocument* GetDocument() const { return document; }
  PdfOutline* GetOutline() const { return outline; }

private:
  PdfDocument* document = nullptr;
  XPDUpdater* updater = nullptr;
  XTavroWriter* writer = nullptr;
  PdfOutline* outline = nullptr;

  bool usable() const;
  XPDObj* heldObject(PdfOutlineItem* item);
  XPDObj* outlineObject();
};

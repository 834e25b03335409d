// The per-book editor of the annotation dictionaries inside the open document. It reads
// through the engine's annotations and writes every change through the update layer's
// writer, so that the next incremental save stores it; each change leaves a change record
// that the book consumes to purge cached page images and repaint.
//
// It works on one page at a time: a caller locks a page (LockPage), addresses that page's
// engine annotations by their index in the page's list, and unlocks it. Lock order: the page
// lock, then the document lock, then the catalog's page lock inside page loading; the
// index-based operations take only the document lock and expect the caller to hold the page
// lock.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "book/BookAnnotEditor.h"
#include "platform/os/Lock.h"

class ByteString;
class LinkAction;
class LinkRendition;
class PdfAnnot;
class PdfAnnotList;
class PdfDict;
class PdfObject;
class PdfPage;
class XPDObj;
class XTavroWriter;
class XfdfEditorAdapter;

// The program's bits of an engine annotation's flag word above the /F bits (never written to
// the document), by the names the editor uses; they are the engine's annotFlag* bits.
enum AnnotEditorFlag {
  annotFlagRemoved = 0x1000,        // marked removed; stays in the document until deleted
  annotFlagPageDrawn = 0x2000,      // rendered with the page image, not on the annotation layer
  annotFlagPlainReply = 0x8000,     // a comment reply (no /State text)
  annotFlagFilteredOut = 0x10000,   // hidden by the viewer
  annotFlagToggleLayer = 0x20000,   // shows and hides through its opacity
  annotFlagDragDrop = 0x40000,      // a drag-and-drop item
  annotFlagStickerStamp = 0x80000,  // a sticker stamp
  // Annotations that never leave a change record through RecordAnnotChange.
  annotFlagsUnrecorded = 0x1C000
};

class CPDFAnnotEditor : public BookAnnotEditor {
public:
  CPDFAnnotEditor();
  ~CPDFAnnotEditor() override;
  CPDFAnnotEditor(const CPDFAnnotEditor&) = delete;
  CPDFAnnotEditor& operator=(const CPDFAnnotEditor&) = delete;

  // --- binding (the book's interface) ---
  int Bind(PdfDocument* doc, XPDUpdater* updater) override;
  void Unbind() override;
  void SetAuthor(const char* pdfText, int length) override;
  int CountAllAnnots() override;
  int LockPage(int page) override;
  int UnlockPage() override;
  int GetAnnotFlagsByRef(int num, int gen) override;
  int SetAnnotFlagsByRef(int num, int gen, int flags) override;
  void ClearChanges() override;
  int GetChangeCount() override;
  const AnnotChangeRecord* GetChange(int index) override;
  // The XFDF exchange's view of this editor (owned by it).
  kv::xfdf::XfdfAnnotEditor* GetXfdfEditor() override;

  PdfDocument* GetDocument() const { return document; }
  XPDUpdater* GetUpdater() const { return updater; }
  XTavroWriter* GetWriter() const { return writer; }
  // The document's authoring version: 1, or the player data's "Ostrel.Version" at bind time.
  int GetVersion() const { return version; }
  int GetCurrentPage() const { return currentPage; }
  // The author text given to SetAuthor, null when none.
  const ByteString* GetAuthor() const { return author; }

  // --- lookups on the locked page (the caller holds the page lock) ---
  int GetAnnotCount();
  PdfAnnot* GetAnnot(int index);
  // The engine annotation's own subtype string (not a copy); null when none.
  ByteString* GetAnnotSubtype(int index);
  int GetAnnotRefNum(int index);
  int FindAnnotByRef(int objNum);
  int FindAnnotByName(const char* name, bool lockDocument);
  // How many annotations of the locked page reply to the one at index; up to capacity of
  // their object numbers into objNums (when given).
  int GetReplies(int index, int* objNums, int capacity);
  int IsAnnotVisible(int index);
  int GetAnnotFlags(int index);
  // Whether the annotation's dictionary has the key at all.
  bool HasAnnotEntry(int index, const char* key);
  // The dictionary of the annotation at index as the table reads it now (the writer's copy
  // while it is being edited); a null object when there is none. The caller holds the
  // document lock.
  void FetchAnnotDict(int index, PdfObject* out);

  // --- whole-document operations (they lock for themselves) ---
  // Appearances for the page's visible annotations that have none; 1 when a candidate
  // overlaps the crop box.
  int GenerateMissingAppearances(int page);

  // --- writer objects ---
  // The writer object holding the page's /Annots array, made (and the page pointed at it)
  // when the page has none or a direct one.
  XPDObj* GetPageAnnotsDict(int page);
  // The writer object of the annotation's dictionary; with stampModified a non-widget's /M
  // becomes the current date.
  XPDObj* GetAnnotDict(PdfAnnot* annot, bool stampModified);

  // --- change records ---
  void AddAnnotChangeRecord(int page, int kind, double x0, double y0, double x1, double y1);
  // The record of the annotation's current rectangle; 0 when its flags forbid one.
  int RecordAnnotChange(PdfAnnot* annot, bool forceRepaint);

  // --- flags on the locked page ---
  int MarkAnnotRemoved(int index);
  // Takes the annotation at index of the locked page off its page: its reference leaves the
  // page's /Annots (the writer's copy), it is marked removed and its area repainted. Its popup,
  // replies and image objects stay. The page's annotation list is made again, so no other
  // thread may be drawing the page meanwhile. The number of references removed.
  int DeleteAnnot(int index);
  int SetAnnotHidden(int index, bool hide);
  int SetAnnotFlags(int index, int flags);

  // --- entry getters ---
  int GetAnnotRect(int index, double* x0, double* y0, double* x1, double* y1, bool exact);
  // New strings (the caller deletes them), null when absent.
  ByteString* GetAnnotName(int index);
  ByteString* GetAnnotString(int index, const char* key);
  ByteString* GetAnnotNameEntry(int index, const char* key);
  int GetAnnotInt(int index, const char* key, int defaultValue);
  // 1 or 0; -1 when missing or not a boolean.
  int GetAnnotBool(int index, const char* key);
  int GetPopupRef(int index);
  int GetInteriorColorEntry(int index, double* r, double* g, double* b);
  double GetOpacity(int index);
  int GetColor(int index, double* r, double* g, double* b);
  int GetFillColor(int index, double* r, double* g, double* b);
  int GetTextColor(int index, double* r, double* g, double* b);
  ByteString* GetFontName(int index);
  double GetFontSize(int index);
  int GetAlignment(int index);
  // Relative to the page, 0..359.
  int GetRotation(int index);
  // 1 solid, 2 dashed, 3 beveled, 4 inset, 5 underline.
  int GetBorderStyle(int index);
  double GetBorderWidth(int index);
  int GetBorderDash(int index, double* dash);
  int GetPathCount(int index);
  int GetPoints(int index, int path, double* points);
  // A null or empty trigger asks for the main action.
  LinkAction* GetAnnotAction(int index, const char* trigger);

  // --- entry setters: document lock, writable dictionary with /M, appearance rebuilt ---
  int SetColor(int index, double r, double g, double b);
  int SetFillColor(int index, double r, double g, double b);
  int SetTextColor(int index, double r, double g, double b);
  int SetFontName(int index, const ByteString* name);
  int SetFontSize(int index, double size);
  int SetAlignment(int index, int alignment);
  int SetLineEndings(int index, const char* start, const char* end);
  int SetBorder(int index, int style, const double* dash, int dashCount, double width);
  // replace sets the path; otherwise the points are one more ink stroke.
  int SetPoints(int index, const double* points, int count, bool replace);
  int SetAnnotContents(int index, const wchar_t* text);
  int SetOverlayText(int index, const wchar_t* text);
  int SetOverlayRepeat(int index, bool repeat);
  // A negative component removes /IC.
  int SetInteriorColorEntry(int index, double r, double g, double b);
  int SetOpacity(int index, double opacity);
  int SetAnnotRect(int index, bool useGeometry, double x0, double y0, double x1, double y1);
  int MoveAnnot(int index, double dx, double dy);
  int SetAnnotIcon(int index, const char* key, const char* icon);
  // Without appearance rebuild or change record.
  int SetAnnotName(int index, const char* name);
  // Takes value; null or empty removes the key.
  int SetAnnotString(int index, const char* key, ByteString* value);
  int SetAnnotStringW(int index, const char* key, const wchar_t* text);
  int SetAnnotBool(int index, const char* key, bool value);

  // --- linked annotations and images (the caller holds the locks) ---
  // kind 0 concurrent (or the plain animation), 1 next (on completion), 2 mouse-over.
  int GetLinkedAnnots(PdfAnnot* annot, PdfDict* dict, int* out, int capacity, int kind);
  int GetLinkedAnnotsDuration(PdfDict* dict, int kind);
  // The rendition's animation reference for the kind; (0, 0) without a rendition.
  void GetRenditionAnimationRef(LinkAction* action, int kind, int* num, int* gen);
  // Shows the image (or form) in /MK /I; null removes it. 0 without a writable dictionary.
  int SetWidgetImage(PdfAnnot* annot, const PdfObject* image);
  int GetWidgetImage(PdfDict* dict);

  // --- appearances (inside an operation holding the document lock) ---
  int RebuildAppearance(PdfAnnot* annot, PdfDict* dict, bool refit);
  int UpdateWidgetAppearance(PdfAnnot* annot, PdfDict* dict, bool stampModified);
  int StoreAppearanceStream(PdfAnnot* annot, PdfDict* dict, const char* state, bool replaceForm,
                            bool stampModified);
  // Shows a stored appearance state; takes the document lock itself.
  int SetAppearanceStateByName(int index, const char* state, bool build);
  // which 1: the on appearance, 0: the off appearance, else the current one.
  PdfObject* GetAnnotAppearanceObject(PdfAnnot* annot, PdfObject* out, int which);

private:
  bool usable() const;
  // The locked page's annotation at index, null outside the list or without a locked page.
  PdfAnnot* annotAt(int index) const;
  // The writable dictionary of a setter: the held object's value when it is a dictionary.
  PdfDict* writableDict(PdfAnnot* annot, bool stampModified);
  // The annotation's dictionary as the table reads it now (held objects included).
  void fetchAnnotDict(PdfAnnot* annot, PdfObject* out);
  // A getter of the engine on the annotation's dictionary, fetched and read under the document
  // lock; empty (0) without a dictionary. Used by the accessors' file only.
  template <class Read>
  auto readEngineEntry(PdfAnnot* a, Read read) -> decltype(read(nullptr));
  PdfDict* acroFormDict(PdfObject* holder);
  int pageRotation(int page);
  // The rectangle's record of kind by the flags (removed 2, page-drawn 0, else 1).
  void recordByFlags(PdfAnnot* annot);
  bool holdsPageLock() const;
  // Whether an annotation other than annot shows object num (its image entry, its /MK icon's
  // image or its appearance's XObjects).
  bool imageUsedElsewhere(PdfAnnot* annot, int num);
  int rebuildTwoStateButton(PdfAnnot* annot, PdfDict* dict, PdfDict* acroForm);
  int rebuildRedact(PdfAnnot* annot, PdfDict* dict, PdfDict* acroForm, bool refit, int rotation);
  int rebuildToggleLayer(PdfAnnot* annot, PdfDict* dict, PdfDict* acroForm, bool refit, int rotation);
  int rebuildScreen(PdfAnnot* annot, PdfDict* dict, PdfDict* acroForm, bool refit, int rotation);
  // A setter's frame: the document lock, the writable dictionary, the engine call and the
  // rebuild with refit (-1: no rebuild).
  template <class Edit>
  int editEntry(int index, int refit, Edit edit);

  int version = 1;
  PdfDocument* document = nullptr;
  XPDUpdater* updater = nullptr;
  XTavroWriter* writer = nullptr;
  PdfAnnotList* currentList = nullptr;
  int currentPage = 0;
  bool hasChangeList = false;
  std::vector<AnnotChangeRecord> changes;
  ByteString* author = nullptr;
  std::unique_ptr<XfdfEditorAdapter> xfdfAdapter;
  OsLock editorLock;
  // Who holds editorLock and how often: UnlockPage releases only what this thread's LockPage
  // took, whatever became of the document in between.
  std::atomic<std::thread::id> lockOwner{};
  int lockDepth = 0;
};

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
#include <set>
#include <thread>
#include <vector>

#include "book/BookAnnotEditor.h"
#include "engine/core/objects/PdfObject.h"
#include "platform/os/Lock.h"

class ByteString;
class CrossRefTable;
class LinkAction;
class LinkRendition;
class PdfAnnot;
class PdfAnnotList;
class PdfDict;
class PdfObject;
class PdfPage;
class XPDObj;
class XQzFDFWriter;
class XTavroWriter;
class FdfAnnot;
class FdfAnnotList;
class StringHashMap;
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
  // The page collection (CollectPageAnnots) as the page composer asks for it.
  PageAnnotCollector* GetPageCollector() override;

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
  // Deletes the annotation at index of the locked page from the document with what belongs to
  // it (DeleteAnnotObject) under the document lock; the number of objects removed.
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
  // The same with the name as a PDF text string (null or empty removes /NM), so that names
  // compare as text whatever the code page.
  int SetAnnotNameW(int index, const wchar_t* name);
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

  // --- creating annotations (CPDFAnnotEditorCreate.cpp) ---
  // A new writer object holding dict (taken over), placed on page after the annotation of
  // object number afterObjNum (-1: at the end, 0: first); null without a document or locked page.
  XPDObj* AddNewAnnot(PdfObject* dict, int page, int afterObjNum);
  // Places the writer object's annotation on page: /P, /Annots and the page's list, then its
  // appearance. The engine annotation, or null.
  PdfAnnot* AddAnnotToPage(XPDObj* obj, int page, int afterObjNum);
  // Each answers the new annotation's object number, 0 when nothing was made. Channels are
  // 0..255 (a negative one: no colour); opacity 0..1.
  int CreateTextAnnot(int r, int g, int b, const wchar_t* contents, const wchar_t* subject, double x,
                      double y, double opacity);
  int CreateMarkupAnnot(const char* subtype, int r, int g, int b, const wchar_t* contents,
                        const wchar_t* subject, double x0, double y0, double x1, double y1, double opacity);
  // encoderId names an image chain (XPDUpdater::addImage) parked with registerEncoder.
  int CreateImageStamp(int encoderId, const wchar_t* contents, const wchar_t* subject, double x0, double y0,
                       double x1, double y1, double opacity);
  int CreateFormStamp(int formObjNum, const wchar_t* contents, const wchar_t* subject, double x0, double y0,
                      double x1, double y1, double opacity);
  // encoderId names an embedded-file chain (EmbeddedFileWriter) parked with registerEncoder.
  int CreateFileAttachment(int encoderId, const char* fileName, const wchar_t* unicodeFileName,
                           const wchar_t* description, int r, int g, int b, const wchar_t* contents,
                           const wchar_t* subject, double x, double y, double opacity);
  int CreatePopup(int index, int open, double x0, double y0, double x1, double y1);
  int CreateReply(int index, int r, int g, int b, const wchar_t* contents, const wchar_t* subject,
                  double opacity);

  // --- deleting, flattening, collecting (CPDFAnnotEditorDelete.cpp) ---
  // Deletes one annotation with its image (when no other annotation shows it), popup,
  // appearance stream and replies; the number of objects removed. The caller holds the document
  // lock.
  int DeleteAnnotObject(PdfAnnot* annot);
  // Removes annotation (num, gen) with its popup, appearance stream and replies from annots and
  // the page's list; the number of removals, recursive ones included.
  int RemoveAnnotRefs(PdfAnnotList* list, XPDObj* annots, int num, int gen);
  // Deletes the annotations of page (and their dependants); the number requested.
  int DeleteAnnots(int page, const std::vector<PdfAnnot*>& annots);
  // Burns the annotations' appearances into the page content; 1 on success, 0 when nothing
  // was changed.
  int FlattenAnnots(int page, const std::vector<PdfAnnot*>& annots);
  // Gives page a copy of resources as its /Resources and drops the resource set made from the
  // old ones.
  void SetPageResources(PdfPage* page, PdfObject* resources);

  // --- FDF exchange (CPDFAnnotEditorFdf.cpp) ---
  // filter: subtype name -> non-zero to export (null: the markup subtypes). The number written.
  int ExportAnnotsToFdf(XQzFDFWriter* fdf, StringHashMap* filter) override;
  int ExportFilteredAnnotsToFdf(XQzFDFWriter* fdf, StringHashMap* filter);
  // Writes the listed annotations with their popups and replies; the replies it writes are
  // appended to annots.
  int ExportAnnotListToFdf(std::vector<PdfAnnot*>* annots, XQzFDFWriter* fdf);
  // The number of records imported.
  int ImportFdfNotes(FdfAnnotList* records) override;
  // The object number of the annotation made or updated, 0 when nothing was imported.
  int ImportFdfAnnot(FdfAnnot* record, int position);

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
  // The creators' frame: the dictionary made by NewAnnotDict with the page's rotation for
  // FreeText and Redact, completed by extra and placed; the new object number or 0.
  template <class Extra>
  int createAnnot(const char* subtype, int flags, const wchar_t* contents, const wchar_t* subject, double x0,
                  double y0, double x1, double y1, double r, double g, double b, double opacity, bool rotate,
                  Extra extra);
  // A stream finished from the chain parked under encoderId, held by a new writer object; null
  // when there is none.
  XPDObj* takeParkedStream(int encoderId);
  // Removes the object an entry stands for through the writer; 1 when removed.
  int removeLinked(const PdfObject& link);
  // /Annots emptied: its object, the page's entry and the page's Annots go.
  void dropEmptyAnnots(int page, XPDObj* annots);
  // What a deletion keeps track of (CPDFAnnotEditorDelete.cpp).
  struct DeleteState;
  // Which annotations of the document refer to each object through /AP /N or "TAVRO_IMAGE".
  void collectAppearanceUsers(DeleteState* state);
  int removeAnnotRefs(PdfAnnotList* list, XPDObj* annots, int num, int gen, DeleteState* state);
  // The page's list made current (built when needed); false when the page has none.
  bool makePageCurrent(int page);
  // The /NM texts of the current page while an FDF import runs (CPDFAnnotEditorFdf.cpp).
  struct NameIndex;
  NameIndex* nameIndex = nullptr;
  int findByName(const ByteString* name);
  void indexName(int index);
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

// Fills dict (a new dictionary of the document's table) with a new annotation's entries in
// the program's order: type, subtype, flags, rectangle, colour by subtype, opacity, dates,
// subject, contents and author. Components 0..1, a negative one meaning no colour; author may
// be null. Answers dict.
PdfObject* NewAnnotDict(PdfObject* dict, CrossRefTable* xref, const char* subtype, int flags,
                        const wchar_t* contents, const wchar_t* subject, ByteString* author, double x0,
                        double y0, double x1, double y1, double r, double g, double b, double opacity);

// A deep copy of source for another document's table: arrays and dictionaries rebuilt for
// xref, streams, references and writer-held objects null (dictionary entries whose copy is null
// are left out). Nesting past maxCopyDepth copies as null. Answers out.
const int maxCopyDepth = 64;
PdfObject* CopyDirectObject(const PdfObject* source, CrossRefTable* xref, PdfObject* out);

// The annotations of page (1-based) of doc that include and exclude choose ("ALL", or subtype
// names separated by spaces), replies after the annotations they answer, by object number and
// generation (-(position + 1), -page for a direct dictionary); the widgets among them counted
// into widgetCount when given. Empty when the page has none.
std::vector<PdfRef> CollectPageAnnots(PdfDocument* doc, int page, const char* include, const char* exclude,
                                      int* widgetCount);

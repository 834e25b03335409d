// The annotation editor as the book sees it: the book binds it to its document, walks and
// flushes its change records after every edit, and shows or hides annotations through it on
// /Hide actions. The annotation editor (annotations/editor) implements it; the program's
// factory makes it, and book tests install recording doubles. Portable: no window type here.
#pragma once

class FdfAnnotList;
class PageAnnotCollector;
class PdfDocument;
class StringHashMap;
class XPDUpdater;
class XQzFDFWriter;
namespace kv::xfdf {
class XfdfAnnotEditor;
}  // namespace kv::xfdf

// What the consumer of a change record purges before it repaints the area.
enum AnnotChangeKind {
  // Drawn with the page content: the page's rendered images for the area, its disk-cache
  // entries and its extracted text go.
  AnnotChangePageImage = 0,
  // Drawn on the annotation layer: the page's cached images for the area go.
  AnnotChangeOverlay = 1,
  // Nothing cached shows it: the area is only repainted.
  AnnotChangeRepaint = 2
};

// One changed page area: 1-based page, rectangle in the page's PDF user space, AnnotChangeKind.
struct AnnotChangeRecord {
  int page;
  double x0, y0, x1, y1;
  int kind;
};

class BookAnnotEditor {
public:
  virtual ~BookAnnotEditor() = default;
  // Binds the document and its update layer (whose writer receives the edits); 1.
  virtual int Bind(PdfDocument* doc, XPDUpdater* updater) = 0;
  virtual void Unbind() = 0;
  // The author text of new annotations, a PDF text string.
  virtual void SetAuthor(const char* pdfText, int length) = 0;
  // Builds every page's engine annotation list; the number of engine annotations.
  virtual int CountAllAnnots() = 0;
  // The page's annotation count with the page lock held, or -1 (no lock taken) for a page
  // outside the document or an unusable document.
  virtual int LockPage(int page) = 0;
  // Releases the lock that this thread's LockPage took; 0 when it held none.
  virtual int UnlockPage() = 0;
  // The /F flags of the locked page's annotation (num, gen), -1 when it is not on that page.
  virtual int GetAnnotFlagsByRef(int num, int gen) = 0;
  // Writes them; 1 when they changed.
  virtual int SetAnnotFlagsByRef(int num, int gen, int flags) = 0;
  virtual void ClearChanges() = 0;
  // The changes since the last ClearChanges, in order; the caller holds the page lock.
  virtual int GetChangeCount() { return 0; }
  virtual const AnnotChangeRecord* GetChange(int index) { return nullptr; }
  // Adds the FDF's notes and popups to their pages; how many were added.
  virtual int ImportFdfNotes(FdfAnnotList* annots) { return 0; }
  // Writes the document's markup annotations with their popups into the FDF writer (only the
  // subtypes that are keys of filter, when one is given); how many were written.
  virtual int ExportAnnotsToFdf(XQzFDFWriter* fdf, StringHashMap* filter) { return 0; }
  // What the page composer asks for a page's annotations, or null for its own collector.
  virtual PageAnnotCollector* GetPageCollector() { return nullptr; }
  // The editor as the XFDF exchange drives it, or null when it cannot serve it.
  virtual kv::xfdf::XfdfAnnotEditor* GetXfdfEditor() { return nullptr; }
};

#pragma once
#include <string>
#include <vector>

#include "engine/core/objects/PdfObject.h"

class PdfDocument;
class XPDUpdater;
class XTavroWriter;

// The annotation editor's page collector as the writer calls it: the annotations of a page
// that a page copy takes along.
class PageAnnotCollector {
public:
  virtual ~PageAnnotCollector() = default;
  // The annotations of page pageNum (1-based) of doc of kind ("ALL": every one) into ids, by
  // object number and generation (-n - 1 for the direct item n of the page's Annots); the
  // number of form widgets among them into widgets.
  virtual void collect(PdfDocument* doc, int pageNum, const char* kind, std::vector<PdfRef>* ids,
                       int* widgets) = 0;
};

// Takes every item of the page's Annots as it stands and counts the widgets: what the composer
// uses when it is given no other collector.
class AnnotsArrayCollector : public PageAnnotCollector {
public:
  void collect(PdfDocument* doc, int pageNum, const char* kind, std::vector<PdfRef>* ids,
               int* widgets) override;
};

// Page-level edits of a document through its update layer (rotate, delete, insert a blank
// page, move, copy, insert the pages of another file) and the export of chosen pages into a
// new file, built in memory from a one-page skeleton and written by the full writer.
// Page numbers are 1-based. Ranges are pairs (first, last): a last of 0 or less, or beyond
// the page count, means the last page; a first below 1 means 1; a reversed pair selects
// nothing.
class PageComposer {
public:
  PageComposer(XPDUpdater* updaterA, int ownsUpdaterA);
  ~PageComposer();
  PageComposer(const PageComposer&) = delete;
  PageComposer& operator=(const PageComposer&) = delete;

  // A new document from the skeleton, owned by this composer (which must own its updater).
  int createDocument();
  int closeDocument();

  int rotatePage(int n, int rotation);
  // Not the only page.
  int deletePage(int n);
  // A blank page after page n (0: first) with the size and rotation of its neighbour.
  int insertBlankPage(int n);
  // Page n behind page m (0: to the front); 0 when nothing moves.
  int movePage(int n, int m);
  // A copy of page n with its own contents and annotations behind page m.
  int copyPage(int n, int m);
  // The pages of the file at path (all, or the ranges) behind page m; 1 on success. A failure
  // takes back what was inserted.
  int insertPagesFromFile(int m, const char* path, const std::vector<int>* ranges);
  // The chosen pages in a new file at path (1 on success; the file is written beside path and
  // replaces it only when complete), or without a path into a temporary stream registered
  // with the update layer: its handle (1000 or more). 0 on failure, and when the ranges
  // choose no page.
  int extractPages(const std::vector<int>* ranges, const char* path);

  void setAnnotCollector(PageAnnotCollector* collectorA) { collector = collectorA; }
  // The pages the ranges choose in a document of count pages, in order; empty when they choose
  // none or too many.
  static std::vector<int> selectPages(const std::vector<int>* ranges, int count);
  // The one-page file every export starts from.
  static std::string skeleton();

  PdfDocument* doc = nullptr;
  XTavroWriter* writer = nullptr;
  XPDUpdater* updater = nullptr;
  char ownsDocument = 0;
  int ownsUpdater = 0;
  int saveThroughUpdater = 1;

private:
  PageAnnotCollector* collector = nullptr;
  int pageCount() const;
  // Copies pages (in order) of src onto pages first, first + 1, ... of this document, with
  // their annotations and form fields, and rebuilds the tree.
  bool copyPagesFrom(PdfDocument* src, const std::vector<int>& pages, int first);
  // Takes back an insertion: the pages first..first + count - 1 and every object made since
  // the new number firstNew.
  void undoInsertion(int first, int count, int firstNew);
};

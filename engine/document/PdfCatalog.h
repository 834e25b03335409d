#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/objects/PdfObject.h"

class CrossRefTable;
class PageTreeNode;
class PdfDocument;
class PdfPage;
class PdfPageAttrs;

// The document catalog and its page list. Pages are read eagerly (local files) or loaded on
// demand under the page lock (documents read through a remote stream).
class PdfCatalog {
public:
  explicit PdfCatalog(PdfDocument* doc);
  ~PdfCatalog();
  PdfCatalog(const PdfCatalog&) = delete;
  PdfCatalog& operator=(const PdfCatalog&) = delete;

  bool isOk() const { return ok; }
  int getNumPages() const { return numPages; }
  bool isLazy() const { return lazy; }
  // Page n (1..numPages), loading it first in lazy mode; null when it cannot be had.
  PdfPage* getPage(int n);
  bool isPageLoaded(int n);
  PdfRef* getPageRef(int n);
  // The page number of a page object, 0 when none.
  int findPage(int num, int gen);
  const double* getPageCropBox(int n);
  int getPageRotate(int n);
  // Whether the page-ordered index of a remote document is in use.
  bool isPageOrdered() const { return pageOrdered; }
  // Asks the remote stream for page n's bytes of a page-ordered document in one request: 0
  // when there is nothing to ask, else the stream's answer (negative after a failure).
  int requestPageBytes(int n);
  // How many times pages were built from their dictionaries (for tests of lazy loading).
  int getPageLoadCount() const { return pageLoadCount; }

  // Caps the page count read from the tree's root before anything is sized by it.
  static int boundPageCount(long long count, CrossRefTable* xref);

private:
  PdfDocument* doc;
  CrossRefTable* xref;
  PageTreeNode* pagesRoot;
  std::vector<PdfPage*> pages;
  std::vector<PdfRef> pageRefs;
  int numPages;
  bool ok;
  bool lazy;
  int pageLoadCount;
  std::recursive_mutex pageLock;
  // The page-ordered index: page n's boxes (null when the index names none) and rotation.
  std::vector<std::unique_ptr<double[]>> mediaBoxes, cropBoxes;
  std::vector<int> rotates;
  bool pageOrdered;

  bool readPages();
  int readPageTree(PdfObject* kidRef, PdfPageAttrs* inherited, int start,
                   std::vector<char>* visited, int depth);
  void loadPage(int n);
  void loadPageFromTree(int n, int i, PageTreeNode* node, int depth);
  void expandNode(PageTreeNode* node, int n);
  void makeEmptyPage(int n);
  void storePage(int index, PdfPage* page);
  bool readPageIndex(int count);
  bool readPageIndexRefs(PdfObject* index, int count);
  bool readPageIndexRuns(PdfDict* runs, int count);
  // The page number that the index or an earlier load gave the object, 0 when none; never loads.
  int knownPage(int num, int gen) const;
  // Lazy mode: the page number of a page object found through its Parent chain, loading that
  // page; 0 when the object is not a page of this tree.
  int findPageInTree(int num, int gen);
};

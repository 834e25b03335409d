#pragma once
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "engine/core/objects/PdfObject.h"

class ByteString;
class CrossRefTable;
class LinkDest;
class PageLabelRange;
class PageArena;
class PageEntryMemo;
class PageTreeNode;
class PdfDict;
class PdfDocument;
class PdfPage;
class PdfPageAttrs;

// A file embedded in the document (Names/EmbeddedFiles).
struct EmbeddedFileEntry {
  ByteString* name;         // owned
  ByteString* description;  // owned, may be null
  PdfObject fileSpec;       // the reference to the embedded file stream
  ~EmbeddedFileEntry();
};

// The document catalog and its page list. Pages are read eagerly (local files) or loaded on
// demand under the page lock (documents read through a remote stream, and local files on an
// optical disc, where reading the whole tree at open would seek across the disc).
class PdfCatalog {
public:
  explicit PdfCatalog(PdfDocument* doc);
  ~PdfCatalog();
  PdfCatalog(const PdfCatalog&) = delete;
  PdfCatalog& operator=(const PdfCatalog&) = delete;

  bool isOk() const { return ok; }
  int getNumPages() const { return numPages; }
  bool isLazy() const { return lazy; }
  bool isOnCdrom() const { return onCdrom; }
  // Tells whether a file lies on an optical disc; tests replace it to open fixtures that way.
  static bool (*opticalDiscProbe)(const char* utf8Path);
  // Page n (1..numPages), loading it first in lazy mode; null when it cannot be had.
  PdfPage* getPage(int n);
  bool isPageLoaded(int n);
  PdfRef* getPageRef(int n);
  // The memo the page tree was read with while pages may still need it; null otherwise.
  PageEntryMemo* getEntryMemo() const { return entryMemo.get(); }
  // The page number of a page object, 0 when none.
  int findPage(int num, int gen);
  const double* getPageCropBox(int n);
  int getPageRotate(int n);
  // Page n's UserUnit (PdfPageAttrs::userUnit): how many points one unit of its boxes is, so
  // how many times larger than its boxes say the page is shown. 1 for a page that cannot be
  // had, and for a page that has not arrived yet, which is measured by the head's boxes.
  double getPageUserUnit(int n);
  // Whether the page-ordered index of a remote document is in use.
  bool isPageOrdered() const { return pageOrdered; }
  // Asks the remote stream for page n's bytes of a page-ordered document in one request: 0
  // when there is nothing to ask, else the stream's answer (negative after a failure).
  int requestPageBytes(int n);
  // How many times pages were built from their dictionaries (for tests of lazy loading).
  int getPageLoadCount() const { return pageLoadCount; }

  // The update layer changed the page tree: page n (1..numPages+1) is now the page object
  // (num, gen). The later pages move up one place and the page is loaded from the edited tree.
  // Positions outside that range change nothing.
  void insertPage(int n, int num, int gen);
  // The update layer removed page n from the page tree; the later pages move down one place.
  // Positions outside 1..numPages change nothing.
  void removePage(int n);
  // The update layer rebuilt the page tree: the nodes read so far are dropped and read again
  // from the edited tree on demand; the pages keep their places.
  void pageTreeRebuilt();

  // A named destination as a new LinkDest; null when the name is unknown or its value is no
  // usable destination.
  LinkDest* findDest(const ByteString* name);
  // The named destination's value (an array, or a dictionary's D array) into out, from the
  // Dests dictionary or the Names/Dests name tree; false (out null) when none is usable.
  bool findDestObject(const ByteString* name, PdfObject* out);
  // The value of key in a name tree (Limits narrow the search; keys compare as PDF text
  // strings, honouring UTF-16 byte-order marks), resolved into out; false when absent.
  bool lookupNameTree(PdfObject* tree, const ByteString* key, PdfObject* out);
  PdfObject* getDests() { return &dests; }
  PdfObject* getNameTreeDests() { return &nameTreeDests; }
  ByteString* getBaseURI() const { return baseURI; }
  PdfObject* getMetadata() { return &metadata; }
  PdfObject* getStructTreeRoot() { return &structTreeRoot; }
  PdfObject* getOutlines() { return &outlines; }
  PdfObject* getAcroForm() { return &acroForm; }
  PdfObject* getThreads() { return &threads; }
  PdfObject* getOCProperties() { return &ocProperties; }
  const std::vector<EmbeddedFileEntry*>* getEmbeddedFiles() const { return embeddedFiles.get(); }
  // The label ranges in tree order; null when the catalog has no PageLabels dictionary.
  const std::vector<PageLabelRange*>* getPageLabels() const { return pageLabels.get(); }
  // The last range (in list order) whose first page lies before page n (1-based); null when none.
  PageLabelRange* findPageLabelRange(int n) const;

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
  bool onCdrom;
  int pageLoadCount;
  std::recursive_mutex pageLock;
  // Pages taken out by removePage: a render thread or a list built earlier may still hold
  // them, and a page handed out stays valid while the document lives.
  std::vector<PdfPage*> removedPages;
  // Where the pages read with the whole tree live; the catalog's destructor ends those pages
  // before the arena goes.
  std::unique_ptr<PageArena> pageArena;
  // The memo the whole tree was read with, kept while pages whose Resources were left unread
  // (PdfPageAttrs' deferResources) may still resolve them through it.
  std::unique_ptr<PageEntryMemo> entryMemo;
  // The page-ordered index: page n's boxes (null when the index names none) and rotation.
  std::vector<std::unique_ptr<double[]>> mediaBoxes, cropBoxes;
  std::vector<int> rotates;
  bool pageOrdered;
  PdfObject dests, nameTreeDests;
  ByteString* baseURI;
  PdfObject metadata, structTreeRoot, outlines, acroForm, threads, ocProperties;
  std::unique_ptr<std::vector<EmbeddedFileEntry*>> embeddedFiles;
  std::unique_ptr<std::vector<PageLabelRange*>> pageLabels;

  void readEntries(PdfDict* root);
  void readBaseURI(PdfDict* root);
  void readEmbeddedFiles(PdfObject* node, std::set<int>* visited, int depth);
  void addEmbeddedFile(PdfObject* key, PdfObject* value);
  void readPageLabelTree(PdfDict* node, std::set<int>* visited, int depth);
  void freePageLabels();  // with the page labels (labels/)

  bool readPages();
  // Pages load on demand: remote documents and files on an optical disc.
  bool onDemand() const { return lazy || onCdrom; }
  // The pages below a page-tree node, counting each node object once; saturates at INT_MAX.
  long long countPageTree(PdfObject* node, std::set<long long>* seen, int depth);
  int readPageTree(PdfObject* kidRef, PdfPageAttrs* inherited, int start, std::vector<char>* visited,
                   int depth, PageEntryMemo* memo);
  void loadPage(int n);
  // After an edit of the page tree: the nodes read so far and the page-ordered index (which
  // describes the file as stored) no longer apply.
  void forgetPageTree();
  // false when bytes of the tree that a remote document has not delivered were needed: the
  // nodes concerned stay unexpanded and the page is not loaded.
  bool loadPageFromTree(int n, int i, PageTreeNode* node, int depth);
  bool expandNode(PageTreeNode* node, int n);
  // Reads a kid whose page count is still unknown (expandNode leaves its kids so); false when
  // its bytes have not arrived, and the count stays unknown.
  bool resolveKidCount(PageTreeNode* kid);
  // Remote documents: whether object num could not be read because its bytes have not arrived
  // (a fetch that failed, or a download in error) rather than being of the wrong kind.
  bool bytesMissing(int num);
  // Remote documents: whether every byte of object num (up to the next object in the file) is
  // there, after a fetch failed while it was read.
  bool arrivedWhole(int num);
  void makeEmptyPage(int n);
  void storePage(int index, PdfPage* page);
  bool readPageIndex(int count);
  // Stops using the page-ordered index (its flag and tables).
  void dropPageIndex();
  bool readPageIndexRefs(PdfObject* index, int count);
  bool readPageIndexRuns(PdfDict* runs, int count);
  // The page number that the index or an earlier load gave the object, 0 when none; never loads.
  int knownPage(int num, int gen) const;
  // Lazy mode: the page number of a page object found through its Parent chain, loading that
  // page; 0 when the object is not a page of this tree.
  int findPageInTree(int num, int gen);
};

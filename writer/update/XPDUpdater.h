#pragma once
#include <cstdio>
#include <vector>

#include "engine/core/objects/PdfObject.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"

class ByteString;
class CEncoder;
class CFileBlockCache;
class CachedBlockStream;
class CrossRefTable;
class PageCopyMarks;
class PdfCatalog;
class PdfPage;
class FontEmbedder;
class IntHashMap;
class PdfDict;
class PdfDocument;
class PdfObject;
class Stream;
class XBuffer;
class XPDObj;
class XPDObjPrivateUpdateInfo;
class XTavroIncrementalWriter;
class XTavroWriter;

// Keys a deep copy treats apart (null-terminated lists of names; either may be null): skipped
// keys are left out of every copied dictionary, shallow ones copied without following their
// references.
struct CopyKeys {
  const char* const* skip = nullptr;
  const char* const* shallow = nullptr;
};

// The update layer through which every edit of an open document goes. It is bound to one
// writer (for an open book the incremental writer that is the table's overlay) and through it
// to the writer's document: it makes new streams in block-cached temporary storage and fills
// them through encoder chains, makes image XObjects, reaches the form dictionary, appends
// content to pages, keeps the program's private data under the catalog's PieceInfo and saves
// the edits as an incremental update with a history record.
class XPDUpdater : public AnnotUpdateLayer {
public:
  // tempPrefix: the folder for temporary files (copied; may be null).
  explicit XPDUpdater(const ByteString* tempPrefixA);
  ~XPDUpdater() override;
  XPDUpdater(const XPDUpdater&) = delete;
  XPDUpdater& operator=(const XPDUpdater&) = delete;

  // Binds the layer to writer (null unbinds) with the temporary files' cipher mode; 1.
  int attachWriter(XTavroWriter* writerA, int tempCipherModeA);
  void detach();
  // A new string: the updater's folder, else the engine's temporary folder, else empty (the
  // block caches then use the system's temporary folder).
  ByteString* getTempPrefix();

  // Streams.
  CFileBlockCache* getTempCache();
  // A new writable stream on a block cache of its own (memoryMB of memory, 0 for a single block:
  // a stream written once from front to back); a null dict gives an empty dictionary. blockSize
  // 0 takes the size made for small streams.
  CachedBlockStream* createTempStream(PdfObject* dict, int memoryMB, int blockSize = 0);
  // A new output buffer appending to stream (which it does not own). It hands bytes on in runs
  // until flushStreamBuffer, which every such buffer gets before the stream is read or the
  // buffer deleted.
  XBuffer* makeStreamBuffer(CachedBlockStream* stream);
  // Hands the buffer's gathered bytes to its stream, after which it writes straight through;
  // false when a byte did not arrive (the buffer's error is then 10).
  static bool flushStreamBuffer(XBuffer* buffer);
  // An opened chain into stream; with flate a Flate encoder in front, and Filter FlateDecode
  // in the stream's dictionary.
  CEncoder* makeStreamEncoder(CachedBlockStream* stream, int flate);
  // A new stream on the shared cache taking dict over (null: an empty dictionary); the
  // opened chain that fills it, or null.
  CEncoder* beginFlateStream(PdfObject* dict, int flate);
  // Closes and deletes the chain; the stream it filled (with Length set), decoding through
  // its Filter when it has one; null when the stream failed (it is then deleted).
  Stream* finishStream(CEncoder* chain);
  int abortStream(CEncoder* chain);

  // Parked chains and streams.
  int registerEncoder(void* item);
  void* takeEncoder(int handle);

  // Images and forms.
  CEncoder* addImage(int width, int height, int bitsPerPixel, int jpeg, const unsigned char* palette,
                     int paletteCount, int softMaskObjNum);
  XPDObj* getAcroForm();
  int getImageInfo(int objNum, int* width, int* height, int* bitsPerPixel);

  // Page content, saving and private data.
  // Appends content (consumed) to page pageNum whose dictionary the caller fetched; the
  // caller stores pageDict into the page's writer object afterwards. The writer object of the
  // page's last content stream, or null.
  XPDObj* appendPageContent(int pageNum, PdfDict* pageDict, ByteString* content);
  // Saves the edits as an incremental update into the open file (path null or naming it) or
  // into a new file at path, with the history record when recordHistory is 1. 1 or 0.
  int saveUpdateInfo(const char* path, int recordHistory);
  // Whether path names the open document's file (another spelling or a link included).
  int isDocumentFile(const char* path);
  XPDObj* setPrivateData(const char* name, XPDObj* value);
  PdfObject* getPrivateData(const char* key, PdfObject* out);

  // Copying from another document (or the bound one) into the bound writer. Each source object
  // is copied once while the copy marks last: a marked object copies as a reference to its
  // copy, an excluded one as null. The marks live in this layer and belong to one source at a
  // time; clearCopyMarks ends an operation.
  void clearCopyMarks();
  // Marks the object source refers to (a reference or a held object) as copied to target.
  // Without force an existing mark stays.
  void markCopied(CrossRefTable* src, const PdfObject* source, XPDObj* target, bool force);
  void markExcluded(CrossRefTable* src, const PdfObject* source);
  // Every page object of catalog (loading pages first), or every annotation of every page.
  void excludePages(CrossRefTable* src, PdfCatalog* catalog);
  void excludePageAnnots(CrossRefTable* src, PdfCatalog* catalog);
  // A deep copy of obj into out: references become held objects of the bound writer, stream
  // bytes are copied still encoded. Nesting and reference chains of any length are bounded.
  PdfObject* copyObject(CrossRefTable* src, const PdfObject* obj, PdfObject* out,
                        const CopyKeys* keys = nullptr);
  // Arrays and dictionaries rebuilt level by level, streams as null, references kept.
  PdfObject* copyObjectShallow(CrossRefTable* src, const PdfObject* obj, PdfObject* out,
                               const char* const* skip = nullptr);

  // The page tree. Page numbers are 1-based; every walk through Parent or Kids keeps a
  // visited path and a depth cap and fails (0, with a report) on a cycle.
  // Page destPage now shows page srcPage of src: contents, resources, boxes and rotation.
  int copyPage(int destPage, PdfDocument* src, int srcPage);
  // The keys of source page dictionary sp that copyPage does not handle apart (UserUnit,
  // Group, Tabs, AA, PieceInfo, ...) copied into dest, in place of those dest had.
  void copyOtherPageKeys(CrossRefTable* srcXref, PdfDict* sp, PdfDict* dest);
  // Inserts page object (num, gen), which the writer holds, after page `after` (0: first).
  int insertPageRef(int after, int num, int gen);
  // Takes page pageNum out of the tree (not when it is the only page); the object stays.
  int removePageRef(int pageNum);
  // Writes into page object (num, gen) what it inherits and would not inherit next to the
  // anchor page; 1 when the page object changed.
  int reparentPage(PdfPage* page, int num, int gen, int anchorNum, int anchorGen);
  // A tree of more than 20 pages that is flat, mixed or deep becomes nodes of at most 100 kids
  // above leaves of 10 pages. 1 also when nothing was needed.
  int rebuildPageTree();

  // Duplicating pages inside the bound document.
  // out: a held object with a copy of stream (its encoded bytes), or null.
  PdfObject* duplicateStream(const PdfObject* stream, PdfObject* out);
  int duplicatePageContents(PdfObject* srcPageDict, XPDObj* destPage);
  int duplicatePageAnnots(PdfObject* srcPageDict, XPDObj* destPage);
  // A widget that is its own field becomes a field with the widget as its only kid; the new
  // field.
  XPDObj* splitWidget(int num, int gen);
  // Copies the annotations annots (object numbers and generations; a negative number -n - 1
  // names the direct item n of the source page's Annots) of page srcPage of src onto page
  // destPage after copyPage; the number copied.
  int copyPageAnnots(int destPage, PdfDocument* src, int srcPage, const std::vector<PdfRef>* annots);

  // After pages with widgets were copied from src: the fields above the copied widgets join
  // the form, copied top-level fields whose names the form has already renamed "NAME_1",
  // "NAME_2", ...; form-level entries the form lacks (DR fonts, DA) are added. 1 when src is
  // usable.
  int mergeFormFields(PdfDocument* src);

  // Sets key of the information dictionary (made when missing) to a copy of value.
  int setInfoEntry(const char* key, const ByteString* value);

  // The appearance generators' view of this layer.
  AnnotFontEmbedder* getFontEmbedder() override;
  bool makeStream(PdfDict* dict, const char* data, int length, bool compress, PdfObject* out) override;
  bool makeHeldObject(PdfObject* value, PdfObject* out) override;
  bool removeHeldObject(const PdfObject* object) override;

  int enabled = 1;
  XPDObjPrivateUpdateInfo* updateInfo = nullptr;
  PdfDocument* document = nullptr;
  int tempMemoryMB = 1;
  int tempCipherMode = 0;
  CFileBlockCache* tempCache = nullptr;
  int tempCounter = 0;
  IntHashMap* pending = nullptr;
  int nextHandle = 1000;
  ByteString* tempPrefix = nullptr;
  XTavroWriter* writer = nullptr;
  AnnotFontEmbedder* fonts = nullptr;  // the typesetter over fontEmbedder, made with it
  // The fonts of generated text in the attached writer's document; made with each attach.
  FontEmbedder* fontEmbedder = nullptr;
  PageCopyMarks* copyMarks = nullptr;

private:
  XTavroIncrementalWriter* incrementalWriter();
  // The catalog, fetched by the root reference (null object when there is none).
  void fetchCatalog(PdfObject* out);
  // The catalog's entry as it stands (references not resolved); false when the catalog is not
  // a dictionary.
  bool catalogEntry(const char* key, PdfObject* raw);
  // The copy's pieces (XPDUpdaterPages.cpp): one walker for deep and shallow copies, told by
  // its CopyWalk what to do with references, streams and keys.
  struct CopyWalk;
  void copyWalk(CrossRefTable* src, const PdfObject* obj, PdfObject* out, const CopyWalk& walk, int depth);
  void copyReference(CrossRefTable* src, const PdfObject* obj, PdfObject* out);
  void copyStreamBytes(CrossRefTable* src, const PdfObject* obj, PdfObject* out, const CopyWalk& walk,
                       int depth);
  void drainCopies(CrossRefTable* src, const CopyWalk& walk);
  PageCopyMarks* marksFor(CrossRefTable* src);
  // Adds to destResources what the page's ancestors' Resources hold beside it; without apply
  // nothing is changed or copied. 1 when something was (or would be) added.
  int mergeInheritedResources(CrossRefTable* src, PdfObject* srcPageDict, PdfObject* destResources,
                              bool apply = true);
  int pageTreeNeedsRebuild(PdfObject* node, int depth);
  // The copy of what v refers to, or null; *excluded tells an excluded object. forget clears
  // the mark.
  XPDObj* copyMarkOf(CrossRefTable* src, const PdfObject* v, bool* excluded, bool forget);
  int mergeDicts(CrossRefTable* src, PdfObject* from, PdfObject* into, const CopyKeys* keys, int depth);
  int mergeFieldArray(CrossRefTable* src, PdfObject* from, PdfObject* into, XPDObj* parent,
                      const CopyKeys* keys, int depth);
  void buildPageNode(XPDObj* node, int first, int last);
  // The new file beside target: the book's first baseLength bytes, then the update when there
  // is one (its history record's figures patched in when asked).
  bool writeUpdatedFile(const char* target, int baseLength, bool withUpdate, bool patchRecord);
  bool writeUpdate(FILE* f, long long updateStart, bool patchRecord);
};

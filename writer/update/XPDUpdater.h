#pragma once
#include "engine/document/appearance/AnnotUpdateLayer.h"

class ByteString;
class CEncoder;
class CFileBlockCache;
class CachedBlockStream;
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
  // A new writable stream on a block cache of its own (memoryMB of memory); a null dict gives
  // an empty dictionary.
  CachedBlockStream* createTempStream(PdfObject* dict, int memoryMB);
  // A new output buffer appending to stream (which it does not own).
  XBuffer* makeStreamBuffer(CachedBlockStream* stream);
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

private:
  XTavroIncrementalWriter* incrementalWriter();
  // The catalog, fetched by the root reference (null object when there is none).
  void fetchCatalog(PdfObject* out);
  // The catalog's entry as it stands (references not resolved); false when the catalog is not
  // a dictionary.
  bool catalogEntry(const char* key, PdfObject* raw);
  bool writeUpdatedFile(const char* target, int baseLength, CachedBlockStream* update);
};

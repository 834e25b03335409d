#pragma once
#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "engine/core/parser/CrossRefEntry.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/security/DecryptStream.h"

class BaseStream;
class ByteString;
class CStreamCache;
class OptionalContent;
class OsLock;
class PdfObjectStream;
class Stream;
class XRefObjectCache;
class XRefPosSet;
class XRefWriterOverlay;

// A document's map from object numbers to where the objects lie, and its object fetcher. It
// reads the cross-reference sections from the end of the file (classic tables, cross-reference
// streams, Prev chains, hybrid files), or rebuilds the map by scanning the whole file when the
// file is damaged; it parses objects on demand, decrypting them once the document's key is
// set, and it owns the per-document caches of parsed objects.
class CrossRefTable {
public:
  // Reads the table of the data of stream (or rebuilds it at once with reconstructNow). The
  // result may be not ok with errCode 3. The stream stays the caller's and must outlive the
  // table. cacheDir names where the table's temporary files go (null: the engine's default).
  CrossRefTable(BaseStream* stream, bool reconstructNow, const char* cacheDir);
  ~CrossRefTable();
  CrossRefTable(const CrossRefTable&) = delete;
  CrossRefTable& operator=(const CrossRefTable&) = delete;

  // The object (num, gen), or null. recursion counts the nested fetches and parses that led
  // here.
  PdfObject* fetch(int num, int gen, PdfObject* out, int recursion = 0);
  // An uncompressed object parsed without decryption; null for anything else.
  PdfObject* fetchUndecrypted(int num, int gen, PdfObject* out);
  // The object whose header stands at a data offset, decrypted with the numbers of that
  // header; null when no header is there.
  PdfObject* fetchAtOffset(int offset, PdfObject* out);
  // Object num at position index of an object stream, through the object-stream cache; false
  // when the object stream cannot be read (out is then null).
  bool fetchFromObjectStream(int streamNum, int index, int num, PdfObject* out, int recursion = 0);
  // Charges bytes that an object parsed from this document takes because of sizes and counts
  // in its data (the meshes of shadings) to the document's budget; false, with nothing
  // charged, when the budget would be passed. Charges are kept while the document is open:
  // such objects are streams, parsed once and then held in the table's caches.
  bool chargeParsedMemory(long long bytes);
  long long parsedMemoryBudget = 256LL << 20;
  long long getParsedMemory() const { return parsedMemory.load(std::memory_order_relaxed); }

  // The bytes that one parse may build: the objects of one fetch, or every object of one
  // object stream with the stream's decoded data (see ParseBudget). An object past it is an
  // over-budget error; the object-stream cache holds at most about this much parsed data.
  // Real files' objects stay far below the default; set it before objects are fetched.
  static constexpr long long defaultObjectBudget = 64LL << 20;
  long long objectBudget = defaultObjectBudget;
  // Sets objectBudget and the object-stream cache's byte limit that follows from it.
  void setObjectBudget(long long bytes);

  // A reference object for (num, gen); a negative gen takes the entry's generation.
  PdfObject* makeRef(int num, int gen, PdfObject* out);
  // The largest number an object of a PDF file can have.
  static constexpr int maxObjectNumber = 8388607;
  // Notes a reference met while parsing this document's objects. The writer numbers new
  // objects past every number a reference names, so that a new object never becomes what a
  // dangling reference (a missing page, a number past the table) points at.
  void noteReference(int num, int gen) {
    if (num < 1 || num > maxObjectNumber || gen < 0) return;
    int seen = highestReferenced.load(std::memory_order_relaxed);
    while (num > seen && !highestReferenced.compare_exchange_weak(seen, num, std::memory_order_relaxed)) {
    }
  }
  // The largest object number a parsed reference named (0: none yet).
  int getHighestReferenced() const { return highestReferenced.load(std::memory_order_relaxed); }
  // The smallest "endstream" position found by a reconstruction at or after position.
  bool findStreamEnd(int position, int* end);
  // Stores the file key after the security handler authenticated, and marks the table
  // encrypted: from then on fetched strings and streams are decrypted with it.
  void setDecryptionState(int permFlags, bool ownerPasswordOk, const DecryptKey& key, int encVersion);
  const DecryptKey& getDocumentKey() const { return fileKey; }
  // A new string: the cache directory given at construction, else the engine's temporary
  // directory, else empty.
  ByteString* getCacheDir();
  // Forgets the XObject and recorded operator list cached for an edited object.
  void dropCachedObject(PdfRef ref);
  // The application's external lock around page display; nothing when none is set.
  void lock();
  void unlock();
  // The entry, or null when num is outside the table.
  CrossRefEntry* getEntry(int num);

  // The length of the data (from start to the end of the base stream).
  int getDataLength() const { return dataLength; }
  // The number of sections read while following the chain (for tools and tests).
  int getSectionCount() const { return sectionCount; }

  // State read and set directly by the document, the graphics code and the writer layer.
  BaseStream* baseStream;
  int start;  // entry offsets are relative to it
  CrossRefEntry* entries;
  int size;
  int highestObjNum;
  int rootNum;
  int rootGen;
  bool ok;
  int errCode;  // 0, or 3 when the table is damaged
  PdfObject trailer;
  int lastXRefPos;

  bool encrypted;
  int permFlags;
  bool ownerPasswordOk;
  DecryptKey fileKey;  // set with the decryption state
  int encVersion;
  // False when the document keeps its metadata stream in the clear; set by the document with
  // the decryption state.
  bool encryptMetadata;

  bool trailerFromXRefStream;
  // A cross-reference stream was among the sections read (an update follows that form).
  bool hasXRefStream = false;
  bool sorted;  // the file carries the page-ordered head

  CStreamCache* streamCache;  // the block cache of object-stream data; null without one
  // The per-document caches of parsed objects, deleted in this order. Each is made by the
  // table once its kind of item exists in the engine; the others stay null.
  XRefObjectCache* objStreamCache;
  XRefObjectCache* fontCache;
  XRefObjectCache* shadingCache;
  XRefObjectCache* colorSpaceCache;
  XRefObjectCache* patternCache;
  XRefObjectCache* extGStateCache;
  XRefObjectCache* functionCache;
  XRefObjectCache* xObjectCache;
  XRefObjectCache* opListCache;
  XRefObjectCache* renditionCache;

  // Makes the caches of parsed graphics objects (and what they hold from the start) at the
  // end of construction; set by the document layer, which knows those kinds. Tables made
  // before it is set get each cache on first use instead.
  typedef void (*CacheMaker)(CrossRefTable* table);
  static std::atomic<CacheMaker> contentCacheMaker;

  // Hooks that higher layers fill in; the table only passes them on and owns none of them.
  //   writer           the writer layer's overlay of edited objects, null when none: fetch
  //                    and makeRef ask it for entries it holds or deleted and for the
  //                    provisional numbers (negative generation) of its new objects
  //   externalLock     the book model's lock around the table, null when none
  //   optionalContent  set by the document after opening; resource levels and XObject
  //                    parsers resolve optional-content memberships through it
  XRefWriterOverlay* writer;
  OsLock* externalLock;
  OptionalContent* optionalContent = nullptr;

private:
  std::atomic<long long> parsedMemory{0};
  std::atomic<int> highestReferenced{0};
  // Objects whose parse passed the object budget: fetched again they fail at once, without
  // parsing up to the budget (and reporting) each time a walk comes back to them.
  std::unordered_set<int> overBudgetNums;
  std::atomic<int> overBudgetCount{0};
  char* cacheDir;
  // Serialises object-stream loading. A loading object stream may fetch its Length from
  // another object stream on the same thread, so the lock is re-entrant.
  std::recursive_mutex* tableLock;
  int* streamEnds;  // sorted
  int streamEndsLength;
  int streamEndsCapacity;
  int dataLength;
  int maxEntries;  // the entry array never grows past this
  int sectionCount;
  // The encryption dictionary's own object, which is never decrypted (num -1: none).
  PdfRef encryptRef;
  // Object streams being read on the thread that holds the table lock; a stream whose
  // reading needs itself is refused.
  int loadingStreams[16];
  int loadingCount;
  // Data offset of the cross-reference stream whose dictionary a reconstruction took as the
  // trailer, or -1.
  int xrefStreamTrailerOffset = -1;
  // Entries the classic section being read marked free (see readTrailer).
  std::vector<int> sectionFreeEntries;

  // Reading the sections (CrossRefTableSections.cpp).
  int readStartXRef();
  bool readSortedHead();
  void readChain(int offset);
  bool readSection(int offset, XRefPosSet* seen, int* prev);
  bool readClassicSection(Stream* s, XRefPosSet* seen, int* prev);
  bool readSubsection(Stream* s, int first, int count);
  bool readTrailer(int position, XRefPosSet* seen, int* prev);
  bool readXRefStreamAt(int offset, int* prev);
  bool readXRefStream(Stream* stream, int* prev);
  bool readXRefStreamEntries(Stream* stream, const int w[3], int first, int count);
  bool growEntries(long long needed);
  bool growEntriesTo(long long newSize);

  // Rebuilding (CrossRefTableRepair.cpp).
  bool reconstruct();
  void reconstructTrailer(int position);
  bool reconstructObject(const char* line, int n, int position);
  void reconstructXRefStreamTrailer(int position);
  void findCatalogAt(int position);
  static const int maxCatalogCandidates = 64;
  void addStreamEnd(int position);

  PdfObject* fetchParsed(int num, int gen, PdfObject* out, bool decrypt, int recursion);
  PdfObject* parseAt(int offset, int num, int gen, bool checkNumbers, bool decrypt, PdfObject* out,
                     int recursion);
  void createCaches();
  void deleteCaches();
  int measureDataLength();
};

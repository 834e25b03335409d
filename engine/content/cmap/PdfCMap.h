#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "engine/content/function/PostScriptTokenizer.h"
#include "engine/core/base/ParsedFileCache.h"

class ByteString;
class PdfCMapCache;
class Stream;
class PdfObject;

// One node of a CMap's byte tree: a CID, or the next level for a multi-byte code.
struct CMapVectorEntry {
  bool isVector;
  bool isSet;  // a CID was given to this code (identity CMaps answer the others themselves)
  union {
    unsigned cid;
    CMapVectorEntry* vector;  // 256 entries, owned
  };
};

// Turns the bytes of a composite font's text into character codes and CIDs. A CMap comes
// from a CMap file of a character collection, from a CMap stream of the document, or is one
// of the identity CMaps. It is read-only once built and shared by reference count.
class PdfCMap {
public:
  // Codes are 1 to 4 bytes long.
  static constexpr int maxCodeBytes = 4;
  // How deep usecmap / UseCMap chains may go; deeper ones are cycles or hostile.
  static constexpr int maxNesting = 16;
  // Byte-tree nodes one CMap may have (each is 256 entries). The largest packaged CMaps
  // (four-byte UTF-32 ones) need a few thousand; the cap keeps hostile text from claiming
  // gigabytes.
  static constexpr int maxVectors = 8192;

  // An empty CMap; both names are taken over (cMapName may be null).
  PdfCMap(ByteString* collection, ByteString* cMapName);
  // An identity CMap (two-byte codes are their own CIDs); the names are taken over.
  PdfCMap(ByteString* collection, ByteString* cMapName, int wMode);
  PdfCMap(const PdfCMap&) = delete;
  PdfCMap& operator=(const PdfCMap&) = delete;

  // The CMap named cMapName of the collection: a file from the collection's CMap folders or
  // an identity CMap. A "usecmap" inside the file goes through cache (or, when null, through
  // the settings' cache). Null, with a report, when there is none.
  static PdfCMap* load(PdfCMapCache* cache, const ByteString* collection, const ByteString* cMapName);
  // The Encoding of a Type 0 font: a CMap name or a CMap stream. One reference for the
  // caller, or null.
  static PdfCMap* parse(const ByteString* collection, PdfObject* encoding);
  // A CMap stream of the document (never cached).
  static PdfCMap* parseStream(const ByteString* collection, Stream* stream);

  // Adds the mappings of CMap text read through the stream.
  void parseBody(PdfCMapCache* cache, Stream* stream);
  // The same over any byte source; with bfBlocksAreCids (a CMap embedded in a document) its
  // bfchar and bfrange blocks map codes to CIDs too.
  void parseText(PdfCMapCache* cache, PostScriptTokenizer::GetCharFunc getChar, void* source,
                 bool bfBlocksAreCids = false);
  // Takes over the mappings of another CMap of the same collection.
  void useCMap(PdfCMapCache* cache, const char* name);
  // Maps the codes start..end of n bytes to firstCID onward; only the last byte varies.
  void addCIDs(unsigned start, unsigned end, int n, unsigned firstCID);

  // The CID of the code at the start of bytes; code and used receive the character code and
  // the number of bytes it took (at least 1 when length is at least 1).
  unsigned getCID(const char* bytes, int length, unsigned* code, int* used) const;

  bool matches(const ByteString* collection, const ByteString* cMapName) const;

  // The mappings, mode and supplement in a compact byte form, and a CMap rebuilt from such a
  // form (names taken over); null for bytes that are not one (then the names are deleted).
  std::string compactForm() const;
  static PdfCMap* fromCompactForm(ByteString* collection, ByteString* cMapName, const std::string& bytes);
  // The installed files a CMap loaded from the CMap folders was made of (its own and those of
  // its usecmap chain), which its kept parsed form depends on.
  const std::vector<ParsedFileCache::Source>& getSources() const { return sources; }

  void addRef();
  // Drops one reference; the release that takes the count to 0 deletes the map.
  void release();

  const ByteString* getCollection() const { return collection; }
  const ByteString* getCMapName() const { return cMapName; }
  int getWMode() const { return wMode; }
  int getSupplement() const { return supplement; }
  bool isIdentity() const { return identity; }
  int getVectorCount() const { return vectorCount; }

private:
  int supplement;
  ByteString* collection;
  ByteString* cMapName;
  bool identity;
  int wMode;
  CMapVectorEntry* vector;
  std::atomic<int> refCount;
  int vectorCount;
  bool vectorLimitReported;
  std::vector<ParsedFileCache::Source> sources;
  bool sourcesUnknown = false;  // some file of the chain could not be recorded in sources

  ~PdfCMap();

  CMapVectorEntry* newVector();
  // Turns entry into a node (dropping a CID there); null when the node cap is reached.
  CMapVectorEntry* makeVector(CMapVectorEntry* entry);
  void copyVector(CMapVectorEntry* dest, const CMapVectorEntry* src);
  void takeOver(const PdfCMap* other);
  void repairKoreanMiddleDot();
  void readCidChar(PostScriptTokenizer* tokenizer);
  void readCidRange(PostScriptTokenizer* tokenizer);
  // bfchar and bfrange blocks in a CMap of codes to CIDs: their destinations are read as CIDs.
  void readBfChar(PostScriptTokenizer* tokenizer);
  void readBfRange(PostScriptTokenizer* tokenizer);
  static void freeVector(CMapVectorEntry* vector);
  bool readCompactNode(CMapVectorEntry* node, int depth, const unsigned char** at, const unsigned char* end);
};

#include "engine/core/parser/CrossRefTable.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/stream/BaseStream.h"
#include "engine/core/cache/CStreamCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/XRefWriterOverlay.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/ScopedLoopGuard.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfObjectStream.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "platform/os/Lock.h"

namespace {

// The entry array is bounded by the data length (an object takes bytes somewhere in the
// file), never below this floor, so that compressed files with many small objects still fit...
const int minEntryCap = 1 << 20;
// ... and never above the largest object number that PDF files use.
const int maxEntryCap = CrossRefTable::maxObjectNumber + 1;

// Fetches nest only while an object is being parsed: a stream's Length, its Filter and
// DecodeParms entries, the object stream that holds a member. A sound file nests a few levels
// and a handful of fetches. Hostile files make references lead back to the object being parsed,
// or fan out (a Filter array of references to streams whose Filter arrays do the same), through
// lookups that start their recursion count afresh; so each thread tracks its own nesting:
// an object already being parsed on the thread answers null, and the nesting depth and the
// number of nested fetches under one outermost fetch are bounded.
const int maxNestedFetches = 16;
const int nestedFetchBudget = 256;

struct FetchNesting {
  LoopPath<PdfRef, maxNestedFetches> active;
  int budget = 0;  // nested fetches left under the current outermost fetch
};
thread_local FetchNesting nesting;

// Enters a fetch of (num, gen) on this thread; refused ones leave ok false.
class NestedFetch {
public:
  NestedFetch(int num, int gen) {
    bool outermost = nesting.active.depth() == 0;
    if (outermost) {
      nesting.budget = nestedFetchBudget;
    } else if (nesting.budget <= 0) {
      return;
    }
    ok = guard.enter(nesting.active, PdfRef{num, gen});
    if (ok && !outermost) --nesting.budget;
  }
  bool ok = false;

private:
  ScopedLoopGuard guard;
};

}  // namespace

CrossRefTable::CrossRefTable(BaseStream* stream, bool reconstructNow, const char* cacheDirIn)
    : baseStream(stream),
      start(0),
      entries(nullptr),
      size(0),
      highestObjNum(-1),
      rootNum(-1),
      rootGen(-1),
      ok(true),
      errCode(0),
      lastXRefPos(0),
      encrypted(false),
      permFlags(0xFFFC),
      ownerPasswordOk(false),
      encVersion(0),
      encryptMetadata(true),
      trailerFromXRefStream(false),
      sorted(false),
      streamCache(nullptr),
      objStreamCache(nullptr),
      fontCache(nullptr),
      shadingCache(nullptr),
      colorSpaceCache(nullptr),
      patternCache(nullptr),
      extGStateCache(nullptr),
      functionCache(nullptr),
      xObjectCache(nullptr),
      opListCache(nullptr),
      renditionCache(nullptr),
      writer(nullptr),
      externalLock(nullptr),
      cacheDir(cacheDirIn ? dupCString(cacheDirIn) : nullptr),
      tableLock(new std::recursive_mutex()),
      streamEnds(nullptr),
      streamEndsLength(0),
      streamEndsCapacity(0),
      dataLength(0),
      maxEntries(minEntryCap),
      sectionCount(0),
      encryptRef{-1, 0},
      loadingCount(0) {
  createCaches();

  start = baseStream->getStart();
  dataLength = measureDataLength();
  maxEntries = dataLength < minEntryCap ? minEntryCap : dataLength > maxEntryCap ? maxEntryCap : dataLength;

  if (reconstructNow) {
    if (!reconstruct()) {
      ok = false;
      errCode = 3;
    }
  } else {
    lastXRefPos = readStartXRef();
    if (lastXRefPos <= 0) {
      ok = false;
      errCode = 3;
      return;
    }
    readChain(lastXRefPos);
    if (!ok) {
      errCode = 3;
      return;
    }
  }

  if (ok) {
    PdfObject root;
    if (trailer.isDict()) trailer.getDict()->lookupRaw("Root", &root);
    if (root.isRef()) {
      rootNum = root.getRefNum();
      rootGen = root.getRefGen();
    } else if (!reconstructNow) {
      if (!reconstruct()) {
        ok = false;
        errCode = 3;
      }
    }
    root.release();
  }
  if (trailer.isDict()) trailer.getDict()->xref = this;
}

CrossRefTable::~CrossRefTable() {
  deleteCaches();
  free(entries);
  trailer.release();
  free(streamEnds);
  delete streamCache;
  delete tableLock;
  free(cacheDir);
}

bool CrossRefTable::chargeParsedMemory(long long bytes) {
  if (bytes <= 0) return true;
  long long used = parsedMemory.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  if (used <= parsedMemoryBudget) return true;
  parsedMemory.fetch_sub(bytes, std::memory_order_relaxed);
  return false;
}

void CrossRefTable::setObjectBudget(long long bytes) {
  objectBudget = bytes > 0 ? bytes : defaultObjectBudget;
  if (!objStreamCache || !streamCache) return;
  // Without a byte limit of the holder's, the streams kept are bounded by the object budget:
  // a few hostile streams, each decoded up to the budget, must not add up to gigabytes.
  long long budgetBytes = streamCache->blockCache ? 4 * objectBudget : objectBudget;
  if (budgetBytes > 0x7FFFFFFF) budgetBytes = 0x7FFFFFFF;
  objStreamCache->maxBytes =
      streamCache->blockCache && streamCache->maxBytes > 0 ? streamCache->maxBytes : (int)budgetBytes;
}

std::atomic<CrossRefTable::CacheMaker> CrossRefTable::contentCacheMaker{nullptr};

void CrossRefTable::createCaches() {
  // The decoded data of object streams lives in the stream cache's blocks; the object-stream
  // cache takes its limits from there (at most 40 streams, no byte limit).
  streamCache = CStreamCache::Create(this);
  objStreamCache = new XRefObjectCache(&PdfObjectStream::cacheOps);
  objStreamCache->maxCount = streamCache->maxStreams;
  setObjectBudget(objectBudget);
  if (CacheMaker maker = contentCacheMaker.load(std::memory_order_acquire)) maker(this);
}

void CrossRefTable::deleteCaches() {
  XRefObjectCache** caches[] = {&objStreamCache, &fontCache,      &shadingCache,  &colorSpaceCache,
                                &patternCache,   &extGStateCache, &functionCache, &xObjectCache,
                                &opListCache,    &renditionCache};
  for (XRefObjectCache** cache : caches) {
    if (*cache) (*cache)->destroy();
    *cache = nullptr;
  }
}

int CrossRefTable::measureDataLength() {
  long long n;
  if (baseStream->getStreamKind() == streamKindCachedBlock || baseStream->getStreamKind() == streamKindHttp) {
    // Block-cached streams know their length; seeking to the end could start a download.
    n = baseStream->getLength();
  } else {
    baseStream->setPos(0, -1);
    long long end = baseStream->getPos();
    baseStream->reset();
    n = end - start;
  }
  if (n < 0) n = 0;
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  return (int)n;
}

PdfObject* CrossRefTable::fetch(int num, int gen, PdfObject* out, int recursion) {
  if (writer) {
    if (gen < 0 && num >= size) {
      writer->fetchHeldObject(num, gen, out);
      return out;
    }
    if (num >= 0 && num < size) {
      int flags = entries[num].flags;
      if (flags & xrefFlagWriterDeleted) return out->makeNull();
      if (flags & xrefFlagWriterHeld) {
        writer->fetchHeldObject(num, gen, out);
        return out;
      }
    }
  }
  return fetchParsed(num, gen, out, true, recursion);
}

PdfObject* CrossRefTable::fetchUndecrypted(int num, int gen, PdfObject* out) {
  if (!ok || num < 0 || num >= size || entries[num].type != xrefEntryUncompressed) return out->makeNull();
  return fetchParsed(num, gen, out, false, 0);
}

PdfObject* CrossRefTable::fetchParsed(int num, int gen, PdfObject* out, bool decrypt, int recursion) {
  if (!ok || baseStream->getErrorCode() != 0 || num < 0 || num >= size) return out->makeNull();
  if (recursion >= maxObjectRecursion) return out->makeNull();
  NestedFetch nested(num, gen);
  if (!nested.ok) return out->makeNull();
  if (overBudgetCount.load(std::memory_order_acquire) > 0) {
    std::lock_guard<std::recursive_mutex> guard(*tableLock);
    if (overBudgetNums.count(num)) return out->makeOverBudget();
  }
  const CrossRefEntry& e = entries[num];
  switch (e.type) {
    case xrefEntryUncompressed:
      if (gen != e.gen) return out->makeNull();
      parseAt(e.offset, num, gen, true, decrypt, out, recursion);
      break;
    case xrefEntryCompressed: {
      int streamNum = e.offset;
      if (streamNum < 0 || streamNum >= size || entries[streamNum].type != xrefEntryUncompressed) {
        reportError(errSyntaxError, -1, "Invalid object stream");
        return out->makeNull();
      }
      fetchFromObjectStream(streamNum, e.gen, num, out, recursion);
      break;
    }
    default:
      return out->makeNull();
  }
  if (out->isOverBudget()) {
    std::lock_guard<std::recursive_mutex> guard(*tableLock);
    if (overBudgetNums.insert(num).second) overBudgetCount.fetch_add(1, std::memory_order_release);
  }
  return out;
}

// Parses the object whose header stands at a data offset. With checkNumbers the header must
// name (num, gen); otherwise its numbers are taken as they are.
PdfObject* CrossRefTable::parseAt(int offset, int num, int gen, bool checkNumbers, bool decrypt,
                                  PdfObject* out, int recursion) {
  out->makeNull();
  if (offset < 0 || offset >= dataLength) return out;
  BaseStream* sub = baseStream->makeSubStream(start + offset, false, 0, nullptr);
  if (!sub) return out;
  PdfLexer lexer(this, sub);
  PdfParser parser(this, lexer, true);
  PdfObject n, g, keyword;
  parser.getObject(&n, true);
  parser.getObject(&g, true);
  parser.getObject(&keyword, true);
  bool headerOk = n.isInt() && g.isInt() && keyword.isCommand("obj");
  if (headerOk && checkNumbers) headerOk = n.getInt() == num && g.getInt() == gen;
  if (headerOk) {
    int objNum = n.getInt(), objGen = g.getInt();
    bool isEncryptDict = objNum == encryptRef.num && objGen == encryptRef.gen;
    if (decrypt && encrypted && !isEncryptDict) {
      parser.getObject(out, false, &fileKey, objNum, objGen, recursion);
    } else {
      parser.getObject(out, false, nullptr, objNum, objGen, recursion);
    }
  }
  n.release();
  g.release();
  keyword.release();
  // A cross-reference stream is stored in the clear, its dictionary's strings (the file ID)
  // too; its type shows only once it is parsed, so it is read again without the key.
  if (headerOk && decrypt && encrypted && out->isStream()) {
    PdfDict* dict = out->getStream()->getDictionary();
    if (dict && dict->hasType("XRef")) {
      out->release();
      return parseAt(offset, num, gen, checkNumbers, false, out, recursion);
    }
  }
  return out;
}

PdfObject* CrossRefTable::fetchAtOffset(int offset, PdfObject* out) {
  if (!ok) return out->makeNull();
  return parseAt(offset, 0, 0, false, true, out, 0);
}

bool CrossRefTable::fetchFromObjectStream(int streamNum, int index, int num, PdfObject* out, int recursion) {
  out->makeNull();
  std::lock_guard<std::recursive_mutex> guard(*tableLock);
  PdfRef key = {streamNum, 0};
  PdfObjectStream* stream = (PdfObjectStream*)objStreamCache->lookup(key);
  if (!stream) {
    for (int i = 0; i < loadingCount; ++i) {
      if (loadingStreams[i] == streamNum) return false;  // its reading needs itself
    }
    if (loadingCount == (int)(sizeof(loadingStreams) / sizeof(loadingStreams[0]))) return false;
    loadingStreams[loadingCount++] = streamNum;
    const unsigned failedBefore = CachedBlockStream::failedFetchesOnThisThread();
    stream = new PdfObjectStream(this, streamNum, recursion + 1);
    --loadingCount;
    if (!stream->isOk()) {
      stream->release();
      return false;
    }
    // One read from bytes that a failed fetch left out: answered, but not kept, so that the
    // next read parses the stream whole.
    if (CachedBlockStream::failedFetchesOnThisThread() == failedBefore) objStreamCache->insert(stream);
  }
  stream->getObject(index, num, out);
  stream->release();
  return true;
}

PdfObject* CrossRefTable::makeRef(int num, int gen, PdfObject* out) {
  if (writer) {
    if (gen < 0 && num >= size) {
      writer->makeHeldRef(num, gen, out);
      return out;
    }
    if (num >= 0 && num < size && (entries[num].flags & xrefFlagWriterDeleted)) return out->makeNull();
  }
  if (gen < 0 && num >= 0 && num < size) {
    gen = entries[num].type == xrefEntryCompressed ? 0 : entries[num].gen;
  }
  return out->makeRef(num, gen);
}

bool CrossRefTable::findStreamEnd(int position, int* end) {
  if (streamEndsLength == 0 || streamEnds[streamEndsLength - 1] < position) return false;
  int lo = 0, hi = streamEndsLength - 1;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (streamEnds[mid] < position)
      lo = mid + 1;
    else
      hi = mid;
  }
  *end = streamEnds[lo];
  return true;
}

void CrossRefTable::setDecryptionState(int permFlagsIn, bool ownerPasswordOkIn, const DecryptKey& key,
                                       int encVersionIn) {
  permFlags = permFlagsIn;
  ownerPasswordOk = ownerPasswordOkIn;
  fileKey = key;
  encVersion = encVersionIn;
  encrypted = true;
  // The encryption dictionary's strings are the key material itself, stored in the clear.
  PdfObject encrypt;
  if (trailer.isDict()) trailer.getDict()->lookupRaw("Encrypt", &encrypt);
  encryptRef = encrypt.isRef() ? encrypt.getRef() : PdfRef{-1, 0};
  encrypt.release();
  // Object streams parsed before the key was known hold undecrypted objects.
  if (objStreamCache) objStreamCache->clear();
  // Decrypted object-stream data must not reach the temporary file in plain bytes.
  if (streamCache) streamCache->enableCipher();
}

ByteString* CrossRefTable::getCacheDir() {
  if (cacheDir) return new ByteString(cacheDir);
  if (tempDirPath[0]) return new ByteString(tempDirPath);
  return new ByteString();
}

void CrossRefTable::dropCachedObject(PdfRef ref) {
  if (xObjectCache) xObjectCache->remove(ref);
  if (opListCache) opListCache->remove(ref);
}

void CrossRefTable::lock() {
  if (externalLock) externalLock->enter();
}

void CrossRefTable::unlock() {
  if (externalLock) externalLock->leave();
}

CrossRefEntry* CrossRefTable::getEntry(int num) {
  if (num < 0 || num >= size) return nullptr;
  return &entries[num];
}

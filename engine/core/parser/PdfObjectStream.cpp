#include "engine/core/parser/PdfObjectStream.h"

#include <cstdlib>
#include <new>

#include "engine/core/cache/CStreamCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/EmbedStream.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "platform/os/Lock.h"

namespace {

const int maxObjectsPerStream = 1000000;
// Decoded data is copied into the block cache in pieces of one block.
const int copyPieceSize = 10240;
// An object stream that decodes to more than this (or than the table's object budget) is cut
// there: no document needs it, and a small hostile stream must not fill the disk with its
// temporary file.
const int maxCachedData = 256 << 20;

void cacheAddRef(void* item) { ((PdfObjectStream*)item)->addRef(); }
void cacheRelease(void* item) { ((PdfObjectStream*)item)->release(); }
int cacheCost(void* item) { return ((PdfObjectStream*)item)->getCost() + 12; }
PdfRef cacheKey(void* item) { return ((PdfObjectStream*)item)->key; }

// Reads and drops what is left of a limited stream.
void drain(Stream* s) {
  char buf[4096];
  while (s->readBlock(buf, (int)sizeof(buf)) > 0) {
  }
}

}  // namespace

const XRefCacheItemOps PdfObjectStream::cacheOps = {cacheAddRef, cacheRelease, cacheCost, cacheKey};

PdfObjectStream::PdfObjectStream(CrossRefTable* tableIn, int streamNumIn, int recursion)
    : streamNum(streamNumIn),
      count(0),
      objects(nullptr),
      numbers(nullptr),
      ok(false),
      lock(new OsLock()),
      offsets(nullptr),
      dataLength(0),
      parsedBytes(0),
      dataCut(false),
      cachedData(nullptr),
      table(tableIn),
      refCount(1) {
  key.num = streamNum;
  key.gen = 0;
  read(recursion);
}

PdfObjectStream::~PdfObjectStream() {
  delete cachedData;
  if (objects) {
    for (int i = 0; i < count; ++i) objects[i].release();
    free(objects);
  }
  free(numbers);
  free(offsets);
  delete lock;
}

void PdfObjectStream::read(int recursion) {
  PdfObject obj;
  table->fetch(streamNum, 0, &obj, recursion);
  if (!obj.isStream()) {
    obj.release();
    return;
  }
  Stream* stream = obj.getStream();
  PdfDict* dict = stream->getDictionary();
  PdfObject nObj, firstObj;
  if (dict) {
    dict->lookup("N", &nObj, recursion);
    dict->lookup("First", &firstObj, recursion);
  }
  bool good = nObj.isInt() && nObj.getInt() > 0 && firstObj.isInt() && firstObj.getInt() >= 0;
  int n = good ? nObj.getInt() : 0;
  int first = good ? firstObj.getInt() : 0;
  nObj.release();
  firstObj.release();
  if (good && n > maxObjectsPerStream) {
    reportError(errSyntaxError, -1, "Too many objects in an object stream");
    good = false;
  }
  // Every pair of the header takes at least four bytes ("1 0 "), so a header of First bytes
  // holds at most this many; a larger N cannot be read and is refused before allocating.
  if (good && (long long)n * 4 - 1 > first) good = false;
  if (!good) {
    obj.release();
    return;
  }
  long long budget = table->objectBudget;

  count = n;
  numbers = (int*)memAllocArray(n, (int)sizeof(int));
  offsets = (int*)memAllocArray(n, (int)sizeof(int));

  stream->reset();
  bool headerOk = true;
  {
    PdfParser parser(nullptr, new PdfLexer(nullptr, new EmbedStream(stream, nullptr, true, first)), false);
    for (int i = 0; i < n && headerOk; ++i) {
      PdfObject num, off;
      parser.getObject(&num);
      parser.getObject(&off);
      if (!num.isInt() || !off.isInt() || num.getInt() < 0 || off.getInt() < 0 ||
          (i > 0 && off.getInt() < offsets[i - 1])) {
        headerOk = false;
      } else {
        numbers[i] = num.getInt();
        offsets[i] = off.getInt();
      }
      num.release();
      off.release();
    }
    if (headerOk) {
      // The parser reads ahead; whatever of the header it left goes too.
      Stream* rest = parser.getStream();
      if (rest) drain(rest);
    }
  }
  if (!headerOk) {
    free(offsets);
    offsets = nullptr;
    stream->close();
    obj.release();
    return;
  }
  // The decoded bytes before the first object count against the budget like the objects':
  // a header that claims gigabytes is not decoded to find its end.
  long long lead = (long long)first + offsets[0];
  if (lead >= budget) {
    reportError(errSyntaxError, -1, "Object stream {0:d} needs more than the document's budget of {1:d} MB",
                streamNum, (int)(budget >> 20));
    dataCut = true;
    ok = true;
    stream->close();
    obj.release();
    return;
  }
  // The stream now stands at First; the first object is offsets[0] further on.
  if (offsets[0] > 0) stream->skipBytes(offsets[0]);

  CStreamCache* holder = table->streamCache;
  if (holder && holder->blockCache && holder->maxBytes != 0) {
    // Keep the decoded bytes from the first object on; objects are parsed when asked for.
    long long limitBytes = budget - lead < maxCachedData ? budget - lead : maxCachedData;
    int limit = (int)limitBytes;
    cachedData = new CachedBlockStream(holder->blockCache, nullptr);
    char* piece = (char*)memAlloc(copyPieceSize);
    int got = 0;
    while (dataLength < limit && (got = stream->readBlock(piece, copyPieceSize)) > 0) {
      if (got > limit - dataLength) got = limit - dataLength;
      dataLength += cachedData->write(piece, got);
    }
    // Data that goes on past the limit is cut, and the objects it holds are over budget.
    if (dataLength >= limit && stream->readBlock(piece, 1) > 0) {
      dataCut = true;
      reportError(errSyntaxError, -1,
                  "Object stream {0:d} decodes to more than the document's budget of {1:d} MB", streamNum,
                  (int)(budget >> 20));
    }
    free(piece);
    int base = offsets[0];
    for (int i = 0; i < n; ++i) offsets[i] -= base;
    ok = true;
    stream->close();
    obj.release();
    return;
  }

  // Without a block cache every object is parsed now, all of them against one budget that
  // also counts the decoded bytes they are parsed from.
  ParseBudget shared(budget);
  shared.charge(lead + (long long)n * (long long)sizeof(PdfObject));
  objects = (PdfObject*)memAllocArray(n, (int)sizeof(PdfObject));
  for (int i = 0; i < n; ++i) new (&objects[i]) PdfObject();
  for (int i = 0; i < n; ++i) {
    bool limited = i + 1 < n;
    int length = limited ? offsets[i + 1] - offsets[i] : 0;
    if (!limited) {
      // The last object may run to the end of the data: it reads no further than the budget.
      long long left = shared.remaining();
      length = left > 0x7FFFFFFF ? 0x7FFFFFFF : (int)left;
    } else if (!shared.charge(length)) {
      length = 0;
    }
    if (shared.isExhausted()) {
      if (shared.firstReport()) {
        reportError(errSyntaxError, -1,
                    "Object stream {0:d} needs more than the document's budget of {1:d} MB", streamNum,
                    (int)(budget >> 20));
      }
      for (int j = i; j < n; ++j) objects[j].makeOverBudget();
      break;
    }
    EmbedStream* piece = new EmbedStream(stream, nullptr, true, length);
    PdfParser parser(table, new PdfLexer(table, piece), false);
    parser.setBudget(&shared);
    parser.getObject(&objects[i], false, nullptr, numbers[i]);
    // The parser may have stopped short of the piece's end.
    Stream* rest = parser.getStream();
    if (limited && rest && !shared.isExhausted()) drain(rest);
  }
  parsedBytes = shared.getUsed();
  ok = true;
  stream->close();
  obj.release();
}

PdfObject* PdfObjectStream::getObject(int index, int num, PdfObject* out) {
  OsLockGuard guard(lock);
  if (index < 0 || index >= count || numbers[index] != num) {
    // Some writers store the index modulo 65536 in a stream of more objects; the header
    // still tells where the object is.
    index = findIndex(num);
    if (index < 0) return out->makeNull();
  }
  if (objects) return objects[index].copyTo(out);
  if (dataCut && (index + 1 >= count || offsets[index + 1] > dataLength || !cachedData)) {
    return out->makeOverBudget();
  }
  if (!cachedData) return out->makeNull();
  BaseStream* sub = cachedData->makeSubStream(offsets[index], false, 0, nullptr);
  if (!sub) return out->makeNull();
  PdfLexer lexer(table, sub);
  PdfParser parser(table, lexer, false);
  return parser.getObject(out, false, nullptr, num);
}

int PdfObjectStream::findIndex(int num) {
  if (indexOf.empty() && count > 0) {
    indexOf.reserve((size_t)count);
    // The first index of a number that occurs twice wins, as it does for a direct match.
    for (int i = 0; i < count; ++i) indexOf.emplace(numbers[i], i);
  }
  auto it = indexOf.find(num);
  return it == indexOf.end() ? -1 : it->second;
}

void PdfObjectStream::addRef() {
  OsLockGuard guard(lock);
  ++refCount;
}

void PdfObjectStream::release() {
  int left;
  {
    OsLockGuard guard(lock);
    left = --refCount;
  }
  if (left == 0) delete this;
}

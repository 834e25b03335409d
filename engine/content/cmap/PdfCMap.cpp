/*
 * Maps the character codes of composite fonts, 1 to 4 bytes long, to CIDs through a tree of
 * 256-entry tables: each byte but the last selects a nested table, and the last selects the entry
 * holding the CID. A named encoding is fetched through the engine settings, with load reading the
 * installed file or its kept compact form, while an embedded stream goes through parseStream. Both
 * kinds of text reach parseText, whose block readers hand their entries to addCIDs, and getCID
 * then walks the finished tree. CMaps that build on others merge them with takeOver, and a
 * per-thread nesting count stops circular references. Objects are reference counted and start with
 * one reference, owned by whoever receives them.
 */
#include "engine/content/cmap/PdfCMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/content/cmap/CMapTokenLoop.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMapCache.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/ScopedLoopGuard.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

namespace {

// Depth of CMap loads on this thread: usecmap chains nest loads, and a CMap that uses
// itself (directly or through others) would otherwise recurse without end.
thread_local int loadNesting = 0;
// Loads the nesting guard has refused on this thread: a CMap parsed while one was refused
// depends on how deep it was loaded, and its parsed form is not kept.
thread_local int refusedLoads = 0;

}  // namespace

// Takes ownership of both strings, which the destructor deletes. The name may be null, as for a
// stream without a CMapName entry. The root table exists from the start, so addCIDs and copyVector
// can fill it at once.
PdfCMap::PdfCMap(ByteString* collection, ByteString* cMapName)
    : supplement(0),
      collection(collection),
      cMapName(cMapName),
      identity(false),
      wMode(0),
      vector(nullptr),
      refCount(1),
      vectorCount(0),
      vectorLimitReported(false) {
  vector = newVector();
}

// Builds an identity CMap, also taking ownership of both strings. It has no table at all: addCIDs
// ignores entries for it, and getCID goes straight to reading two bytes as the CID.
PdfCMap::PdfCMap(ByteString* collection, ByteString* cMapName, int wMode)
    : supplement(0),
      collection(collection),
      cMapName(cMapName),
      identity(true),
      wMode(wMode),
      vector(nullptr),
      refCount(1),
      vectorCount(0),
      vectorLimitReported(false) {}

PdfCMap::~PdfCMap() {
  delete collection;
  delete cMapName;
  if (vector) {
    freeVector(vector);
  }
}

// Every table counts towards maxVectors, the root included. The count only grows, since tables are
// freed only together with the whole CMap.
CMapVectorEntry* PdfCMap::newVector() {
  CMapVectorEntry* v = (CMapVectorEntry*)memAllocArray(256, sizeof(CMapVectorEntry));
  for (int i = 0; i < 256; ++i) {
    v[i].isVector = false;
    v[i].isSet = false;
    v[i].cid = 0;
  }
  ++vectorCount;
  return v;
}

// Returns the table below an entry, creating it on first use, or null once maxVectors is reached.
// An entry that held a CID turns into a branch here, so its shorter code no longer resolves:
// getCID tests isVector first.
CMapVectorEntry* PdfCMap::makeVector(CMapVectorEntry* entry) {
  if (!entry->isVector) {
    if (vectorCount >= maxVectors) {
      // A damaged CMap can run into the limit for thousands of entries, so it is reported once per
      // object.
      if (!vectorLimitReported) {
        reportError(errSyntaxError, -1, "Too many multi-byte codes in CMap");
        vectorLimitReported = true;
      }
      return nullptr;
    }
    entry->vector = newVector();
    entry->isVector = true;
  }
  return entry->vector;
}

// Frees the nested tables before the one that points to them. The tables come from memAllocArray,
// hence free rather than delete.
void PdfCMap::freeVector(CMapVectorEntry* v) {
  for (int i = 0; i < 256; ++i) {
    if (v[i].isVector) {
      freeVector(v[i].vector);
    }
  }
  free(v);
}

// Relaxed order is enough because the caller already holds a reference, so the object cannot go
// away during the call.
void PdfCMap::addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }

void PdfCMap::release() {
  // The previous count is returned, so 1 means this was the last reference. Acquire-release order
  // makes the other threads' earlier use of the object complete before it is deleted.
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

// A CMap without a name never matches, so an unnamed embedded one cannot be taken for an installed
// one.
bool PdfCMap::matches(const ByteString* otherCollection, const ByteString* otherName) const {
  if (!cMapName || !otherName) {
    return false;
  }
  return collection->compare(otherCollection) == 0 && cMapName->compare(otherName) == 0;
}

// Returns a new reference, or null when nesting is too deep or nothing fits the name. A file is
// looked for first, so the built-in identity CMaps answer only when no file of that name is found.
PdfCMap* PdfCMap::load(PdfCMapCache* cache, const ByteString* collection, const ByteString* cMapName) {
  ScopedLoopGuard scope(loadNesting, maxNesting);
  if (!scope.entered()) {
    ++refusedLoads;
    reportError(errSyntaxError, -1, "Too deeply nested usecmap in '{0:t}' CMap", cMapName);
    return nullptr;
  }

  std::string path;
  FILE* f = gEngineSettings ? gEngineSettings->findCMapFile(collection, cMapName, &path) : nullptr;
  if (f) {
    // An installed CMap loaded for itself (not through another's usecmap) is parsed once:
    // later processes read its compact form from the cache folder while its files are
    // unchanged.
    bool keep = loadNesting == 1;
    std::string entry = keep ? ParsedFileCache::entryFile("cmap", path) : std::string();
    std::vector<ParsedFileCache::Source> sources;
    std::string payload;
    // The first source is the CMap's own file, as pushed below before any used CMap adds its
    // sources. Comparing its path rejects a cache entry written for a different file. A payload
    // that cannot be rebuilt falls through to a normal parse.
    if (keep && ParsedFileCache::read(entry, &sources, &payload) && sources[0].path == path) {
      PdfCMap* cmap = fromCompactForm(collection->copy(), cMapName->copy(), payload);
      if (cmap) {
        fclose(f);
        cmap->sources = std::move(sources);
        return cmap;
      }
    }
    PdfCMap* cmap = new PdfCMap(collection->copy(), cMapName->copy());
    ParsedFileCache::Source own;
    if (ParsedFileCache::sourceOf(path, &own)) {
      cmap->sources.push_back(std::move(own));
    } else {
      cmap->sourcesUnknown = true;
    }
    // Remembered before parsing, so that a refusal anywhere in the nested loads shows up as a
    // changed count afterwards.
    int refusedBefore = refusedLoads;
    FileCharSource chars(f);
    cmap->parseText(cache, FileCharSource::next, &chars, false);
    fclose(f);
    // Has to come before the compact form is written, because the early return for a kept CMap
    // does not repeat this repair.
    cmap->repairKoreanMiddleDot();
    if (keep && !cmap->sourcesUnknown && refusedLoads == refusedBefore) {
      ParsedFileCache::write(entry, cmap->sources, cmap->compactForm());
    }
    return cmap;
  }
  if (!cMapName->compare("Identity") || !cMapName->compare("Identity-H")) {
    return new PdfCMap(collection->copy(), cMapName->copy(), 0);
  }
  if (!cMapName->compare("Identity-V")) {
    return new PdfCMap(collection->copy(), cMapName->copy(), 1);
  }
  reportError(errSyntaxError, -1, "Couldn't find '{0:t}' CMap file for '{1:t}' collection", cMapName,
              collection);
  return nullptr;
}

// Accepts a name or a stream, the two forms that both Encoding and UseCMap can take. The caller
// must release a non-null result.
PdfCMap* PdfCMap::parse(const ByteString* collection, PdfObject* encoding) {
  if (encoding->isName()) {
    ByteString name(encoding->getName());
    PdfCMap* cmap = gEngineSettings ? gEngineSettings->getCMap(collection, &name) : nullptr;
    if (!cmap) {
      reportError(errSyntaxError, -1, "Unknown CMap '{0:t}' for character collection '{1:t}'", &name,
                  collection);
    }
    return cmap;
  }
  if (encoding->isStream()) {
    PdfCMap* cmap = parseStream(collection, encoding->getStream());
    if (!cmap) {
      reportError(errSyntaxError, -1, "Invalid CMap in Type 0 font");
    }
    return cmap;
  }
  reportError(errSyntaxError, -1, "Invalid Encoding in Type 0 font");
  return nullptr;
}

// Builds an embedded CMap. parse and parseStream call each other along a UseCMap chain, so the
// guard here is what ends a chain that loops.
PdfCMap* PdfCMap::parseStream(const ByteString* collection, Stream* stream) {
  // A UseCMap entry can name the stream itself (directly or through other streams).
  ScopedLoopGuard scope(loadNesting, maxNesting);
  if (!scope.entered()) {
    reportError(errSyntaxError, -1, "Too deeply nested UseCMap in CMap stream");
    return nullptr;
  }

  ByteString* name = nullptr;
  PdfDict* dict = stream->getDictionary();
  if (dict) {
    PdfObject obj;
    dict->lookup("CMapName", &obj);
    if (obj.isName()) {
      name = new ByteString(obj.getName());
    }
    obj.release();
  }
  PdfCMap* cmap = new PdfCMap(collection->copy(), name);
  if (dict) {
    PdfObject use;
    dict->lookup("UseCMap", &use);
    if (!use.isNull() && !use.isNone()) {
      PdfCMap* other = parse(collection, &use);
      if (other) {
        // Must happen before the body is parsed: takeOver overwrites single entries, so merging
        // later would replace the stream's own mappings with those of the CMap it builds on.
        cmap->takeOver(other);
        other->release();
      }
    }
    use.release();
  }
  stream->reset();
  // With no cache passed, a usecmap operator in the body goes through gEngineSettings->getCMap,
  // which takes the cache lock itself.
  cmap->parseBody(nullptr, stream);
  stream->close();
  return cmap;
}

namespace {

int readCMapStreamChar(void* source) { return ((Stream*)source)->readChar(); }

}  // namespace

void PdfCMap::parseBody(PdfCMapCache* cache, Stream* stream) {
  parseText(cache, readCMapStreamChar, stream, true);
}

// Some packaged Korean Unicode CMaps leave U+00B7 MIDDLE DOT without a CID although the
// collection has a glyph for it.
void PdfCMap::repairKoreanMiddleDot() {
  unsigned code;
  int used;
  if (!cMapName->compare("UniKS-UCS2-H") || !cMapName->compare("UniKS-UCS2-V") ||
      !cMapName->compare("UniKS-UTF16-H") || !cMapName->compare("UniKS-UTF16-V")) {
    const char dot[2] = {'\x00', '\xB7'};
    // A result of 0 means the code has no CID yet, so a file that already maps the character keeps
    // its own choice.
    if (getCID(dot, 2, &code, &used) == 0) {
      addCIDs(0xB7, 0xB7, 2, 104);
    }
  } else if (!cMapName->compare("UniKS-UTF8-H") || !cMapName->compare("UniKS-UTF8-V")) {
    // These two bytes are the UTF-8 form of U+00B7, so the tree path is C2 then B7.
    const char dot[2] = {'\xC2', '\xB7'};
    if (getCID(dot, 2, &code, &used) == 0) {
      addCIDs(0xC2B7, 0xC2B7, 2, 104);
    }
  }
}

// Acts on pairs of neighbouring tokens. For "100 begincidchar" the pair is the count and the
// operator; the count is ignored, since the block readers run to the end keyword. Returning true
// tells the walk that the pair is used up, and false slides it on by one token.
void PdfCMap::parseText(PdfCMapCache* cache, PostScriptTokenizer::GetCharFunc getChar, void* source,
                        bool bfBlocksAreCids) {
  walkCMapTokens(getChar, source, [&](const char* t1, const char* t2, PostScriptTokenizer* tokenizer) {
    if (!strcmp(t2, "usecmap")) {
      if (t1[0] == '/') {
        useCMap(cache, t1 + 1);
      }
    } else if (!strcmp(t1, "/WMode")) {
      wMode = parseDecimalInt(t2);
    } else if (!strcmp(t1, "/Supplement")) {
      supplement = parseDecimalInt(t2);
    } else if (!strcmp(t2, "begincidchar")) {
      readCidChar(tokenizer);
    } else if (!strcmp(t2, "begincidrange")) {
      readCidRange(tokenizer);
    } else if (bfBlocksAreCids && !strcmp(t2, "beginbfchar")) {
      // Written into documents by makers that confuse the two kinds of CMap; the destinations
      // are the CIDs. (Packaged files with such blocks are maps to Unicode, not encodings.)
      readBfChar(tokenizer);
    } else if (bfBlocksAreCids && !strcmp(t2, "beginbfrange")) {
      readBfRange(tokenizer);
    } else {
      return false;
    }
    return true;
  });
}

namespace {

// A source code token: '<', 2 to 8 hexadecimal digits in pairs, '>'. Longer codes than 4
// bytes have no place in the byte tree.
bool isCodeToken(const char* token, int length) { return token[0] == '<' && length >= 4 && length % 2 == 0; }

}  // namespace

void PdfCMap::readCidChar(PostScriptTokenizer* tokenizer) {
  char s[PostScriptTokenizer::maxTokenLength + 1];
  char c[PostScriptTokenizer::maxTokenLength + 1];
  int ns, nc;
  for (;;) {
    unsigned code, cid, unused;
    int nBytes;
    // Most entries are plain: read straight from the tokenizer's bytes.
    if (tokenizer->readPlainCidEntry(1, &code, &unused, &nBytes, &cid)) {
      addCIDs(code, code, nBytes, cid);
      continue;
    }
    // The slower path takes whole tokens and checks them. Both tokens of an entry are read before
    // it can be rejected, so skipping a bad one leaves the reader at the start of the next.
    if (!tokenizer->getToken(s, &ns) || !strcmp(s, "endcidchar")) break;
    if (!tokenizer->getToken(c, &nc) || !strcmp(c, "endcidchar")) {
      reportError(errSyntaxError, -1, "Illegal entry in cidchar block in CMap");
      break;
    }
    // The length includes the angle brackets: "<8140>" has 6 characters, which gives (6 - 2) / 2 =
    // 2 bytes. The byte count matters apart from the value, since <41> and <0041> are different
    // codes.
    nBytes = (ns - 2) / 2;
    if (!isCodeToken(s, ns) || s[ns - 1] != '>' || nBytes > maxCodeBytes) {
      reportError(errSyntaxError, -1, "Illegal entry in cidchar block in CMap");
      continue;
    }
    s[ns - 1] = '\0';
    if (!scanHexNumber(s + 1, &code, nullptr)) {
      reportError(errSyntaxError, -1, "Illegal entry in cidchar block in CMap");
      continue;
    }
    addCIDs(code, code, nBytes, (unsigned)parseDecimalInt(c));
  }
}

void PdfCMap::readCidRange(PostScriptTokenizer* tokenizer) {
  char lo[PostScriptTokenizer::maxTokenLength + 1];
  char hi[PostScriptTokenizer::maxTokenLength + 1];
  char c[PostScriptTokenizer::maxTokenLength + 1];
  int nlo, nhi, nc;
  for (;;) {
    unsigned start, end, cid;
    int nBytes;
    if (tokenizer->readPlainCidEntry(2, &start, &end, &nBytes, &cid)) {
      addCIDs(start, end, nBytes, cid);
      continue;
    }
    if (!tokenizer->getToken(lo, &nlo) || !strcmp(lo, "endcidrange")) break;
    // The end keyword is checked at each position, so an entry cut short ends the block instead of
    // swallowing the operators after it.
    if (!tokenizer->getToken(hi, &nhi) || !strcmp(hi, "endcidrange") || !tokenizer->getToken(c, &nc) ||
        !strcmp(c, "endcidrange")) {
      reportError(errSyntaxError, -1, "Illegal entry in cidrange block in CMap");
      break;
    }
    // Both ends must have the same length, because a single byte count describes the whole range.
    if (!isCodeToken(lo, nlo) || hi[0] != '<' || nhi != nlo) {
      continue;
    }
    nBytes = (nlo - 2) / 2;
    if (nBytes > maxCodeBytes) {
      reportError(errSyntaxError, -1, "Illegal entry in cidrange block in CMap");
      continue;
    }
    lo[nlo - 1] = '\0';
    hi[nhi - 1] = '\0';
    // Digits that do not read leave the entry out: a guess at its codes could only shadow
    // good entries.
    if (!scanHexNumber(lo + 1, &start, nullptr) || !scanHexNumber(hi + 1, &end, nullptr)) {
      continue;
    }
    addCIDs(start, end, nBytes, (unsigned)parseDecimalInt(c));
  }
}

namespace {

// The value of a hexadecimal token "<...>" of 1 to 4 bytes (its text is changed); false for
// anything else.
bool hexTokenValue(char* token, int length, unsigned* value, int* bytes) {
  if (!isCodeToken(token, length) || token[length - 1] != '>' || (length - 2) / 2 > PdfCMap::maxCodeBytes)
    return false;
  // Cuts off the bracket so that scanHexNumber sees digits only; it is put back below.
  token[length - 1] = '\0';
  bool ok = scanHexNumber(token + 1, value, nullptr);
  token[length - 1] = '>';
  *bytes = (length - 2) / 2;
  return ok;
}

}  // namespace

// Reads the destination as a number: "<0041> <0022>" gives the two-byte code 0x41 the CID 34.
void PdfCMap::readBfChar(PostScriptTokenizer* tokenizer) {
  char s[PostScriptTokenizer::maxTokenLength + 1];
  char d[PostScriptTokenizer::maxTokenLength + 1];
  int ns, nd;
  while (tokenizer->getToken(s, &ns) && strcmp(s, "endbfchar")) {
    if (!tokenizer->getToken(d, &nd) || !strcmp(d, "endbfchar")) {
      reportError(errSyntaxError, -1, "Illegal entry in bfchar block in CMap");
      break;
    }
    unsigned code, cid;
    int nBytes, cidBytes;
    if (!hexTokenValue(s, ns, &code, &nBytes) || !hexTokenValue(d, nd, &cid, &cidBytes)) {
      reportError(errSyntaxError, -1, "Illegal entry in bfchar block in CMap");
      continue;
    }
    addCIDs(code, code, nBytes, cid);
  }
}

void PdfCMap::readBfRange(PostScriptTokenizer* tokenizer) {
  char lo[PostScriptTokenizer::maxTokenLength + 1];
  char hi[PostScriptTokenizer::maxTokenLength + 1];
  char d[PostScriptTokenizer::maxTokenLength + 1];
  int nlo, nhi, nd;
  while (tokenizer->getToken(lo, &nlo) && strcmp(lo, "endbfrange")) {
    if (!tokenizer->getToken(hi, &nhi) || !strcmp(hi, "endbfrange") || !tokenizer->getToken(d, &nd) ||
        !strcmp(d, "endbfrange")) {
      reportError(errSyntaxError, -1, "Illegal entry in bfrange block in CMap");
      break;
    }
    unsigned start, end, cid;
    int nBytes, hiBytes, cidBytes;
    // Checked here but acted on later, because a bracketed list must be read to its end even when
    // the codes are bad; otherwise its elements would be taken for new entries.
    bool codesOk = hexTokenValue(lo, nlo, &start, &nBytes) && hexTokenValue(hi, nhi, &end, &hiBytes) &&
                   hiBytes == nBytes && end >= start;
    if (!strcmp(d, "[")) {
      // One CID for each code in turn; entries past the range are left out.
      unsigned code = start;
      while (tokenizer->getToken(d, &nd) && strcmp(d, "]") && strcmp(d, "endbfrange")) {
        if (codesOk && code <= end && hexTokenValue(d, nd, &cid, &cidBytes)) addCIDs(code, code, nBytes, cid);
        // Advances even when an element is unreadable, so later ones keep their codes. For "<0010>
        // <0012> [<0005> x <0009>]", 0x10 gets CID 5, 0x11 is left alone and 0x12 gets 9.
        if (code <= end) ++code;
      }
      if (!strcmp(d, "endbfrange")) break;
      continue;
    }
    if (!codesOk || !hexTokenValue(d, nd, &cid, &cidBytes)) {
      reportError(errSyntaxError, -1, "Illegal entry in bfrange block in CMap");
      continue;
    }
    addCIDs(start, end, nBytes, cid);
  }
}

// Gives consecutive CIDs to a range of n-byte codes. The leading bytes come from start alone, and
// only the last byte runs. For 0x8140 to 0x817E with first CID 633, the path is table 0x81, and
// entries 0x40 to 0x7E get 633 to 695.
void PdfCMap::addCIDs(unsigned start, unsigned end, int n, unsigned firstCID) {
  if (!vector || n < 1 || n > maxCodeBytes) {
    return;
  }
  CMapVectorEntry* v = vector;
  for (int i = n - 1; i >= 1; --i) {
    int byte = (int)((start >> (8 * i)) & 0xFF);
    v = makeVector(&v[byte]);
    if (!v) {
      return;
    }
  }
  unsigned first = start & 0xFF;
  unsigned last = end & 0xFF;
  for (unsigned i = first; i <= last; ++i) {
    // Longer codes already begin with this one, so the entry stays a branch and the rest of the
    // range is still filled.
    if (v[i].isVector) {
      reportError(errSyntaxError, -1, "Invalid CID ({0:x} - {1:x} [{2:d} bytes]) in CMap", (int)start,
                  (int)end, n);
    } else {
      v[i].cid = firstCID + (i - first);
      v[i].isSet = true;
    }
  }
}

// Merges the CMap named by a usecmap operator at the point where it stands in the text, so entries
// that follow it override the merged ones.
void PdfCMap::useCMap(PdfCMapCache* cache, const char* name) {
  ByteString useName(name);
  PdfCMap* other;
  if (cache) {
    other = cache->get(collection, &useName);
  } else if (gEngineSettings) {
    other = gEngineSettings->getCMap(collection, &useName);
  } else {
    other = nullptr;
  }
  if (!other) {
    // The result depends on a file that may appear later.
    sourcesUnknown = true;
    return;
  }
  takeOver(other);
  if (other->sourcesUnknown) sourcesUnknown = true;
  // The merged entries come from those files too, so the kept compact form has to depend on them
  // as well as on this CMap's own file.
  sources.insert(sources.end(), other->sources.begin(), other->sources.end());
  other->release();
}

// Takes the identity flag and the entries, but not the writing mode or supplement. An identity
// CMap without a table passes on only its flag, which is enough for getCID to answer two-byte
// codes.
void PdfCMap::takeOver(const PdfCMap* other) {
  identity = other->identity;
  if (other->vector && vector) {
    copyVector(vector, other->vector);
  }
}

// Merges src into dest table by table, copying rather than sharing, so each CMap frees only its
// own tables. Entries that src leaves unset are copied too and clear those in dest.
void PdfCMap::copyVector(CMapVectorEntry* dest, const CMapVectorEntry* src) {
  for (int i = 0; i < 256; ++i) {
    if (src[i].isVector) {
      CMapVectorEntry* d = makeVector(&dest[i]);
      if (d) {
        copyVector(d, src[i].vector);
      }
    } else if (dest[i].isVector) {
      reportError(errSyntaxError, -1, "Collision in usecmap");
    } else {
      dest[i].cid = src[i].cid;
      dest[i].isSet = src[i].isSet;
    }
  }
}

// Returns the CID of the code at the start of bytes, with the code's value and the bytes it took.
// Non-empty input uses at least one byte, so a caller stepping through a string moves forward. An
// unset entry gives CID 0 but still uses the bytes read to reach it.
unsigned PdfCMap::getCID(const char* bytes, int length, unsigned* code, int* used) const {
  if (length < 1) {
    *code = 0;
    *used = 0;
    return 0;
  }
  const CMapVectorEntry* v = vector;
  unsigned c = 0;
  int n = 0;
  // Each step goes one table deeper and appends a byte to the code: 0x81 then 0x40 builds 0x8140.
  // The loop also ends when the input stops in the middle of a longer code.
  while (v && n < length) {
    unsigned char b = (unsigned char)bytes[n++];
    c = (c << 8) | b;
    if (!v[b].isVector) {
      // An identity CMap that also has entries of its own (a CMap stream that uses
      // Identity-H, for example) keeps answering the codes those entries leave alone.
      if (identity && !v[b].isSet && length >= 2) {
        break;
      }
      *code = c;
      *used = n;
      return v[b].cid;
    }
    v = v[b].vector;
  }
  // Without a table entry, an identity CMap uses the first two bytes, high byte first: 01 02 gives
  // CID 0x0102, or 258. Other CMaps, and a lone byte, fall through to use one byte with CID 0.
  if (identity && length >= 2) {
    unsigned cid = ((unsigned)(unsigned char)bytes[0] << 8) | (unsigned char)bytes[1];
    *code = cid;
    *used = 2;
    return cid;
  }
  *code = (unsigned char)bytes[0];
  *used = 1;
  return 0;
}

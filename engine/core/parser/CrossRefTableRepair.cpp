// Rebuilding the table of a damaged file by scanning every line of the data for object
// headers, trailers and the ends of streams.

#include <cstdlib>
#include <cstring>

#include "engine/core/stream/BaseStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/parser/PdfTokenReader.h"
#include "engine/core/stream/Stream.h"

namespace {

const int maxLineLength = 255;
const int scanBlockSize = 65536;

using pdftoken::isDigit;

// Reads "N G obj" at position (absolute) and the object after it into obj (left none when the
// header is not there); false when the data has nothing at that position.
bool readIndirectObjectAt(BaseStream* base, int position, PdfObject& n, PdfObject& g, PdfObject& obj) {
  BaseStream* sub = base->makeSubStream(position, false, 0, nullptr);
  if (!sub) return false;
  PdfObject keyword;
  PdfParser parser(nullptr, new PdfLexer(nullptr, sub), false);
  parser.getObject(&n, true);
  parser.getObject(&g, true);
  parser.getObject(&keyword, true);
  if (n.isInt() && g.isInt() && keyword.isCommand("obj")) parser.getObject(&obj);
  keyword.release();
  return true;
}

// Reads the data a block at a time and hands out lines of at most maxLineLength bytes
// (longer lines come in pieces) with the position where each starts.
class LineScanner {
public:
  explicit LineScanner(Stream* stream) : s(stream), pos(stream->getPos()), n(0), i(0) {
    block = (char*)memAlloc(scanBlockSize);
  }
  ~LineScanner() { free(block); }

  // The next line without its end-of-line bytes; false at the end of the data.
  bool next(char* line, int* length, int* position) {
    int c = get();
    if (c < 0) return false;
    *position = pos - 1;
    int k = 0;
    for (;;) {
      if (c == '\n') break;
      if (c == '\r') {
        if (peek() == '\n') get();
        break;
      }
      line[k++] = (char)c;
      if (k == maxLineLength) break;
      c = get();
      if (c < 0) break;
    }
    line[k] = 0;
    *length = k;
    return true;
  }

private:
  Stream* s;
  int pos;  // position of the next byte
  char* block;
  int n, i;

  bool fill() {
    if (i < n) return true;
    n = s->readBlock(block, scanBlockSize);
    i = 0;
    return n > 0;
  }
  int get() {
    if (!fill()) return -1;
    ++pos;
    return (unsigned char)block[i++];
  }
  int peek() { return fill() ? (unsigned char)block[i] : -1; }
};

// Parses a decimal number at p (digits only); false when there are none. Values too large
// for an int are cut to the largest int.
bool parseNumber(const char*& p, const char* end, int* value) {
  if (p >= end || !isDigit(*p)) return false;
  long long v = 0;
  while (p < end && isDigit(*p)) {
    if (v <= 0x7FFFFFFF) v = v * 10 + (*p - '0');
    ++p;
  }
  *value = v > 0x7FFFFFFF ? 0x7FFFFFFF : (int)v;
  return true;
}

bool containsText(const char* line, int n, const char* text) {
  int k = (int)strlen(text);
  for (int i = 0; i + k <= n; ++i) {
    if (memcmp(line + i, text, (size_t)k) == 0) return true;
  }
  return false;
}

bool skipSpaces(const char*& p, const char* end) {
  if (p >= end || !isPdfWhiteSpace((unsigned char)*p)) return false;
  while (p < end && isPdfWhiteSpace((unsigned char)*p)) ++p;
  return true;
}

}  // namespace

bool CrossRefTable::reconstruct() {
  free(entries);
  entries = nullptr;
  size = 0;
  highestObjNum = -1;
  streamEndsLength = 0;
  rootNum = rootGen = -1;
  trailerFromXRefStream = false;
  xrefStreamTrailerOffset = -1;

  BaseStream* scan = baseStream->makeSubStream(start, false, 0, nullptr);
  if (scan) {
    scan->reset();
    LineScanner lines(scan);
    char line[maxLineLength + 1];
    int n, position;
    // The latest object header, and the last one already tried as a cross-reference stream.
    int lastHeader = -1, triedHeader = -1;
    // Headers of objects that may be the catalog, in case no trailer names one.
    int catalogHeaders[maxCatalogCandidates];
    int catalogCount = 0;
    while (lines.next(line, &n, &position)) {
      const char* p = line;
      const char* end = line + n;
      while (p < end && isPdfWhiteSpace((unsigned char)*p)) ++p;
      int rest = (int)(end - p);
      if (rest >= 7 && memcmp(p, "trailer", 7) == 0) {
        reconstructTrailer(position + (int)(p - line) + 7);
      } else if (rest >= 9 && memcmp(p, "endstream", 9) == 0) {
        addStreamEnd(position);
      } else if (rest > 0 && isDigit(*p)) {
        if (reconstructObject(p, rest, position - start)) lastHeader = position;
      }
      // Files written with object streams have no "trailer": the dictionary of their
      // cross-reference stream is the trailer. Its /XRef lies on the header's line or soon
      // after; each header is tried once.
      if (lastHeader >= 0 && lastHeader != triedHeader && containsText(line, n, "/XRef")) {
        triedHeader = lastHeader;
        reconstructXRefStreamTrailer(lastHeader);
      }
      if (lastHeader >= 0 && containsText(line, n, "/Catalog") &&
          (catalogCount == 0 || catalogHeaders[(catalogCount - 1) % maxCatalogCandidates] != lastHeader)) {
        // A ring: the latest candidates are the ones worth keeping.
        catalogHeaders[catalogCount % maxCatalogCandidates] = lastHeader;
        ++catalogCount;
      }
    }
    delete scan;
    // A file that lost its trailer still has its catalog among the objects: the latest one
    // that is still the current version of its number becomes the root.
    int first = catalogCount > maxCatalogCandidates ? catalogCount - maxCatalogCandidates : 0;
    for (int i = catalogCount - 1; rootNum < 0 && i >= first; --i) {
      findCatalogAt(catalogHeaders[i % maxCatalogCandidates]);
    }
  }

  // Objects kept in object streams have no header to find; the cross-reference stream that
  // gave the trailer still lists them. Its entries fill only what the scan left unset, and a
  // stream too damaged to read changes nothing.
  if (trailerFromXRefStream && xrefStreamTrailerOffset >= 0) {
    bool wasOk = ok;
    int prev = -1;
    readXRefStreamAt(xrefStreamTrailerOffset, &prev);
    ok = wasOk;
  }

  if (rootNum < 0) {
    reportError(errSyntaxError, -1, "Couldn't find trailer dictionary");
    return false;
  }
  return true;
}

// A trailer whose dictionary names a Root replaces any found before it.
void CrossRefTable::reconstructTrailer(int position) {
  BaseStream* sub = baseStream->makeSubStream(position, false, 0, nullptr);
  if (!sub) return;
  PdfObject dict;
  {
    PdfParser parser(nullptr, new PdfLexer(nullptr, sub), false);
    parser.getObject(&dict);
  }
  PdfObject root;
  if (dict.isDict()) dict.getDict()->lookupRaw("Root", &root);
  if (root.isRef()) {
    rootNum = root.getRefNum();
    rootGen = root.getRefGen();
    trailer.release();
    trailer = dict;
    dict.type = pdfNone;
    trailerFromXRefStream = false;
    xrefStreamTrailerOffset = -1;
  }
  root.release();
  dict.release();
}

// The object at position (absolute) when it is a cross-reference stream whose dictionary
// names a Root: that dictionary replaces any trailer found before it, as a "trailer" does.
void CrossRefTable::reconstructXRefStreamTrailer(int position) {
  PdfObject n, g, dict;
  if (!readIndirectObjectAt(baseStream, position, n, g, dict)) return;
  PdfObject root;
  if (dict.isDict() && dict.getDict()->hasType("XRef")) dict.getDict()->lookupRaw("Root", &root);
  if (root.isRef()) {
    rootNum = root.getRefNum();
    rootGen = root.getRefGen();
    trailer.release();
    trailer = dict;
    dict.type = pdfNone;
    trailerFromXRefStream = true;
    xrefStreamTrailerOffset = position - start;
  }
  root.release();
  n.release();
  g.release();
  dict.release();
}

// The object at position (absolute) becomes the root when it is a catalog and the table's
// current version of its number; the trailer made for it names only the root and the size.
void CrossRefTable::findCatalogAt(int position) {
  PdfObject n, g, dict;
  if (!readIndirectObjectAt(baseStream, position, n, g, dict)) return;
  if (dict.isDict() && dict.getDict()->hasType("Catalog") && n.getInt() > 0 && n.getInt() < size &&
      entries[n.getInt()].type == xrefEntryUncompressed && entries[n.getInt()].offset == position - start &&
      entries[n.getInt()].gen == g.getInt()) {
    reportError(errSyntaxError, -1, "No trailer: the catalog is object {0:d}", n.getInt());
    rootNum = n.getInt();
    rootGen = g.getInt();
    trailer.release();
    trailer.makeDict(this);
    PdfObject value;
    trailer.getDict()->set("Size", value.makeInt(highestObjNum + 1));
    trailer.getDict()->set("Root", value.makeRef(rootNum, rootGen));
    trailerFromXRefStream = false;
    xrefStreamTrailerOffset = -1;
  }
  n.release();
  g.release();
  dict.release();
}

// "N G obj" at the start of a line records object N at the line's data offset; a later header
// replaces an earlier one unless that one has a higher generation.
bool CrossRefTable::reconstructObject(const char* line, int n, int offset) {
  const char* p = line;
  const char* end = line + n;
  int num, gen;
  if (!parseNumber(p, end, &num) || num <= 0) return false;
  if (!skipSpaces(p, end)) return false;
  if (!parseNumber(p, end, &gen)) return false;
  if (!skipSpaces(p, end)) return false;
  if (end - p < 3 || memcmp(p, "obj", 3) != 0) return false;

  if (num >= size) {
    long long newSize = ((long long)num + 256) & ~255LL;
    if (newSize > maxEntries) {
      // Beyond any table this file could need: a damaged header, not a reason to give up.
      reportError(errSyntaxError, -1, "Bad object number");
      return false;
    }
    growEntriesTo(newSize);
  }
  CrossRefEntry& entry = entries[num];
  if (entry.type == xrefEntryUncompressed && entry.gen > gen) return true;
  entry.offset = offset;
  entry.gen = gen;
  entry.type = xrefEntryUncompressed;
  entry.flags = 0;
  if (num > highestObjNum) highestObjNum = num;
  return true;
}

void CrossRefTable::addStreamEnd(int position) {
  if (streamEndsLength == streamEndsCapacity) {
    // Doubling, so that a file made of "endstream" lines costs linear time.
    streamEndsCapacity = streamEndsCapacity < 64 ? 64 : streamEndsCapacity * 2;
    streamEnds = (int*)memReallocArray(streamEnds, streamEndsCapacity, (int)sizeof(int));
  }
  // Lines come in file order, so the positions arrive sorted.
  streamEnds[streamEndsLength++] = position;
}

// Reading the cross-reference sections of a file: startxref, classic tables with their
// trailers, cross-reference streams, and the Prev and XRefStm links between them.

#include <cstdlib>
#include <cstring>

#include "engine/core/stream/BaseStream.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/parser/PdfTokenReader.h"
#include "engine/core/base/SortedHeader.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/parser/XRefPosSet.h"

namespace {

// The layout that readSubsection checks: ten offset digits, a space, five generation digits, a
// space, 'n' or 'f', and a two-byte line end.
const int classicEntrySize = 20;
const int classicBlockEntries = 1024;
const int tailSize = 1024;
const int headSize = 1024;
const int sectionPeekSize = 100;

// Set for the duration of one classic section on the entries it marked free, so that the
// cross-reference stream named by its XRefStm may still fill them: in a hybrid file the
// classic table marks the objects that live in object streams as free.
const int xrefFlagFreeInHybridSection = 0x100;

using pdftoken::isDigit;

// Reads a decimal number that must be followed by white space; false on anything else or
// when the value does not fit an int.
bool readDecimal(Stream* s, int* value) {
  int c = s->peekChar();
  if (!isDigit(c)) return false;
  // The limit is tested after each digit, so v stays far below the range of long long however many
  // digits follow. Digits taken before a failure are not put back.
  long long v = 0;
  while (isDigit(c = s->peekChar())) {
    s->readChar();
    v = v * 10 + (c - '0');
    if (v > 0x7FFFFFFF) return false;
  }
  // c was only peeked, so the byte that ends the number is still in the stream for skipWhiteSpace.
  if (!isPdfWhiteSpace(c)) return false;
  *value = (int)v;
  return true;
}

void skipWhiteSpace(Stream* s) {
  while (isPdfWhiteSpace(s->peekChar())) s->readChar();
}

// Big-endian field of an xref stream entry.
unsigned long long readField(const unsigned char* p, int width) {
  // Bytes 01 F4 give 1 * 256 + 244 = 500. A width of up to 8 fits the result; readXRefStream
  // enforces the limits.
  unsigned long long v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

// Returns an offset counted from start, the form readSection expects, or 0 when no usable position
// is found.
int CrossRefTable::readStartXRef() {
  if (baseStream->getStreamKind() == streamKindHttp && readSortedHead()) return lastXRefPos;

  int n = dataLength < tailSize ? dataLength : tailSize;
  if (n <= 0) return 0;
  char buf[tailSize];
  BaseStream* tail = baseStream->makeSubStream(start + dataLength - n, true, n, nullptr);
  if (!tail) return 0;
  tail->reset();
  // The read may deliver less than was asked for, so the search below goes by the returned count.
  n = tail->readBlock(buf, n);
  delete tail;

  static const char key[] = "startxref";
  const int keyLength = (int)sizeof(key) - 1;
  int i;
  // Searching backwards finds the last startxref in the tail, which belongs to the newest update
  // when a file has been appended to. With fewer bytes than the keyword i starts negative, and the
  // result is 0.
  for (i = n - keyLength; i >= 0; --i) {
    if (memcmp(buf + i, key, (size_t)keyLength) == 0) break;
  }
  if (i < 0) return 0;
  int p = i + keyLength;
  while (p < n && isPdfWhiteSpace((unsigned char)buf[p])) ++p;
  unsigned long long v = 0;
  bool any = false;
  while (p < n && isDigit(buf[p])) {
    unsigned long long next = v * 10 + (unsigned)(buf[p] - '0');
    if (next > 0xFFFFFFFFull) break;
    v = next;
    any = true;
    ++p;
  }
  // Offsets are kept as int. 3000000000 passes the 32-bit test in the loop but is refused here.
  if (!any || v > 0x7FFFFFFF) return 0;
  return (int)v;
}

// A remote file that begins with the page-ordered head tells where its cross-reference
// section is; when the head's length matches the file, the file's end need not be fetched.
bool CrossRefTable::readSortedHead() {
  int n = dataLength < headSize ? dataLength : headSize;
  if (n < 9) return false;
  char buf[headSize];
  BaseStream* head = baseStream->makeSubStream(start, true, n, nullptr);
  if (!head) return false;
  head->reset();
  n = head->readBlock(buf, n);
  delete head;
  int xrefPos = GetSortedHeaderSize(buf, n);
  if (xrefPos <= 0) return false;
  // A different length means the head does not describe the file as it stands, for example after
  // an update was appended. The caller then falls back to searching the tail.
  if (GetSortedLastPartLength(buf, n) != dataLength) return false;
  sorted = true;
  lastXRefPos = xrefPos;
  return true;
}

// Sections are visited from the newest to the oldest, and the readers leave entries alone that are
// already set, so the newest definition of an object wins. The set of visited offsets is shared by
// the whole chain, including XRefStm links, which makes a cyclic chain end.
void CrossRefTable::readChain(int offset) {
  XRefPosSet seen;
  int pos = offset;
  while (ok) {
    int prev = -1;
    if (!readSection(pos, &seen, &prev) || prev < 0) break;
    pos = prev;
  }
}

// Reads the section at a data offset. Answers false when the chain ends here (a repeated
// offset or a damaged section, which also clears ok); prev receives the Prev offset or -1.
bool CrossRefTable::readSection(int offset, XRefPosSet* seen, int* prev) {
  *prev = -1;
  // A repeated offset ends the chain but leaves ok alone, so the sections read so far stay usable.
  if (seen->contains(offset)) {
    reportError(errSyntaxWarning, -1, "Infinite loop in xref table");
    return false;
  }
  // Added before the section is read, so that a section whose Prev or XRefStm names its own offset
  // is caught.
  seen->add(offset);
  if (offset < 0 || offset >= dataLength) {
    ok = false;
    return false;
  }
  ++sectionCount;

  char buf[sectionPeekSize];
  BaseStream* peek = baseStream->makeSubStream(start + offset, true, sectionPeekSize, nullptr);
  if (!peek) {
    ok = false;
    return false;
  }
  peek->reset();
  int n = peek->readBlock(buf, sectionPeekSize);
  delete peek;
  int p = 0;
  while (p < n && isPdfWhiteSpace((unsigned char)buf[p])) ++p;

  if (p + 5 <= n && memcmp(buf + p, "xref", 4) == 0 && isPdfWhiteSpace((unsigned char)buf[p + 4])) {
    // Skips the leading white space, the keyword and the one white-space byte after it: with
    // offset 500 and p = 2, the substream begins at start + 507.
    BaseStream* s = baseStream->makeSubStream(start + offset + p + 5, false, 0, nullptr);
    if (!s) {
      ok = false;
      return false;
    }
    s->reset();
    bool result = readClassicSection(s, seen, prev);
    delete s;
    return result;
  }
  // A digit suggests an object header such as "12 0 obj", hence a cross-reference stream. The
  // offset is passed without p because the lexer skips white space itself.
  if (p < n && isDigit(buf[p])) {
    bool result = readXRefStreamAt(offset, prev);
    return result && ok;
  }
  ok = false;
  return false;
}

// Reads subsections, each a "first count" line with its entries, until the trailer keyword hands
// over to readTrailer. Every break leaves the loop for the failure exit at the bottom.
bool CrossRefTable::readClassicSection(Stream* s, XRefPosSet* seen, int* prev) {
  for (;;) {
    skipWhiteSpace(s);
    int c = s->peekChar();
    if (isDigit(c)) {
      int first, count;
      if (!readDecimal(s, &first)) break;
      skipWhiteSpace(s);
      if (!readDecimal(s, &count)) break;
      skipWhiteSpace(s);
      if (!readSubsection(s, first, count)) break;
      continue;
    }
    if (c == 't') {
      char word[7];
      if (s->readBlock(word, 7) != 7 || memcmp(word, "trailer", 7) != 0) break;
      // getPos is already a position in the underlying stream, so readTrailer uses it without
      // adding start.
      return readTrailer(s->getPos(), seen, prev);
    }
    break;
  }
  ok = false;
  return false;
}

bool CrossRefTable::readSubsection(Stream* s, int first, int count) {
  // Sums and products are taken in long long so that they cannot overflow. A count whose entries
  // would need more bytes than the file has is refused before anything is allocated: 1000 entries
  // need 20000 bytes.
  if ((long long)first + count > maxEntries || (long long)count * classicEntrySize > dataLength) {
    ok = false;
    return false;
  }
  // A remote document fetches the entry bytes ahead, in one request when its block cache can
  // hold them, else in pieces that fit its memory.
  CachedBlockStream* remote =
      baseStream->getStreamKind() == streamKindHttp ? dynamic_cast<CachedBlockStream*>(baseStream) : nullptr;
  int blockEntries = classicBlockEntries;
  int prefetchEntries = count;
  if (remote) {
    CFileBlockCache* cache = remote->getCache();
    long long span = (long long)count * classicEntrySize + 1024;
    if (cache && !cache->HasTempPath()) {
      // One block is held back from the estimate. With 9 blocks of 4096 bytes, memory is 32768 and
      // fit is (32768 - 1024) / 20 = 1587 entries per prefetch.
      long long memory = (long long)(cache->GetMemoryBlockCount() - 1) * cache->GetBlockSize();
      if (memory < span) {
        long long fit = (memory - 1024) / classicEntrySize;
        // At least one entry per prefetch, or the loop below would make no progress with a tiny
        // cache.
        prefetchEntries = fit < 1 ? 1 : (int)fit;
        if (prefetchEntries < blockEntries) blockEntries = prefetchEntries;
      }
    }
  }
  const int entriesStart = s->getPos();
  int prefetchedUpTo = 0;

  char* buf = (char*)memAlloc(classicBlockEntries * classicEntrySize);
  bool result = true;
  bool grown = false;
  for (int done = 0; done < count && result;) {
    if (remote && done >= prefetchedUpTo) {
      int n = count - done < prefetchEntries ? count - done : prefetchEntries;
      long long from = (long long)entriesStart + (long long)done * classicEntrySize;
      long long to = from + (long long)n * classicEntrySize + 1024;
      if (to > start + (long long)dataLength) to = start + (long long)dataLength;
      if (remote->prefetchRange((int)from, (int)to) < 0) {
        result = false;
        break;
      }
      prefetchedUpTo = done + n;
    }
    int chunk = count - done < blockEntries ? count - done : blockEntries;
    // A chunk must not run past the prefetched bytes. With 1587 entries prefetched, the chunks are
    // 1024 and then 563, after which the next range is requested.
    if (remote && done + chunk > prefetchedUpTo) chunk = prefetchedUpTo - done;
    if (s->readBlock(buf, chunk * classicEntrySize) != chunk * classicEntrySize) {
      result = false;
      break;
    }
    // Growth waits for the first chunk because its first entry may still change the numbering. It
    // covers the whole subsection at once, so the array does not move while later chunks are
    // stored.
    if (done == 0) {
      // A table that starts at 1 with the free head of the list is really a table from 0.
      if (first == 1 && memcmp(buf, "0000000000 65535 f", 18) == 0) first = 0;
      if (!growEntries((long long)first + count)) {
        result = false;
        break;
      }
      grown = true;
    }
    for (int k = 0; k < chunk; ++k) {
      int num = first + done + k;
      CrossRefEntry& entry = entries[num];
      if (entry.offset != -1) continue;  // a newer section set it
      const char* e = buf + k * classicEntrySize;
      if (e[10] != ' ' || e[16] != ' ' || (e[17] != 'n' && e[17] != 'f') ||
          (e[18] != '\n' && e[18] != '\r' && e[18] != ' ')) {
        result = false;
        break;
      }
      // Ten digits can reach 9999999999, which needs long long; the five generation digits fit an
      // int.
      long long offset = 0;
      int gen = 0;
      for (int i = 0; i < 10 && result; ++i) {
        if (!isDigit(e[i])) result = false;
        offset = offset * 10 + (e[i] - '0');
      }
      for (int i = 11; i < 16 && result; ++i) {
        if (!isDigit(e[i])) result = false;
        gen = gen * 10 + (e[i] - '0');
      }
      if (!result) break;
      if (e[17] == 'n') {
        if (offset > 0x7FFFFFFF) {
          result = false;
          break;
        }
        entry.type = xrefEntryUncompressed;
        entry.flags = 0;
      } else {
        // For a free entry this field is the number of the next free object, not a file position,
        // so an oversized value is clamped instead of failing the section. The clamp also keeps it
        // from becoming -1, the mark of an unset entry.
        if (offset > 0x7FFFFFFF) offset = 0x7FFFFFFF;
        entry.type = xrefEntryFree;
        entry.flags = xrefFlagFreeInHybridSection;
        // Remembered so that readTrailer can remove the flag once the XRefStm stream has been
        // read.
        sectionFreeEntries.push_back(num);
      }
      entry.offset = (int)offset;
      entry.gen = gen;
      if (num > highestObjNum) highestObjNum = num;
    }
    done += chunk;
  }
  free(buf);
  // An empty subsection never enters the loop, yet the array is still grown to cover the numbers
  // below first.
  if (!grown && count == 0) result = growEntries(first);
  if (!result) ok = false;
  return result;
}

// Order matters here: the hybrid stream named by XRefStm is read before the caller follows Prev,
// so its entries take precedence over those of older sections.
bool CrossRefTable::readTrailer(int position, XRefPosSet* seen, int* prev) {
  BaseStream* sub = baseStream->makeSubStream(position, false, 0, nullptr);
  if (!sub) {
    ok = false;
    return false;
  }
  PdfObject dict;
  {
    // No cross-reference table is given to the parser, as the table is still being built.
    PdfParser parser(nullptr, new PdfLexer(nullptr, sub), false);
    parser.getObject(&dict);
  }
  if (!dict.isDict()) {
    dict.release();
    ok = false;
    return false;
  }
  PdfObject obj;
  dict.getDict()->lookupRaw("Prev", &obj);
  if (obj.isInt())
    *prev = obj.getInt();
  else if (obj.isRef())
    *prev = obj.getRefNum();
  obj.release();

  int xrefStm = -1;
  dict.getDict()->lookupRaw("XRefStm", &obj);
  if (obj.isInt()) xrefStm = obj.getInt();
  obj.release();

  // The first trailer read, that of the newest section, is kept; older ones are released.
  if (!trailer.isDict()) {
    dict.getDict()->remove("Type");
    trailer = dict;
    // The assignment above handed the dictionary to trailer. Marking dict as empty leaves a single
    // owner, so it is not released twice.
    dict.type = pdfNone;
    trailerFromXRefStream = false;
  } else {
    dict.release();
  }

  bool result = true;
  if (xrefStm >= 0) {
    if (seen->contains(xrefStm)) {
      reportError(errSyntaxWarning, -1, "Infinite loop in xref table");
      *prev = -1;
      result = false;
    } else {
      seen->add(xrefStm);
      // The Prev of a hybrid stream is not followed; the chain continues from the Prev of the
      // classic trailer.
      int ignored;
      if (!readXRefStreamAt(xrefStm, &ignored)) {
        ok = false;
        result = false;
      }
    }
  }
  // The free marks of this section have done their work.
  for (int num : sectionFreeEntries) entries[num].flags &= ~xrefFlagFreeInHybridSection;
  // Without their flags these entries count as set, so streams of older sections cannot replace
  // them. The list must start empty for the next classic section.
  sectionFreeEntries.clear();
  return result;
}

// Expects an object header, "n g obj", followed by a stream. Any failure, including one reported
// by readXRefStream, clears ok here.
bool CrossRefTable::readXRefStreamAt(int offset, int* prev) {
  if (offset < 0 || offset >= dataLength) {
    ok = false;
    return false;
  }
  BaseStream* sub = baseStream->makeSubStream(start + offset, false, 0, nullptr);
  if (!sub) {
    ok = false;
    return false;
  }
  PdfParser parser(nullptr, new PdfLexer(nullptr, sub), true);
  PdfObject n, g, keyword, obj;
  parser.getObject(&n, true);
  parser.getObject(&g, true);
  parser.getObject(&keyword, true);
  bool result = false;
  if (n.isInt() && g.isInt() && keyword.isCommand("obj")) {
    parser.getObject(&obj);
    if (obj.isStream()) result = readXRefStream(obj.getStream(), prev);
  }
  n.release();
  g.release();
  keyword.release();
  // Releases the stream only after readXRefStream is done with it and, if needed, has taken its
  // own reference to the dictionary.
  obj.release();
  if (!result) ok = false;
  return result;
}

bool CrossRefTable::readXRefStream(Stream* stream, int* prev) {
  PdfDict* dict = stream->getDictionary();
  if (!dict) return false;
  PdfObject obj;
  dict->lookup("Size", &obj);
  bool good = obj.isInt() && obj.getInt() >= 0 && obj.getInt() <= maxEntries;
  int streamSize = good ? obj.getInt() : 0;
  obj.release();
  if (!good) return false;
  // Size gives the extent up front, so the array grows to exactly that, without the doubling of
  // growEntries.
  if (streamSize > size && !growEntriesTo(streamSize)) return false;

  int w[3];
  dict->lookup("W", &obj);
  good = obj.isArray() && obj.getArray()->getLength() >= 3;
  for (int i = 0; good && i < 3; ++i) {
    PdfObject item;
    obj.getArray()->get(i, &item);
    // These limits keep each field within what readField can hold, and an entry within 4 + 8 + 4 =
    // 16 bytes.
    good = item.isInt() && item.getInt() >= 0 && item.getInt() <= (i == 1 ? 8 : 4);
    if (good) w[i] = item.getInt();
    item.release();
  }
  obj.release();
  if (!good) return false;

  stream->reset();
  dict->lookup("Index", &obj);
  bool result = true;
  if (obj.isArray()) {
    PdfArray* index = obj.getArray();
    // Entries of all ranges lie one after another in the stream: Index [0 1 5 2] assigns them to
    // objects 0, 5 and 6. An odd number at the end of the array is ignored.
    for (int i = 0; result && i + 1 < index->getLength(); i += 2) {
      PdfObject a, b;
      index->get(i, &a);
      index->get(i + 1, &b);
      if (!a.isInt() || !b.isInt() || a.getInt() < 0 || b.getInt() < 0)
        result = false;
      else
        result = readXRefStreamEntries(stream, w, a.getInt(), b.getInt());
      a.release();
      b.release();
    }
  } else {
    result = readXRefStreamEntries(stream, w, 0, streamSize);
  }
  obj.release();
  stream->close();
  if (!result) return false;
  hasXRefStream = true;

  dict->lookup("Prev", &obj);
  // If there is no integer Prev, the value is left as the caller set it; readSection starts it at
  // -1.
  if (obj.isInt()) *prev = obj.getInt();
  obj.release();

  if (!trailer.isDict()) {
    // The caller releases the stream object afterwards, so trailer needs its own reference to the
    // dictionary.
    dict->incRef();
    trailer.type = pdfDictionary;
    trailer.dict = dict;
    trailerFromXRefStream = true;
  }
  return true;
}

// Decodes fixed-width entries into the table. With W [1 2 1], bytes 01 01 F4 00 mean type 1,
// offset 500, generation 0, and 02 00 0A 03 mean object 3 by index within object stream 10.
bool CrossRefTable::readXRefStreamEntries(Stream* stream, const int w[3], int first, int count) {
  if ((long long)first + count > maxEntries) return false;
  if (!growEntries((long long)first + count)) return false;
  const int entrySize = w[0] + w[1] + w[2];
  const int blockEntries = 4096;
  unsigned char* buf = nullptr;
  // When all three widths are 0 there are no bytes to read; buf stays null and the defaults below
  // supply every field.
  if (entrySize > 0) buf = (unsigned char*)memAlloc(blockEntries * entrySize);
  bool result = true;
  for (int done = 0; done < count && result;) {
    int chunk = count - done < blockEntries ? count - done : blockEntries;
    if (entrySize > 0 && stream->readBlock((char*)buf, chunk * entrySize) != chunk * entrySize) {
      result = false;
      break;
    }
    for (int k = 0; k < chunk; ++k) {
      int num = first + done + k;
      CrossRefEntry& entry = entries[num];
      bool hybridFree = entry.type == xrefEntryFree && (entry.flags & xrefFlagFreeInHybridSection);
      // Set entries are kept, except those that the classic table of the same hybrid section
      // marked free.
      if (entry.offset != -1 && !hybridFree) continue;
      const unsigned char* e = buf ? buf + k * entrySize : nullptr;
      // A type field of width 0 means type 1, an uncompressed object; the other two fields default
      // to 0.
      unsigned long long type = w[0] > 0 ? readField(e, w[0]) : 1;
      unsigned long long f2 = w[1] > 0 ? readField(e + w[0], w[1]) : 0;
      unsigned long long f3 = w[2] > 0 ? readField(e + w[0] + w[1], w[2]) : 0;
      if (hybridFree && type == 0) continue;  // the classic section's free entry stands
      if (f3 > 0x7FFFFFFF) f3 = 0x7FFFFFFF;
      switch (type) {
        case 0:
          entry.offset = f2 > 0x7FFFFFFF ? 0x7FFFFFFF : (int)f2;
          entry.gen = (int)f3;
          entry.type = xrefEntryFree;
          break;
        case 1:
        case 2:
          if (f2 > 0x7FFFFFFF) {
            result = false;
            break;
          }
          entry.offset = (int)f2;
          entry.gen = (int)f3;
          entry.type = type == 1 ? xrefEntryUncompressed : xrefEntryCompressed;
          break;
        default:
          result = false;
          break;
      }
      // The break statements inside the switch leave only the switch, so a failure has to end the
      // loop here.
      if (!result) break;
      // Also drops the hybrid mark from an entry just replaced, so that it counts as set from now
      // on.
      entry.flags = 0;
      if (num > highestObjNum) highestObjNum = num;
    }
    done += chunk;
  }
  free(buf);
  return result;
}

// Grows the entry array to cover needed entries: to 1024 first, then by doubling.
bool CrossRefTable::growEntries(long long needed) {
  if (needed <= size) return true;
  // Checked before doubling, so the cap below still leaves room for needed entries. Starting from
  // nothing, 3000 entries give 1024, 2048, then 4096.
  if (needed > maxEntries) return false;
  long long newSize = size > 0 ? size : 1024;
  while (newSize < needed) newSize *= 2;
  if (newSize > maxEntries) newSize = maxEntries;
  return growEntriesTo(newSize);
}

bool CrossRefTable::growEntriesTo(long long newSize) {
  if (newSize <= size) return true;
  if (newSize > maxEntries) return false;
  // The array may move, so references into entries must not be held across a growth.
  entries = (CrossRefEntry*)memReallocArray(entries, (int)newSize, (int)sizeof(CrossRefEntry));
  for (long long i = size; i < newSize; ++i) {
    // An offset of -1 marks an entry that no section has set. The section readers depend on it to
    // let newer definitions win, so new slots must get it before size includes them.
    entries[i].offset = -1;
    entries[i].gen = 0;
    entries[i].type = xrefEntryFree;
    entries[i].flags = 0;
    entries[i].writerData[0] = 0;
    entries[i].writerData[1] = 0;
  }
  size = (int)newSize;
  return true;
}

/*
 * Translates character codes to Unicode. A paged table holds one value per code, and a separate
 * list holds codes with several values or codes kept outside the table. Lookups read the table
 * first and turn to the list when it gives 0, so a listed code needs a 0 slot to be seen. CMap
 * text enters through mergeCMap, whose bfchar and bfrange readers feed addMapping, while usecmap
 * merges another map or reads a file recursively. A null page table marks the identity map, which
 * the mapping methods leave unchanged.
 */
#include "engine/content/cmap/ToUnicodeMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/content/cmap/CMapTokenLoop.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/ScopedLoopGuard.h"

namespace {

// Depth of ToUnicode CMap reading on this thread (usecmap of files and of collection maps).
thread_local int mergeNesting = 0;

const int maxToken = PostScriptTokenizer::maxTokenLength + 1;

// The length test keeps an empty token from being read at index -1. Callers strip the brackets
// with + 1 and length - 2, so "<>" passes with no digits.
bool isHexToken(const char* token, int length) {
  return length >= 2 && token[0] == '<' && token[length - 1] == '>';
}

}  // namespace

ToUnicodeMap::ToUnicodeMap()
    : name(nullptr),
      pages(nullptr),
      size(256),
      entries(nullptr),
      entryCount(0),
      entryCapacity(0),
      refCount(1),
      koreanAnswer(-1) {
  pages = (unsigned**)memAllocArray(pageCount(), sizeof(unsigned*));
  memset(pages, 0, (size_t)pageCount() * sizeof(unsigned*));
}

// Takes over name and entries: the destructor uses delete on the one and free on the other, so
// entries must come from the malloc family. The values are copied and stay the caller's.
ToUnicodeMap::ToUnicodeMap(ByteString* name, const unsigned* values, int n, ToUnicodeEntry* entries,
                           int entryCount, int entryCapacity)
    : name(name),
      pages(nullptr),
      size(n > 0 ? n : 0),
      entries(entries),
      entryCount(entryCount),
      entryCapacity(entryCapacity),
      refCount(1),
      koreanAnswer(-1) {
  // A map of no codes still has a table, so that it is not taken for the identity map.
  const int count = pageCount();
  pages = (unsigned**)memAllocArray(count > 0 ? count : 1, sizeof(unsigned*));
  memset(pages, 0, (size_t)(count > 0 ? count : 1) * sizeof(unsigned*));
  for (int code = 0; code < size; ++code) {
    if (values[code]) setValue((unsigned)code, values[code]);
  }
}

ToUnicodeMap::~ToUnicodeMap() {
  delete name;
  freePages();
  free(entries);
}

void ToUnicodeMap::freePages() {
  if (!pages) return;
  for (int i = 0; i < pageCount(); ++i) free(pages[i]);
  free(pages);
  pages = nullptr;
}

// The high bits of code pick the page and the low bits the slot. There is no range check, so
// callers must keep code below size. A 0 for an absent page allocates nothing, since an absent
// page already means no values.
void ToUnicodeMap::setValue(unsigned code, unsigned value) {
  unsigned*& page = pages[code >> pageShift];
  if (!page) {
    if (!value) return;
    page = (unsigned*)memAllocArray(pageCodes, sizeof(unsigned));
    memset(page, 0, pageCodes * sizeof(unsigned));
  }
  page[code & (pageCodes - 1)] = value;
}

ToUnicodeMap* ToUnicodeMap::makeIdentity() {
  ToUnicodeMap* map = new ToUnicodeMap();
  // The pages go while size still describes them, because freePages takes its loop bound from
  // pageCount(), which follows size.
  map->freePages();
  map->size = 0;
  return map;
}

ToUnicodeMap* ToUnicodeMap::copy() const {
  // The identity map needs its own path: mergeMap returns at once when either side has no pages,
  // which would leave an empty map here.
  if (!pages) return makeIdentity();
  ToUnicodeMap* map = new ToUnicodeMap();
  map->mergeMap(this);
  if (name) map->name = name->copy();
  return map;
}

ToUnicodeMap* ToUnicodeMap::make8Bit(const unsigned* values) {
  ToUnicodeMap* map = new ToUnicodeMap();
  for (unsigned code = 0; code < 256; ++code) map->setValue(code, values[code]);
  return map;
}

void ToUnicodeMap::setName(ByteString* newName) {
  delete name;
  name = newName;
}

void ToUnicodeMap::addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }

void ToUnicodeMap::release() {
  // The release half publishes this thread's writes and the acquire half lets the last holder see
  // those of the others before it deletes the map.
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

// newSize must not be below the current size. The old page count is read before size changes, so
// that just the added page pointers are cleared and existing pages stay in place.
void ToUnicodeMap::growTable(long long newSize) {
  const int was = pageCount();
  size = (int)newSize;
  const int now = pageCount();
  pages = (unsigned**)memReallocArray(pages, now, sizeof(unsigned*));
  memset(pages + was, 0, (size_t)(now - was) * sizeof(unsigned*));
}

// The returned entry is uninitialised and the caller must fill it. The pointer holds until the
// next append, which may move the array.
ToUnicodeEntry* ToUnicodeMap::appendEntry() {
  if (entryCount == entryCapacity) {
    // Geometric growth: a hostile bfrange can add tens of thousands of entries.
    entryCapacity = entryCapacity < 16 ? 16 : entryCapacity * 2;
    entries = (ToUnicodeEntry*)memReallocArray(entries, entryCapacity, sizeof(ToUnicodeEntry));
  }
  return &entries[entryCount++];
}

// text is the hex digits without their brackets. Up to four digits make one table value; longer
// text is cut into four-digit units for the list. offset is the position within a bfrange and goes
// to the last unit: "00660069" with offset 2 gives 0x66, 0x6B.
void ToUnicodeMap::addMapping(unsigned code, const char* text, int length, int offset) {
  if (code > maxCode || !pages) {
    return;
  }
  if (code >= (unsigned)size) {
    // Doubles the table, or rounds up to the next multiple of 256 above code when doubling is not
    // enough. From size 256, code 300 gives 512, while code 0x1234 (4660) gives 4864.
    long long newSize = size == 0 ? 256 : 2LL * size;
    if (newSize <= code) {
      newSize = ((long long)code + 256) & ~255LL;
    }
    growTable(newSize);
  }
  if (length > 4) {
    // A value left in the table would hide the list entry, because mapToUnicode reads the table
    // first.
    setValue(code, 0);
    int count = length / 4;
    if (count > ToUnicodeEntry::maxValues) {
      count = ToUnicodeEntry::maxValues;
    }
    unsigned values[ToUnicodeEntry::maxValues];
    for (int i = 0; i < count; ++i) {
      if (!parseHexDigits(text + 4 * i, 4, &values[i])) {
        reportError(errSyntaxWarning, -1, "Illegal entry in ToUnicode CMap");
        return;
      }
    }
    values[count - 1] += (unsigned)offset;
    ToUnicodeEntry* e = appendEntry();
    e->code = code;
    e->count = count;
    memcpy(e->values, values, sizeof(values));
    return;
  }
  unsigned value;
  if (!parseHexDigits(text, length, &value)) {
    reportError(errSyntaxWarning, -1, "Illegal entry in ToUnicode CMap");
    return;
  }
  setValue(code, value + (unsigned)offset);
}

// Lists even a single value, since the code has no table slot. If the table later grows over the
// code, the new slot starts at 0 and this entry still answers.
void ToUnicodeMap::addOutsideMapping(unsigned code, const char* text, int length) {
  if (code > maxCode || !pages) {
    return;
  }
  int count = length > 4 ? length / 4 : 1;
  if (count > ToUnicodeEntry::maxValues) {
    count = ToUnicodeEntry::maxValues;
  }
  unsigned values[ToUnicodeEntry::maxValues];
  for (int i = 0; i < count; ++i) {
    if (!parseHexDigits(text + 4 * i, length > 4 ? 4 : length, &values[i])) {
      reportError(errSyntaxWarning, -1, "Illegal entry in ToUnicode CMap");
      return;
    }
  }
  ToUnicodeEntry* e = appendEntry();
  e->code = code;
  e->count = count;
  memcpy(e->values, values, sizeof(values));
}

void ToUnicodeMap::mergeCMap(PostScriptTokenizer::GetCharFunc getChar, void* source, int bits) {
  // A file can name itself or its caller in usecmap, and each level passes through here again, so
  // this count ends such a cycle.
  ScopedLoopGuard scope(mergeNesting, maxNesting);
  if (!scope.entered()) {
    reportError(errSyntaxError, -1, "Too deeply nested usecmap in ToUnicode CMap");
    return;
  }
  unsigned highestCode = bits == 8 ? 0xFF : bits == 16 ? 0xFFFF : 0xFFFFFFFF;
  walkCMapTokens(getChar, source, [&](const char* t1, const char* t2, PostScriptTokenizer* tokenizer) {
    if (!strcmp(t2, "usecmap")) {
      if (t1[0] == '/') {
        useCMap(t1 + 1, bits);
      }
    } else if (!strcmp(t2, "beginbfchar")) {
      readBfChar(tokenizer, highestCode);
    } else if (!strcmp(t2, "beginbfrange")) {
      readBfRange(tokenizer, highestCode);
    } else {
      return false;
    }
    return true;
  });
}

void ToUnicodeMap::useCMap(const char* useName, int bits) {
  if (!gEngineSettings) {
    return;
  }
  size_t len = strlen(useName);
  if (strstr(useName, "-UCS2")) {
    // Cuts the five characters of "-UCS2" off the end: "Adobe-Korea1-UCS2" asks for
    // "Adobe-Korea1". If no such map exists, the full name is tried as a file below.
    ByteString collection(useName, (int)len - 5);
    ToUnicodeMap* other = gEngineSettings->getToUnicodeFromFile(&collection);
    if (other) {
      mergeMap(other);
      other->release();
      return;
    }
  }
  ByteString fileName(useName);
  FILE* f = gEngineSettings->findToUnicodeFile(&fileName);
  if (!f) {
    reportError(errSyntaxError, -1, "Couldn't find ToUnicode CMap file for '{0:t}'", &fileName);
    return;
  }
  FileCharSource chars(f);
  mergeCMap(FileCharSource::next, &chars, bits);
  fclose(f);
}

void ToUnicodeMap::readBfChar(PostScriptTokenizer* tokenizer, unsigned highestCode) {
  char s[maxToken];
  char d[maxToken];
  int ns, nd;
  while (tokenizer->getToken(s, &ns) && strcmp(s, "endbfchar")) {
    // A block end in the destination's place means an odd number of tokens. Stopping here keeps
    // the reader from running on into the text after the block.
    if (!tokenizer->getToken(d, &nd) || !strcmp(d, "endbfchar")) {
      reportError(errSyntaxWarning, -1, "Illegal entry in bfchar block in ToUnicode CMap");
      break;
    }
    unsigned code;
    if (!isHexToken(s, ns) || !isHexToken(d, nd) || !parseHexDigits(s + 1, ns - 2, &code)) {
      reportError(errSyntaxWarning, -1, "Illegal entry in bfchar block in ToUnicode CMap");
      // Both tokens of the pair are already consumed, so the next round starts at a fresh pair.
      continue;
    }
    if (code > highestCode) {
      reportError(errSyntaxWarning, -1, "Invalid entry in bfchar block in ToUnicode CMap");
      // Kept beside the table: one such line must not grow the table to millions of slots.
      if (code >= (unsigned)size) {
        addOutsideMapping(code, d + 1, nd - 2);
        continue;
      }
    }
    addMapping(code, d + 1, nd - 2, 0);
  }
}

void ToUnicodeMap::readBfRange(PostScriptTokenizer* tokenizer, unsigned highestCode) {
  char lo[maxToken];
  char hi[maxToken];
  char d[maxToken];
  int nlo, nhi, nd;
  while (tokenizer->getToken(lo, &nlo) && strcmp(lo, "endbfrange")) {
    if (!tokenizer->getToken(hi, &nhi) || !strcmp(hi, "endbfrange") || !tokenizer->getToken(d, &nd) ||
        !strcmp(d, "endbfrange")) {
      reportError(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
      break;
    }
    unsigned first, last;
    if (!isHexToken(lo, nlo) || !isHexToken(hi, nhi) || !parseHexDigits(lo + 1, nlo - 2, &first) ||
        !parseHexDigits(hi + 1, nhi - 2, &last)) {
      reportError(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
      continue;
    }
    if (first > highestCode || last > highestCode) {
      reportError(errSyntaxWarning, -1, "Invalid entry in bfrange block in ToUnicode CMap");
      if (first > highestCode) {
        first = highestCode;
      }
      if (last > highestCode) {
        last = highestCode;
      }
    }
    // Codes above maxCode are dropped by addMapping; not walking them keeps a range over
    // the whole 32-bit space from taking minutes.
    unsigned long long end = last > maxCode ? maxCode : last;
    if (!strcmp(d, "[")) {
      char item[maxToken];
      int ni;
      // The counter is 64 bits wide because last may be 0xFFFFFFFF, which a 32-bit code could
      // never exceed. Each item uses up one code, even an illegal one, so the items after it keep
      // their positions.
      for (unsigned long long code = first;; ++code) {
        if (!tokenizer->getToken(item, &ni) || code > last || !strcmp(item, "]")) {
          break;
        }
        if (isHexToken(item, ni)) {
          // Items for codes beyond maxCode are still read, to keep the tokenizer in step with the
          // array, but are not mapped.
          if (code <= end) {
            addMapping((unsigned)code, item + 1, ni - 2, 0);
          }
        } else {
          reportError(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
        }
      }
    } else if (isHexToken(d, nd)) {
      // Every code takes the same text with its distance from first added: <20> <22> <0041> maps
      // 0x20, 0x21 and 0x22 to 0x41, 0x42 and 0x43. A range whose first code is above its last
      // maps nothing.
      for (unsigned long long code = first; code <= end; ++code) {
        addMapping((unsigned)code, d + 1, nd - 2, (int)(code - first));
      }
    } else {
      reportError(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
    }
  }
}

// On a conflict the other map wins. Its contents are copied, so the caller may release it
// afterwards.
void ToUnicodeMap::mergeMap(const ToUnicodeMap* other) {
  if (!pages || !other->pages) {
    return;
  }
  if (other->size > size) {
    growTable(other->size);
  }
  // Every code of the other map's table takes its value, 0 included.
  for (int i = 0; i < other->pageCount(); ++i) {
    // The other table may end inside its last page; this map's codes beyond that end keep their
    // values.
    const int codes = std::min(pageCodes, other->size - (i << pageShift));
    const unsigned* from = other->pages[i];
    if (!from && !pages[i]) continue;
    // An absent page in the other map means all zeros. When it covers the full page, dropping ours
    // has the same effect as writing those zeros.
    if (!from && codes == pageCodes) {
      free(pages[i]);
      pages[i] = nullptr;
      continue;
    }
    for (int k = 0; k < codes; ++k) setValue((unsigned)((i << pageShift) + k), from ? from[k] : 0);
  }
  // With no entries here there is nothing to match by code, so the list is copied in one block
  // instead of being searched for each entry.
  if (entryCount == 0) {
    free(entries);
    entries = nullptr;
    entryCapacity = other->entryCapacity;
    entryCount = other->entryCount;
    if (entryCapacity > 0) {
      entries = (ToUnicodeEntry*)memAllocArray(entryCapacity, sizeof(ToUnicodeEntry));
      memcpy(entries, other->entries, (size_t)entryCount * sizeof(ToUnicodeEntry));
    }
    return;
  }
  for (int i = 0; i < other->entryCount; ++i) {
    const ToUnicodeEntry& src = other->entries[i];
    int j = 0;
    while (j < entryCount && entries[j].code != src.code) {
      ++j;
    }
    if (j < entryCount) {
      entries[j] = src;
    } else {
      *appendEntry() = src;
    }
  }
}

// Replaces an existing list entry of the code instead of appending a second one, and unlike
// addMapping does not grow the table. Values beyond maxValues are dropped.
void ToUnicodeMap::setMapping(unsigned code, const unsigned* values, int n) {
  // The caller's code must be inside the table; a wrong one is dropped rather than written
  // past its end.
  if (!pages || code >= (unsigned)size || n < 1) {
    return;
  }
  if (n == 1) {
    setValue(code, values[0]);
    return;
  }
  int j = 0;
  while (j < entryCount && entries[j].code != code) {
    ++j;
  }
  ToUnicodeEntry* e = j < entryCount ? &entries[j] : appendEntry();
  int count = n < ToUnicodeEntry::maxValues ? n : ToUnicodeEntry::maxValues;
  e->code = code;
  e->count = count;
  memcpy(e->values, values, (size_t)count * sizeof(unsigned));
  // Clears any earlier single value, which would otherwise be found before the entry.
  setValue(code, 0);
}

// Returns how many values were written, cut to capacity, or 0 when the code has no mapping. The
// identity map gives back the code itself.
int ToUnicodeMap::mapToUnicode(unsigned code, unsigned* out, int capacity) const {
  if (capacity < 1) {
    return 0;
  }
  if (!pages) {
    out[0] = code;
    return 1;
  }
  if (code < (unsigned)size) {
    if (unsigned value = valueAt(code)) {
      out[0] = value;
      return 1;
    }
  }
  // Reached for codes past the table as well as for 0 slots, so entries from addOutsideMapping are
  // found too.
  for (int i = 0; i < entryCount; ++i) {
    if (entries[i].code == code) {
      int n = entries[i].count < capacity ? entries[i].count : capacity;
      memcpy(out, entries[i].values, (size_t)n * sizeof(unsigned));
      return n;
    }
  }
  return 0;
}

// One Hangul value in the table makes the answer true. Otherwise kana or bopomofo makes it false,
// and a table with neither counts as Korean. The mapping methods here do not reset a stored
// answer, so ask once the map is complete.
bool ToUnicodeMap::looksKorean() {
  int kept = koreanAnswer.load(std::memory_order_relaxed);
  if (kept == 0 || kept == 1) {
    return kept == 1;
  }
  // This also catches the identity map, whose null pages must not be indexed below.
  if (size == 0) {
    koreanAnswer.store(1, std::memory_order_relaxed);
    return true;
  }
  bool answer = true;
  for (int i = 0; i < size; ++i) {
    if (!pages[i >> pageShift]) {
      // Sets i to the last code of this page, so the loop's increment lands on the first code of
      // the next one.
      i |= pageCodes - 1;  // a page of no values
      continue;
    }
    unsigned u = valueAt((unsigned)i);
    if (u <= 0x20) {
      continue;
    }
    unsigned c = u & 0xFFFF;
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
        (c >= 0xFFA0 && c <= 0xFFEF)) {
      return true;
    }
    if ((c >= 0x3040 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
        (c >= 0xFF66 && c <= 0xFF9D) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF)) {
      // The scan goes on, since a Hangul value further along still decides for true.
      answer = false;
    }
  }
  koreanAnswer.store(answer ? 1 : 0, std::memory_order_relaxed);
  return answer;
}

// Reads a null-terminated string through a pointer that source points to, advancing it. The
// unsigned cast keeps byte 0xFF as 255, distinct from the -1 for the end. At the end the pointer
// stays put, so further calls return -1 again.
int readTextChar(void* source) {
  const char** p = (const char**)source;
  unsigned char c = (unsigned char)**p;
  if (!c) {
    return -1;
  }
  ++*p;
  return c;
}

#include "engine/content/cmap/ToUnicodeMap.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/ParsedFileCache.h"

// Readers of the configured map files: ToUnicode CMap files, cidToUnicode files and
// unicodeToUnicode files.

namespace {
// Far beyond any collection's CIDs; a table stops growing there before its size overflows.
const int maxCidToUnicodeValues = 0x4000000;
}  // namespace

ToUnicodeMap* ToUnicodeMap::parseCMapFile(FILE* file) {
  ToUnicodeMap* map = new ToUnicodeMap();
  FileCharSource chars(file);
  map->mergeCMap(FileCharSource::next, &chars, 16);
  return map;
}

ToUnicodeMap* ToUnicodeMap::readCidToUnicodeFile(const ByteString* fileName, const ByteString* collection) {
  // A collection's table is read once: later processes take its values from the cache folder
  // while the file is unchanged.
  std::string path(fileName->data, (size_t)fileName->length);
  std::string entry = ParsedFileCache::entryFile("cid2u", path);
  std::vector<ParsedFileCache::Source> sources;
  std::string payload;
  if (ParsedFileCache::read(entry, &sources, &payload) && sources.size() == 1 && sources[0].path == path &&
      payload.size() % sizeof(unsigned) == 0 &&
      payload.size() / sizeof(unsigned) <= (size_t)maxCidToUnicodeValues) {
    std::vector<unsigned> kept(payload.size() / sizeof(unsigned));
    if (!kept.empty()) memcpy(kept.data(), payload.data(), payload.size());
    return new ToUnicodeMap(collection->copy(), kept.data(), (int)kept.size(), nullptr, 0, 0);
  }
  ParsedFileCache::Source source;
  bool stamped = !entry.empty() && ParsedFileCache::sourceOf(path, &source);
  FILE* f = openFileUtf8(fileName->data, "r");
  if (!f) {
    reportError(errSyntaxError, -1, "Couldn't open cidToUnicode file '{0:t}'", fileName);
    return nullptr;
  }
  int capacity = 32768;
  int n = 0;
  unsigned* values = (unsigned*)memAllocArray(capacity, sizeof(unsigned));
  // A collection's file has tens of thousands of lines: each is read where the reader holds it.
  char line[64];
  const char* text;
  int length;
  FileLineReader lines(f);
  while (lines.nextLine(line, (int)sizeof(line), &text, &length)) {
    if (n == capacity) {
      if (capacity >= maxCidToUnicodeValues) {
        break;
      }
      capacity *= 2;
      values = (unsigned*)memReallocArray(values, capacity, sizeof(unsigned));
    }
    // Lines of digits alone (and their line end) are the rule; others are scanned.
    int digits = length;
    while (digits > 0 && (text[digits - 1] == '\n' || text[digits - 1] == '\r')) --digits;
    unsigned u;
    if ((digits == 0 || digits > 8 || !parseHexDigits(text, digits, &u)) &&
        !scanHexNumberIn(text, length, &u, nullptr)) {
      reportError(errSyntaxWarning, -1, "Bad line ({0:d}) in cidToUnicode file '{1:t}'", n + 1, fileName);
      u = 0;
    }
    values[n++] = u;
  }
  fclose(f);
  if (stamped)
    ParsedFileCache::write(entry, {source}, std::string((const char*)values, (size_t)n * sizeof(unsigned)));
  ToUnicodeMap* map = new ToUnicodeMap(collection->copy(), values, n, nullptr, 0, 0);
  free(values);
  return map;
}

namespace {

bool isWordSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next word of line at *pos; false when none is left.
bool nextWord(char* line, int* pos, char** word) {
  int i = *pos;
  while (line[i] && isWordSeparator(line[i])) {
    ++i;
  }
  if (!line[i]) {
    *pos = i;
    return false;
  }
  *word = line + i;
  while (line[i] && !isWordSeparator(line[i])) {
    ++i;
  }
  if (line[i]) {
    line[i++] = '\0';
  }
  *pos = i;
  return true;
}

// Unicode values end at U+10FFFF; a code beyond that is a broken line, not a reason to grow
// the table to gigabytes.
const unsigned maxUnicode = 0x10FFFF;

}  // namespace

ToUnicodeMap* ToUnicodeMap::readUnicodeToUnicodeFile(const ByteString* fileName) {
  FILE* f = openFileUtf8(fileName->data, "r");
  if (!f) {
    reportError(errSyntaxError, -1, "Couldn't open unicodeToUnicode file '{0:t}'", fileName);
    return nullptr;
  }
  int capacity = 4096;
  unsigned* values = (unsigned*)memAllocArray(capacity, sizeof(unsigned));
  memset(values, 0, (size_t)capacity * sizeof(unsigned));
  int size = 0;
  ToUnicodeEntry* entries = nullptr;
  int entryCount = 0;
  int entryCapacity = 0;
  char line[256];
  int lineNumber = 0;
  FileLineReader lines(f);
  while (lines.readLine(line, (int)sizeof(line))) {
    ++lineNumber;
    int pos = 0;
    char* word;
    unsigned code;
    if (!nextWord(line, &pos, &word) || !parseHexDigits(word, (int)strlen(word), &code) ||
        code > maxUnicode) {
      reportError(errSyntaxWarning, -1, "Bad line ({0:d}) in unicodeToUnicode file '{1:t}'", lineNumber,
                  fileName);
      continue;
    }
    unsigned u[ToUnicodeEntry::maxValues];
    int n = 0;
    while (n < ToUnicodeEntry::maxValues && nextWord(line, &pos, &word)) {
      if (!parseHexDigits(word, (int)strlen(word), &u[n])) {
        reportError(errSyntaxWarning, -1, "Bad line ({0:d}) in unicodeToUnicode file '{1:t}'", lineNumber,
                    fileName);
        break;
      }
      ++n;
    }
    if (n == 0) {
      reportError(errSyntaxWarning, -1, "Bad line ({0:d}) in unicodeToUnicode file '{1:t}'", lineNumber,
                  fileName);
      continue;
    }
    if (code >= (unsigned)capacity) {
      int newCapacity = capacity;
      while ((unsigned)newCapacity <= code) {
        newCapacity *= 2;
      }
      values = (unsigned*)memReallocArray(values, newCapacity, sizeof(unsigned));
      memset(values + capacity, 0, (size_t)(newCapacity - capacity) * sizeof(unsigned));
      capacity = newCapacity;
    }
    if (n == 1) {
      values[code] = u[0];
    } else {
      values[code] = 0;
      if (entryCount == entryCapacity) {
        entryCapacity = entryCapacity < 16 ? 16 : entryCapacity * 2;
        entries = (ToUnicodeEntry*)memReallocArray(entries, entryCapacity, sizeof(ToUnicodeEntry));
      }
      ToUnicodeEntry* e = &entries[entryCount++];
      e->code = code;
      e->count = n;
      memcpy(e->values, u, (size_t)n * sizeof(unsigned));
    }
    if ((int)code + 1 > size) {
      size = (int)code + 1;
    }
  }
  fclose(f);
  ToUnicodeMap* map = new ToUnicodeMap(fileName->copy(), values, size, entries, entryCount, entryCapacity);
  free(values);
  return map;
}

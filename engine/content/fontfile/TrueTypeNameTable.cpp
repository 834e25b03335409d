/*
 * Finds the 'name' table of one font through the file's table directory, copies it whole into
 * memory and answers name lookups from that copy. The file is open only while the table is located
 * and read, so lookups need no file access. Loading checks only that the table fits in the file;
 * the record count and string positions inside it are checked at each lookup.
 */
#include "engine/content/fontfile/TrueTypeNameTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/Memory.h"

namespace {
// A short read counts as failure, so callers never use a partly filled buffer.
bool readAt(FILE* f, long position, unsigned char* buffer, size_t n) {
  return position >= 0 && fseek(f, position, SEEK_SET) == 0 && fread(buffer, 1, n, f) == n;
}

bool readU32(FILE* f, long position, unsigned* value) {
  unsigned char b[4];
  if (!readAt(f, position, b, 4)) return false;
  *value = ((unsigned)b[0] << 24) | ((unsigned)b[1] << 16) | ((unsigned)b[2] << 8) | b[3];
  return true;
}

bool readU16(FILE* f, long position, unsigned* value) {
  unsigned char b[2];
  if (!readAt(f, position, b, 2)) return false;
  *value = ((unsigned)b[0] << 8) | b[1];
  return true;
}

unsigned nameU16(const unsigned char* p) { return ((unsigned)p[0] << 8) | p[1]; }

TrueTypeNameTable* readFrom(FILE* f, int faceIndex) {
  if (fseek(f, 0, SEEK_END) != 0) return nullptr;
  long fileSize = ftell(f);
  unsigned char tag[4];
  if (fileSize <= 0 || !readAt(f, 0, tag, 4)) return nullptr;
  unsigned fontOffset = 0;
  if (memcmp(tag, "ttcf", 4) == 0) {
    unsigned count;
    if (!readU32(f, 8, &count)) return nullptr;
    long entry = 12;
    // Font offsets are 4 bytes each from byte 12, so faceIndex 2 reads its offset at byte 20.
    if (faceIndex > 0 && (unsigned)faceIndex < count) entry += 4L * faceIndex;
    if (!readU32(f, entry, &fontOffset)) return nullptr;
  }
  if (fontOffset > (unsigned)fileSize) return nullptr;
  unsigned tableCount;
  if (!readU16(f, (long)fontOffset + 4, &tableCount)) return nullptr;
  for (unsigned i = 0; i < tableCount; ++i) {
    unsigned char record[16];
    if (!readAt(f, (long)fontOffset + 12 + 16L * i, record, 16)) return nullptr;
    if (memcmp(record, "name", 4) != 0) continue;
    // This offset counts from the start of the file, even for a font inside a collection, so
    // fontOffset is not added.
    unsigned offset =
        ((unsigned)record[8] << 24) | ((unsigned)record[9] << 16) | ((unsigned)record[10] << 8) | record[11];
    unsigned length = ((unsigned)record[12] << 24) | ((unsigned)record[13] << 16) |
                      ((unsigned)record[14] << 8) | record[15];
    // A table that claims to run past the end of the file is not read at all.
    if ((unsigned long long)offset + length > (unsigned long long)fileSize || length == 0) return nullptr;
    unsigned char* bytes = (unsigned char*)memAlloc((int)length);
    if (!readAt(f, (long)offset, bytes, length)) {
      free(bytes);
      return nullptr;
    }
    // From here the table object owns bytes, and its destructor frees them.
    return new TrueTypeNameTable(bytes, (int)length);
  }
  return nullptr;
}
}  // namespace

TrueTypeNameTable::TrueTypeNameTable(unsigned char* bytes, int size) : size(size), bytes(bytes) {}

TrueTypeNameTable::~TrueTypeNameTable() { free(bytes); }

TrueTypeNameTable* readTrueTypeNameTable(const char* path, int faceIndex) {
  FILE* f = openFileUtf8(path, "rb");
  if (!f) return nullptr;
  TrueTypeNameTable* table = readFrom(f, faceIndex);
  fclose(f);
  return table;
}

ByteString* TrueTypeNameTable::getName(int platformId, int encodingId, int languageId, int nameId) const {
  if (size < 6) return nullptr;
  int count = (int)nameU16(bytes + 2);
  int stringOffset = (int)nameU16(bytes + 4);
  // Six header bytes, then 12 per record: 3 records end at byte 42, and strings may not start
  // before that.
  long long recordsEnd = 6 + 12LL * count;
  if (count == 0 || recordsEnd > size) return nullptr;
  for (int i = 0; i < count; ++i) {
    const unsigned char* r = bytes + 6 + 12 * i;
    int length = (int)nameU16(r + 8);
    long long start = (long long)stringOffset + nameU16(r + 10);
    // An empty or out-of-bounds string skips just its record, so a later one with the same ids can
    // still match.
    if (length == 0 || start < recordsEnd || start + length > size) continue;
    if ((int)nameU16(r) != platformId || (int)nameU16(r + 2) != encodingId ||
        (int)nameU16(r + 4) != languageId || (int)nameU16(r + 6) != nameId) {
      continue;
    }
    ByteString* name = new ByteString();
    // The mark tells readers of the string that UTF-16BE follows.
    if (platformId == 0 || (platformId == 3 && encodingId == 1)) name->append("\xFE\xFF", 2);
    name->append((const char*)bytes + start, length);
    return name;
  }
  return nullptr;
}

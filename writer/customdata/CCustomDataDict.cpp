#include "writer/customdata/CCustomDataDict.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"

namespace {

const char kBegin[] = "%%--BeginOfTavroReaderDataDirectory--%%";
const char kEnd[] = "%%--EndOfTavroReaderDataDirectory--%%";
const long long kTail = 4096;
const size_t kMaxLine = 99;

// The last occurrence of needle in text, or npos.
size_t FindLast(const std::string& text, const char* needle) { return text.rfind(needle); }

// A decimal number (an optional sign, then digits) at the start of text after blanks; false
// when there is none or it does not fit.
bool ReadNumber(const char** text, long long* out) {
  const char* p = *text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value > (0x7FFFFFFFFFFFFFFFLL - 9) / 10) return false;
    value = value * 10 + (*p++ - '0');
  }
  *out = negative ? -value : value;
  *text = p;
  return true;
}

bool Seek(FILE* f, long long offset) {
#ifdef _WIN32
  return _fseeki64(f, offset, SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

long long FileSize(FILE* f) {
#ifdef _WIN32
  if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
  return _ftelli64(f);
#else
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return static_cast<long long>(ftello(f));
#endif
}

}  // namespace

CCustomDataDict::~CCustomDataDict() { RemoveAll(); }

const CCustomData* CCustomDataDict::Lookup(const std::string& name) const {
  auto it = blocks.find(name);
  return it == blocks.end() ? nullptr : it->second;
}

void CCustomDataDict::SetAt(const std::string& name, CCustomData* block) {
  auto it = blocks.find(name);
  if (it != blocks.end()) {
    totalSize -= it->second->length;
    delete it->second;
    blocks.erase(it);
  }
  blocks[name] = block;
  totalSize += block->length;
}

void CCustomDataDict::RemoveAll() {
  for (auto& entry : blocks) delete entry.second;
  blocks.clear();
  totalSize = 0;
}

int CCustomDataDict::LoadFromFile(const wchar_t* path) {
  if (!path) return 0;
  ByteString* utf8 = wideToUtf8(path);
  const int result = LoadFromFile(utf8->data);
  delete utf8;
  return result;
}

int CCustomDataDict::LoadFromFile(const char* path) {
  FILE* f = path ? openFileUtf8(path, "rb") : nullptr;
  if (!f) return 0;
  const long long size = FileSize(f);
  std::string tail;
  if (size > 0) {
    const long long start = size > kTail ? size - kTail : 0;
    tail.resize(static_cast<size_t>(size - start));
    if (!Seek(f, start) || fread(&tail[0], 1, tail.size(), f) != tail.size()) tail.clear();
  }

  const size_t xref = FindLast(tail, "startxref");
  const size_t end = FindLast(tail, kEnd);
  const size_t begin = FindLast(tail, kBegin);
  if (xref != std::string::npos) {
    const char* p = tail.c_str() + xref + 9;
    while (*p == '\r' || *p == '\n' || *p == ' ') ++p;
    long long value = 0;
    if (ReadNumber(&p, &value)) startXRef = value;
  }
  // Used only when the End marker ends exactly one byte before the last "startxref".
  if (xref == std::string::npos || end == std::string::npos || begin == std::string::npos || begin > end ||
      end + strlen(kEnd) + 1 != xref) {
    fclose(f);
    return 1;
  }

  size_t at = begin;
  while (at < end + strlen(kEnd)) {
    size_t stop = at;
    while (stop < tail.size() && tail[stop] != '\r' && tail[stop] != '\n') ++stop;
    const std::string line = tail.substr(at, stop - at);
    at = stop;
    while (at < tail.size() && (tail[at] == '\r' || tail[at] == '\n')) ++at;
    // A line longer than any the viewer writes is passed over whole: a cut one could give a
    // wrong name, or its rest could read as an entry of its own.
    if (line.size() > kMaxLine) continue;
    if (line.compare(0, strlen(kEnd), kEnd) == 0) break;
    if (line.size() < 3 || line[0] != '%' || line[1] != '%') continue;
    const size_t colon = line.find(':', 2);
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(2, colon - 2);
    const char* p = line.c_str() + colon + 1;
    long long offset = 0, length = 0;
    if (!ReadNumber(&p, &offset) || *p++ != ',' || !ReadNumber(&p, &length)) continue;
    // A block lies inside the file, and all blocks together stay within the cap.
    if (offset < 0 || length < 0 || offset > size || length > size - offset) continue;
    if (totalSize + length > maxTotalSize) break;
    auto* block = new CCustomData(static_cast<int>(length), offset);
    block->data.resize(static_cast<size_t>(length));
    if (length > 0 &&
        (!Seek(f, offset) || fread(block->data.data(), 1, block->data.size(), f) != block->data.size())) {
      delete block;
      continue;
    }
    if (firstOffset < 0) firstOffset = offset;
    SetAt(name, block);
  }
  fclose(f);
  return 1;
}

/*
 * Stores parsed data in cache files and gives it back only while the files it came from keep their
 * size and time. write encodes the sources and payload and puts the file in place; read loads it,
 * has decode check its form and checksum, then compares each source with the disk. Every failure
 * reads as a missing entry, so callers need one fallback: parsing again.
 */
#include "engine/core/base/ParsedFileCache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "platform/os/File.h"
#include "platform/os/TempFile.h"

namespace ParsedFileCache {

namespace {

const char magic[] = "kaviro parsed 1\n";
// Leaves out the terminating NUL, which is not stored.
const size_t magicBytes = sizeof magic - 1;

// Fixed-size fields in the machine's own byte order: an entry is only read where it was made.
template <typename T>
void put(std::string* out, T v) {
  char b[sizeof v];
  // Copied bytewise, since fields that follow a path of arbitrary length are not aligned.
  memcpy(b, &v, sizeof v);
  out->append(b, sizeof v);
}

// Reads fixed-size fields from the front of an entry; every read checks what is left.
struct Reader {
  const char* at;
  size_t left;
  template <typename T>
  bool get(T* v) {
    if (left < sizeof *v) return false;
    memcpy(v, at, sizeof *v);
    at += sizeof *v;
    left -= sizeof *v;
    return true;
  }
  bool bytes(size_t n, std::string* out) {
    if (left < n) return false;
    out->assign(at, n);
    at += n;
    left -= n;
    return true;
  }
};

// A word-wise check of the payload: catches bytes changed on disk at a few instructions a word.
uint64_t checksum(const std::string& data) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ data.size();
  size_t i = 0;
  for (; i + 8 <= data.size(); i += 8) {
    uint64_t w;
    memcpy(&w, data.data() + i, 8);
    h = (h ^ w) * 0x100000001B3ULL;
    h ^= h >> 29;
  }
  for (; i < data.size(); ++i) h = (h ^ (unsigned char)data[i]) * 0x100000001B3ULL;
  return h;
}

}  // namespace

// The stamp should be taken before the source is parsed: a change made during parsing then leaves
// the entry stale instead of passing as current. The path is set even when the result is false.
bool sourceOf(const std::string& path, Source* source) {
  source->path = path;
  return osFileStamp(path.c_str(), &source->size, &source->time);
}

std::string folder() {
  char system[1025];
  std::string dir;
  if (tempDirPath[0]) {
    dir = tempDirPath;
  } else if (osSystemTempDir(system, (int)sizeof system) > 0) {
    dir = system;
  }
  if (dir.empty()) return dir;
  char last = dir.back();
  if (last != '/' && last != '\\') dir += '/';
  return dir;
}

std::string entryFile(const char* kind, const std::string& path) {
  std::string dir = folder();
  if (dir.empty()) return dir;
  // The name only spreads entries over files: the entry itself records its source's path.
  uint64_t h = 0xCBF29CE484222325ULL;
  for (const char* k = kind; *k; ++k) h = (h ^ (unsigned char)*k) * 0x100000001B3ULL;
  // Marks the end of the kind, so that "ab" with "c" and "a" with "bc" do not feed the hash the
  // same bytes.
  h = (h ^ 0xFF) * 0x100000001B3ULL;
  for (unsigned char c : path) h = (h ^ c) * 0x100000001B3ULL;
  // The fixed parts and the NUL take 31 characters, which leaves 33 for the kind; snprintf would
  // cut a longer name.
  char name[64];
  snprintf(name, sizeof name, "kaviro-%s-%016llx.cache", kind, (unsigned long long)h);
  return dir + name;
}

// Layout: magic, source count, then for each source its path length, path, size and time, then
// payload length, checksum and payload. decode reads the same order, so the two must change
// together, along with the magic.
std::string encode(const std::vector<Source>& sources, const std::string& payload) {
  std::string out(magic, magicBytes);
  put<uint32_t>(&out, (uint32_t)sources.size());
  for (const Source& s : sources) {
    put<uint32_t>(&out, (uint32_t)s.path.size());
    out += s.path;
    put<uint64_t>(&out, (uint64_t)s.size);
    put<uint64_t>(&out, (uint64_t)s.time);
  }
  put<uint64_t>(&out, payload.size());
  put<uint64_t>(&out, checksum(payload));
  out += payload;
  return out;
}

// Both outputs may be partly filled when the result is false, so they count only after true.
bool decode(const std::string& bytes, std::vector<Source>* sources, std::string* payload) {
  sources->clear();
  if (bytes.size() < magicBytes || bytes.compare(0, magicBytes, magic) != 0) return false;
  Reader r{bytes.data() + magicBytes, bytes.size() - magicBytes};
  uint32_t count;
  // Counts and lengths are held to their bounds before use, so damaged bytes cannot ask for huge
  // copies.
  if (!r.get(&count) || count == 0 || count > (uint32_t)maxSources) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length;
    uint64_t size, time;
    Source s;
    if (!r.get(&length) || length == 0 || length > (uint32_t)maxPathBytes || !r.bytes(length, &s.path) ||
        !r.get(&size) || !r.get(&time)) {
      return false;
    }
    s.size = (long long)size;
    s.time = (long long)time;
    sources->push_back(std::move(s));
  }
  uint64_t length, sum;
  // The payload runs to the end of the entry: a longer or shorter file is a damaged one.
  if (!r.get(&length) || !r.get(&sum) || length > (uint64_t)maxPayloadBytes || length != r.left) return false;
  payload->assign(r.at, (size_t)length);
  return checksum(*payload) == sum;
}

bool read(const std::string& entry, std::vector<Source>* sources, std::string* payload) {
  if (entry.empty()) return false;
  FILE* f = openFileUtf8(entry.c_str(), "rb");
  if (!f) return false;
  std::string bytes;
  char chunk[65536];
  size_t n;
  // The largest valid entry fits: 20 bytes per source are its length, size and time fields, and
  // the 64 cover the 36 bytes of magic, count, payload length and checksum. Reading stops at most
  // one chunk beyond this.
  const long long cap = maxPayloadBytes + (long long)maxSources * (maxPathBytes + 20) + 64;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0 && (long long)bytes.size() <= cap) bytes.append(chunk, n);
  fclose(f);
  if ((long long)bytes.size() > cap || !decode(bytes, sources, payload)) return false;
  for (const Source& s : *sources) {
    long long size, time;
    if (!osFileStamp(s.path.c_str(), &size, &time) || size != s.size || time != s.time) return false;
  }
  return true;
}

void write(const std::string& entry, const std::vector<Source>& sources, const std::string& payload) {
  // These are the limits decode enforces; an entry beyond them would be written but never
  // accepted.
  if (entry.empty() || sources.empty() || (int)sources.size() > maxSources ||
      (long long)payload.size() > maxPayloadBytes) {
    return;
  }
  long long total = 0;
  for (const Source& s : sources) {
    if (s.path.empty() || (int)s.path.size() > maxPathBytes) return;
    total += s.size;
  }
  if (total < minSourceBytes) return;
  std::string bytes = encode(sources, payload);
  ByteString* tempName = nullptr;
  FILE* f = createFileBeside(entry.c_str(), &bytes, &tempName);
  if (!f) return;
  bool complete = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that it runs even after a short write; buffered bytes
  // may also fail only at this point.
  complete = fclose(f) == 0 && complete;
  finishFileBeside(tempName, entry.c_str(), complete);
}

}  // namespace ParsedFileCache

#include "engine/content/font/FontScanCache.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "platform/os/TempFile.h"

namespace {

const char header[] = "kaviro font scan 2\n";

std::string hexOf(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool fromHex(const std::string& hex, std::string* out) {
  if (hex.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    *out += (char)((high << 4) | low);
  }
  return true;
}

// The tab-separated fields of one line.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string coverageKey(int faceIndex, const unsigned* sample, int count) {
  std::string key = std::to_string(faceIndex);
  for (int i = 0; i < count; ++i) key += "," + std::to_string(sample[i]);
  return key;
}

bool toNumber(const std::string& text, long long* value) {
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  *value = strtoll(text.c_str(), &end, 10);
  return end && *end == 0;
}

}  // namespace

void FontScanCache::load() {
  records.clear();
  changed = false;
  if (cacheFile.empty()) return;
  FILE* f = openFileUtf8(cacheFile.c_str(), "rb");
  if (!f) return;
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0 && (long long)text.size() <= maxFileBytes) {
    text.append(chunk, n);
  }
  fclose(f);
  if ((long long)text.size() > maxFileBytes || text.compare(0, sizeof header - 1, header) != 0) return;

  // Every record is a line "F path size time scanned faces covers" followed by its face
  // lines "index bold italic kind name" and its coverage lines "key answer" (path, name and
  // key in hex); anything else makes the whole file count as empty.
  std::map<std::string, Record> read;
  size_t at = sizeof header - 1;
  auto nextLine = [&](std::string* line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    *line = text.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::string line;
  while (at < text.size()) {
    if (!nextLine(&line)) return;
    std::vector<std::string> f = fieldsOf(line);
    long long size, time, scanned, faceCount, coverCount;
    std::string path;
    if (f.size() != 7 || f[0] != "F" || !fromHex(f[1], &path) || !toNumber(f[2], &size) ||
        !toNumber(f[3], &time) || !toNumber(f[4], &scanned) || !toNumber(f[5], &faceCount) ||
        !toNumber(f[6], &coverCount) || faceCount < 0 || faceCount > maxFacesPerFile || coverCount < 0 ||
        coverCount > maxFacesPerFile) {
      return;
    }
    Record record;
    record.size = size;
    record.time = time;
    record.scanned = scanned != 0;
    for (long long i = 0; i < faceCount; ++i) {
      if (!nextLine(&line)) return;
      std::vector<std::string> g = fieldsOf(line);
      long long index, bold, italic, kind;
      ScannedFace face;
      if (g.size() != 5 || !toNumber(g[0], &index) || !toNumber(g[1], &bold) || !toNumber(g[2], &italic) ||
          !toNumber(g[3], &kind) || !fromHex(g[4], &face.name) || index < 0 || index > 0x7FFFFFFF) {
        return;
      }
      face.faceIndex = (int)index;
      face.bold = bold != 0;
      face.italic = italic != 0;
      face.kind = (int)kind;
      record.faces.push_back(std::move(face));
    }
    for (long long i = 0; i < coverCount; ++i) {
      if (!nextLine(&line)) return;
      std::vector<std::string> g = fieldsOf(line);
      std::string key;
      long long answer;
      if (g.size() != 2 || !fromHex(g[0], &key) || !toNumber(g[1], &answer)) return;
      record.covers[key] = answer != 0;
    }
    read[path] = std::move(record);
  }
  records = std::move(read);
}

const std::vector<ScannedFace>* FontScanCache::find(const std::string& path, long long size, long long time) {
  auto found = records.find(path);
  if (found == records.end() || !found->second.scanned || found->second.size != size ||
      found->second.time != time) {
    return nullptr;
  }
  found->second.used = true;
  return &found->second.faces;
}

FontScanCache::Record& FontScanCache::current(const std::string& path, long long size, long long time) {
  Record& record = records[path];
  if (record.size != size || record.time != time) {
    record = Record();
    record.size = size;
    record.time = time;
  }
  record.used = true;
  return record;
}

void FontScanCache::store(const std::string& path, long long size, long long time,
                          std::vector<ScannedFace> faces) {
  Record& record = current(path, size, time);
  record.scanned = true;
  record.faces = std::move(faces);
  changed = true;
}

int FontScanCache::coverage(const std::string& path, long long size, long long time, int faceIndex,
                            const unsigned* sample, int count) {
  auto found = records.find(path);
  if (found == records.end() || found->second.size != size || found->second.time != time) return -1;
  auto answer = found->second.covers.find(coverageKey(faceIndex, sample, count));
  if (answer == found->second.covers.end()) return -1;
  found->second.used = true;
  return answer->second ? 1 : 0;
}

void FontScanCache::storeCoverage(const std::string& path, long long size, long long time, int faceIndex,
                                  const unsigned* sample, int count, bool covers) {
  Record& record = current(path, size, time);
  if ((int)record.covers.size() >= maxFacesPerFile) return;
  record.covers[coverageKey(faceIndex, sample, count)] = covers;
  changed = true;
}

void FontScanCache::save() {
  // Records of files no longer scanned are dropped, so the file follows the installed fonts.
  for (auto& [path, record] : records) {
    if (!record.used) changed = true;
  }
  if (!changed || cacheFile.empty()) return;
  std::string text = header;
  for (const auto& [path, record] : records) {
    if (!record.used) continue;
    text += "F\t" + hexOf(path) + "\t" + std::to_string(record.size) + "\t" + std::to_string(record.time) +
            "\t" + (record.scanned ? "1" : "0") + "\t" + std::to_string(record.faces.size()) + "\t" +
            std::to_string(record.covers.size()) + "\n";
    for (const ScannedFace& face : record.faces) {
      text += std::to_string(face.faceIndex) + "\t" + (face.bold ? "1" : "0") + "\t" +
              (face.italic ? "1" : "0") + "\t" + std::to_string(face.kind) + "\t" + hexOf(face.name) + "\n";
    }
    for (const auto& [key, covers] : record.covers) text += hexOf(key) + "\t" + (covers ? "1" : "0") + "\n";
  }
  if ((long long)text.size() > maxFileBytes) return;
  // Written beside the cache and then put in its place: a reader in another process sees
  // the old file or the new one, never half of one.
  ByteString* tempName = nullptr;
  FILE* f = createFileBeside(cacheFile.c_str(), this, &tempName);
  if (!f) return;
  bool complete = fwrite(text.data(), 1, text.size(), f) == text.size();
  complete = fclose(f) == 0 && complete;
  finishFileBeside(tempName, cacheFile.c_str(), complete);
  changed = false;
}

bool FontScanCache::fileStamp(const char* path, long long* size, long long* time) {
  std::error_code error;
  std::filesystem::path file{std::u8string((const char8_t*)path)};
  auto bytes = std::filesystem::file_size(file, error);
  if (error) return false;
  auto written = std::filesystem::last_write_time(file, error);
  if (error) return false;
  *size = (long long)bytes;
  *time = (long long)written.time_since_epoch().count();
  return true;
}

std::string FontScanCache::defaultFile() {
  char folder[1025];
  std::string dir;
  if (tempDirPath[0]) {
    dir = tempDirPath;
  } else if (osSystemTempDir(folder, (int)sizeof folder) > 0) {
    dir = folder;
  }
  if (dir.empty()) return dir;
  char last = dir.back();
  if (last != '/' && last != '\\') dir += '/';
  return dir + "kaviro-font-scan.cache";
}

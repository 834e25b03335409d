#pragma once
// A stand-in for a document on a web server: the fetch callback of a CachedBlockStream that
// serves byte ranges of a local file (or of bytes in memory) and logs every range it is asked
// for, as the HTTP stream's callback would download them.
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/cache/CachedBlockStream.h"

namespace blockcachetest {

class FakeRemote {
public:
  explicit FakeRemote(std::string bytes) : data(std::move(bytes)) {}
  // Serves the file at path; empty when it cannot be opened.
  static FakeRemote* overFile(const std::string& path) {
    FakeRemote* remote = new FakeRemote(std::string());
    remote->file = fopen(path.c_str(), "rb");
    if (remote->file) {
      fseek(remote->file, 0, SEEK_END);
      remote->fileSize = (int)ftell(remote->file);
    }
    return remote;
  }
  ~FakeRemote() {
    if (file) fclose(file);
  }

  int size() const { return file ? fileSize : (int)data.size(); }

  // The callback; userData is the FakeRemote.
  static int fetch(void* userData, CachedBlockStream* stream, int offset, int length) {
    return ((FakeRemote*)userData)->serve(stream, offset, length);
  }

  std::vector<std::pair<int, int>> calls() {
    std::lock_guard<std::mutex> guard(mutex);
    return log;
  }
  void clearLog() {
    std::lock_guard<std::mutex> guard(mutex);
    log.clear();
  }

  // Failure modes: deliver fewer bytes than asked, or fail the way the HTTP stream does.
  int shortBy = 0;
  bool failLikeHttp = false;

private:
  int serve(CachedBlockStream* stream, int offset, int length) {
    std::string bytes;
    {
      std::lock_guard<std::mutex> guard(mutex);
      log.emplace_back(offset, length);
      if (failLikeHttp) {
        stream->setError(10, "HTTP Error(404): Failed to read block");
        return 0;
      }
      int n = length - shortBy;
      if (n < 0) n = 0;
      if (offset < 0 || offset + n > size()) return 0;
      if (file) {
        bytes.resize((size_t)n);
        fseek(file, offset, SEEK_SET);
        if (fread(&bytes[0], 1, (size_t)n, file) != (size_t)n) return 0;
      } else {
        bytes = data.substr((size_t)offset, (size_t)n);
      }
    }
    return stream->writeAt(bytes.data(), (int)bytes.size(), offset);
  }

  std::string data;
  FILE* file = nullptr;
  int fileSize = 0;
  std::mutex mutex;
  std::vector<std::pair<int, int>> log;
};

// The rules every call of a fetch callback keeps: offset a multiple of the block size, length
// min(k x blockSize, size - offset) with k >= 1, and the first and last blocks of a call were
// not present before (a present block is never fetched on its own again; a grouped call may
// cover present blocks between missing ones). Empty when they hold, else the broken rule.
inline std::string checkFetchRules(const std::vector<std::pair<int, int>>& calls, int blockSize, int size) {
  std::set<int> seen;
  for (const auto& call : calls) {
    int offset = call.first, length = call.second;
    std::string where = " (offset " + std::to_string(offset) + ", length " + std::to_string(length) + ")";
    if (offset % blockSize) return "offset not on a block boundary" + where;
    if (length <= 0 || offset + length > size) return "range outside the data" + where;
    if (length % blockSize && offset + length != size) return "length not whole blocks" + where;
    int first = offset / blockSize, last = (offset + length - 1) / blockSize;
    if (seen.count(first)) return "block " + std::to_string(first) + " fetched again" + where;
    if (seen.count(last)) return "block " + std::to_string(last) + " fetched again" + where;
    for (int b = first; b <= last; ++b) seen.insert(b);
  }
  return std::string();
}

}  // namespace blockcachetest
using namespace blockcachetest;

#pragma once
// Helpers shared by the block cache, block-cached stream and image cache tests.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "tests/support/TestTempDir.h"

namespace blockcachetest {

// Collects the engine's error reports while it lives (reports may come from any thread).
class ErrorLog {
public:
  ErrorLog() {
    previous = errorCallback;
    previousContext = errorCallbackContext;
    errorCallback = &ErrorLog::receive;
    errorCallbackContext = this;
  }
  ~ErrorLog() {
    errorCallback = previous;
    errorCallbackContext = previousContext;
  }
  std::vector<std::string> texts() {
    std::lock_guard<std::mutex> guard(mutex);
    return messages;
  }
  bool contains(const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex);
    for (const std::string& m : messages) {
      if (m.find(text) != std::string::npos) return true;
    }
    return false;
  }

private:
  static void receive(void* context, int, int, const char* text) {
    ErrorLog* self = (ErrorLog*)context;
    std::lock_guard<std::mutex> guard(self->mutex);
    self->messages.push_back(text);
  }
  ErrorCallbackFunc previous;
  void* previousContext;
  std::mutex mutex;
  std::vector<std::string> messages;
};

inline bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::u8path(path), ec);
}

// Bytes that differ from block to block and from position to position within a block, so
// that a block read back from the wrong place never matches.
inline std::vector<char> patternBlock(int size, int seed) {
  std::vector<char> block((size_t)size);
  unsigned x = 2166136261u ^ (unsigned)seed * 16777619u;
  for (int i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    block[(size_t)i] = (char)(x >> 16);
  }
  return block;
}

// The corpus folder: KAVIRO_CORPUS_DIR or KAVIRO_CORPUS from the environment, else the one the
// tests were configured with.
inline std::string corpusPdfDir() {
  for (const char* name : {"KAVIRO_CORPUS_DIR", "KAVIRO_CORPUS"}) {
    const char* value = getenv(name);
    if (value && *value) return value;
  }
  return KAVIRO_CORPUS_DIR;
}

// The PDF files of that folder, sorted; none when it is missing. The instrumented builds take
// every fourth document; the plain build takes them all.
inline std::vector<std::string> corpusPdfFiles() {
  std::vector<std::string> files;
  std::string dir = corpusPdfDir();
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  std::vector<std::string> some;
  for (size_t i = 0; i < files.size(); i += 4) some.push_back(files[i]);
  files.swap(some);
#endif
  return files;
}

// Number of files in a directory.
inline int countFiles(const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(std::filesystem::u8path(dir), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    ++n;
  }
  return n;
}

}  // namespace blockcachetest
using namespace blockcachetest;

#include "tests/support/StreamTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/MemStream.h"
#include "platform/os/Process.h"

ErrorCapture::ErrorCapture() {
  oldCallback = (void*)errorCallback;
  oldContext = errorCallbackContext;
  errorCallback = &ErrorCapture::callback;
  errorCallbackContext = this;
}

ErrorCapture::~ErrorCapture() {
  errorCallback = (ErrorCallbackFunc)oldCallback;
  errorCallbackContext = oldContext;
}

void ErrorCapture::callback(void* context, int category, int position, const char* text) {
  ((ErrorCapture*)context)->errors.push_back({category, position, text});
}

int ErrorCapture::count(const std::string& textPrefix) const {
  int n = 0;
  for (const CapturedError& e : errors)
    if (e.text.compare(0, textPrefix.size(), textPrefix) == 0) ++n;
  return n;
}

namespace {
// Shared by every test of the program. A death test's child ends through exit(), which runs
// this destructor too: only the process that made the folder removes it, or the child would
// pull it away from the tests that follow in the parent.
struct TempDir {
  std::filesystem::path path;
  unsigned long owner = osProcessId();
  TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() /
           ("kv_stream_tests_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    if (osProcessId() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
}  // namespace

std::string testTempDir() {
  static TempDir dir;
  return dir.path.string();
}

std::string tempFile(const std::string& name) {
  return (std::filesystem::path(testTempDir()) / name).string();
}

Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char*)data.data(), (std::streamsize)data.size());
}

bool haveTool(const char* name) {
#ifdef _WIN32
  return false;
#else
  return runCommand(std::string("command -v ") + name + " >/dev/null 2>&1");
#endif
}

bool runCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

bool runGhostscript(const std::string& program) {
  static int counter = 0;
  std::string file = tempFile("program" + std::to_string(counter++) + ".ps");
  writeFileBytes(file, toBytes(program));
  return runCommand("gs -q -dNOSAFER -dBATCH -dNODISPLAY '" + file + "' </dev/null");
}

Bytes readAll(Stream* stream, int chunk) {
  Bytes out;
  stream->reset();
  if (chunk <= 0) {
    for (int c; (c = stream->readChar()) >= 0;) out.push_back((unsigned char)c);
    return out;
  }
  std::vector<char> buffer(chunk);
  for (;;) {
    int got = stream->readBlock(buffer.data(), chunk);
    if (got > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    if (got < chunk) break;
  }
  return out;
}

Stream* makeMemStream(const Bytes& data, PdfObject* dict) {
  char* block = (char*)malloc(data.size() + 1);
  if (!data.empty()) memcpy(block, data.data(), data.size());
  PdfObject none;
  none.makeNull();
  return new MemStream(block, 0, (int)data.size(), dict ? dict : &none, true);
}

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes sampleData(int size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(size);
  static const char words[] = "stream endstream obj endobj BT ET Tf Td TJ q Q cm re f ";
  while ((int)out.size() < size) {
    switch (rng() % 3) {
      case 0:
        for (int i = 0, n = 20 + rng() % 100; i < n; ++i) out.push_back(words[rng() % (sizeof(words) - 1)]);
        break;
      case 1:
        out.insert(out.end(), 10 + rng() % 200, (unsigned char)rng());
        break;
      default:
        for (int i = 0, n = 10 + rng() % 100; i < n; ++i) out.push_back((unsigned char)rng());
        break;
    }
  }
  out.resize(size);
  return out;
}

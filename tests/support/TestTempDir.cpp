/*
 * Gives tests temporary folders and files whose names stay apart between processes running at
 * once, and reads and writes whole files. Each TestTempDir owns one folder; testTempDir keeps a
 * single shared one, in which tempFile and TempFile place their names. Paths are passed around as
 * UTF-8 strings and go through u8path before a file is opened.
 */
#include "tests/support/TestTempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "platform/os/Process.h"

namespace {

// Drawn once, on the first call, from a random number and the clock, so all names made by this
// process share it.
std::string processToken() {
  static const std::string token = [] {
    std::random_device rd;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::to_string(rd()) + "_" + std::to_string(stamp % 1000000007);
  }();
  return token;
}

// In C++20 u8string holds char8_t, which does not convert to std::string by itself, hence the
// copy. The generic form gives '/' on Windows too.
std::string utf8(const std::filesystem::path& p) {
  std::u8string u = p.generic_u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace

// The counter separates folders of one process: the names end in _0, _1 and so on after the same
// token.
TestTempDir::TestTempDir() : owner(osProcessId()) {
  static std::atomic<int> counter{0};
  dir = std::filesystem::temp_directory_path() / ("kvt_" + processToken() + "_" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  text = utf8(dir);
}

TestTempDir::~TestTempDir() {
  // A death test's child ends through exit(), which runs the destructor of the program's
  // shared folder too: only the process that made a folder removes it, or the child would
  // take it away from the tests that follow in the parent.
  if (osProcessId() != owner) return;
  // With an error code remove_all reports failure instead of throwing, which in a destructor would
  // end the program.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string TestTempDir::path(const std::string& name) const {
  return name.empty() ? text : text + "/" + name;
}

std::string TestTempDir::write(const std::string& name, const std::string& bytes) const {
  std::string p = path(name);
  writeWholeFile(p, bytes);
  return p;
}

// Made on the first call and destroyed when the program exits normally.
std::string testTempDir() {
  static TestTempDir dir;
  return dir.path();
}

std::string tempFile(const std::string& name) { return testTempDir() + "/" + name; }

TempFile::TempFile(const std::string& data, const std::string& suffix) {
  static std::atomic<int> counter{0};
  path = tempFile("file" + std::to_string(counter++) + suffix);
  writeWholeFile(path, data);
}

TempFile::~TempFile() {
  std::error_code ec;
  std::filesystem::remove(std::filesystem::u8path(path), ec);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeWholeFile(const std::string& path, const std::string& data) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(data.data(), (std::streamsize)data.size());
}

std::vector<unsigned char> readFileBytes(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::vector<unsigned char>& data) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  out.write((const char*)data.data(), (std::streamsize)data.size());
}

// Directory iteration has no fixed order, so the names are sorted to make comparisons stable. A
// missing folder throws.
std::vector<std::string> folderNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#pragma once
// A fresh directory for one test, removed with everything in it afterwards.
#include <chrono>
#include <filesystem>
#include <string>

class TestTempDir {
public:
  TestTempDir() {
    namespace fs = std::filesystem;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir = fs::temp_directory_path() / ("kvt" + std::to_string(stamp % 1000000007));
    fs::create_directories(dir);
    std::u8string u = dir.generic_u8string();
    text.assign(u.begin(), u.end());
  }
  ~TestTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // UTF-8 path with '/' separators.
  const std::string& path() const { return text; }
  std::string file(const std::string& name) const { return text + "/" + name; }

private:
  std::filesystem::path dir;
  std::string text;
};

#pragma once
// Temporary folders and files for tests. ctest runs every case as its own process, several at
// once, so every name carries a token of the process as well as a counter.
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TestTempDir {
public:
  TestTempDir();
  ~TestTempDir();
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;

  // The folder, or a name in it, as a UTF-8 path with '/' separators.
  std::string path(const std::string& name = "") const;
  std::string file(const std::string& name) const { return path(name); }
  // Writes bytes to a file in the folder and answers its path.
  std::string write(const std::string& name, const std::string& bytes) const;

private:
  std::filesystem::path dir;
  std::string text;
  unsigned long owner;  // the process that made the folder
};

// One folder for the whole test program, removed at its end.
std::string testTempDir();
// A path in that folder.
std::string tempFile(const std::string& name);

// A file of the program's folder that holds data while the object lives.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string& data, const std::string& suffix = ".pdf");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

std::string readWholeFile(const std::string& path);
// The names in a folder, sorted ("." and ".." left out).
std::vector<std::string> folderNames(const std::string& dir);
void writeWholeFile(const std::string& path, const std::string& data);
std::vector<unsigned char> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<unsigned char>& data);

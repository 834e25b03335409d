// The zip reader over arbitrary bytes: the archive is written to a file, its directory read
// and every entry extracted into a fresh folder (removed afterwards); then the same bytes are
// read in memory, as the program reads its own resource pack, into another folder. Nothing may be written
// outside that folder, and no size in the archive may reach an allocator unchecked.
#include "services/zip/ZipArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path box = fs::temp_directory_path() / ("kv_fuzz_zip_" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(box, ec);
  fs::create_directories(box / "out", ec);
  fs::create_directories(box / "memory", ec);
  const std::string archive = (box / "in.zip").string();
  if (FILE* f = std::fopen(archive.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  UnzipArchive(archive.c_str(), (box / "out").string().c_str());
  UnzipMemory(data, size, (box / "memory").string().c_str());
  fs::remove_all(box, ec);
  return 0;
}

// The reader-data directory of arbitrary bytes: the bytes become a file whose directory is
// read and whose blocks are loaded; no offset or length may reach an allocator unchecked.
#include "writer/customdata/CCustomDataDict.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("kv_fuzz_custom_data_" + std::to_string(getpid()))).string();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  CCustomDataDict dict;
  dict.LoadFromFile(path.c_str());
  std::remove(path.c_str());
  return 0;
}

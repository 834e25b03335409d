// The configuration language: the input is a configuration file, read by fresh settings.
// Files it names resolve in a scratch folder that holds a few small files to include and
// read; device and system folders are kept out, since reading an endless device is not a
// property of the parser.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/content/settings/EngineSettings.h"

namespace {

std::string folder;

void setUp() {
  folder =
      (std::filesystem::temp_directory_path() / ("kv_fuzz_config_" + std::to_string((long long)getpid())))
          .string();
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  FILE* f = fopen("names.txt", "w");
  fputs("0041 A\nE000 private\nzz bad\n", f);
  fclose(f);
  f = fopen("sub.rc", "w");
  fputs("include sub.rc\nfontDir .\nbind ctrl-x any quit\n", f);
  fclose(f);
  f = fopen("font.ttf", "w");
  fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (folder.empty()) {
    setUp();
  }
  std::string text((const char*)data, size);
  for (const char* avoid : {"dev", "proc", "sys", "fd/"}) {
    if (text.find(avoid) != std::string::npos) {
      return 0;
    }
  }
  FILE* f = fopen("input.rc", "wb");
  fwrite(data, 1, size, f);
  fclose(f);
  EngineSettings* settings = new EngineSettings("input.rc");
  gEngineSettings = settings;
  delete settings;
  return 0;
}

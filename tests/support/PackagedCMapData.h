#pragma once
// Debian's CMap and collection data for tests: Ghostscript's CMap resources link into a shared
// data package whose root holds cMap/<collection> and cidToUnicode/<collection>.
#include <cstdio>
#include <filesystem>
#include <string>

inline std::string packagedCMapDataRoot() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& gs : fs::directory_iterator("/usr/share/ghostscript", ec)) {
    std::error_code ec2;
    fs::path real = fs::canonical(gs.path() / "Resource" / "CMap" / "UniKS-UCS2-H", ec2);
    if (!ec2 && real.parent_path().parent_path().filename() == "cMap") {
      return real.parent_path().parent_path().parent_path().string();
    }
  }
  return "";
}

// Writes an engine configuration that names the packaged CMaps and collection maps of the four
// CJK collections, so that composite fonts over them build; false when it cannot be written.
inline bool writePackagedCMapConfig(const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  std::string data = packagedCMapDataRoot();
  for (const char* c : {"Adobe-Korea1", "Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1"}) {
    fprintf(f, "cMapDir %s %s/cMap/%s\n", c, data.c_str(), c);
    fprintf(f, "cidToUnicode %s %s/cidToUnicode/%s\n", c, data.c_str(), c);
  }
  fclose(f);
  return true;
}

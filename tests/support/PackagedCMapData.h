#pragma once
// Debian's CMap and collection data for tests: Ghostscript's CMap resources link into a shared
// data package whose root holds cMap/<collection> and cidToUnicode/<collection>.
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

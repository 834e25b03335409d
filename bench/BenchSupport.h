#pragma once
// Shared by the benchmarks: the wall clock they time with, and the files they generate written
// where temporary files go.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// Seconds on a steady clock.
inline double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Writes data as name in $TMPDIR (else /tmp): its path, or "" when it cannot be written.
inline std::string writeTemp(const std::string& name, const std::string& data) {
  const char* dir = getenv("TMPDIR");
  std::string path = std::string(dir ? dir : "/tmp") + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return "";
  bool written = fwrite(data.data(), 1, data.size(), f) == data.size();
  if (fclose(f) != 0 || !written) {
    remove(path.c_str());
    return "";
  }
  return path;
}

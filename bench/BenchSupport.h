#pragma once
// Shared by the benchmarks: the wall clock they time with, the files they generate written
// where temporary files go, and the folder they run from.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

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

// The folder of the running benchmark (the build's bench folder; kvtool is found from there).
inline std::string selfDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string s(buf);
  return s.substr(0, s.rfind('/'));
}

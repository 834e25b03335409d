// Extracting a resource archive (400 files in 20 folders: 24 MB packed, 47 MB extracted;
// stored images and deflated texts, made by services/zip/tests/make_zips.py) into a fresh
// folder, against unzip on the same archive, best of several runs each; and re-extraction over
// an extracted tree, which the reader skips file by file. Reports times and ratios (ours /
// unzip).
//
// usage: bench_unzip [--reps N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/BenchSupport.h"
#include "services/zip/ZipArchive.h"

namespace {

namespace fs = std::filesystem;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
  int reps = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--reps")) reps = std::max(1, atoi(argv[i + 1]));
  const fs::path work = fs::temp_directory_path() / ("kv_bench_unzip_" + std::to_string(getpid()));
  fs::create_directories(work);
  const std::string archive = (work / "res.zip").string();
  const std::string maker = std::string(KAVIRO_SOURCE_DIR_FOR_BENCH) + "/services/zip/tests/make_zips.py";
  if (!run("python3 '" + maker + "' bench '" + archive + "'")) {
    fprintf(stderr, "bench_unzip: python3 could not make the archive\n");
    return 1;
  }
  const bool peer = run("command -v unzip >/dev/null 2>&1");
  double ours = 1e9, theirs = 1e9, again = 1e9;
  for (int r = 0; r < reps; ++r) {
    const fs::path a = work / ("ours" + std::to_string(r));
    fs::create_directories(a);
    double t = now();
    if (UnzipArchive(archive.c_str(), a.string().c_str()) != 0) {
      fprintf(stderr, "bench_unzip: extraction failed\n");
      return 1;
    }
    ours = std::min(ours, now() - t);
    t = now();
    UnzipArchive(archive.c_str(), a.string().c_str());
    again = std::min(again, now() - t);
    fs::remove_all(a);
    if (peer) {
      const fs::path b = work / ("unzip" + std::to_string(r));
      t = now();
      run("unzip -q -o '" + archive + "' -d '" + b.string() + "'");
      theirs = std::min(theirs, now() - t);
      fs::remove_all(b);
    }
  }
  printf("archive %.1f MB, 400 files\n", fs::file_size(archive) / 1e6);
  printf("extract     ours %.1f ms", ours * 1000);
  if (peer) printf("   unzip %.1f ms   ratio %.2f", theirs * 1000, ours / theirs);
  printf("\nre-extract  ours %.1f ms (every file already there)\n", again * 1000);
  fs::remove_all(work);
  return 0;
}

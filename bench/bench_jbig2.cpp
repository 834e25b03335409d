// JBIG2Decode beside jbig2dec on the same streams: the generated streams of every region kind
// (at a page size near a scanned page) and the JBIG2 images of the corpus. Ours decodes in
// process; jbig2dec runs as a program, so its start-up time (measured on a one-pixel page) is
// taken off before the ratio. Each stream counts with its best time over several rounds.
//
//   bench_jbig2 [DIR] [--rounds N] [--size N]
//
// DIR holds jbig2/ with NAME.jb2 page streams and NAME.glob globals (bench/extract_streams.py
// makes them from the corpus); without it only the generated streams run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/filters/jbig2/JBIG2Stream.h"
#include "engine/core/filters/jbig2/tests/JBIG2TestStreams.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/MemStream.h"

namespace {
typedef std::chrono::steady_clock Clock;

struct Item {
  std::string name;
  JBBytes globals, page;
};

JBBytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return JBBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const JBBytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write((const char*)data.data(), (std::streamsize)data.size());
}

Stream* memStream(const JBBytes& data) {
  PdfObject none;
  none.makeNull();
  return new MemStream((char*)data.data(), 0, (int)data.size(), &none);
}

double decodeOurs(const Item& item, size_t* bytes) {
  static char buffer[1 << 16];
  auto start = Clock::now();
  PdfObject globals;
  if (item.globals.empty())
    globals.makeNull();
  else
    globals.makeStream(memStream(item.globals));
  JBIG2Stream stream(memStream(item.page), &globals);
  globals.release();
  stream.reset();
  size_t total = 0;
  int got;
  while ((got = stream.readBlock(buffer, (int)sizeof buffer)) > 0) total += (size_t)got;
  stream.close();
  *bytes = total;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double runPeer(const std::string& command) {
  auto start = Clock::now();
  int rc = std::system(command.c_str());
  double t = std::chrono::duration<double>(Clock::now() - start).count();
  return rc == 0 ? t : -1;
}
}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int rounds = 5, size = 8;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--size") && i + 1 < argc)
      size = atoi(argv[++i]);
    else
      dir = argv[i];
  }
  std::vector<Item> items;
  for (const JBTestStream& t : makeJBIG2TestStreams(size)) {
    // Streams the peer does not decode (see the suppressions of JBIG2PeerTest).
    if (t.name == "refinement-t0" || t.name == "refinement-t0-tpgron" || t.name == "text-arith-retained" ||
        t.name == "text-huffman-refine")
      continue;
    items.push_back({t.name, t.globals, t.page});
  }
  if (!dir.empty()) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir + "/jbig2", ec))
      if (e.path().extension() == ".jb2") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto& p : files) {
      Item item{"corpus/" + p.stem().string(), {}, readFile(p)};
      auto g = p;
      g.replace_extension(".glob");
      if (std::filesystem::exists(g)) item.globals = readFile(g);
      items.push_back(item);
    }
  }
  bool peer = std::system("jbig2dec --version >/dev/null 2>&1") == 0;
  std::string tmp = (std::filesystem::temp_directory_path() / "kv_bench_jbig2").string();
  std::filesystem::create_directories(tmp);
  double startup = 0;
  if (peer) {
    JBSegmentWriter tiny;
    tiny.pageInfo(0, 1, 1);
    writeFile(tmp + "/tiny.jb2", tiny.out);
    startup = 1e9;
    for (int r = 0; r < rounds * 2; ++r)
      startup = std::min(startup, runPeer("jbig2dec -q -e -t pbm -o /dev/null " + tmp + "/tiny.jb2"));
  }
  printf("%-34s %10s %10s %10s %8s\n", "stream", "bytes out", "ours ms", "jbig2dec", "ratio");
  double sumOurs = 0, sumPeer = 0;
  for (const Item& item : items) {
    double ours = 1e9, theirs = 1e9;
    size_t bytes = 0;
    std::string command;
    if (peer) {
      writeFile(tmp + "/page.jb2", item.page);
      command = "jbig2dec -q -t pbm -o /dev/null ";
      if (item.globals.empty()) {
        command += "-e " + tmp + "/page.jb2";
      } else {
        writeFile(tmp + "/glob.jb2", item.globals);
        command += tmp + "/glob.jb2 " + tmp + "/page.jb2";
      }
      command += " 2>/dev/null";
    }
    for (int r = 0; r < rounds; ++r) {
      ours = std::min(ours, decodeOurs(item, &bytes));
      if (peer) {
        double t = runPeer(command);
        if (t >= 0) theirs = std::min(theirs, t - startup);
      }
    }
    if (theirs < 1e-5) theirs = 1e-5;
    bool have = peer && theirs < 1e8;
    printf("%-34s %10zu %10.3f %10.3f %8.2f\n", item.name.c_str(), bytes, ours * 1e3,
           have ? theirs * 1e3 : 0.0, have ? ours / theirs : 0.0);
    if (have) {
      sumOurs += ours;
      sumPeer += theirs;
    }
  }
  printf("jbig2dec start-up taken off: %.3f ms\n", startup * 1e3);
  if (sumPeer > 0)
    printf("total: ours %.3f ms, jbig2dec %.3f ms, ratio %.2f\n", sumOurs * 1e3, sumPeer * 1e3,
           sumOurs / sumPeer);
  std::filesystem::remove_all(tmp);
  return 0;
}

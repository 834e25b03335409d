// Opening documents beside the peer tools, each run as a process of its own, best of several
// runs per file, reported as ratios (ours / peer):
//   all    open, fetch every object, decode every stream   beside  qpdf --check FILE
//   open   open the table and read the catalog             beside  mutool show FILE trailer
//   pages  open and fetch the whole page tree              beside  mutool show FILE pages
//
// usage: bench_open [--reps N] [--modes all,open,pages] [--min-pages N] (--corpus DIR | FILE...)
//        bench_open --child MODE FILE     (one measured run; used by the driver itself)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/stream/BaseStream.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/stream/FileStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

// The program runs in two roles. As a driver, main starts one untimed child per file to learn its
// page count, then for each mode has best time fresh copies of this same binary and of the peer
// command, and adds the results to per-mode sums that feed the summary. As a child, it opens the
// file with openTable, does the work of the one mode it was given, prints a single number and
// exits. The driver reads that number only for the page count; in timed runs the output is
// discarded and only the elapsed time matters.
extern char** environ;

namespace {

// ---- the measured work (child processes) ----

CrossRefTable* openTable(BaseStream* stream) {
  // Two attempts: the table is first built with the flag false, and kept only if it is ok and its
  // root fetches as a dictionary. Otherwise it is deleted and a second one is built with the flag
  // true. That second table is returned unchecked, so the caller has to test ok itself.
  CrossRefTable* xref = new CrossRefTable(stream, false, nullptr);
  if (xref->ok) {
    PdfObject catalog;
    xref->fetch(xref->rootNum, xref->rootGen, &catalog);
    bool good = catalog.isDict();
    catalog.release();
    if (good) return xref;
  }
  delete xref;
  return new CrossRefTable(stream, true, nullptr);
}

long long fetchAll(CrossRefTable* xref) {
  long long bytes = 0;
  char buf[16384];
  // Object 0 is skipped because PDF reserves it as the head of the free list.
  for (int num = 1; num < xref->size; ++num) {
    CrossRefEntry* e = xref->getEntry(num);
    if (e->type == xrefEntryFree) continue;
    PdfObject obj;
    // An object stored inside an object stream has generation 0 by definition, so the entry's own
    // gen is used only for the other entries.
    xref->fetch(num, e->type == xrefEntryCompressed ? 0 : e->gen, &obj);
    if (obj.isStream()) {
      Stream* s = obj.getStream();
      s->reset();
      int n;
      while ((n = s->readBlock(buf, (int)sizeof buf)) > 0) bytes += n;
      s->close();
    }
    obj.release();
  }
  return bytes;
}

// Walks the page tree from the catalog's Pages, fetching every node; answers the page count.
int walkPages(CrossRefTable* xref) {
  PdfObject catalog, pages;
  xref->fetch(xref->rootNum, xref->rootGen, &catalog);
  if (!catalog.isDict()) return 0;
  // The raw lookup keeps Pages as a reference, which the loop below needs: it identifies nodes by
  // their object and generation numbers.
  catalog.getDict()->lookupRaw("Pages", &pages);
  catalog.release();
  int count = 0;
  std::set<std::pair<int, int>> seen;
  std::vector<PdfObject> todo;
  todo.push_back(pages);
  while (!todo.empty()) {
    PdfObject ref = todo.back();
    todo.pop_back();
    // A reference already visited is dropped, so a tree that loops back on itself still ends and a
    // page listed twice counts once. Kids that are not references are skipped as well.
    if (!ref.isRef() || !seen.insert({ref.getRefNum(), ref.getRefGen()}).second) {
      ref.release();
      continue;
    }
    PdfObject node;
    xref->fetch(ref.getRefNum(), ref.getRefGen(), &node);
    if (node.isDict()) {
      PdfObject kids;
      node.getDict()->lookup("Kids", &kids);
      if (kids.isArray()) {
        // Kids are pushed last to first because the stack pops from its end. For Kids [3 0 R 4 0
        // R], 4 is pushed before 3, so 3 is fetched first and the walk follows document order.
        for (int i = kids.getArray()->getLength() - 1; i >= 0; --i) {
          PdfObject kid;
          kids.getArray()->getRaw(i, &kid);
          todo.push_back(kid);
        }
      } else {
        // A dictionary without a Kids array counts as a page, whatever its Type says. An empty
        // Kids array adds nothing.
        ++count;
      }
      kids.release();
    }
    node.release();
  }
  return count;
}

int child(const std::string& mode, const char* path) {
  FILE* f = openFileUtf8(path, "rb");
  if (!f) return 1;
  BaseStream* stream = new FileStream(f, new ByteString(path), 0, false, 0, nullptr);
  CrossRefTable* xref = openTable(stream);
  long long result = 0;
  // Mode "open" has no branch here, since openTable has already done its work; it prints 0, as
  // does a table that is not ok.
  if (xref->ok) {
    if (mode == "all")
      result = fetchAll(xref);
    else if (mode == "pages")
      result = walkPages(xref);
  }
  printf("%lld\n", result);
  // The table was built over the stream, so it goes first.
  delete xref;
  delete stream;
  return 0;
}

// ---- the driver ----

double runOnce(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers refer into argv's strings, which must stay unchanged until the spawn; the null
  // pointer ends the list as posix_spawnp requires.
  for (const std::string& a : argv) args.push_back((char*)a.c_str());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The clock covers process start, work and exit for both sides alike. A result of -1 means only
  // that the process could not be started; the exit status does not affect the time.
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  int status;
  waitpid(pid, &status, 0);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  posix_spawn_file_actions_destroy(&actions);
  return s;
}

double best(const std::vector<std::string>& argv, int reps) {
  double b = 1e30;
  for (int i = 0; i < reps; ++i) {
    double s = runOnce(argv);
    if (s < 0) return -1;
    b = std::min(b, s);
  }
  return b;
}

struct Mode {
  std::string name;
  std::vector<std::string> peer;  // FILE is appended or substituted
};

std::vector<std::string> peerCommand(const std::string& mode, const std::string& file) {
  if (mode == "all") return {"qpdf", "--check", file};
  if (mode == "open") return {"mutool", "show", file, "trailer"};
  return {"mutool", "show", file, "pages"};
}

int pagesOf(const std::string& self, const std::string& file) {
  // The command goes through a shell, so the quotes keep paths with spaces whole. If no number can
  // be read, the count is 0.
  std::string cmd = "'" + self + "' --child pages '" + file + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  int n = 0;
  if (p) {
    if (fscanf(p, "%d", &n) != 1) n = 0;
    pclose(p);
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--child") == 0) return child(argv[2], argv[3]);

  int reps = 5, minPages = 0;
  std::vector<std::string> modes = {"all", "open", "pages"};
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--reps" && i + 1 < argc) {
      reps = atoi(argv[++i]);
    } else if (a == "--min-pages" && i + 1 < argc) {
      minPages = atoi(argv[++i]);
    } else if (a == "--modes" && i + 1 < argc) {
      modes.clear();
      std::stringstream ss(argv[++i]);
      std::string m;
      while (std::getline(ss, m, ',')) modes.push_back(m);
    } else if (a == "--corpus" && i + 1 < argc) {
      std::string dir = argv[++i];
      std::vector<std::string> found;
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".pdf") found.push_back(entry.path().string());
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    fprintf(
        stderr,
        "usage: bench_open [--reps N] [--modes all,open,pages] [--min-pages N] (--corpus DIR | FILE...)\n");
    return 2;
  }
  // Resolved to a real path here because pagesOf runs it from a shell, where /proc/self/exe would
  // name the shell.
  std::string self = std::filesystem::canonical("/proc/self/exe").string();

  printf("%-48s %6s", "file", "pages");
  for (const std::string& m : modes) printf(" | %-5s ours ms  peer ms  ratio", m.c_str());
  printf("\n");
  // These vectors run parallel to modes: index m is the same mode in each.
  std::vector<double> logSum(modes.size(), 0), oursSum(modes.size(), 0), peerSum(modes.size(), 0);
  std::vector<int> counted(modes.size(), 0);
  std::vector<std::string> targetLines;
  for (const std::string& file : files) {
    int pages = pagesOf(self, file);
    if (pages < minPages) continue;
    std::string name = std::filesystem::path(file).filename().string();
    // 45 characters plus the three dots fill the 48-character column exactly.
    if (name.size() > 48) name = name.substr(0, 45) + "...";
    printf("%-48s %6d", name.c_str(), pages);
    for (size_t m = 0; m < modes.size(); ++m) {
      double ours = best({self, "--child", modes[m], file}, reps);
      double peer = best(peerCommand(modes[m], file), reps);
      // A side that could not start leaves the pair out of the sums, and a zero peer time would
      // make the ratio meaningless.
      if (ours < 0 || peer <= 0) {
        printf(" | %-5s %8s %8s %6s", "", "-", "-", "-");
        continue;
      }
      double ratio = ours / peer;
      printf(" | %-5s %8.1f %8.1f %6.2f", "", ours * 1000, peer * 1000, ratio);
      // Summing logarithms gives the geometric mean later: ratios 0.5 and 2.0 sum to 0, and exp(0
      // / 2) is 1.00, where a plain average would say 1.25.
      logSum[m] += std::log(ratio);
      oursSum[m] += ours;
      peerSum[m] += peer;
      ++counted[m];
      if (modes[m] == "pages" && pages >= 1000) {
        char line[256];
        snprintf(line, sizeof line,
                 "%s (%d pages): open + page tree %.1f ms, mutool %.1f ms, ratio %.2f (target < 1.5)",
                 name.c_str(), pages, ours * 1000, peer * 1000, ratio);
        // Kept until after the summary, because this file's table row is still being printed.
        targetLines.push_back(line);
      }
    }
    printf("\n");
    fflush(stdout);
  }
  printf("\nsummary over the files (best of %d runs each, every run a process of its own)\n", reps);
  for (size_t m = 0; m < modes.size(); ++m) {
    // Without a counted file the divisions below would be by zero.
    if (!counted[m]) continue;
    std::vector<std::string> peer = peerCommand(modes[m], "FILE");
    std::string peerText;
    for (const std::string& p : peer) peerText += (peerText.empty() ? "" : " ") + p;
    printf(
        "  %-5s vs %-26s files %3d  geometric mean ratio %.2f  total ours %.2f s, peer %.2f s (ratio %.2f)\n",
        modes[m].c_str(), peerText.c_str(), counted[m], std::exp(logSum[m] / counted[m]), oursSum[m],
        peerSum[m], oursSum[m] / peerSum[m]);
  }
  for (const std::string& line : targetLines) printf("  %s\n", line.c_str());
  return 0;
}

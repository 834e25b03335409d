// Page rendering beside the peer: every page of the given files (or of the corpus) through
// `kvtool render FILE --dpi D` and through `mutool draw -r D FILE` (no output file), each file
// one process per tool, single-threaded, in the same run. Reports per-page times as the
// ratios ours / mutool of their medians and 90th percentiles, over all pages, over the
// vector-only pages (paths, patterns, groups, soft masks; no text, images or shadings:
// `kvtool kinds`) and over the shaded pages (shadings and paths, no text or images), and the
// peak resident memory of each process beside mutool's (the files of the highest ratio; a
// file mutool fails to draw is listed apart, its peak being no render's). With --reps N
// (default 5) each tool runs N times per file, alternating, and each page counts with its
// mean time: mutool prints whole milliseconds, which only the mean of several runs resolves
// for pages of a millisecond or two.
//
// usage: bench_render [--dpi D] [--reps N] [--kvtool PATH] [--max-pages N] [--per-file]
//                     [--process [--cpus LIST]] (--corpus DIR [--sample N] | FILE...)
//
// --per-file: each file is one sample, its mean page time from the two tools' totals (for
// files of many copies of one small page, as bench/render-shading makes them).
//
// --sample N: of the corpus, N files of more than one page (under 8 MB) spread evenly over its
// manifest, the same files in every run.
//
// --process: what the reader waits for when a book opens: each file's first page (or pages
// 1 to --max-pages) in a process of its own, start to exit, beside `mutool draw` of the same
// pages, the two tools taking turns at going first; CPU time (user + system: steadier than
// wall time beside other work) and wall time, the median of --reps runs each, with the pages
// each process touched first (minor faults). The benchmark and its children keep to two cores
// (--cpus LIST, else the last two the benchmark was given), and the machine's load is printed
// beside the figures: wall time is only worth its name on a quiet machine. Reports the
// per-file ratios' median and 90th percentile, the peak memory ratios, and the ten files of
// the highest CPU and wall ratios with what their first page draws.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/support/CorpusManifest.h"

namespace {

struct PageTimes {
  std::vector<double> ours, peer;
};

double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// The machine's load over the last minute (/proc/loadavg), or -1 where it cannot be read.
double loadAverage() {
  double l = -1;
  if (FILE* f = fopen("/proc/loadavg", "r")) {
    if (fscanf(f, "%lf", &l) != 1) l = -1;
    fclose(f);
  }
  return l;
}

// Keeps this process and its children on the given cores ("6,7"); with none given, on the
// last two of the cores it may run on now. Answers the cores kept, "" when the mask is unchanged.
std::string pinCores(const std::string& list) {
  cpu_set_t now;
  if (sched_getaffinity(0, sizeof now, &now) != 0) return "";
  std::vector<int> cores;
  if (!list.empty()) {
    for (const char* p = list.c_str(); *p;) {
      cores.push_back(atoi(p));
      while (*p && *p != ',') ++p;
      if (*p == ',') ++p;
    }
  } else {
    for (int c = CPU_SETSIZE - 1; c >= 0 && cores.size() < 2; --c)
      if (CPU_ISSET(c, &now)) cores.insert(cores.begin(), c);
  }
  cpu_set_t want;
  CPU_ZERO(&want);
  std::string named;
  for (int c : cores) {
    if (c < 0 || c >= CPU_SETSIZE) continue;
    CPU_SET(c, &want);
    named += (named.empty() ? "" : ",") + std::to_string(c);
  }
  if (named.empty() || sched_setaffinity(0, sizeof want, &want) != 0) return "";
  return named;
}

// --process: see the top of the file.
int processRuns(const std::vector<std::string>& files, const std::string& kvtool, int dpi, int maxPages,
                int reps, const std::string& cores) {
  std::string res = std::to_string(dpi);
  std::string pages = "1-" + std::to_string(maxPages > 0 ? maxPages : 1);
  struct FileResult {
    std::string file, kinds;
    double cpuRatio, wallRatio, oursCpu, peerCpu, oursWall, peerWall;
    long oursRss, peerRss, oursFaults, peerFaults;
  };
  std::vector<FileResult> results;
  std::vector<double> cpuRatios, wallRatios, rssRatios;
  int failed = 0, peerFailed = 0;
  const double loadAtStart = loadAverage();
  double loadHighest = loadAtStart;
  printf("cores %s, load %.2f at the start\n", cores.empty() ? "(as given)" : cores.c_str(), loadAtStart);
  for (const std::string& file : files) {
    std::vector<double> oc, pc, ow, pw;
    long orss = 0, prss = 0, ofl = 0, pfl = 0;
    bool ok = true, peerOk = true;
    const std::vector<std::string> oursArgs = {kvtool,    "render", file,        "--dpi", res,
                                               "--pages", pages,    "--threads", "1"};
    const std::vector<std::string> peerArgs = {"mutool", "draw", "-q", "-r", res, file, pages};
    for (int r = 0; r < reps && ok && peerOk; ++r) {
      // The tools take turns at going first, so that neither always finds the file's pages
      // and the machine as the other left them.
      Child o, m;
      double ot = 0, mt = 0;
      for (int turn = 0; turn < 2; ++turn) {
        bool oursNow = (turn == 0) == (r % 2 == 0);
        double t0 = now();
        Child c = runChild(oursNow ? oursArgs : peerArgs);
        double t = now() - t0;
        if (oursNow) {
          o = std::move(c);
          ot = t;
        } else {
          m = std::move(c);
          mt = t;
        }
      }
      ok = o.status == 0;
      peerOk = m.status == 0;
      oc.push_back(o.cpuSeconds);
      pc.push_back(m.cpuSeconds);
      ow.push_back(ot);
      pw.push_back(mt);
      orss = std::max(orss, o.maxRssKb);
      prss = std::max(prss, m.maxRssKb);
      ofl = std::max(ofl, o.minorFaults);
      pfl = std::max(pfl, m.minorFaults);
    }
    loadHighest = std::max(loadHighest, loadAverage());
    if (!ok) {
      ++failed;
      fprintf(stderr, "bench_render: kvtool failed on %s\n", file.c_str());
      continue;
    }
    // A page the peer cannot draw is no comparison (it stops early, and cheaply).
    if (!peerOk) {
      ++peerFailed;
      fprintf(stderr, "bench_render: mutool failed on %s (not compared)\n", file.c_str());
      continue;
    }
    // Below a millisecond of CPU the clock's tick decides; such runs count as a millisecond.
    double o = std::max(median(oc), 1e-3), m = std::max(median(pc), 1e-3);
    double owm = median(ow), pwm = std::max(median(pw), 1e-4);
    FileResult fr{file, "", o / m, owm / pwm, o, m, owm, pwm, orss, prss, ofl, pfl};
    Child kinds = runChild({kvtool, "kinds", file, "--pages", "1-1"});
    size_t at = kinds.output.find("page 1:");
    if (at != std::string::npos) fr.kinds = kinds.output.substr(at + 8, kinds.output.find('\n', at) - at - 8);
    printf(
        "%s: cpu %.1f ms / %.1f ms = %.2f, wall %.1f ms / %.1f ms = %.2f, peak %ld KB / %ld KB, "
        "faults %ld / %ld\n",
        file.c_str(), o * 1000, m * 1000, fr.cpuRatio, owm * 1000, pwm * 1000, fr.wallRatio, orss, prss, ofl,
        pfl);
    fflush(stdout);
    cpuRatios.push_back(fr.cpuRatio);
    wallRatios.push_back(fr.wallRatio);
    if (prss > 0) rssRatios.push_back((double)orss / prss);
    results.push_back(fr);
  }
  const double loadAtEnd = loadAverage();
  loadHighest = std::max(loadHighest, loadAtEnd);
  printf(
      "\nwhole process, pages %s at %d dpi, %zu files, ours / mutool (median of %d runs each, tools "
      "alternating), cores %s:\n",
      pages.c_str(), dpi, results.size(), reps, cores.empty() ? "(as given)" : cores.c_str());
  printf("load       %.2f at the start, %.2f at the end, %.2f the highest between files\n", loadAtStart,
         loadAtEnd, loadHighest);
  printf("CPU time   median %5.2f   p90 %5.2f\n", percentile(cpuRatios, 0.5), percentile(cpuRatios, 0.9));
  printf("wall time  median %5.2f   p90 %5.2f\n", percentile(wallRatios, 0.5), percentile(wallRatios, 0.9));
  double worstRss = 0;
  std::string worstRssFile;
  for (const FileResult& r : results) {
    if (r.peerRss > 0 && (double)r.oursRss / r.peerRss > worstRss) {
      worstRss = (double)r.oursRss / r.peerRss;
      worstRssFile = r.file;
    }
  }
  printf("peak memory: median of file ratios %5.2f, largest %5.2f (%s)\n", percentile(rssRatios, 0.5),
         worstRss, worstRssFile.c_str());
  auto listHighest = [&results](const char* what, double FileResult::*ratio, double FileResult::*ours,
                                double FileResult::*peer) {
    std::sort(results.begin(), results.end(),
              [ratio](const FileResult& a, const FileResult& b) { return a.*ratio > b.*ratio; });
    printf("\nthe ten highest %s ratios:\n", what);
    for (size_t i = 0; i < results.size() && i < 10; ++i) {
      const FileResult& r = results[i];
      printf("%5.2f  %7.1f ms / %7.1f ms  faults %6ld / %6ld  %s  [%s]\n", r.*ratio, r.*ours * 1000,
             r.*peer * 1000, r.oursFaults, r.peerFaults, r.file.substr(r.file.rfind('/') + 1).c_str(),
             r.kinds.c_str());
    }
  };
  listHighest("CPU", &FileResult::cpuRatio, &FileResult::oursCpu, &FileResult::peerCpu);
  listHighest("wall", &FileResult::wallRatio, &FileResult::oursWall, &FileResult::peerWall);
  size_t above =
      std::count_if(results.begin(), results.end(), [](const FileResult& r) { return r.cpuRatio > 1.1; });
  printf("\nfiles above 1.1 in CPU time: %zu of %zu\n", above, results.size());
  if (failed) printf("%d files failed in kvtool\n", failed);
  if (peerFailed) printf("%d files failed in mutool (not compared)\n", peerFailed);
  return 0;
}

void report(const char* what, const PageTimes& t) {
  if (t.ours.empty()) {
    printf("%-16s no pages\n", what);
    return;
  }
  double m1 = percentile(t.ours, 0.5), m2 = percentile(t.peer, 0.5);
  double p1 = percentile(t.ours, 0.9), p2 = percentile(t.peer, 0.9);
  printf("%-16s %6zu pages  median %8.2f ms / %8.2f ms = %5.2f   p90 %8.2f ms / %8.2f ms = %5.2f\n", what,
         t.ours.size(), m1, m2, m2 > 0 ? m1 / m2 : 0, p1, p2, p2 > 0 ? p1 / p2 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  int dpi = 150, maxPages = 0, reps = 5, sample = 0;
  bool perFile = false, process = false;
  std::string kvtool = selfDir() + "/../tools/kvtool/kvtool", corpus, cpus;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dpi" && i + 1 < argc) {
      dpi = atoi(argv[++i]);
    } else if (a == "--kvtool" && i + 1 < argc) {
      kvtool = argv[++i];
    } else if (a == "--per-file") {
      perFile = true;
    } else if (a == "--process") {
      process = true;
    } else if (a == "--reps" && i + 1 < argc) {
      reps = std::max(1, atoi(argv[++i]));
    } else if (a == "--max-pages" && i + 1 < argc) {
      maxPages = atoi(argv[++i]);
    } else if (a == "--sample" && i + 1 < argc) {
      sample = std::max(1, atoi(argv[++i]));
    } else if (a == "--cpus" && i + 1 < argc) {
      cpus = argv[++i];
    } else if (a == "--corpus" && i + 1 < argc) {
      corpus = argv[++i];
    } else {
      files.push_back(a);
    }
  }
  if (!corpus.empty()) {
    // --sample N: N files of more than one page spread evenly over the manifest (unencrypted,
    // under 8 MB), the same N files in every run of the same corpus.
    std::vector<CorpusEntry> rows;
    for (const CorpusEntry& e : readCorpusManifest(corpus))
      if (!e.isEncrypted() && (!sample || (e.pages > 1 && e.bytes < (8LL << 20)))) rows.push_back(e);
    size_t step = sample && rows.size() > (size_t)sample ? rows.size() / sample : 1;
    for (size_t i = 0; i < rows.size() && (!sample || files.size() < (size_t)sample); i += step)
      files.push_back(corpus + "/" + rows[i].file);
  }
  if (files.empty()) {
    fprintf(stderr,
            "usage: bench_render [--dpi D] [--reps N] [--kvtool PATH] [--max-pages N] [--per-file] "
            "[--process [--cpus LIST]] (--corpus DIR [--sample N] | FILE...)\n");
    return 2;
  }
  if (process) return processRuns(files, kvtool, dpi, maxPages, reps, pinCores(cpus));
  std::string res = std::to_string(dpi);
  PageTimes all, vector, shaded;
  std::vector<double> rssRatios;
  // Each file's peak ratio; a file mutool could not draw (exit status not 0) holds only its
  // start-up and whatever it read before it gave up, so it is kept apart.
  std::vector<std::pair<double, std::string>> rssFiles, rssPeerFailed;
  std::vector<std::pair<double, std::string>> fileRatios;  // the pages' summed times, ours / mutool
  long maxOurs = 0, maxPeer = 0, vectorMaxOurs = 0, vectorMaxPeer = 0;
  int failedFiles = 0;
  for (const std::string& file : files) {
    std::vector<std::string> range;
    std::string pages;
    if (maxPages > 0) pages = "1-" + std::to_string(maxPages);
    // What each page draws (not timed).
    std::vector<std::string> kindsArgs = {kvtool, "kinds", file};
    if (!pages.empty()) kindsArgs.insert(kindsArgs.end(), {"--pages", pages});
    Child kinds = runChild(kindsArgs);
    std::map<int, bool> isVector, isShaded;
    for (size_t at = 0; (at = kinds.output.find("page ", at)) != std::string::npos; ++at) {
      int p = atoi(kinds.output.c_str() + at + 5);
      size_t eol = kinds.output.find('\n', at);
      std::string line = kinds.output.substr(at, eol - at);
      isVector[p] = line.size() > 7 && line.compare(line.size() - 7, 7, " vector") == 0;
      isShaded[p] = line.size() > 7 && line.compare(line.size() - 7, 7, " shaded") == 0;
    }

    std::vector<std::string> oursArgs = {kvtool, "render", file, "--dpi", res};
    if (!pages.empty()) oursArgs.insert(oursArgs.end(), {"--pages", pages});
    std::map<int, double> oursMs, peerMs;
    // --per-file: the mean page time of each run's totals ("total: N pages, X ms"; "total Xms
    // ... / N pages"), in page 1's place.
    double oursFileMs = 0, peerFileMs = 0;
    bool totalsRead = true;
    Child ours, peer;
    // The mean of the repetitions for each page; the largest peak of each tool.
    auto keep = [reps](std::map<int, double>& m, int p, double ms) { m[p] += ms / reps; };
    for (int r = 0; r < reps; ++r) {
      Child o = runChild(oursArgs);
      std::vector<std::string> peerArgs = {"mutool", "draw", "-q", "-s", "t", "-r", res, file};
      if (!pages.empty()) peerArgs.push_back(pages);
      Child m = runChild(peerArgs);
      for (size_t at = 0; (at = o.output.find("page ", at)) != std::string::npos; ++at) {
        int p = 0, w = 0, h = 0;
        double ms = 0;
        if (sscanf(o.output.c_str() + at, "page %d: %d x %d, %lf ms", &p, &w, &h, &ms) == 4)
          keep(oursMs, p, ms);
      }
      // mutool: "page FILE N Tms", the file name may hold spaces.
      for (size_t at = 0; (at = m.output.find("page ", at)) != std::string::npos; ++at) {
        size_t eol = m.output.find('\n', at);
        std::string line = m.output.substr(at, eol - at);
        if (line.size() < 3 || line.compare(line.size() - 2, 2, "ms") != 0) continue;
        size_t sp2 = line.rfind(' ');
        size_t sp1 = line.rfind(' ', sp2 - 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) continue;
        keep(peerMs, atoi(line.c_str() + sp1 + 1), atof(line.c_str() + sp2 + 1));
      }
      if (perFile) {
        double ot = 0, mt = 0;
        int op = 0, mp = 0;
        size_t at = o.output.rfind("total: ");
        if (at != std::string::npos) sscanf(o.output.c_str() + at, "total: %d pages, %lf ms", &op, &ot);
        at = m.output.rfind("total ");
        if (at != std::string::npos && sscanf(m.output.c_str() + at, "total %lfms", &mt) == 1) {
          size_t slash = m.output.find("/ ", at);
          if (slash != std::string::npos) mp = atoi(m.output.c_str() + slash + 2);
        }
        if (op > 0 && mp > 0) {
          oursFileMs += ot / op / reps;
          peerFileMs += mt / mp / reps;
        } else {
          totalsRead = false;
        }
      }
      // The last run's output and status stand for the file; the peaks are the largest.
      ours.output.swap(o.output);
      peer.output.swap(m.output);
      ours.status = o.status;
      peer.status = m.status;
      ours.maxRssKb = std::max(ours.maxRssKb, o.maxRssKb);
      peer.maxRssKb = std::max(peer.maxRssKb, m.maxRssKb);
    }
    if (perFile) {
      bool vectorFile = !isVector.empty(), shadedFile = !isShaded.empty();
      for (auto& [p, v] : isVector) vectorFile = vectorFile && v;
      for (auto& [p, v] : isShaded) shadedFile = shadedFile && v;
      oursMs.clear();
      peerMs.clear();
      isVector.clear();
      isShaded.clear();
      if (totalsRead) {
        oursMs[1] = oursFileMs;
        peerMs[1] = peerFileMs;
        isVector[1] = vectorFile;
        isShaded[1] = shadedFile;
      }
    }
    if (ours.status != 0 || oursMs.empty()) {
      ++failedFiles;
      fprintf(stderr, "bench_render: kvtool failed on %s (status %d)\n", file.c_str(), ours.status);
    }
    bool anyVector = false;
    for (auto& [p, ms] : oursMs) {
      auto it = peerMs.find(p);
      if (it == peerMs.end()) continue;
      all.ours.push_back(ms);
      all.peer.push_back(it->second);
      if (isVector[p]) {
        vector.ours.push_back(ms);
        vector.peer.push_back(it->second);
        anyVector = true;
      }
      if (isShaded[p]) {
        shaded.ours.push_back(ms);
        shaded.peer.push_back(it->second);
      }
    }
    maxOurs = std::max(maxOurs, ours.maxRssKb);
    maxPeer = std::max(maxPeer, peer.maxRssKb);
    if (anyVector) {
      vectorMaxOurs = std::max(vectorMaxOurs, ours.maxRssKb);
      vectorMaxPeer = std::max(vectorMaxPeer, peer.maxRssKb);
    }
    if (peer.maxRssKb > 0) {
      const double ratio = (double)ours.maxRssKb / peer.maxRssKb;
      rssRatios.push_back(ratio);
      (peer.status == 0 ? rssFiles : rssPeerFailed).push_back({ratio, file});
    }
    double oursTotal = 0, peerTotal = 0;
    for (auto& [p, ms] : oursMs) {
      auto it = peerMs.find(p);
      if (it == peerMs.end()) continue;
      oursTotal += ms;
      peerTotal += it->second;
    }
    if (peerTotal > 0) fileRatios.push_back({oursTotal / peerTotal, file});
    printf(
        "%s: %zu pages, ours %.1f ms, mutool %.1f ms, peak %ld KB / %ld KB\n", file.c_str(), oursMs.size(),
        [&] {
          double s = 0;
          for (auto& e : oursMs) s += e.second;
          return s;
        }(),
        [&] {
          double s = 0;
          for (auto& e : peerMs) s += e.second;
          return s;
        }(),
        ours.maxRssKb, peer.maxRssKb);
    fflush(stdout);
  }
  printf("\nper-page time at %d dpi, ours / mutool:\n", dpi);
  report("all pages", all);
  report("vector pages", vector);
  report("shaded pages", shaded);
  std::sort(fileRatios.rbegin(), fileRatios.rend());
  printf("\nfiles of the highest page-time ratio (summed over their pages):\n");
  for (size_t i = 0; i < fileRatios.size() && i < 10; ++i)
    printf("%5.2f  %s\n", fileRatios[i].first, fileRatios[i].second.c_str());
  printf("\npeak resident memory per file, ours / mutool:\n");
  printf("largest, all files      %8ld KB / %8ld KB = %5.2f\n", maxOurs, maxPeer,
         maxPeer ? (double)maxOurs / maxPeer : 0);
  printf("largest, vector files   %8ld KB / %8ld KB = %5.2f\n", vectorMaxOurs, vectorMaxPeer,
         vectorMaxPeer ? (double)vectorMaxOurs / vectorMaxPeer : 0);
  printf("median of file ratios   %5.2f   p90 %5.2f\n", percentile(rssRatios, 0.5),
         percentile(rssRatios, 0.9));
  std::sort(rssFiles.rbegin(), rssFiles.rend());
  std::sort(rssPeerFailed.rbegin(), rssPeerFailed.rend());
  printf("files above 1           %zu of %zu that mutool drew\n",
         (size_t)std::count_if(rssFiles.begin(), rssFiles.end(), [](const auto& f) { return f.first > 1; }),
         rssFiles.size());
  printf("highest file ratios:\n");
  for (size_t i = 0; i < rssFiles.size() && i < 10; ++i)
    printf("%5.2f  %s\n", rssFiles[i].first, rssFiles[i].second.c_str());
  if (!rssPeerFailed.empty()) {
    printf("files mutool failed to draw (its peak is no render's):\n");
    for (const auto& f : rssPeerFailed) printf("%5.2f  %s\n", f.first, f.second.c_str());
  }
  if (failedFiles) printf("%d files failed in kvtool\n", failedFiles);
  return 0;
}

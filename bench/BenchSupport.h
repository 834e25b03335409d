#pragma once
// Shared by the benchmarks: the wall clock they time with, the files they generate written
// where temporary files go, and the folder they run from.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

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

// One child process run to its end: what it wrote, its peak resident memory and its status.
struct Child {
  std::string output;  // stdout and stderr together
  long maxRssKb = 0;
  int status = -1;
  double cpuSeconds = 0;  // user and system time of the process
  long minorFaults = 0;   // pages the process touched first (minor page faults)
};

// Runs argv to its end with both output streams captured.
inline Child runChild(const std::vector<std::string>& args) {
  Child c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[65536];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) c.output.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) == pid) {
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.maxRssKb = usage.ru_maxrss;
    c.minorFaults = usage.ru_minflt;
    c.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  return c;
}

inline double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  double pos = q * (v.size() - 1);
  size_t i = (size_t)pos;
  double f = pos - i;
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

// One child process timed: its wall time, peak resident memory and whether it succeeded.
struct Run {
  double seconds = 0;
  long rssKb = 0;
  bool ok = false;
};

inline Run timed(const std::vector<std::string>& args) {
  Run r;
  double t0 = now();
  Child c = runChild(args);
  r.seconds = now() - t0;
  r.rssKb = c.maxRssKb;
  // qpdf answers 3 when it only warned.
  r.ok = c.status == 0 || (args[0] == "qpdf" && c.status == 3);
  return r;
}

// The best of reps runs of our side (a function that does the work and gives its count) and of
// a mutool script run on the same input: seconds each, mutool's -1 when it failed.
struct BestOfBoth {
  double ours = 1e30;
  double mutool = 1e30;
  int count = 0;  // what our side gave on its last run
  double ratio() const { return mutool > 0 ? ours / mutool : -1.0; }
};

template <class Ours>
BestOfBoth bestAgainstMutoolRun(int reps, Ours ours, const std::string& script, const std::string& input,
                                const std::string& output) {
  BestOfBoth best;
  for (int r = 0; r < reps; ++r) {
    double t0 = now();
    best.count = ours();
    best.ours = std::min(best.ours, now() - t0);
    t0 = now();
    Child c = runChild({"mutool", "run", script, input, output});
    const double t = now() - t0;
    if (c.status != 0) {
      fprintf(stderr, "mutool run failed: %s\n", c.output.c_str());
      best.mutool = -1;
      break;
    }
    best.mutool = std::min(best.mutool, t);
  }
  return best;
}

// Writes a generated PDF file of plain objects straight to disk (files of a gigabyte are never
// held in memory): each object is begun with object(), which notes its offset; finish() writes
// the cross-reference table and the trailer and closes the file.
class GeneratedPdf {
public:
  explicit GeneratedPdf(const std::string& path) : f_(fopen(path.c_str(), "wb")) { put("%PDF-1.7\n"); }
  ~GeneratedPdf() {
    if (f_) fclose(f_);
  }
  bool ok() const { return f_ != nullptr; }
  void put(const std::string& text) { write(text.data(), text.size()); }
  void write(const void* data, size_t size) {
    if (f_) fwrite(data, 1, size, f_);
    at_ += (long long)size;
  }
  void object(const std::string& text) {
    offsets_.push_back(at_);
    put(text);
  }
  bool finish() {
    if (!f_) return false;
    long long xref = at_;
    put("xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f\r\n");
    for (long long o : offsets_) {
      char line[32];
      snprintf(line, sizeof line, "%010lld 00000 n\r\n", o);
      put(line);
    }
    put("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
    bool written = !ferror(f_);
    written = fclose(f_) == 0 && written;
    f_ = nullptr;
    return written;
  }

private:
  FILE* f_;
  long long at_ = 0;
  std::vector<long long> offsets_;
};

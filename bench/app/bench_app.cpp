// bench_app (windows build, under Wine; bench/app/run.py runs it beside mutool): Kaviro.exe's
// start-up. For each run: the time from starting the process to the first captured frame
// (polled every 10 ms) in which its main window is painted; the working set 5 s after the last
// frame that changed; its CPU time over the 10 s after that (idle means idle).
//   bench_app.exe [--exe PROGRAM] [--alternate] [FILE] [RUNS] [FRAMES_DIR]
// --exe starts PROGRAM of this folder in Kaviro.exe's place (bench_bare_window.exe: what Wine
// itself costs to start a process and show a painted window).
// Without FILE the frame counted is the empty window in the viewer's grey. With FRAMES_DIR every
// captured screen that differs from the one before is kept there as run<N>-<microseconds>.bmp
// (written once the run is over, so the polling is not slowed): the runner finds the first one
// that shows page 1 as mutool draws it (the page check of the page-screen tests).
// With --alternate, RUNS starts without a file and RUNS with FILE take turns, one of each; the
// lines of the runs without a file begin with "empty ".
//
//   bench_app.exe --skin EMPTY_FOLDER [RUNS]
// The skin's share of start-up: after one start not counted, RUNS rounds of three starts without a
// file (their order turning by one each round), to the empty window:
// with the shipped skin on a start that copies nothing, with "/dirskin:EMPTY_FOLDER" (an empty
// skin folder), and with the per-user skin folder emptied first (the first start's copy). Prints
// each series' median and the shares the skin and the copy add to the start without a skin.
//
// With KAVIRO_STARTUP_TRACE naming a file, each run's viewer writes its start-up marks to that
// name with ".run<N>" added (with --skin, ".skin", ".noskin" or ".copy" before it; see
// shell/StartupTrace.h), and each mark is printed as
// "<series> run <N> mark <ms from CreateProcess> <processor ms of the viewer> <text>" once the
// run is over.
//
//   bench_app.exe --read-through FILE STEPS FRAMES_DIR
// Reading through: FILE in one column at fit width, scrolled down by one client height
// (SB_PAGEDOWN) STEPS times; each step waits until the view's pixels have held still for
// kQuietSeconds and counts the time to their last change. Prints the steps' total, median and
// 90th percentile, the view's size, the viewer's processor time over the steps (work done
// while the screen held still counts there too), the working set and GDI objects before,
// during and after;
// keeps the whole screen after every 50th step and the last as read-<step>.bmp.
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Found {
  DWORD pid;
  HWND window;
};

BOOL CALLBACK findFrame(HWND hwnd, LPARAM data) {
  auto* f = reinterpret_cast<Found*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (pid == f->pid && IsWindowVisible(hwnd) &&
      (lstrcmpW(cls, L"KaviroMainFrame") == 0 || lstrcmpW(cls, L"KaviroBareWindow") == 0)) {
    f->window = hwnd;
    return FALSE;
  }
  return TRUE;
}

double seconds(FILETIME t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
}

// What the system answers for the process. Under Wine this was five to six times the processor
// time Linux counts for the same process (/proc/PID/stat, perf): compare builds' processor time
// with cpu_compare.sh, which measures from the Linux side.
double cpuSeconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(process, &created, &exited, &kernel, &user);
  return seconds(kernel) + seconds(user);
}

// The whole screen, read into one reused bitmap.
class ScreenGrabber {
public:
  ScreenGrabber() : ScreenGrabber(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}) {}
  explicit ScreenGrabber(const RECT& area) {
    left = area.left;
    top = area.top;
    width_ = area.right - area.left;
    height_ = area.bottom - area.top;
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, height_, 1, 32, BI_RGB};
    bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(memory, bitmap);
  }
  ~ScreenGrabber() {
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  const unsigned char* grab() {
    BitBlt(memory, 0, 0, width_, height_, screen, left, top, SRCCOPY);
    GdiFlush();
    return static_cast<const unsigned char*>(bits);
  }
  size_t bytes() const { return size_t(width_) * height_ * 4; }
  int width() const { return width_; }
  int height() const { return height_; }
  void save(const std::wstring& path, const std::vector<unsigned char>& pixels) const {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return;
    const DWORD offset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    BITMAPFILEHEADER file = {0x4D42, DWORD(offset + pixels.size()), 0, 0, offset};
    fwrite(&file, sizeof file, 1, f);
    fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f);
    fwrite(pixels.data(), pixels.size(), 1, f);
    fclose(f);
  }

private:
  int left, top, width_, height_;
  HDC screen, memory;
  BITMAPINFO info = {};
  HBITMAP bitmap;
  HGDIOBJ old;
  void* bits = nullptr;
};

struct Frame {
  double at;
  std::vector<unsigned char> pixels;
};

class Clock {
public:
  Clock() {
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
  }
  double now() const {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart - start.QuadPart) / frequency.QuadPart;
  }

private:
  LARGE_INTEGER frequency, start;
};

// The main view: the frame's visible child with a vertical scroll bar and the largest client area.
struct ViewSearch {
  HWND best = nullptr;
  long long area = 0;
};

BOOL CALLBACK findView(HWND hwnd, LPARAM data) {
  auto* s = reinterpret_cast<ViewSearch*>(data);
  if (!IsWindowVisible(hwnd) || !(GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL)) return TRUE;
  RECT r;
  if (!GetClientRect(hwnd, &r)) return TRUE;
  const long long area = (long long)r.right * r.bottom;
  if (area > s->area) {
    s->best = hwnd;
    s->area = area;
  }
  return TRUE;
}

// Polls the grabber until its pixels have held still for `quiet` seconds (at most `limit`
// seconds); answers the time of the last change, or a negative number when nothing changed
// from `held` (which then holds the last pixels).
double settle(ScreenGrabber& grabber, std::vector<unsigned char>& held, const Clock& clock, double quiet,
              double limit) {
  const double begun = clock.now();
  double lastChange = -1;
  for (;;) {
    const unsigned char* pixels = grabber.grab();
    const double at = clock.now();
    if (memcmp(held.data(), pixels, grabber.bytes()) != 0) {
      held.assign(pixels, pixels + grabber.bytes());
      lastChange = at;
    }
    const double since = lastChange >= 0 ? lastChange : begun;
    if (at - since >= quiet || at - begun >= limit) return lastChange;
    Sleep(2);
  }
}

struct ProcessFigures {
  double workingSetMB;
  DWORD gdiObjects;
};

ProcessFigures figures(HANDLE process) {
  PROCESS_MEMORY_COUNTERS memory = {sizeof(memory)};
  GetProcessMemoryInfo(process, &memory, sizeof(memory));
  return {memory.WorkingSetSize / 1048576.0, GetGuiResources(process, GR_GDIOBJECTS)};
}

// Longer than the view's settle timer (0.5 s), whose full-quality paint may still change pixels.
constexpr double kQuietSeconds = 0.6;
// The view's layout command "Single Page Continuous": one column, fitted to the width.
constexpr WPARAM kOneColumnCommand = 32859;

int readThrough(const std::wstring& exe, const std::wstring& file, int steps, const std::wstring& framesDir) {
  std::wstring line = L"\"" + exe + L"\" \"" + file + L"\"";
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    fprintf(stderr, "cannot start Kaviro.exe\n");
    return 1;
  }
  Clock clock;
  Found f{pi.dwProcessId, nullptr};
  for (int i = 0; i < 9000 && !f.window; ++i) {
    EnumWindows(findFrame, reinterpret_cast<LPARAM>(&f));
    if (!f.window) Sleep(10);
  }
  int rc = 1;
  if (!f.window) {
    fprintf(stderr, "Kaviro.exe showed no main window\n");
  } else {
    ScreenGrabber screen;
    std::vector<unsigned char> still(screen.bytes());
    settle(screen, still, clock, 2.0, 60.0);
    PostMessageW(f.window, WM_COMMAND, kOneColumnCommand, 0);
    settle(screen, still, clock, 2.0, 60.0);
    ViewSearch search;
    EnumChildWindows(f.window, findView, reinterpret_cast<LPARAM>(&search));
    RECT area;
    if (!search.best || !GetClientRect(search.best, &area) || area.right <= 0 || area.bottom <= 0) {
      fprintf(stderr, "no view with a vertical scroll bar\n");
    } else {
      MapWindowPoints(search.best, nullptr, reinterpret_cast<POINT*>(&area), 2);
      ScreenGrabber view(area);
      const unsigned char* first = view.grab();
      std::vector<unsigned char> held(first, first + view.bytes());
      const ProcessFigures before = figures(pi.hProcess);
      double peak = before.workingSetMB;
      DWORD gdiLow = before.gdiObjects, gdiHigh = before.gdiObjects;
      std::vector<double> times;
      int moved = 0;
      const double cpuBefore = cpuSeconds(pi.hProcess);
      double cpuSteps = 0;
      for (int step = 1; step <= steps; ++step) {
        const double begun = clock.now();
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(search.best, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0, SMTO_NORMAL, 30000,
                            &answer);
        const double last = settle(view, held, clock, kQuietSeconds, 30.0);
        if (last < 0) break;  // the end of the document: the view no longer moves
        ++moved;
        times.push_back(last - begun);
        // Up to the end of the last step that moved: what the read-through cost the process,
        // the renders it made while the screen was still included.
        cpuSteps = cpuSeconds(pi.hProcess) - cpuBefore;
        const ProcessFigures now = figures(pi.hProcess);
        peak = std::max(peak, now.workingSetMB);
        gdiLow = std::min(gdiLow, now.gdiObjects);
        gdiHigh = std::max(gdiHigh, now.gdiObjects);
        if (!framesDir.empty() && (step % 50 == 0 || step == steps)) {
          const unsigned char* pixels = screen.grab();
          screen.save(framesDir + L"\\read-" + std::to_wstring(step) + L".bmp",
                      std::vector<unsigned char>(pixels, pixels + screen.bytes()));
        }
      }
      const ProcessFigures after = figures(pi.hProcess);
      std::vector<double> sorted = times;
      std::sort(sorted.begin(), sorted.end());
      double total = 0;
      for (double t : times) total += t;
      printf("view %ldx%ld at %ld,%ld\n", area.right - area.left, area.bottom - area.top, area.left,
             area.top);
      if (!sorted.empty())
        printf(
            "read-through: %d steps moved of %d, total %.3f s, step median %.1f ms, p90 %.1f ms, "
            "slowest %.1f ms\n",
            moved, steps, total, 1000 * sorted[sorted.size() / 2], 1000 * sorted[sorted.size() * 9 / 10],
            1000 * sorted.back());
      printf(
          "processor time of the viewer during the steps %.3f s (as the system reports it; see "
          "cpu_compare.sh)\n",
          cpuSteps);
      printf(
          "working set before %.1f MB, highest during %.1f MB, after %.1f MB; GDI objects before %lu, "
          "during %lu to %lu, after %lu\n",
          before.workingSetMB, peak, after.workingSetMB, before.gdiObjects, gdiLow, gdiHigh,
          after.gdiObjects);
      rc = moved > 0 ? 0 : 1;
    }
    PostMessageW(f.window, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  fflush(stdout);
  return rc;
}

// Prints the marks a run's viewer wrote (QueryPerformanceCounter readings, the machine's clock)
// as milliseconds since the run's CreateProcess.
void printMarks(int run, const std::wstring& path, LONGLONG start, const char* label) {
  FILE* f = _wfopen(path.c_str(), L"r");
  if (!f) return;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    long long at = 0, frequency = 0, cpu = 0;
    int used = 0;
    if (sscanf(line, "%lld %lld %lld %n", &at, &frequency, &cpu, &used) < 3 || frequency <= 0) continue;
    line[strcspn(line, "\r\n")] = '\0';
    printf("%srun %d mark %.1f %.1f %s\n", label, run, 1000.0 * double(at - start) / double(frequency),
           cpu / 1000.0, line + used);
  }
  fclose(f);
  _wremove(path.c_str());
}

// The centre pixel of the window in a grabbed screen (bottom-up rows, BGRA) is the viewer's grey.
bool paintedIn(const unsigned char* pixels, int width, int height, HWND w) {
  RECT r;
  if (!GetWindowRect(w, &r)) return false;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const unsigned char* p = pixels + (size_t(height - 1 - y) * width + x) * 4;
  return p[0] == 119 && p[1] == 119 && p[2] == 119;
}

struct Series {
  std::wstring file;       // empty: the viewer without a file
  std::wstring framesDir;  // empty: the run ends at the first screen with the window painted grey
  const char* label;       // put before every line of this series ("" or "empty ")
  std::vector<double> shown;
  int runs = 0;
  std::wstring arguments;      // put after the program's name
  bool emptyUserSkin = false;  // the per-user skin folder emptied before each start
};

// The per-user skin folder that the viewer fills from the skin beside it at start-up.
std::wstring UserSkinFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path))) return L"";
  return std::wstring(path) + L"\\TavroPlayer3.0.Dorvan\\Skin";
}

void EmptyFolder(const std::wstring& folder) {
  if (folder.empty()) return;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      DeleteFileW((folder + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// One start of the viewer (see the file's head); `first` measures the working set and idle CPU.
void runOnce(const std::wstring& exe, Series& s, ScreenGrabber& grabber, const wchar_t* traceBase,
             bool first) {
  const int run = ++s.runs;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::wstring tracePath;
  if (traceBase) {
    tracePath = std::wstring(traceBase) + L".run" + std::to_wstring(run) + (s.file.empty() ? L"e" : L"");
    _wremove(tracePath.c_str());
    SetEnvironmentVariableW(L"KAVIRO_STARTUP_TRACE", tracePath.c_str());
  }
  std::wstring line = L"\"" + exe + L"\"";
  if (!s.arguments.empty()) line += L" " + s.arguments;
  if (!s.file.empty()) line += L" \"" + s.file + L"\"";
  if (s.emptyUserSkin) EmptyFolder(UserSkinFolder());
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    fprintf(stderr, "cannot start %ls\n", exe.c_str());
    exit(1);
  }
  auto elapsedNow = [&] {
    QueryPerformanceCounter(&now);
    return double(now.QuadPart - start.QuadPart) / frequency.QuadPart;
  };
  Found f{pi.dwProcessId, nullptr};
  double elapsed = -1, lastChange = 0;
  std::vector<Frame> frames;
  // Up to 90 s; with frames kept, until the screen has held still for 3 s after the window came.
  // Both series read the whole screen on every poll and take the time right after the read, so
  // that the viewer shares the processors and Wine's server with the same polling in both.
  for (int i = 0; i < 9000; ++i) {
    if (!f.window) EnumWindows(findFrame, reinterpret_cast<LPARAM>(&f));
    const unsigned char* pixels = grabber.grab();
    const double at = elapsedNow();
    if (!s.framesDir.empty()) {
      if (frames.empty() || memcmp(frames.back().pixels.data(), pixels, grabber.bytes()) != 0) {
        // Sixty frames at most: a start-up that keeps changing the screen is cut there.
        if (frames.size() < 60)
          frames.push_back({at, std::vector<unsigned char>(pixels, pixels + grabber.bytes())});
        lastChange = at;
      }
      if (f.window && at - lastChange > 3.0) break;
    } else if (f.window && paintedIn(pixels, grabber.width(), grabber.height(), f.window)) {
      elapsed = lastChange = at;
      break;
    }
    Sleep(10);
  }
  if (first) {
    const double wait = 5.0 - (elapsedNow() - lastChange);
    if (wait > 0) Sleep(DWORD(wait * 1000));
    PROCESS_MEMORY_COUNTERS memory = {sizeof(memory)};
    GetProcessMemoryInfo(pi.hProcess, &memory, sizeof(memory));
    const double before = cpuSeconds(pi.hProcess);
    Sleep(10000);
    printf("%sworking set 5 s after the last change: %.1f MB; CPU over the next 10 s: %.3f s\n", s.label,
           memory.WorkingSetSize / 1048576.0, cpuSeconds(pi.hProcess) - before);
  }
  if (f.window) PostMessageW(f.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (const Frame& frame : frames) {
    std::wstring micro = std::to_wstring(static_cast<long long>(frame.at * 1e6));
    micro.insert(0, micro.size() < 9 ? 9 - micro.size() : 0, L'0');
    grabber.save(s.framesDir + L"\\run" + std::to_wstring(run) + L"-" + micro + L".bmp", frame.pixels);
  }
  if (s.framesDir.empty())
    printf("%srun %d: start to painted window %.3f s\n", s.label, run, elapsed);
  else
    printf("%srun %d: %u frames kept\n", s.label, run, static_cast<unsigned>(frames.size()));
  if (traceBase) printMarks(run, tracePath, start.QuadPart, s.label);
  s.shown.push_back(elapsed);
  fflush(stdout);
  // Wine's server, the desktop process and the X server tear the closed viewer's windows down
  // after it has ended; a start at once shares the processors with that work (a start right
  // after an ended one took up to 1.5 times as long as one a second later). Every run starts
  // after the same pause, with a file or without.
  Sleep(1500);
}

void printMedian(const Series& s) {
  if (!s.framesDir.empty() || s.shown.empty()) return;
  std::vector<double> shown = s.shown;
  std::sort(shown.begin(), shown.end());
  printf("%smedian start to painted window (%ls): %.3f s\n", s.label,
         s.file.empty() ? L"no file" : s.file.c_str(), shown[shown.size() / 2]);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe = self;
  const std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/") + 1);
  exe = folder + L"..\\..\\app\\Kaviro.exe";
  if (argc > 2 && std::wstring(argv[1]) == L"--exe") {
    // Another program of this folder in the viewer's place (the bare window programs).
    exe = folder + argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc > 2 && std::wstring(argv[1]) == L"--skin") {
    // The skin's share of start-up: with the shipped skin (the per-user folder current, nothing
    // copied), with an empty skin folder ("/dirskin:" naming it), and the first start's copy (the
    // per-user folder emptied before), one start of each in turn.
    const int runs = std::max(argc > 3 ? _wtoi(argv[3]) : 5, 1);
    const std::wstring empty = argv[2];
    CreateDirectoryW(empty.c_str(), nullptr);
    EmptyFolder(empty);
    ScreenGrabber grabber;
    Series skin{L"", L"", "skin "}, none{L"", L"", "noskin "}, copy{L"", L"", "copy "};
    none.arguments = L"/dirskin:\"" + empty + L"\"";
    copy.emptyUserSkin = true;
    // A start before the series, not counted (Wine's first start of a program loads more), then
    // the three kinds in an order that turns by one each round.
    Series warm{L"", L"", "warm-up "};
    runOnce(exe, warm, grabber, nullptr, false);
    // With KAVIRO_STARTUP_TRACE each series' marks go to files of their own.
    wchar_t traceBase[MAX_PATH] = {};
    const DWORD traceLength = GetEnvironmentVariableW(L"KAVIRO_STARTUP_TRACE", traceBase, MAX_PATH);
    const bool traced = traceLength > 0 && traceLength < MAX_PATH - 24;
    Series* kinds[] = {&none, &skin, &copy};
    const std::wstring traces[] = {std::wstring(traceBase) + L".noskin", std::wstring(traceBase) + L".skin",
                                   std::wstring(traceBase) + L".copy"};
    for (int run = 0; run < runs; ++run)
      for (int k = 0; k < 3; ++k) {
        const int kind = (run + k) % 3;
        runOnce(exe, *kinds[kind], grabber, traced ? traces[kind].c_str() : nullptr, false);
      }
    for (const Series* series : {&skin, &none, &copy}) printMedian(*series);
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    const double withSkin = median(skin.shown), without = median(none.shown), copied = median(copy.shown);
    printf(
        "the shipped skin adds %.1f %% to start-to-empty-window (target at most 5 %%); the first start's "
        "copy %.1f %%\n",
        (withSkin - without) / without * 100.0, (copied - without) / without * 100.0);
    // Paired, start by start: each round's three starts ran back to back.
    std::vector<double> pairs;
    for (size_t i = 0; i < skin.shown.size() && i < none.shown.size(); ++i)
      pairs.push_back((skin.shown[i] - none.shown[i]) / none.shown[i] * 100.0);
    printf("paired by round: median %.1f %%\n", median(pairs));
    return 0;
  }
  if (argc > 3 && std::wstring(argv[1]) == L"--read-through")
    return readThrough(exe, argv[2], std::max(_wtoi(argv[3]), 1), argc > 4 ? argv[4] : L"");
  bool alternate = false;
  if (argc > 1 && std::wstring(argv[1]) == L"--alternate") {
    alternate = true;
    --argc;
    ++argv;
  }
  const std::wstring file = argc > 1 ? argv[1] : L"";
  const int runs = std::max(argc > 2 ? _wtoi(argv[2]) : 5, 1);
  const std::wstring framesDir = argc > 3 ? argv[3] : L"";
  ScreenGrabber grabber;
  wchar_t traceBase[MAX_PATH] = {};
  const DWORD traceLength = GetEnvironmentVariableW(L"KAVIRO_STARTUP_TRACE", traceBase, MAX_PATH);
  const wchar_t* trace = traceLength > 0 && traceLength < MAX_PATH - 16 ? traceBase : nullptr;
  Series withFile{file, framesDir, ""};
  if (!alternate) {
    for (int run = 0; run < runs; ++run) runOnce(exe, withFile, grabber, trace, run == 0);
    printMedian(withFile);
    return 0;
  }
  // Without the file and with it, one start of each in turn: whatever drifts on the machine
  // over the series (Wine's server, the caches, other work) falls on both alike.
  Series empty{L"", L"", "empty "};
  for (int run = 0; run < runs; ++run) {
    runOnce(exe, empty, grabber, trace, run == 0);
    runOnce(exe, withFile, grabber, trace, run == 0);
  }
  printMedian(empty);
  return 0;
}

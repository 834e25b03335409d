// bench_app (windows build, under Wine; bench/app/run.py runs it beside mutool): Kaviro.exe's
// start-up. For each run: the time from starting the process to the first captured frame
// (polled every 10 ms) in which its main window is painted; the working set 5 s after the last
// frame that changed; its CPU time over the 10 s after that (idle means idle).
//   bench_app.exe [FILE] [RUNS] [FRAMES_DIR]
// Without FILE the frame counted is the empty window in the viewer's grey. With FRAMES_DIR every
// captured screen that differs from the one before is kept there as run<N>-<microseconds>.bmp
// (written once the run is over, so the polling is not slowed): the runner finds the first one
// that shows page 1 as mutool draws it (the page check of the page-screen tests).
#include <windows.h>
#include <psapi.h>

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
  if (pid == f->pid && IsWindowVisible(hwnd) && lstrcmpW(cls, L"KaviroMainFrame") == 0) {
    f->window = hwnd;
    return FALSE;
  }
  return TRUE;
}

bool painted(HWND w) {
  RECT r;
  if (!GetWindowRect(w, &r)) return false;
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return c == RGB(119, 119, 119);
}

double seconds(FILETIME t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
}

double cpuSeconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(process, &created, &exited, &kernel, &user);
  return seconds(kernel) + seconds(user);
}

// The whole screen, read into one reused bitmap.
class ScreenGrabber {
public:
  ScreenGrabber() {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB};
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
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    return static_cast<const unsigned char*>(bits);
  }
  size_t bytes() const { return size_t(width) * height * 4; }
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
  int width, height;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe = self;
  exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"..\\..\\app\\Kaviro.exe";
  const std::wstring file = argc > 1 ? argv[1] : L"";
  const int runs = std::max(argc > 2 ? _wtoi(argv[2]) : 5, 1);
  const std::wstring framesDir = argc > 3 ? argv[3] : L"";
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ScreenGrabber grabber;
  std::vector<double> shown;
  for (int run = 0; run < runs; ++run) {
    std::wstring line = L"\"" + exe + L"\"";
    if (!file.empty()) line += L" \"" + file + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      fprintf(stderr, "cannot start Kaviro.exe\n");
      return 1;
    }
    auto elapsedNow = [&] {
      QueryPerformanceCounter(&now);
      return double(now.QuadPart - start.QuadPart) / frequency.QuadPart;
    };
    Found f{pi.dwProcessId, nullptr};
    double elapsed = -1, lastChange = 0;
    std::vector<Frame> frames;
    // Up to 90 s; with frames kept, until the screen has held still for 3 s after the window came.
    for (int i = 0; i < 9000; ++i) {
      if (!f.window) EnumWindows(findFrame, reinterpret_cast<LPARAM>(&f));
      if (!framesDir.empty()) {
        const unsigned char* pixels = grabber.grab();
        const double at = elapsedNow();
        if (frames.empty() || memcmp(frames.back().pixels.data(), pixels, grabber.bytes()) != 0) {
          // Sixty frames at most: a start-up that keeps changing the screen is cut there.
          if (frames.size() < 60) frames.push_back({at, std::vector<unsigned char>(pixels, pixels + grabber.bytes())});
          lastChange = at;
        }
        if (f.window && at - lastChange > 3.0) break;
      } else if (f.window && painted(f.window)) {
        elapsed = lastChange = elapsedNow();
        break;
      }
      Sleep(10);
    }
    if (run == 0) {
      const double wait = 5.0 - (elapsedNow() - lastChange);
      if (wait > 0) Sleep(DWORD(wait * 1000));
      PROCESS_MEMORY_COUNTERS memory = {sizeof(memory)};
      GetProcessMemoryInfo(pi.hProcess, &memory, sizeof(memory));
      const double before = cpuSeconds(pi.hProcess);
      Sleep(10000);
      printf("working set 5 s after the last change: %.1f MB; CPU over the next 10 s: %.3f s\n",
             memory.WorkingSetSize / 1048576.0, cpuSeconds(pi.hProcess) - before);
    }
    if (f.window) PostMessageW(f.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (const Frame& frame : frames) {
      std::wstring micro = std::to_wstring(static_cast<long long>(frame.at * 1e6));
      micro.insert(0, micro.size() < 9 ? 9 - micro.size() : 0, L'0');
      grabber.save(framesDir + L"\\run" + std::to_wstring(run + 1) + L"-" + micro + L".bmp", frame.pixels);
    }
    if (framesDir.empty()) printf("run %d: start to painted window %.3f s\n", run + 1, elapsed);
    else printf("run %d: %u frames kept\n", run + 1, static_cast<unsigned>(frames.size()));
    shown.push_back(elapsed);
    fflush(stdout);
  }
  if (framesDir.empty()) {
    std::sort(shown.begin(), shown.end());
    printf("median start to painted window (%ls): %.3f s\n", file.empty() ? L"no file" : file.c_str(),
           shown[shown.size() / 2]);
  }
  return 0;
}

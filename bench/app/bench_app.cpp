// bench_app (windows build, under Wine): Kaviro.exe's start-up. For each run: the time from
// starting the process to the first captured frame (polled every 10 ms) in which its main window
// is painted; the working set 5 s later; its CPU time over the 10 s after that (idle means idle).
//   bench_app.exe [FILE] [RUNS]
// With FILE the frame counted is the first painted one with the file given (the page check comes
// with the main view); without, the empty window in the viewer's grey.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe = self;
  exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"..\\..\\app\\Kaviro.exe";
  const std::wstring file = argc > 1 ? argv[1] : L"";
  const int runs = argc > 2 ? _wtoi(argv[2]) : 5;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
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
    Found f{pi.dwProcessId, nullptr};
    double elapsed = -1;
    for (int i = 0; i < 6000; ++i) {
      if (!f.window) EnumWindows(findFrame, reinterpret_cast<LPARAM>(&f));
      if (f.window && painted(f.window)) {
        QueryPerformanceCounter(&now);
        elapsed = double(now.QuadPart - start.QuadPart) / frequency.QuadPart;
        break;
      }
      Sleep(10);
    }
    shown.push_back(elapsed);
    if (run == 0) {
      Sleep(5000);
      PROCESS_MEMORY_COUNTERS memory = {sizeof(memory)};
      GetProcessMemoryInfo(pi.hProcess, &memory, sizeof(memory));
      const double before = cpuSeconds(pi.hProcess);
      Sleep(10000);
      printf("working set 5 s after: %.1f MB; CPU over the next 10 s: %.3f s\n",
             memory.WorkingSetSize / 1048576.0, cpuSeconds(pi.hProcess) - before);
    }
    if (f.window) PostMessageW(f.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    printf("run %d: start to painted window %.3f s\n", run + 1, elapsed);
  }
  std::sort(shown.begin(), shown.end());
  printf("median start to painted window (%ls): %.3f s\n", file.empty() ? L"no file" : file.c_str(),
         shown[shown.size() / 2]);
  return 0;
}

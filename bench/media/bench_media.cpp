// The media server under Wine, as its clients meet it (bench/media/run.sh makes the clip and runs
// this beside ffmpeg):
//   bench_media SERVER start RUNS [FLOOR]  start of Qiro_S.exe to its PING answer, each run a new
//                                          server (prints every run's ms and their median); with
//                                          FLOOR (bench_media_floor.exe), that program's start in
//                                          turn with the server's, and the difference of the medians
//   bench_media SERVER play CLIP SECONDS   plays CLIP in a 1280 x 720 window for SECONDS: the server's
//                                          CPU time and peak working set
//   bench_media SERVER idle SECONDS        a server with no clip for SECONDS: its CPU time
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

double nowMs() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * double(counter.QuadPart) / double(frequency.QuadPart);
}

struct Server {
  PROCESS_INFORMATION info{};
  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::wstring path;

  bool start(const std::wstring& exe, const std::wstring& name) {
    path = L"\\\\.\\pipe\\" + name;
    std::wstring line = L"\"" + exe + L"\" -pipe " + name;
    STARTUPINFOW startup{sizeof startup};
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return false;
    // As the clients connect: again and again until the pipe is there.
    for (int attempt = 0; attempt < 2000; ++attempt) {
      pipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (pipe != INVALID_HANDLE_VALUE) return true;
      Sleep(1);
    }
    return false;
  }
  std::string request(const std::string& text) {
    DWORD done = 0;
    if (!WriteFile(pipe, text.c_str(), static_cast<DWORD>(text.size() + 1), &done, nullptr)) return "";
    char reply[1024];
    if (!ReadFile(pipe, reply, sizeof reply, &done, nullptr) || done == 0) return "";
    reply[done - 1] = 0;
    return reply;
  }
  double cpuSeconds() const {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(info.hProcess, &created, &ended, &kernel, &user)) return -1;
    auto seconds = [](const FILETIME& t) {
      return (double(t.dwHighDateTime) * 4294967296.0 + double(t.dwLowDateTime)) / 1e7;
    };
    return seconds(kernel) + seconds(user);
  }
  ~Server() {
    if (pipe != INVALID_HANDLE_VALUE) {
      DWORD done = 0;
      WriteFile(pipe, "QUIT", 5, &done, nullptr);
      CloseHandle(pipe);
    }
    if (info.hProcess) {
      if (WaitForSingleObject(info.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 9);
      CloseHandle(info.hProcess);
      CloseHandle(info.hThread);
    }
  }
};

std::string utf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(length > 0 ? length - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring pipeName(int run) {
  wchar_t name[64];
  std::swprintf(name, 64, L"_tavroplayer_%x_%d", GetCurrentProcessId(), run);
  return name;
}

void pump(double ms) {
  const double until = nowMs() + ms;
  while (nowMs() < until) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Start to PING of a new process of exe; negative when it did not answer.
double startOnce(const std::wstring& exe, int run) {
  Server server;
  const double from = nowMs();
  if (!server.start(exe, pipeName(run)) || server.request("PING") != utf8(server.path)) return -1;
  return nowMs() - from;
}

// The first start loads what later ones find in the page cache.
double medianAfterFirst(const std::vector<double>& times) {
  std::vector<double> later(times.begin() + (times.size() > 1 ? 1 : 0), times.end());
  std::sort(later.begin(), later.end());
  return later[later.size() / 2];
}

int startRuns(const std::wstring& exe, int runs, const std::wstring& floor) {
  std::vector<double> times, floors;
  for (int run = 0; run < runs; ++run) {
    const double server = startOnce(exe, 2 * run);
    const double bare = floor.empty() ? 0 : startOnce(floor, 2 * run + 1);
    if (server < 0 || bare < 0) {
      std::printf("run %d: no PING answer\n", run);
      return 1;
    }
    times.push_back(server);
    floors.push_back(bare);
    if (floor.empty())
      std::printf("run %d: %.1f ms\n", run, server);
    else
      std::printf("run %d: %.1f ms (floor %.1f ms)\n", run, server, bare);
  }
  std::printf("start to PING, median after the first run: %.1f ms\n", medianAfterFirst(times));
  if (!floor.empty())
    std::printf(
        "floor (a program that only answers PING), median after the first run: %.1f ms; the server's "
        "own: %.1f ms\n",
        medianAfterFirst(floors), medianAfterFirst(times) - medianAfterFirst(floors));
  return 0;
}

int playFor(const std::wstring& exe, const std::wstring& clip, int seconds) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"BenchMediaWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 720,
                                nullptr, nullptr, wc.hInstance, nullptr);
  Server server;
  if (!server.start(exe, pipeName(0))) return 1;
  const std::string id =
      server.request("PLAY|" + std::to_string(reinterpret_cast<UINT_PTR>(window) & 0xffffffffu) + "|" +
                     utf8(clip) + "|0|0|100|100|1");
  if (std::atoi(id.c_str()) <= 0) {
    std::printf("PLAY answered %s\n", id.c_str());
    return 1;
  }
  pump(seconds * 1000.0);
  std::printf("position after %d s: %s ms\n", seconds, server.request("SEEK|" + id).c_str());
  PROCESS_MEMORY_COUNTERS memory{sizeof memory};
  GetProcessMemoryInfo(server.info.hProcess, &memory, sizeof memory);
  std::printf("server CPU: %.2f s\nserver peak working set: %.1f MB\n", server.cpuSeconds(),
              memory.PeakWorkingSetSize / 1048576.0);
  DestroyWindow(window);
  return 0;
}

int idleFor(const std::wstring& exe, int seconds) {
  Server server;
  if (!server.start(exe, pipeName(0))) return 1;
  const double before = server.cpuSeconds();
  Sleep(seconds * 1000);
  std::printf("idle server CPU over %d s: %.3f s\n", seconds, server.cpuSeconds() - before);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 4 && std::wcscmp(argv[2], L"start") == 0)
    return startRuns(argv[1], _wtoi(argv[3]), argc >= 5 ? argv[4] : L"");
  if (argc >= 5 && std::wcscmp(argv[2], L"play") == 0) return playFor(argv[1], argv[3], _wtoi(argv[4]));
  if (argc >= 4 && std::wcscmp(argv[2], L"idle") == 0) return idleFor(argv[1], _wtoi(argv[3]));
  std::fprintf(stderr, "usage: bench_media SERVER start RUNS [FLOOR] | play CLIP SECONDS | idle SECONDS\n");
  return 2;
}

// The viewer's media server client over its pipe (windows build, under Wine; run with
// bench/media/run-pipe.sh): round trips of one command and its reply through MediaServerRequest
// (overlapped I/O bounded in time) beside the same round trips through a plain synchronous client
// of the same pipe protocol (one WriteFile, one ReadFile), both to the stand-in server of the
// tests; and how often FFmpegObject asks the server for its position while a clip plays for a
// minute of its clock with the position read every 40 ms (the tool bar's slider).
//   bench_media_pipe STANDIN_EXE [ROUND_TRIPS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "media/FFmpegObject.h"
#include "media/MediaClock.h"
#include "media/MediaServer.h"

namespace {

double Ms(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  return 1000.0 * double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

void Report(const char* name, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%s: %zu round trips, median %.3f ms, p90 %.3f ms, max %.3f ms\n", name, times.size(),
              times[times.size() / 2], times[times.size() * 9 / 10], times.back());
}

long gNow = 0;
long BenchClock() { return gNow; }

std::wstring Folder() {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring folder =
      std::wstring(temp) + L"kv_bench_media_pipe_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ::CreateDirectoryW((folder + L"resources").c_str(), nullptr);
  ::CreateDirectoryW((folder + L"resources\\FFmpeg").c_str(), nullptr);
  return folder;
}

// The plain client: a second stand-in under a name of its own, one blocking write and one blocking
// read per command.
std::vector<double> PlainRoundTrips(const std::wstring& standIn, int count) {
  std::vector<double> times;
  wchar_t hex[16];
  std::swprintf(hex, 16, L"%lx", static_cast<unsigned long>(::GetCurrentProcessId()));
  std::wstring name = L"_tavroplayer_" + std::wstring(hex) + L"_plain";
  std::wstring commandLine = L"\"" + standIn + L"\" -pipe " + name;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return times;
  std::wstring path = L"\\\\.\\pipe\\" + name;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 100 && pipe == INVALID_HANDLE_VALUE; ++i) {
    pipe = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) ::Sleep(50);
  }
  if (pipe != INVALID_HANDLE_VALUE) {
    const char command[] = "VOLUME|1|50";
    char reply[1024];
    for (int i = 0; i < count; ++i) {
      LARGE_INTEGER a, b;
      QueryPerformanceCounter(&a);
      DWORD n = 0;
      ::WriteFile(pipe, command, sizeof command, &n, nullptr);
      ::ReadFile(pipe, reply, sizeof reply, &n, nullptr);
      QueryPerformanceCounter(&b);
      times.push_back(Ms(a, b));
    }
    DWORD n = 0;
    ::WriteFile(pipe, "QUIT", 5, &n, nullptr);
    ::CloseHandle(pipe);
  }
  ::WaitForSingleObject(process.hProcess, 5000);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return times;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_media_pipe STANDIN_EXE [ROUND_TRIPS]\n");
    return 2;
  }
  int count = argc > 2 ? _wtoi(argv[2]) : 2000;
  if (count < 10) count = 10;
  std::wstring folder = Folder();
  ::CopyFileW(argv[1], (folder + L"resources\\FFmpeg\\Qiro_S.exe").c_str(), FALSE);
  ::SetEnvironmentVariableW(L"KV_STANDIN_LOG", (folder + L"log.txt").c_str());
  ::SetEnvironmentVariableW(L"KV_STANDIN_SCRIPT", nullptr);
  ::DeleteFileW((folder + L"log.txt").c_str());
  MediaServerSetFolder(CString(folder.c_str()));
  if (!MediaServerStart()) {
    std::printf("the stand-in did not start\n");
    return 1;
  }
  std::vector<double> ours;
  const CString command(L"VOLUME|1|50");
  for (int i = 0; i < count; ++i) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    MediaServerRequest(command);
    QueryPerformanceCounter(&b);
    ours.push_back(Ms(a, b));
  }
  Report("MediaServerRequest", ours);
  std::vector<double> plain = PlainRoundTrips(argv[1], count);
  if (!plain.empty()) Report("plain synchronous client", plain);

  // A minute of playing, the position read every 40 ms of the clip's clock.
  WNDCLASSW wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroBenchMediaHost";
  ::RegisterClassW(&wc);
  HWND host = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                                nullptr, wc.hInstance, nullptr);
  int queries = -1;
  {
    RECT rect = {0, 0, 320, 240};
    FFmpegObject clip(host, 0, 0, false);
    if (clip.Create(host, &rect, 1)) {
      clip.SetFile(CString(L"Z:\\clip.mp4"));
      clip.Play();
      double duration = 0;
      DWORD begin = ::GetTickCount();
      MSG msg;
      while (!clip.GetDuration(&duration) && ::GetTickCount() - begin < 5000) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::Sleep(1);
      }
      kv::media::SetMediaClockSource(BenchClock);
      FILE* before = _wfopen((folder + L"log.txt").c_str(), L"rb");
      long start = 0;
      if (before) {
        std::fseek(before, 0, SEEK_END);
        start = std::ftell(before);
        std::fclose(before);
      }
      for (gNow = 0; gNow <= 60000; gNow += 40) clip.GetPosition();
      FILE* log = _wfopen((folder + L"log.txt").c_str(), L"rb");
      if (log) {
        std::fseek(log, start, SEEK_SET);
        char line[256];
        queries = 0;
        while (std::fgets(line, sizeof line, log))
          if (std::string(line) == "SEEK|1\n") ++queries;
        std::fclose(log);
      }
      kv::media::SetMediaClockSource(nullptr);
    }
  }
  std::printf("position queries while playing 60 s, read every 40 ms: %d (limit: one per 10 s, 6)\n",
              queries);
  ::DestroyWindow(host);
  return 0;
}

#include "shell/StartupTrace.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

namespace {

// Read once: the process's environment does not change what is traced while it runs.
struct TraceFile {
  std::once_flag looked;
  std::mutex lock;
  FILE* file = nullptr;
  LONGLONG frequency = 1;
};

TraceFile& trace() {
  static TraceFile t;
  std::call_once(t.looked, [] {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"KAVIRO_STARTUP_TRACE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    t.frequency = f.QuadPart;
    t.file = _wfopen(path, L"a");
  });
  return t;
}

// The first mark comes from the static initialisers, so that the time the loader and the
// runtime take before any of the program's code runs can be told apart from the program's own.
struct FirstMark {
  FirstMark() { StartupMark("static initialisers begin"); }
};
FirstMark gFirstMark __attribute__((init_priority(101)));

}  // namespace

void StartupMark(const char* what) {
  TraceFile& t = trace();
  if (!t.file) return;
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  FILETIME created, exited, kernel, user;
  long long cpu = 0;
  if (::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    const auto ticks = [](const FILETIME& f) {
      return (static_cast<long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    cpu = (ticks(kernel) + ticks(user)) / 10;
  }
  std::lock_guard<std::mutex> guard(t.lock);
  fprintf(t.file, "%lld %lld %lld %s\n", now.QuadPart, t.frequency, cpu, what ? what : "");
  fflush(t.file);
}

bool StartupTraceOn() { return trace().file != nullptr; }

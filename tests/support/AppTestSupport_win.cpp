/*
 * Starts programs for the tests, collects what they print and finds their windows by process id.
 * One path runs a command to its end through a pipe; the other keeps a process for the life of a
 * Started object. Each window search hands the enumeration a small struct that carries the filter
 * in and the found handle out, and the waiting searches repeat it every 20 ms.
 */
#include "tests/support/AppTestSupport.h"

#include "tests/support/StartProcess.h"

#include <cstdio>

namespace apptest {

std::wstring programFolder() {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  // The trailing separator stays, so a file name can be appended directly: C:\t\a.exe gives C:\t\.
  return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

std::wstring kaviroPath() {
#ifdef KAVIRO_EXE_PATH
  // The empty wide literal in front lets the macro be a narrow one: joined, the whole literal is
  // wide.
  std::wstring path(L"" KAVIRO_EXE_PATH);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
#else
  return programFolder() + L"Kaviro.exe";
#endif
}

int run(const std::wstring& commandLine, std::string* output, DWORD timeoutMs) {
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return -1;
  // Both ends were created inheritable; the child needs only the write end, so the read end is
  // withdrawn.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  const bool started = testsupport::StartProcess(nullptr, commandLine, true, 0, nullptr, &si, &pi);
  // ReadFile reports the end of the output only once every write handle is closed, so the parent's
  // copy must go before the loop below.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return -1;
  }
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(readEnd);
  int code = -1;
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    DWORD exit = 0;
    GetExitCodeProcess(pi.hProcess, &exit);
    code = static_cast<int>(exit);
  } else {
    TerminateProcess(pi.hProcess, 1);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (output) *output = text;
  return code;
}

std::string reg(const std::wstring& arguments, int* exitCode) {
  std::string out;
  const int code = run(L"reg.exe " + arguments, &out);
  if (exitCode) *exitCode = code;
  return out;
}

Started::Started(const std::wstring& commandLine, const wchar_t* environment) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  // A wide environment block needs this flag, else it would be read as ANSI text.
  testsupport::StartProcess(nullptr, commandLine, false, environment ? CREATE_UNICODE_ENVIRONMENT : 0,
                            const_cast<wchar_t*>(environment), &si, &info);
}

Started::~Started() {
  if (!info.hProcess) return;
  if (WaitForSingleObject(info.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(info.hProcess, 1);
    // TerminateProcess returns before the process is gone, so this waits for the actual end.
    WaitForSingleObject(info.hProcess, 10000);
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

int Started::wait(DWORD timeoutMs) {
  // A program that never started also gives -1.
  if (!info.hProcess || WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  return static_cast<int>(code);
}

namespace {

struct Search {
  DWORD pid;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK visit(HWND hwnd, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->pid || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t name[128] = {};
  GetClassNameW(hwnd, name, 128);
  if (s->className && lstrcmpW(name, s->className) != 0) return TRUE;
  s->found = hwnd;
  // FALSE ends the enumeration, so the first match wins.
  return FALSE;
}

}  // namespace

HWND waitForWindow(DWORD processId, const wchar_t* className, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  Search s{processId, className, nullptr};
  for (;;) {
    EnumWindows(visit, reinterpret_cast<LPARAM>(&s));
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. A timeout of 0 still searches once.
    if (s.found || GetTickCount() - start > timeoutMs) return s.found;
    Sleep(20);
  }
}

std::wstring windowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

namespace {

struct Dialogs {
  DWORD pid;
  HWND except;
  HWND found;
};

BOOL CALLBACK visitDialog(HWND hwnd, LPARAM data) {
  auto* d = reinterpret_cast<Dialogs*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[32] = {};
  GetClassNameW(hwnd, cls, 32);
  if (pid == d->pid && hwnd != d->except && IsWindowVisible(hwnd) && lstrcmpW(cls, L"#32770") == 0) {
    d->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND waitForDialog(DWORD processId, HWND except) {
  Dialogs d{processId, except, nullptr};
  // 1000 passes with 20 ms sleeps make up the 20 s; a found dialog ends the loop without another
  // sleep.
  for (int i = 0; i < 1000 && !d.found; ++i) {
    EnumWindows(visitDialog, reinterpret_cast<LPARAM>(&d));
    if (!d.found) Sleep(20);
  }
  return d.found;
}

HWND findDialog(DWORD processId, HWND except) {
  Dialogs d{processId, except, nullptr};
  EnumWindows(visitDialog, reinterpret_cast<LPARAM>(&d));
  return d.found;
}

HWND firstVisibleEdit(HWND dialog) {
  HWND edit = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        // EnumChildWindows also visits nested children, so an edit inside a combo box is found
        // too.
        if (lstrcmpiW(cls, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(data) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&edit));
  return edit;
}

}  // namespace apptest

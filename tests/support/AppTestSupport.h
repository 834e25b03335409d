// What the application's Windows tests share: running a program (Kaviro.exe, reg.exe) and
// reading what it prints, and finding a process's top-level windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace apptest {

// The folder of the test program.
std::wstring programFolder();
// The build's Kaviro.exe (its resource library lies beside it), spelt as the program sees its
// own path, wherever the test program lies.
std::wstring kaviroPath();

// Runs a command line, waits up to timeoutMs and answers its exit code (-1 when it did not
// end; it is then killed). Output to stdout and stderr is collected into output.
int run(const std::wstring& commandLine, std::string* output = nullptr, DWORD timeoutMs = 60000);
// "reg.exe ARGS"; the output as text.
std::string reg(const std::wstring& arguments, int* exitCode = nullptr);

// A started program that is ended (killed if need be) when this goes away.
struct Started {
  PROCESS_INFORMATION info{};
  explicit Started(const std::wstring& commandLine, const wchar_t* environment = nullptr);
  ~Started();
  bool ok() const { return info.hProcess != nullptr; }
  // The exit code, or -1 when it did not end in time.
  int wait(DWORD timeoutMs);
};

// The visible top-level window of the process whose class is given (any class when null),
// waiting up to timeoutMs for it.
HWND waitForWindow(DWORD processId, const wchar_t* className, DWORD timeoutMs);
std::wstring windowText(HWND window);
// A visible dialog (class "#32770") of the process other than except, waiting up to 20 s.
HWND waitForDialog(DWORD processId, HWND except = nullptr);
// The same without waiting: null when there is none now.
HWND findDialog(DWORD processId, HWND except = nullptr);
// The dialog's first visible edit control (a file dialog's name box).
HWND firstVisibleEdit(HWND dialog);

}  // namespace apptest

#pragma once
// Starts a program for a test, as CreateProcessW does. Under Wine a start can fail for a moment
// while other test programs come and go (seen in parallel runs, within milliseconds): it is
// tried again, and each failure is written to stderr with its error code, so that a lasting one
// says why.
#include <windows.h>

#include <cstdio>
#include <string>

namespace testsupport {

inline bool StartProcess(const wchar_t* application, std::wstring commandLine, bool inheritHandles,
                         DWORD flags, void* environment, STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt) ::Sleep(200);
    std::wstring line = commandLine;  // the call may write into its command line
    if (::CreateProcessW(application, line.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, flags,
                         environment, nullptr, startup, info))
      return true;
    std::fprintf(stderr, "[test] starting %ls failed: error %lu\n",
                 application ? application : commandLine.c_str(), ::GetLastError());
  }
  *info = PROCESS_INFORMATION{};
  return false;
}

}  // namespace testsupport

// Starts Kaviro.exe, finds its window by title, closes it and checks the exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The program is expected in the test executable's own folder.
std::wstring programPath() {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  dir.erase(dir.find_last_of(L"\\/") + 1);
  return dir + L"Kaviro.exe";
}

// Passed through EnumWindows as its LPARAM: pid is the process to match, found stays null until
// findWindow sees a match.
struct FindByPid {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK findWindow(HWND hwnd, LPARAM lp) {
  auto* f = reinterpret_cast<FindByPid*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  if (pid == f->pid && std::wstring(title) == L"Kaviro") {
    f->found = hwnd;
    // FALSE ends the enumeration at the first match; EnumWindows then returns FALSE too, so
    // callers test found instead.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

TEST(Skeleton, WindowTitledKaviroClosesWithExitCodeZero) {
  std::wstring exe = programPath();
  // The quotes keep a path with spaces as one argument; CreateProcessW may write to this buffer,
  // so it has to be a modifiable string.
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      << "cannot start " << std::string(exe.begin(), exe.end());

  FindByPid f{pi.dwProcessId, nullptr};
  // A cold Wine prefix can take many seconds to show the first window.
  for (int i = 0; i < 1200 && !f.found; ++i) {
    // With the 50 ms sleeps, 1200 rounds give the window at least 60 s to appear.
    EnumWindows(findWindow, reinterpret_cast<LPARAM>(&f));
    if (!f.found) Sleep(50);
  }
  ASSERT_NE(f.found, nullptr) << "no top-level window titled Kaviro";
  // The window exists with its title a moment before it is shown.
  for (int i = 0; i < 200 && !IsWindowVisible(f.found); ++i) Sleep(50);
  EXPECT_TRUE(IsWindowVisible(f.found));

  PostMessageW(f.found, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  // A start value other than 0, so a failed GetExitCodeProcess can't pass as a clean exit.
  DWORD code = 1234;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(Skeleton, CarriesVersionResource) {
  std::wstring exe = programPath();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, data.data()));
  wchar_t* name = nullptr;
  UINT len = 0;
  // name points into data, which must outlive its use.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\ProductName",
                             reinterpret_cast<void**>(&name), &len));
  EXPECT_EQ(std::wstring(name), L"Kaviro");
}

// What exists before WinMain: the registered messages (the same numbers in every process),
// the command manager with its default profile, the glyph set and the version.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/rules/CommandRules.h"

namespace {

using kv::toolkit::kToolkitMessageCount;
using kv::toolkit::kToolkitMessageNames;

// Run as the second process: prints the numbers this process got at start-up.
TEST(ToolkitStatics, PrintMessageNumbers) {
  // RunSecondProcess sets this variable just for its child, so an ordinary run reports the test as
  // skipped.
  if (!std::getenv("KAVIRO_PRINT_TOOLKIT_MESSAGES")) GTEST_SKIP() << "only as the second process";
  // RegisteredMessagesMatchAnotherProcess searches for these lines as text, so both formats have
  // to change together.
  for (size_t i = 0; i < kToolkitMessageCount; ++i)
    std::printf("msg %u %u\n", unsigned(i), SolGetToolkitMessageAt(i));
  std::fflush(stdout);
}

// Starts this same executable with a filter for PrintMessageNumbers and returns what it prints. If
// the pipe or the process cannot be made the result is empty, and the caller's searches then fail.
std::string RunSecondProcess() {
  wchar_t exe[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // TRUE makes both pipe ends inheritable. The child needs just the write end, so the read end is
  // taken out of inheritance below.
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE hRead = nullptr, hWrite = nullptr;
  if (!::CreatePipe(&hRead, &hWrite, &sa, 0)) return {};
  ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
  ::SetEnvironmentVariableW(L"KAVIRO_PRINT_TOOLKIT_MESSAGES", L"1");
  // The quotes keep a path with spaces in one piece. The string is not const because
  // CreateProcessW may write into its command line.
  std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=ToolkitStatics.PrintMessageNumbers";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = hWrite;
  si.hStdError = hWrite;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  // The child inherits the environment as it is now, so the variable is set before this call and
  // removed after it. Our own write end must be closed before reading, or ReadFile would never see
  // the end of the pipe.
  const BOOL started = ::CreateProcessW(exe, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  ::SetEnvironmentVariableW(L"KAVIRO_PRINT_TOOLKIT_MESSAGES", nullptr);
  ::CloseHandle(hWrite);
  std::string out;
  // The pipe is drained before the wait: a child blocked on a full pipe would never exit.
  if (started) {
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(hRead, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
    ::WaitForSingleObject(pi.hProcess, 60000);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
  }
  ::CloseHandle(hRead);
  // The child's standard output is in text mode.
  std::string lines;
  for (char c : out)
    if (c != '\r') lines += c;
  return lines;
}

TEST(ToolkitStatics, RegisteredMessagesMatchAnotherProcess) {
  const std::string other = RunSecondProcess();
  for (size_t i = 0; i < kToolkitMessageCount; ++i) {
    const UINT n = SolGetToolkitMessageAt(i);
    EXPECT_NE(n, 0u) << i;
    // RegisterWindowMessage hands out numbers from 0xC000 to 0xFFFF, and the same number for the
    // same name throughout the session.
    EXPECT_GE(n, 0xC000u) << i;
    EXPECT_EQ(n, ::RegisterWindowMessageW(kToolkitMessageNames[i])) << i;
    EXPECT_EQ(SolGetToolkitMessage(kToolkitMessageNames[i]), n) << i;
    // The closing newline is part of the search. Without it "msg 1 4930" would also be found in
    // "msg 1 49300".
    char line[64];
    std::snprintf(line, sizeof line, "msg %u %u\n", unsigned(i), n);
    EXPECT_NE(other.find(line), std::string::npos) << line << other;
  }
  // An unknown name and an index one past the end both answer 0, which is no registered message.
  EXPECT_EQ(SolGetToolkitMessage(L"CSolNothing::g_nMsgNone"), 0u);
  EXPECT_EQ(SolGetToolkitMessageAt(kToolkitMessageCount), 0u);
}

TEST(ToolkitStatics, ManagerGlyphsAndVersion) {
  ASSERT_NE(g_CmdManager.Get(), nullptr);
  EXPECT_NE(g_CmdManager->GetProfile(L"default"), nullptr);
  EXPECT_EQ(SolGetToolkitGlyphs().Get(2)->GetWidth(), 9);
  // The version holds one byte for each part: 02, 03, 03, 00 reads as 2.3.3.0. With TRUE only the
  // upper two parts come back, 0x0203.
  EXPECT_EQ(SolGetToolkitVersion(), 0x02030300u);
  EXPECT_EQ(SolGetToolkitVersion(TRUE), 0x0203u);
  EXPECT_EQ(std::wstring(SolGetToolkitVersionText().GetString()), L"2.3.3.0");
}

}  // namespace

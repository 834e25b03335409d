#include "QiroTestSupport.h"

#include "qiro/MediaServerPipe.h"

#include <cstdio>
#include <cstdlib>

namespace qiro_test {

using standintest::WindowsPath;

std::wstring QiroProgramPath() { return WindowsPath(KV_QIRO_EXE_PATH); }
std::wstring StandInPath() { return WindowsPath(KV_MEDIA_STANDIN_PATH); }
std::wstring MediaServerPath() { return WindowsPath(KV_QIRO_S_PATH); }
std::wstring ClipPath(const wchar_t* name) { return WindowsPath(KV_MEDIA_CLIPS) + L"\\" + name; }

std::wstring RunFolder() {
  // The static runs the lambda once, so the folder is made on the first call only. A folder left
  // by an earlier run is used as it is.
  static const std::wstring folder = [] {
    std::wstring path = WindowsPath(KV_QIRO_TEST_DIR);
    ::CreateDirectoryW(path.c_str(), nullptr);
    return path;
  }();
  return folder;
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path);
  return text.substr(0, text.rfind(L'\\') + 1);
}

void PumpInput(DWORD ms) {
  Pump(30);
  // The high word holds the kinds of input still in the queue; the short pumps around this wait
  // let input arrive and its follow-up messages run.
  PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, ms);
  Pump(30);
}

std::string FullPipeName(DWORD processId) {
  char name[64];
  // The process id is written in lower-case hexadecimal: 4660 becomes 1234.
  std::snprintf(name, sizeof name, "\\\\.\\pipe\\_tavroplayer_%lx_", static_cast<unsigned long>(processId));
  return name;
}

StandInFiles::StandInFiles(const std::wstring& name) : files_(RunFolder() + L"\\" + name + L"\\", true) {}

std::vector<StandInFiles::Line> StandInFiles::Lines() const {
  std::vector<Line> lines;
  for (const std::string& raw : files_.LogLines()) {
    Line line;
    // A line splits at its first blank: "1520 SEEK|7" gives 1520 and "SEEK|7". A line without a
    // blank is skipped.
    size_t blank = raw.find(' ');
    if (blank == std::string::npos) continue;
    line.ms = std::strtoul(raw.c_str(), nullptr, 10);
    line.text = raw.substr(blank + 1);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> StandInFiles::Commands() const {
  std::vector<std::string> commands;
  for (const Line& line : Lines())
    if (line.text.compare(0, 8, "CMDLINE ") != 0) commands.push_back(line.text);
  return commands;
}

std::vector<std::string> StandInFiles::CommandLines() const {
  std::vector<std::string> lines;
  for (const Line& line : Lines())
    if (line.text.compare(0, 8, "CMDLINE ") == 0) lines.push_back(line.text.substr(8));
  return lines;
}

int StandInFiles::Launches() const { return static_cast<int>(CommandLines().size()); }

// The whole log is searched, so a matching command from before the call also counts; clear the log
// first where that matters. Without pumping, this thread handles no messages while it waits.
bool StandInFiles::WaitForCommand(const std::string& text, DWORD ms, bool pump) const {
  auto seen = [&] {
    for (const std::string& command : Commands())
      if (command == text) return true;
    return false;
  };
  if (pump) return PumpUntil(seen, ms);
  const DWORD begin = ::GetTickCount();
  while (!seen()) {
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (::GetTickCount() - begin >= ms) return false;
    ::Sleep(20);
  }
  return true;
}

int FindCommand(const std::vector<std::string>& commands, const std::string& prefix, int from) {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(commands.size()); ++i)
    if (commands[i].compare(0, prefix.size(), prefix) == 0) return i;
  return -1;
}

// The search for a second bar starts after "SEEK|", so "SEEK|7" is a query and "SEEK|7|15000" is
// not.
bool IsPositionQuery(const std::string& command) {
  return command.compare(0, 5, "SEEK|") == 0 && command.find('|', 5) == std::string::npos;
}

void EndMediaServer() {
  if (g_hMediaPipe) ::CloseHandle(g_hMediaPipe);
  g_hMediaPipe = nullptr;
  if (g_piMediaServer.hProcess) {
    ::TerminateProcess(g_piMediaServer.hProcess, 9);
    ::WaitForSingleObject(g_piMediaServer.hProcess, 5000);
  }
}

void EndProcess(DWORD processId) {
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
  // No handle usually means the process has already gone, so there is nothing to end.
  if (!process) return;
  ::TerminateProcess(process, 9);
  ::WaitForSingleObject(process, 5000);
  ::CloseHandle(process);
}

DWORD HandleCount(HANDLE process) {
  DWORD count = 0;
  ::GetProcessHandleCount(process, &count);
  return count;
}

}  // namespace qiro_test

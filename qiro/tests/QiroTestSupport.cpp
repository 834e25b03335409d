#include "QiroTestSupport.h"

#include "qiro/MediaServerPipe.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace qiro_test {

namespace {

std::wstring WindowsPath(const char* unixPath) {
  std::wstring path = L"Z:" + Wide(unixPath);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

bool ReadAll(const std::wstring& path, std::string* out) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  std::fclose(f);
  return true;
}

}  // namespace

std::wstring QiroProgramPath() { return WindowsPath(KV_QIRO_EXE_PATH); }
std::wstring StandInPath() { return WindowsPath(KV_MEDIA_STANDIN_PATH); }
std::wstring MediaServerPath() { return WindowsPath(KV_QIRO_S_PATH); }
std::wstring ClipPath(const wchar_t* name) { return WindowsPath(KV_MEDIA_CLIPS) + L"\\" + name; }

std::wstring RunFolder() {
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

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes, nullptr,
                        nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int units = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], units);
  return out;
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD begin = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      // Dialogs get their keys as in a message loop (Enter, Esc, Tab).
      HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
      wchar_t rootClass[16] = {};
      if (root) ::GetClassNameW(root, rootClass, 16);
      if (root && std::wcscmp(rootClass, L"#32770") == 0 && ::IsDialogMessageW(root, &msg)) {
        if (done()) return true;
        continue;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      if (done()) return true;
    }
    if (done()) return true;
    const DWORD elapsed = ::GetTickCount() - begin;
    if (elapsed >= ms) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed < 10 ? ms - elapsed : 10, QS_ALLINPUT);
  }
}

void Pump(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

void PumpInput(DWORD ms) {
  Pump(30);
  PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, ms);
  Pump(30);
}

std::string FullPipeName(DWORD processId) {
  char name[64];
  std::snprintf(name, sizeof name, "\\\\.\\pipe\\_tavroplayer_%lx_", static_cast<unsigned long>(processId));
  return name;
}

StandInFiles::StandInFiles(const std::wstring& name) {
  folder_ = RunFolder() + L"\\" + name + L"\\";
  ::CreateDirectoryW(folder_.c_str(), nullptr);
  ::SetEnvironmentVariableW(L"KV_STANDIN_LOG", (folder_ + L"log.txt").c_str());
  ::SetEnvironmentVariableW(L"KV_STANDIN_SCRIPT", (folder_ + L"script.txt").c_str());
  ::SetEnvironmentVariableW(L"KV_STANDIN_STAMPS", L"1");
  Clear();
  Script("");
}

std::vector<StandInFiles::Line> StandInFiles::Lines() const {
  std::string text;
  ReadAll(folder_ + L"log.txt", &text);
  std::vector<Line> lines;
  size_t at = 0, end;
  while ((end = text.find('\n', at)) != std::string::npos) {
    std::string raw = text.substr(at, end - at);
    at = end + 1;
    Line line;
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

bool StandInFiles::WaitForCommand(const std::string& text, DWORD ms, bool pump) const {
  auto seen = [&] {
    for (const std::string& command : Commands())
      if (command == text) return true;
    return false;
  };
  if (pump) return PumpUntil(seen, ms);
  const DWORD begin = ::GetTickCount();
  while (!seen()) {
    if (::GetTickCount() - begin >= ms) return false;
    ::Sleep(20);
  }
  return true;
}

void StandInFiles::Clear() const {
  FILE* f = _wfopen((folder_ + L"log.txt").c_str(), L"wb");
  if (f) std::fclose(f);
}

void StandInFiles::Script(const std::string& text) const {
  FILE* f = _wfopen((folder_ + L"script.txt").c_str(), L"wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

int FindCommand(const std::vector<std::string>& commands, const std::string& prefix, int from) {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(commands.size()); ++i)
    if (commands[i].compare(0, prefix.size(), prefix) == 0) return i;
  return -1;
}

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

// A stand-in for the media server in the clients' tests (the viewer's, media/tests, and the media
// player's, qiro/tests): it answers the protocol over the pipe it is told to make, on a script,
// posts the codes a server posts, and logs its command line and every command, so that a test sees
// exactly what the client sent and can make the server stall, die, ramble or say nothing at all.
//
//   Qiro_S.exe -pipe NAME
// Environment (inherited from the test that starts the client):
//   KV_STANDIN_LOG     the log: "CMDLINE <command line>", then one line per command as it came
//                      (UTF-8), "QUIT" last when told so
//   KV_STANDIN_STAMPS  when set, each line of the log starts with the system's tick count in ms
//                      and a blank, so that a test can tell when each command came
//   KV_STANDIN_SCRIPT  a file of lines "PREFIX REPLY": the first command that begins with PREFIX
//                      (each line used once) is answered with REPLY, or, for these words:
//                        @stall     no answer for 30 s (the pipe stays open)
//                        @die       the process ends without answering
//                        @long      3000 digits "7" and a NUL, in one write
//                        @flood     2048 digits "7" without a NUL, then no more for 30 s
//                        @twice     "5", NUL, "9", NUL: a reply too many
//                        @split:R   the reply R and its NUL in two writes 300 ms apart
//                        @wrongcase the pipe's path in upper case (an answer to PING that is not
//                                   the path)
//                        @post:C:V  answers 1 and posts WM_USER+100 with code C and value V to
//                                   the window of the last PLAY (this one's, for a PLAY)
//                      "NOPIPE" on a line of its own: the stand-in never makes its pipe.
//                      "QUIET" on a line of its own: PLAY posts nothing.
// Without a script line: PING answers the pipe's path; PLAY a new player id from 1 and posts 205
// with a duration of 2000 ms to its window; "SEEK|id" the position 1234; everything else "1".
// The window of PLAY is read as a 32-bit value, signed ("%d") or not ("%u").
// Several stand-ins may serve one pipe name (a client that gave up on a stalled one starts another).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

FILE* gLog = nullptr;
bool gStamps = false;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes, nullptr,
                        nullptr);
  return out;
}

void Log(const std::string& line) {
  if (!gLog) return;
  if (gStamps) std::fprintf(gLog, "%lu ", static_cast<unsigned long>(::GetTickCount()));
  std::fprintf(gLog, "%s\n", line.c_str());
  std::fflush(gLog);
}

struct ScriptLine {
  std::string prefix;
  std::string reply;
  bool used = false;
};

std::vector<ScriptLine> ReadScript(bool* noPipe, bool* quiet) {
  std::vector<ScriptLine> lines;
  const wchar_t* path = _wgetenv(L"KV_STANDIN_SCRIPT");
  if (!path || !*path) return lines;
  FILE* f = _wfopen(path, L"rb");
  if (!f) return lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, f)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line == "NOPIPE") {
      *noPipe = true;
      continue;
    }
    if (line == "QUIET") {
      *quiet = true;
      continue;
    }
    size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    lines.push_back({line.substr(0, blank), line.substr(blank + 1)});
  }
  std::fclose(f);
  return lines;
}

bool WriteAll(HANDLE pipe, const std::string& bytes) {
  DWORD written = 0;
  return ::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::string Reply(const std::string& text) { return text + std::string(1, '\0'); }

// The window a PLAY names, in either client's form of a 32-bit handle.
HWND PlayWindow(const std::string& command) {
  long long value = std::strtoll(command.c_str() + 5, nullptr, 10);
  int32_t handle = static_cast<int32_t>(static_cast<uint32_t>(value));
  return reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The stand-in ends with its client (whose process id the pipe's name carries), and after two
// minutes in any case, so that no test leaves it behind.
DWORD WINAPI Watch(LPVOID client) {
  HANDLE process = static_cast<HANDLE>(client);
  if (process) {
    ::WaitForSingleObject(process, 120000);
  } else {
    ::Sleep(120000);
  }
  ::ExitProcess(0);
}

void WatchClient(const std::wstring& shortName) {
  unsigned long pid = 0;
  if (shortName.compare(0, 13, L"_tavroplayer_") == 0)
    pid = std::wcstoul(shortName.c_str() + 13, nullptr, 16);
  HANDLE process = pid ? ::OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
  ::CreateThread(nullptr, 0, Watch, process, 0, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* logPath = _wgetenv(L"KV_STANDIN_LOG");
  if (logPath && *logPath) gLog = _wfopen(logPath, L"ab");
  const wchar_t* stamps = _wgetenv(L"KV_STANDIN_STAMPS");
  gStamps = stamps && *stamps;
  Log("CMDLINE " + Utf8(::GetCommandLineW()));
  std::wstring shortName;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::wcscmp(argv[i], L"-pipe") == 0) shortName = argv[i + 1];
  if (shortName.empty()) return 2;
  WatchClient(shortName);
  bool noPipe = false;
  bool quiet = false;
  std::vector<ScriptLine> script = ReadScript(&noPipe, &quiet);
  if (noPipe) {
    ::Sleep(60000);
    return 3;
  }
  std::wstring pipePath = L"\\\\.\\pipe\\" + shortName;
  HANDLE pipe = ::CreateNamedPipeW(pipePath.c_str(), PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                                   4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 4;
  HWND playWindow = nullptr;
  unsigned nextId = 1;
  for (;;) {
    if (!::ConnectNamedPipe(pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) return 5;
    std::string pending;
    char buffer[4096];
    for (;;) {
      DWORD read = 0;
      if (!::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0) break;
      pending.append(buffer, read);
      size_t nul;
      while ((nul = pending.find('\0')) != std::string::npos) {
        std::string command = pending.substr(0, nul);
        pending.erase(0, nul + 1);
        Log(command);
        if (command == "QUIT") return 0;
        // A scripted PLAY names the window that later posts go to, as an unscripted one does.
        if (command.compare(0, 5, "PLAY|") == 0) playWindow = PlayWindow(command);
        std::string reply;
        bool scripted = false;
        for (ScriptLine& line : script) {
          if (line.used || command.compare(0, line.prefix.size(), line.prefix) != 0) continue;
          line.used = true;
          scripted = true;
          reply = line.reply;
          break;
        }
        std::string bytes;
        if (scripted && reply == "@stall") {
          ::Sleep(30000);
          continue;
        } else if (scripted && reply == "@die") {
          std::exit(7);
        } else if (scripted && reply == "@long") {
          bytes = Reply(std::string(3000, '7'));
        } else if (scripted && reply == "@flood") {
          WriteAll(pipe, std::string(2048, '7'));
          ::Sleep(30000);
          continue;
        } else if (scripted && reply.compare(0, 7, "@split:") == 0) {
          std::string whole = Reply(reply.substr(7));
          size_t half = whole.size() / 2;
          WriteAll(pipe, whole.substr(0, half));
          ::Sleep(300);
          WriteAll(pipe, whole.substr(half));
          continue;
        } else if (scripted && reply == "@wrongcase") {
          bytes = Reply(Upper(Utf8(pipePath)));
        } else if (scripted && reply == "@twice") {
          bytes = Reply("5") + Reply("9");
        } else if (scripted && reply.compare(0, 6, "@post:") == 0) {
          int code = 0, value = 0;
          std::sscanf(reply.c_str() + 6, "%d:%d", &code, &value);
          if (playWindow) ::PostMessageW(playWindow, WM_USER + 100, code, value);
          bytes = Reply("1");
        } else if (scripted) {
          bytes = Reply(reply);
        } else if (command == "PING") {
          bytes = Reply(Utf8(pipePath));
        } else if (command.compare(0, 5, "PLAY|") == 0) {
          playWindow = PlayWindow(command);
          unsigned id = nextId++;
          bytes = Reply(std::to_string(id));
          WriteAll(pipe, bytes);
          if (!quiet) ::PostMessageW(playWindow, WM_USER + 100, 205, 2000);
          continue;
        } else if (command.compare(0, 5, "SEEK|") == 0 && command.find('|', 5) == std::string::npos) {
          bytes = Reply("1234");
        } else {
          bytes = Reply("1");
        }
        WriteAll(pipe, bytes);
      }
    }
    ::DisconnectNamedPipe(pipe);
  }
}

#include "qiro/MediaServerPipe.h"

#include <cstdlib>
#include <cwchar>

#include "platform/os/MediaPipeIo.h"
#include "platform/os/MediaPipeText.h"

HANDLE g_hMediaPipe = nullptr;
CString g_strMediaPipeName;
PROCESS_INFORMATION g_piMediaServer = {};
CRITICAL_SECTION g_csMediaPipe;

namespace {

// The overlapped calls' event, made with the globals.
HANDLE g_hPipeEvent = nullptr;
// While an exchange runs: when it began, so that its write and its read share one time limit.
DWORD g_dwExchangeStart = 0;
DWORD g_dwExchangeLimit = kMediaPipeExchangeMs;
bool g_bInExchange = false;

struct MediaPipeGlobals {
  MediaPipeGlobals() { InitMediaServerPipeGlobals(); }
} g_mediaPipeGlobals;

class PipeLock {
public:
  PipeLock() { ::EnterCriticalSection(&g_csMediaPipe); }
  ~PipeLock() { ::LeaveCriticalSection(&g_csMediaPipe); }
  PipeLock(const PipeLock&) = delete;
  PipeLock& operator=(const PipeLock&) = delete;
};

// Marks the time limit of one exchange for the write and read inside it.
class Exchange {
public:
  explicit Exchange(DWORD limit = kMediaPipeExchangeMs) : outer_(g_bInExchange) {
    if (!outer_) {
      g_bInExchange = true;
      g_dwExchangeStart = ::GetTickCount();
      g_dwExchangeLimit = limit;
    }
  }
  ~Exchange() {
    if (!outer_) g_bInExchange = false;
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

private:
  bool outer_;
};

DWORD TimeLeft() {
  if (!g_bInExchange) return kMediaPipeExchangeMs;
  DWORD spent = ::GetTickCount() - g_dwExchangeStart;
  return spent >= g_dwExchangeLimit ? 0 : g_dwExchangeLimit - spent;
}

DWORD ExchangeLimitOf(const CString& command) {
  return ::wcsncmp(command.GetString(), L"PLAY|", 5) == 0 ? kMediaPipePlayMs : kMediaPipeExchangeMs;
}

void ClosePipe() {
  if (g_hMediaPipe) ::CloseHandle(g_hMediaPipe);
  g_hMediaPipe = nullptr;
}

bool WriteBytes(const std::string& bytes) {
  return kv::os::WritePipeBytes(g_hMediaPipe, g_hPipeEvent, bytes, TimeLeft());
}

CString ProgramFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return CString();
  CString text(path);
  int slash = text.ReverseFind(L'\\');
  return slash < 0 ? CString() : text.Left(slash + 1);
}

void CloseServerHandles() {
  if (g_piMediaServer.hProcess) ::CloseHandle(g_piMediaServer.hProcess);
  if (g_piMediaServer.hThread) ::CloseHandle(g_piMediaServer.hThread);
  g_piMediaServer = PROCESS_INFORMATION{};
}

}  // namespace

void InitMediaServerPipeGlobals() {
  g_strMediaPipeName.Empty();
  ::InitializeCriticalSection(&g_csMediaPipe);
  g_hMediaPipe = nullptr;
  g_hPipeEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atexit(ShutdownMediaServerPipe);
}

std::string WideToUtf8(const CString& text) {
  if (text.IsEmpty()) return std::string();
  int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), &out[0], bytes, nullptr, nullptr);
  return out;
}

CString Utf8ToWide(const std::string& text) {
  if (text.empty()) return CString();
  int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (units <= 0) return CString();
  std::wstring out(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], units);
  return CString(out.c_str(), units);
}

DWORD RunProcess(BOOL wait, WORD show, const CString& commandLine, PROCESS_INFORMATION* info) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show;
  std::wstring writable(commandLine.GetString());
  writable.push_back(L'\0');
  PROCESS_INFORMATION made = {};
  if (!::CreateProcessW(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &made)) {
    if (info) *info = PROCESS_INFORMATION{};
    return 0;
  }
  if (info) *info = made;
  if (!wait) {
    if (!info) {
      ::CloseHandle(made.hProcess);
      ::CloseHandle(made.hThread);
    }
    return made.dwProcessId;
  }
  ::WaitForSingleObject(made.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(made.hProcess, &code);
  if (!info) {
    ::CloseHandle(made.hProcess);
    ::CloseHandle(made.hThread);
  }
  return code;
}

int StartMediaServer() {
  PipeLock lock;
  if (g_hMediaPipe) {
    if (PingMediaServer()) return 1;
    ClosePipe();
  }
  const CString server = ProgramFolder() + L"Qiro_S.exe";
  const std::wstring shortName = kv::os::ServerShortPipeName(::GetCurrentProcessId());
  g_strMediaPipeName = CString(kv::os::ServerFullPipeName(shortName).c_str());
  const CString commandLine(kv::os::ServerCommandLine(std::wstring(server.GetString()), shortName).c_str());
  // Each start keeps the new server's handles: the last one's go first.
  CloseServerHandles();
  if (!RunProcess(FALSE, SW_HIDE, commandLine, &g_piMediaServer)) return 0;
  if (!ConnectMediaServerPipe()) return 0;
  return PingMediaServer();
}

int ConnectMediaServerPipe() {
  if (g_hMediaPipe) return 1;
  if (g_strMediaPipeName.IsEmpty()) return 0;
  int attempts = 0;
  int busyWaits = 0;
  for (;;) {
    // Opened for overlapped calls, so that no exchange waits longer than its limit.
    DWORD error = 0;
    if (HANDLE pipe = kv::os::OpenMediaPipe(g_strMediaPipeName, &error)) {
      g_hMediaPipe = pipe;
      return 1;
    }
    if (error == ERROR_PIPE_BUSY) {
      // Another client holds the instance: wait for it, but not for ever if others keep taking it.
      if (++busyWaits > 10 || !::WaitNamedPipeW(g_strMediaPipeName, 1000)) return 0;
      continue;
    }
    // The server is still making its pipe, unless it has ended: then no pipe will come.
    if (g_piMediaServer.hProcess) {
      if (::WaitForSingleObject(g_piMediaServer.hProcess, 200) == WAIT_OBJECT_0) return 0;
    } else {
      ::Sleep(200);
    }
    if (++attempts >= 10) return 0;
  }
}

int WritePipeCommand(const CString& command) {
  if (!g_hMediaPipe) return 0;
  Exchange exchange;
  // Bytes that a broken server left after an earlier reply are not this command's reply.
  kv::os::DropStalePipeBytes(g_hMediaPipe, g_hPipeEvent, TimeLeft());
  if (!g_hMediaPipe) return 0;
  std::string bytes = WideToUtf8(command);
  bytes.push_back('\0');
  return WriteBytes(bytes) ? static_cast<int>(bytes.size()) : 0;
}

CString ReadPipeReply() {
  if (!g_hMediaPipe) return CString();
  Exchange exchange;
  kv::os::ReplyReader reader;
  if (!kv::os::ReadPipeReply(g_hMediaPipe, g_hPipeEvent, reader, TimeLeft())) return CString();
  return Utf8ToWide(reader.Text());
}

int TransactMediaServer(const CString& command) {
  if (!g_hMediaPipe) return 0;
  PipeLock lock;
  Exchange exchange(ExchangeLimitOf(command));
  if (WritePipeCommand(command) <= 0) return 0;
  return static_cast<int>(kv::os::ReplyNumber(WideToUtf8(ReadPipeReply())));
}

int PingMediaServer() {
  if (!g_hMediaPipe) return 0;
  Exchange exchange;
  if (WritePipeCommand(CString(L"PING")) <= 0) return 0;
  CString reply = ReadPipeReply();
  return !reply.IsEmpty() && reply == g_strMediaPipeName ? 1 : 0;
}

void ShutdownMediaServerPipe() {
  if (g_hMediaPipe) {
    std::string bytes = "QUIT";
    bytes.push_back('\0');
    WriteBytes(bytes);
    ClosePipe();
  }
  // The lock stays: a window that is destroyed late in the exit may still ask for a connection,
  // which it finds closed without the lock. The name goes.
  g_strMediaPipeName.Empty();
}

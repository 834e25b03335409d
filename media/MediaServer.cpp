/*
 * Keeps one process-wide connection to the media server: it starts the program, opens its pipe,
 * and exchanges one NUL-terminated command for one reply. Starting pings an open pipe first and
 * otherwise launches the server if needed, connects and pings. A request sends and receives under
 * the lock; the send, receive and ping functions take no lock themselves, so their callers must
 * hold it to keep a reply with its command. An open pipe handle is what counts as connected, and
 * without one a request returns 0.
 */
#include "media/MediaServer.h"

#include <cstdlib>
#include <string>

#include "media/MediaServerProtocol.h"
#include "media/MediaText.h"
#include "platform/mfc/base/CFile.h"
#include "platform/mfc/base/CFileStatus.h"
#include "platform/os/MediaPipeIo.h"
#include "shell/AppFolders.h"

namespace {

// The process-wide connection. Made on first use, before any command; the lock is never deleted
// so that a late call during the process's exit finds it whole.
struct Connection {
  HANDLE pipe = nullptr;
  HANDLE ioEvent = nullptr;  // the overlapped exchanges' event
  CString pipeName;
  PROCESS_INFORMATION process = {};
  CRITICAL_SECTION lock;
  CString folder;
  MediaServerLimits limits;
};

// The first call builds the connection and registers the exit handler, so a process that never
// uses the server has nothing to run at exit. Later calls return the same object.
Connection& State() {
  static Connection* connection = [] {
    auto* c = new Connection;
    ::InitializeCriticalSection(&c->lock);
    c->ioEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atexit(MediaServerQuit);
    return c;
  }();
  return *connection;
}

class PipeLock {
public:
  PipeLock() { ::EnterCriticalSection(&State().lock); }
  ~PipeLock() { ::LeaveCriticalSection(&State().lock); }
  PipeLock(const PipeLock&) = delete;
  PipeLock& operator=(const PipeLock&) = delete;
};

// The pipe name and the process handles stay, so that a later start can reconnect to a server that
// is still running.
void ClosePipe() {
  Connection& c = State();
  if (c.pipe) ::CloseHandle(c.pipe);
  c.pipe = nullptr;
}

// Bytes of an earlier reply that a broken server left in the pipe: dropped before a command, so
// that they are not taken as its reply.
void DropStaleBytes() {
  Connection& c = State();
  kv::os::DropStalePipeBytes(c.pipe, c.ioEvent, c.limits.replyMs);
}

bool WriteCommand(const std::string& bytes) {
  Connection& c = State();
  return kv::os::WritePipeBytes(c.pipe, c.ioEvent, bytes, c.limits.replyMs);
}

bool ServerRunning() {
  Connection& c = State();
  DWORD code = 0;
  return c.process.hProcess && ::GetExitCodeProcess(c.process.hProcess, &code) && code == STILL_ACTIVE;
}

}  // namespace

CString MediaServerProgramPath() {
  Connection& c = State();
  CString folder = c.folder.IsEmpty() ? GetContentFolder() : c.folder;
  return CString(kv::media::ServerProgramPath(std::wstring(folder.GetString())).c_str());
}

CString MediaServerPipeName() { return State().pipeName; }
bool MediaServerConnected() { return State().pipe != nullptr; }
HANDLE MediaServerProcess() { return State().process.hProcess; }
void MediaServerSetFolder(const CString& contentFolder) { State().folder = contentFolder; }
void MediaServerSetLimits(const MediaServerLimits& limits) { State().limits = limits; }

bool MediaServerConnect() {
  Connection& c = State();
  if (c.pipe) return true;
  if (c.pipeName.IsEmpty()) return false;
  // Elapsed time is an unsigned difference of tick counts, which stays right when the counter
  // wraps to 0.
  const DWORD begin = ::GetTickCount();
  bool waitedBusy = false;
  for (;;) {
    DWORD error = 0;
    if (HANDLE pipe = kv::os::OpenMediaPipe(c.pipeName, &error)) {
      c.pipe = pipe;
      return true;
    }
    DWORD elapsed = ::GetTickCount() - begin;
    if (elapsed >= c.limits.connectMs) return false;
    if (error == ERROR_PIPE_BUSY) {
      // The one instance is another client's: wait for it once.
      if (waitedBusy || !::WaitNamedPipeW(c.pipeName, 1000)) return false;
      waitedBusy = true;
      continue;
    }
    // The pipe is not there yet: the server is still starting, unless it has ended.
    DWORD pause = c.limits.connectMs - elapsed < 100 ? c.limits.connectMs - elapsed : 100;
    // The pause is 100 ms or what is left of the limit: with 5000 allowed and 4950 gone it is 50.
    // Waiting on the process handle serves as the pause and also ends the attempt as soon as the
    // server exits.
    if (c.process.hProcess) {
      if (::WaitForSingleObject(c.process.hProcess, pause) == WAIT_OBJECT_0) return false;
    } else {
      ::Sleep(pause);
    }
  }
}

int MediaServerSend(const CString& text) {
  Connection& c = State();
  if (!c.pipe) return 0;
  DropStaleBytes();
  // Tested again after the drop, since the write needs a pipe that is still open.
  if (!c.pipe) return 0;
  std::string bytes = MediaUtf8(text);
  // The NUL ends the command for the server and is counted in the result: "PING" gives 5.
  bytes.push_back('\0');
  return WriteCommand(bytes) ? static_cast<int>(bytes.size()) : 0;
}

namespace {

// The reply's limit of the command being exchanged.
DWORD gReplyLimit = 0;

}  // namespace

CString MediaServerReceive() {
  Connection& c = State();
  if (!c.pipe) return CString();
  const DWORD limit = gReplyLimit ? gReplyLimit : c.limits.replyMs;
  kv::media::ReplyReader reader;
  if (!kv::os::ReadPipeReply(c.pipe, c.ioEvent, reader, limit)) return CString();
  return MediaTextOfUtf8(reader.Text().data(), reader.Text().size());
}

int MediaServerRequest(const CString& text) {
  PipeLock lock;
  Connection& c = State();
  if (!c.pipe) return 0;
  std::string command = MediaUtf8(text);
  // Set for this exchange only and put back to 0 below, where 0 stands for the ordinary reply
  // limit. The lock keeps another request from changing it in between.
  gReplyLimit = kv::media::ReplyWaitOf(command) == kv::media::ReplyWait::kPlayer ? c.limits.playerReplyMs
                                                                                 : c.limits.replyMs;
  CString reply;
  if (MediaServerSend(text) > 0) reply = MediaServerReceive();
  gReplyLimit = 0;
  // A failed exchange leaves the reply empty and yields 0, so a caller cannot tell it from a
  // server that answered 0.
  return static_cast<int>(kv::media::ReplyNumber(MediaUtf8(reply)));
}

bool MediaServerPing() {
  Connection& c = State();
  if (MediaServerSend(CString(L"PING")) <= 0) return false;
  CString reply = MediaServerReceive();
  // The name contains this process's id, so a match shows that the reply comes from the server
  // started for this process.
  return !reply.IsEmpty() && reply == c.pipeName;
}

bool MediaServerStart() {
  Connection& c = State();
  PipeLock lock;
  if (c.pipe) {
    if (MediaServerPing()) return true;
    // Only the connection is given up here. If the process still runs, the launch below is skipped
    // and the same pipe name is opened again.
    ClosePipe();
  }
  if (!ServerRunning()) {
    std::wstring shortName = kv::media::ServerShortPipeName(::GetCurrentProcessId());
    c.pipeName = CString(kv::media::ServerFullPipeName(shortName).c_str());
    std::wstring commandLine =
        kv::media::ServerCommandLine(std::wstring(MediaServerProgramPath().GetString()), shortName);
    // An ended server's handles go before the new one's are kept.
    if (c.process.hProcess) ::CloseHandle(c.process.hProcess);
    if (c.process.hThread) ::CloseHandle(c.process.hThread);
    c.process = PROCESS_INFORMATION{};
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    // CreateProcessW may write into its command line, so it gets a modifiable buffer.
    std::wstring writable = commandLine;
    if (!::CreateProcessW(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &c.process)) {
      c.process = PROCESS_INFORMATION{};
      return false;
    }
  }
  // On failure the process handle is kept, so the next call can try a slow server again without
  // launching a second one.
  if (!MediaServerConnect()) return false;
  return MediaServerPing();
}

bool MediaServerExists() {
  CFileStatus status;
  // The file is looked for first, so no launch is attempted when the program is not installed.
  return CFile::GetStatus(MediaServerProgramPath(), status) && MediaServerStart();
}

void MediaServerQuit() {
  Connection& c = State();
  if (!c.pipe) return;
  std::string bytes = "QUIT";
  bytes.push_back('\0');
  WriteCommand(bytes);
  ClosePipe();
}

#include "mediaserver/PipeServer.h"

#include "mediaserver/ServerReply.h"

namespace kv::mediaserver {

namespace {
// The pipe's own buffers; a longer request arrives in pieces (ERROR_MORE_DATA).
constexpr DWORD kPipeBuffer = 4096;
constexpr DWORD kWriteBoundMs = 5000;
}  // namespace

PipeServer::PipeServer(std::wstring pipePath, CommandDispatcher& dispatcher)
    : path_(std::move(pipePath)), dispatcher_(dispatcher) {}

PipeServer::~PipeServer() {
  close();
  if (event_) ::CloseHandle(event_);
  if (client_) ::CloseHandle(client_);
}

bool PipeServer::create() {
  event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event_) return false;
  pipe_ = ::CreateNamedPipeW(
      path_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kPipeBuffer,
      kPipeBuffer, 0, nullptr);
  return pipe_ != INVALID_HANDLE_VALUE;
}

void PipeServer::close() {
  if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
  pipe_ = INVALID_HANDLE_VALUE;
}

bool PipeServer::clientEnded(DWORD ms) const {
  return client_ && ::WaitForSingleObject(client_, ms) == WAIT_OBJECT_0;
}

void PipeServer::watchProcess(DWORD processId) {
  if (client_ || processId == 0) return;
  client_ = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
}

PipeServer::Wait PipeServer::waitFor(OVERLAPPED& overlapped, DWORD timeoutMs) {
  HANDLE handles[2] = {overlapped.hEvent, client_};
  const DWORD count = client_ ? 2 : 1;
  const DWORD woken = ::WaitForMultipleObjects(count, handles, FALSE, timeoutMs);
  if (woken == WAIT_OBJECT_0) return Wait::Done;
  ::CancelIo(pipe_);
  DWORD ignored = 0;
  ::GetOverlappedResult(pipe_, &overlapped, &ignored, TRUE);
  if (woken == WAIT_OBJECT_0 + 1) return Wait::ClientGone;
  return woken == WAIT_TIMEOUT ? Wait::TimedOut : Wait::Failed;
}

bool PipeServer::connect(DWORD timeoutMs) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event_;
  ::ResetEvent(event_);
  if (!::ConnectNamedPipe(pipe_, &overlapped)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_PIPE_CONNECTED) return true;
    if (error != ERROR_IO_PENDING) return false;
    if (waitFor(overlapped, timeoutMs) != Wait::Done) return false;
    DWORD ignored = 0;
    if (!::GetOverlappedResult(pipe_, &overlapped, &ignored, FALSE)) return false;
  }
  return true;
}

bool PipeServer::readRequest(RequestFrame& frame) {
  char buffer[kPipeBuffer];
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event_;
    ::ResetEvent(event_);
    if (!::ReadFile(pipe_, buffer, sizeof buffer, nullptr, &overlapped)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_IO_PENDING) {
        if (waitFor(overlapped, INFINITE) != Wait::Done) return false;
      } else if (error != ERROR_MORE_DATA) {
        return false;
      }
    }
    // The count and the status as the read ended, whether at once or later.
    DWORD read = 0;
    const BOOL done = ::GetOverlappedResult(pipe_, &overlapped, &read, FALSE);
    const DWORD error = done ? ERROR_SUCCESS : ::GetLastError();
    if (done || error == ERROR_MORE_DATA) frame.append(buffer, read);
    if (done) return true;  // the message ended
    if (error != ERROR_MORE_DATA) return false;
  }
}

bool PipeServer::writeReply(const std::string& reply) {
  const std::string bytes = replyBytes(reply);
  OVERLAPPED overlapped{};
  overlapped.hEvent = event_;
  ::ResetEvent(event_);
  if (!::WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped)) {
    if (::GetLastError() != ERROR_IO_PENDING) return false;
    // A client that does not read its reply does not hold the server.
    if (waitFor(overlapped, kWriteBoundMs) != Wait::Done) return false;
  }
  DWORD written = 0;
  return ::GetOverlappedResult(pipe_, &overlapped, &written, FALSE) && written == bytes.size();
}

int PipeServer::run() {
  DWORD waitMs = kFirstClientMs;
  for (;;) {
    if (!connect(waitMs)) return 0;
    // The process named by the pipe is gone: whoever connected now is another process that was
    // given the same id (and so the same pipe name), which a server of its own serves.
    if (clientEnded(0)) return 0;
    ULONG processId = 0;
    if (::GetNamedPipeClientProcessId(pipe_, &processId)) watchProcess(processId);
    RequestFrame frame;
    std::string text;
    while (readRequest(frame)) {
      const RequestFrame::Status status = frame.finish(&text);
      std::string reply =
          status == RequestFrame::Status::Complete ? dispatcher_.handle(text) : dispatcher_.refuse(status);
      // QUIT has no reply: its client reads none, and the server ends.
      if (dispatcher_.quitRequested()) return 0;
      if (!writeReply(reply)) break;
    }
    // A pipe broken by the client's exit comes a moment before its process has ended.
    if (clientEnded(kClientEndMs)) return 0;
    ::DisconnectNamedPipe(pipe_);
    waitMs = kReconnectMs;
  }
}

}  // namespace kv::mediaserver

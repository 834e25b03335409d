// The server's pipe: one instance, made first (a second server started under the same name
// finds it taken and ends), serving one client connection at a time in message mode, one reply
// per request message. The server ends on QUIT, when the client's process ends, and when its
// pipe breaks and no client connects again within a short grace (the viewer reconnects after a
// failed PING).
#pragma once

#include <windows.h>

#include <string>

#include "mediaserver/CommandDispatcher.h"

namespace kv::mediaserver {

class PipeServer {
public:
  // How long a new server waits for its first client, and a broken pipe for the next.
  static constexpr DWORD kFirstClientMs = 60000;
  static constexpr DWORD kReconnectMs = 3000;
  // How long a broken pipe waits for the client's process to end before listening again.
  static constexpr DWORD kClientEndMs = 200;

  PipeServer(std::wstring pipePath, CommandDispatcher& dispatcher);
  ~PipeServer();

  // Makes the pipe; false when it exists already (another server serves that name) or cannot be
  // made.
  bool create();
  // Ends early when this process ends (the client's, from the pipe's name, before it connects).
  void watchProcess(DWORD processId);
  // Serves until QUIT or until the client is gone; the process's exit code.
  int run();
  // Gives the pipe's name up, before the server stops its clips (which may take their bound each):
  // a new server for a client that reuses the name can make the pipe at once.
  void close();

private:
  enum class Wait { Done, ClientGone, TimedOut, Failed };
  Wait waitFor(OVERLAPPED& overlapped, DWORD timeoutMs);
  bool connect(DWORD timeoutMs);
  // Reads one message into the frame; false when the pipe broke or the client went.
  bool readRequest(RequestFrame& frame);
  bool writeReply(const std::string& reply);
  // Whether the client's process has ended, waiting up to ms for it.
  bool clientEnded(DWORD ms) const;

  std::wstring path_;
  CommandDispatcher& dispatcher_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  HANDLE client_ = nullptr;  // the client's process, once known
};

}  // namespace kv::mediaserver

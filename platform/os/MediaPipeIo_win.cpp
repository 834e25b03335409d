/*
 * Carries commands and replies over a named pipe with overlapped calls that are bounded in time.
 * Writes, reads and the dropping of stale bytes all end in FinishPipeIo, which closes the pipe and
 * nulls the caller's handle when a call fails or times out. Stale bytes have to be dropped before
 * a command is written, or they would be read as its reply. The calls share the caller's event, so
 * they run one at a time.
 */
#include "platform/os/MediaPipeIo.h"

namespace kv::os {

namespace {

void CloseMediaPipe(HANDLE& pipe) {
  if (pipe) ::CloseHandle(pipe);
  pipe = nullptr;
}

// Waits up to ms for an overlapped call on the pipe.
bool FinishPipeIo(HANDLE& pipe, BOOL done, OVERLAPPED& overlapped, DWORD ms, DWORD* bytes) {
  // Pending is the one error that means the call is still under way.
  if (!done && ::GetLastError() != ERROR_IO_PENDING) {
    CloseMediaPipe(pipe);
    return false;
  }
  // A call that finished at once needs no wait (most writes, and reads of a reply already there).
  if (!done && ::WaitForSingleObject(overlapped.hEvent, ms) != WAIT_OBJECT_0) {
    ::CancelIo(pipe);
    ::GetOverlappedResult(pipe, &overlapped, bytes, TRUE);
    // CancelIo only asks for the end. The waiting GetOverlappedResult has seen it come, so the
    // system no longer uses the OVERLAPPED and buffer on the callers' stacks.
    CloseMediaPipe(pipe);
    return false;
  }
  if (!::GetOverlappedResult(pipe, &overlapped, bytes, FALSE)) {
    CloseMediaPipe(pipe);
    return false;
  }
  return true;
}

}  // namespace

HANDLE OpenMediaPipe(const wchar_t* fullName, DWORD* error) {
  HANDLE pipe = ::CreateFileW(fullName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
  if (pipe != INVALID_HANDLE_VALUE) return pipe;
  if (error) *error = ::GetLastError();
  return nullptr;
}

void DropStalePipeBytes(HANDLE& pipe, HANDLE event, DWORD ms) {
  char buffer[512];
  // At most 256 reads of 512 bytes, 128 KiB, so a server that keeps writing cannot hold the caller
  // here.
  for (int i = 0; pipe && i < 256; ++i) {
    DWORD available = 0;
    // Peeking first avoids waiting out ms on an empty pipe.
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;
    DWORD read = 0;
    BOOL done =
        ::ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, nullptr, &overlapped);
    if (!FinishPipeIo(pipe, done, overlapped, ms, &read)) return;
  }
}

bool WritePipeBytes(HANDLE& pipe, HANDLE event, const std::string& bytes, DWORD ms) {
  if (!pipe) return false;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event;
  DWORD written = 0;
  BOOL done = ::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped);
  return FinishPipeIo(pipe, done, overlapped, ms, &written) && written == bytes.size();
}

bool ReadPipeReply(HANDLE& pipe, HANDLE event, ReplyReader& reader, DWORD ms) {
  const DWORD begin = ::GetTickCount();
  char buffer[kReplyBufferBytes];
  while (pipe && !reader.Complete()) {
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD elapsed = ::GetTickCount() - begin;
    if (elapsed >= ms) {
      CloseMediaPipe(pipe);
      return false;
    }
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;
    DWORD read = 0;
    BOOL done = ::ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped);
    // Each read gets only what is left of the budget: with ms 1000 and 300 gone, 700.
    if (!FinishPipeIo(pipe, done, overlapped, ms - elapsed, &read)) return false;
    if (read == 0) {
      CloseMediaPipe(pipe);
      return false;
    }
    reader.Feed(buffer, read);
    if (reader.Overrun()) {
      CloseMediaPipe(pipe);
      return false;
    }
  }
  return reader.Complete();
}

}  // namespace kv::os

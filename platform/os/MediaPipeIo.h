#pragma once

// The client's end of the media server's pipe, for both programs that start the server: opened
// for overlapped calls so that every write and read is bounded in time. A call that fails or does
// not finish in time is cancelled and the pipe closed (the handle set to null), since its bytes
// would belong to no later exchange. Windows only.

#include <windows.h>

#include <string>

#include "platform/os/MediaPipeText.h"

namespace kv::os {

// The pipe opened by its full name for reading and writing, unshared; null on failure, with the
// system's error in *error (ERROR_PIPE_BUSY: another client holds the one instance).
HANDLE OpenMediaPipe(const wchar_t* fullName, DWORD* error);

// Drops what an earlier reply left in the pipe (a server that answered twice), each read within ms.
void DropStalePipeBytes(HANDLE& pipe, HANDLE event, DWORD ms);

// Writes the bytes within ms; false, the pipe closed, when they were not all written.
bool WritePipeBytes(HANDLE& pipe, HANDLE event, const std::string& bytes, DWORD ms);

// Reads one reply to its NUL however the server's writes cut it, within ms in all: true with the
// reader complete; false, the pipe closed, when it failed, ended, overran or took longer. A server
// answers one command with one reply, so nothing after the NUL of a read is a later reply's.
bool ReadPipeReply(HANDLE& pipe, HANDLE event, ReplyReader& reader, DWORD ms);

}  // namespace kv::os

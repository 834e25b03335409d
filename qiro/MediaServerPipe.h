// The media player's one connection to its media server Qiro_S, shared by every player window of
// the process (the main dialog and its clones): the server started hidden from the player's own
// folder, its pipe "\\.\pipe\_tavroplayer_<pid>_", one command and its reply at a time under one
// lock, the PING liveness check, and "QUIT" at process exit. Every exchange is bounded in time: a
// server that stalls or rambles costs a command at most kMediaPipeExchangeMs, after which the
// connection is closed and the next Play starts a server again.
#pragma once

#include <windows.h>

#include <string>

#include "platform/mfc/base/CString.h"

// Connected means g_hMediaPipe is not null.
extern HANDLE g_hMediaPipe;
// "\\.\pipe\" and the short name; empty until the first start.
extern CString g_strMediaPipeName;
// The last server started; its handles are kept until the next start or the process's end.
extern PROCESS_INFORMATION g_piMediaServer;
// Keeps each write-and-read pair, and each start, in one piece (re-entrant).
extern CRITICAL_SECTION g_csMediaPipe;

// How long one exchange (the command's write and its reply) may take: a stalled server costs a
// command at most this. PLAY may take longer: the server answers it once the clip's graph is built,
// which it bounds itself at 5 s for the clip's thread and 2 s for the graph's state.
constexpr DWORD kMediaPipeExchangeMs = 2000;
constexpr DWORD kMediaPipePlayMs = 8000;

// Made by static initialisation: the empty name, the lock, no handle, and the shutdown at exit.
void InitMediaServerPipeGlobals();
// 1 when a live connection exists (PING answered) or was made with a new server, else 0.
int StartMediaServer();
// 1 when connected: the pipe opened by its full name; a missing pipe is tried 10 times 200 ms
// apart, a busy one waited for (1 s) without counting.
int ConnectMediaServerPipe();
// The command's reply as a number; 0 when not connected, when the write failed or the reply is no
// number.
int TransactMediaServer(const CString& command);
// 1 when the server answers "PING" with the full pipe name, exactly.
int PingMediaServer();
// Bytes written (the command's UTF-8 and its NUL); 0 when not connected or the write failed.
int WritePipeCommand(const CString& command);
// One reply read to its NUL (its text kept up to 1023 bytes); empty when not connected or when
// nothing came within the exchange's time.
CString ReadPipeReply();
// At process exit: "QUIT" without a reply when connected, the pipe closed.
void ShutdownMediaServerPipe();

std::string WideToUtf8(const CString& text);
CString Utf8ToWide(const std::string& text);

// Starts the command line (show: the show command of its window). Without waiting: the new
// process's id, 0 when it could not be made; waiting: its exit code.
DWORD RunProcess(BOOL wait, WORD show, const CString& commandLine, PROCESS_INFORMATION* info);

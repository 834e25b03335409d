// The viewer's one connection to the media server Qiro_S: started once per process from the
// content folder's "resources\FFmpeg", reached over the named pipe "_tavroplayer_<pid>_", driven
// by one text command and one reply at a time under one lock, and told "QUIT" at process exit.
// Every exchange is bounded in time, so a server that stalls or dies never holds the window's
// thread longer than that: the connection is then closed, and the next start pings, reconnects or
// starts a new server under the same name.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"

// Connected and answering PING; starts the server when it is not running.
bool MediaServerStart();
// Opens the pipe when not open: a busy pipe is waited for once (1 s), a missing one is tried
// again every 100 ms within the connect limit, and not after the server process ended.
bool MediaServerConnect();
// Bytes written (the command's UTF-8 and its NUL); 0 when not connected or the write failed.
int MediaServerSend(const CString& text);
// One reply read to its NUL (its text kept up to 1023 bytes); empty when not connected or when
// nothing came within the reply limit.
CString MediaServerReceive();
// Under the pipe lock: the command's reply as a number; 0 when it could not be exchanged.
int MediaServerRequest(const CString& text);
// PING answered with the full pipe name. The caller holds the pipe lock.
bool MediaServerPing();
// The server's program exists and MediaServerStart answers true.
bool MediaServerExists();
// At process exit (registered with the first use): "QUIT" without a reply, the pipe closed.
void MediaServerQuit();

// The full pipe name, empty until the first start.
CString MediaServerPipeName();
// Whether the pipe is open.
bool MediaServerConnected();
// The server's program: the content folder + "resources\FFmpeg\Qiro_S.exe".
CString MediaServerProgramPath();

// The limits of the connection, in ms: a write, the reply to PING, the reply to a command for one
// of the server's players (above the server's own 5 s wait for the clip's thread and 2 s for the
// clip's state), and the connect after a start.
struct MediaServerLimits {
  DWORD replyMs = 2000;
  DWORD playerReplyMs = 8000;
  DWORD connectMs = 5000;
};
// For tests: the folder in which "resources\FFmpeg\Qiro_S.exe" is looked for (empty: the content
// folder) and the limits.
void MediaServerSetFolder(const CString& contentFolder);
void MediaServerSetLimits(const MediaServerLimits& limits);
// The server process this process started (null before the first start).
HANDLE MediaServerProcess();

// What the media player's tests share: the build's programs and clips, message pumping with a
// time limit, and the stand-in server's log (with the time of each command) and script.
#pragma once

#include <windows.h>

#include "tests/support/media/StandInFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace qiro_test {

std::wstring QiroProgramPath();
std::wstring StandInPath();
std::wstring MediaServerPath();
std::wstring ClipPath(const wchar_t* name);
// A folder of this test run below the build's folder (made on first use).
std::wstring RunFolder();
// The folder of the running test program, with its trailing backslash.
std::wstring ProgramFolder();

using standintest::Pump;
using standintest::PumpUntil;
using standintest::Utf8;
using standintest::Wide;
// Pumps until the input sent to this thread (SendInput) has been handled, at most ms.
void PumpInput(DWORD ms = 3000);

// "\\.\pipe\_tavroplayer_<pid>_" of a process.
std::string FullPipeName(DWORD processId);

// The stand-in's log and script in a folder of their own; the servers started after this (by this
// process or by a program it starts) use them. The log's lines carry the time they were written.
class StandInFiles {
public:
  explicit StandInFiles(const std::wstring& name);
  struct Line {
    unsigned long ms = 0;
    std::string text;
  };
  std::vector<Line> Lines() const;
  // The commands alone, in order (no command lines).
  std::vector<std::string> Commands() const;
  // How many servers were started (their command lines).
  int Launches() const;
  std::vector<std::string> CommandLines() const;
  bool WaitForCommand(const std::string& text, DWORD ms, bool pump = true) const;
  void Clear() const { files_.ClearLog(); }
  void Script(const std::string& text) const { files_.Script(text); }
  const std::wstring& Folder() const { return files_.Folder(); }

private:
  standintest::StandInFiles files_;
};

// The index of the first command at or after from that begins with prefix; -1 when none.
int FindCommand(const std::vector<std::string>& commands, const std::string& prefix, int from = 0);
// One-field "SEEK|id" commands (the position queries).
bool IsPositionQuery(const std::string& command);

// Ends the media server this process started and closes its connection, so that the next start
// makes a new server that reads the script as it stands then.
void EndMediaServer();
// Ends a process by its id (a server this process started before the last one).
void EndProcess(DWORD processId);

// The number of handles the process holds.
DWORD HandleCount(HANDLE process = ::GetCurrentProcess());

}  // namespace qiro_test

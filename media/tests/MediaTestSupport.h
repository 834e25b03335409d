// What the media tests share: a window that records the media codes it gets, message pumping
// with a time limit, a test content folder with a media server in its "resources\FFmpeg", and
// the stand-in server's log and script.
#pragma once

#include <windows.h>

#include "tests/support/media/StandInFiles.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kv::media::test {

// The build's programs and clips as Windows paths.
std::wstring StandInPath();
std::wstring QiroServerPath();
std::wstring ClipPath(const wchar_t* name);
// The folder that holds the test libvlc builds (vlc-full, vlc-old, vlc-partial).
std::wstring TestLibVlcRoot();
// A folder of this test run below the build's folder (made empty on first use).
std::wstring RunFolder();

using standintest::Pump;
using standintest::PumpUntil;
using standintest::Utf8;
using standintest::Wide;

// A visible top-level window that records WM_USER+100 (code, value), sent or posted; other codes
// than those listed in answers are answered 0.
class RecordingHost {
public:
  RecordingHost(int width = 480, int height = 360);
  ~RecordingHost();
  HWND hwnd() const { return hwnd_; }
  std::vector<std::pair<int, LPARAM>> codes;
  // The codes alone, in order.
  std::vector<int> CodeList() const;
  bool WaitFor(int code, DWORD ms, LPARAM* value = nullptr);
  LRESULT answer = 0;

private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// A content folder whose "resources\FFmpeg\Qiro_S.exe" is the given program; the media server
// client is pointed at it.
class ServerFolder {
public:
  ServerFolder(const std::wstring& name, const std::wstring& program);
  const std::wstring& Folder() const { return files_.Folder(); }  // with its trailing backslash
  // The stand-in's log lines so far, and its script for the next start.
  std::vector<std::string> LogLines() const { return files_.LogLines(); }
  void ClearLog() const { files_.ClearLog(); }
  void Script(const std::string& text) const { files_.Script(text); }

private:
  standintest::StandInFiles files_;
};

// A named pipe that a program opens by its name as it opens a file, and whose reads wait: not a
// byte is ever written. A renderer given its name stays inside its first read until the pipe is
// closed (then the reads fail).
class SilentPipe {
public:
  SilentPipe();
  ~SilentPipe() { Close(); }
  SilentPipe(const SilentPipe&) = delete;
  SilentPipe& operator=(const SilentPipe&) = delete;
  const std::wstring& Path() const { return path_; }
  bool Open() const { return !instances_.empty(); }
  void Close();

private:
  std::wstring path_;
  std::vector<HANDLE> instances_;
  std::vector<OVERLAPPED*> waits_;  // each instance waits for its client
};

// Ends the media server this process started and waits for it, so that the next start makes a
// new one (with the script as it stands then).
void EndServer();

}  // namespace kv::media::test

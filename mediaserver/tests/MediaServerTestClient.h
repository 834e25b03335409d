// The server's clients as the tests play them: starts Qiro_S.exe as both clients do (hidden,
// "\"PATH\" -pipe NAME"), opens the pipe as a file, writes each request as UTF-8 with its NUL in
// one write and reads each reply with one read of at most 1024 bytes. The window the server
// posts to is a window of the test's own thread.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace kv::mediaserver::test {

// What the server posts (WM_USER + 100, the code in the first parameter).
constexpr WPARAM kPlaying = 201;
constexpr WPARAM kPaused = 202;
constexpr WPARAM kOpened = 205;
constexpr WPARAM kEnded = 206;
constexpr WPARAM kError = 251;

// The build's Qiro_S.exe and the clips the build made for the tests (Windows paths).
std::wstring serverPath();
std::wstring clipPath(const wchar_t* name);
std::string utf8(const std::wstring& text);

class TestClient {
public:
  ~TestClient();

  // Starts the server under the short pipe name and connects to it within timeoutMs.
  bool start(const std::wstring& shortName, DWORD timeoutMs = 10000);
  bool connect(DWORD timeoutMs);
  void disconnect();

  // One exchange: the reply's text up to its NUL ("" when nothing came).
  std::string request(const std::string& text);
  // The reply read as the clients read numbers (wcstol: "" and text are 0).
  long number(const std::string& text);
  bool writeRaw(const std::string& bytes);
  std::string readReply();

  std::wstring pipePath() const { return L"\\\\.\\pipe\\" + shortName_; }
  HANDLE process() const { return process_.hProcess; }
  // Waits for the server to end; its exit code, or STILL_ACTIVE when it did not.
  DWORD waitForExit(DWORD timeoutMs);

private:
  std::wstring shortName_;
  PROCESS_INFORMATION process_{};
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

// A window of the test's thread that records what the server posts to it (WM_USER + 100).
class NotifyWindow {
public:
  NotifyWindow(int x = 0, int y = 0, int width = 160, int height = 120, bool visible = false);
  ~NotifyWindow();

  HWND hwnd() const { return hwnd_; }
  // The handle as the viewer writes it ("%u") and as the player program does ("%d").
  std::string viewerHandle() const;
  std::string playerHandle() const;

  // Pumps messages until the code arrives (its value out), false after timeoutMs.
  bool waitFor(WPARAM code, DWORD timeoutMs, LPARAM* value = nullptr);
  void pump(DWORD ms);
  std::vector<std::pair<WPARAM, LPARAM>> received;

private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

}  // namespace kv::mediaserver::test

// The GUI test driver of the windows tests: starts a program, finds its windows by
// class and title, sends commands and input (SendInput, so that hooks and the focus see
// it as a user's), waits for conditions with a time limit, and captures window pixels
// (from the screen, so it works for any process's window) to compare or save as PNG.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvgui {

// A started program; its handle is closed (and the program ended, if still running)
// when the object goes.
class Program {
public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // exe: full path; args: the rest of the command line.
  bool Start(const std::wstring& exe, const std::wstring& args = L"");
  // Waits for the program to end; false on timeout. Its exit code in *exitCode.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
  DWORD Id() const { return m_pid; }
  HANDLE Handle() const { return m_process; }

private:
  HANDLE m_process = nullptr;
  DWORD m_pid = 0;
};

// Polls the condition every stepMs until it holds (true) or timeoutMs passes (false).
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 10000, DWORD stepMs = 20);

// A visible top-level window of the process whose class and title match (null: any).
HWND FindTopWindow(DWORD pid, const wchar_t* className, const wchar_t* title);
// The same, waiting up to timeoutMs for it to appear.
HWND WaitForTopWindow(DWORD pid, const wchar_t* className, const wchar_t* title, DWORD timeoutMs = 10000);
// Waits until the program has come to wait for input with nothing queued (its start-up and
// the layout it posted to itself done) and the window is in front, so that input sent next
// lands where the window now is. False when it did not settle within timeoutMs.
bool WaitUntilSettled(const Program& program, HWND hWnd, DWORD timeoutMs = 10000);
std::wstring WindowText(HWND hWnd);
std::wstring ClassName(HWND hWnd);

// Commands and input.
bool PostCommand(HWND hWnd, UINT id);
// A left click at a point of the window's client area, through SendInput.
bool Click(HWND hWnd, POINT client);
// Types the text as Unicode key presses, through SendInput.
bool TypeText(const std::wstring& text);
bool PressKey(WORD vk);

// More input through SendInput, so that thread hooks (a tracked menu's) see it.
enum class Button { Left, Right, Middle };
// Moves the pointer to a point of the window's client area without a button (hover).
bool MoveTo(HWND hWnd, POINT client);
// A press and release of the button at a point of the client area.
bool ClickButton(HWND hWnd, POINT client, Button button);
// Press at from, move to to in steps, release there (client points of the window).
bool Drag(HWND hWnd, POINT from, POINT to, Button button = Button::Left, int steps = 8);
// One pointer event at a screen point: the pointer moves there, with the button flags
// (MOUSEEVENTF_LEFTDOWN and the like; 0 for a move alone).
bool PointerAt(POINT screen, DWORD buttonFlags = 0);
// The window that holds the mouse capture in hWnd's thread, or null.
HWND CaptureOf(HWND hWnd);
// Wheel steps at the pointer's place: positive away from the user.
bool Wheel(int steps);
// A key pressed with the modifiers held (pressed before it, released after it).
bool KeyChord(WORD vk, bool shift, bool ctrl, bool alt);

// Pixels as 0x00RRGGBB, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline uint32_t Rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

// The window's pixels as shown on the screen (client area only when clientOnly). The
// window must be visible and not covered.
bool Capture(HWND hWnd, bool clientOnly, Image& image);
// The share of pixels of the rectangle (image coordinates) farther than tolerance (per
// channel) from the colour.
double MismatchShare(const Image& image, RECT area, uint32_t rgb, int tolerance = 8);
// Writes an 8-bit RGB PNG.
bool SavePng(const Image& image, const std::wstring& path);
// The folder screenshots of test runs go to (made when missing).
std::wstring ScreenshotFolder();
// A file in the folder of the running program (the programs a test starts lie beside it).
std::wstring BesideThisProgram(const wchar_t* name);

}  // namespace kvgui

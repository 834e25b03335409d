/*
 * Drives another program from outside through Win32: it runs as a child process, its windows are
 * found by process id, and mouse and keyboard events go into the system's input queue. SendInput
 * and PostMessage return before the target has handled anything, so a caller first lets the window
 * settle and afterwards polls for the effect with WaitFor. Client points become screen points at
 * the time of the call, so a window that moves later is missed. Screen pixels are copied into an
 * Image, which can then be measured against a colour or written as PNG.
 */
#include "GuiHarness.h"

#include <zlib.h>

#include "tests/support/StartProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kvgui {

Program::~Program() {
  if (m_process) {
    // A zero timeout only asks whether the process still runs. One ended here gets exit code 99.
    if (::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) ::TerminateProcess(m_process, 99);
    ::CloseHandle(m_process);
  }
}

bool Program::Start(const std::wstring& exe, const std::wstring& args) {
  // The quotes keep a path with spaces together as the first argument: C:\My Tools\a.exe with -x
  // becomes "C:\My Tools\a.exe" -x.
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!testsupport::StartProcess(exe.c_str(), cmd, false, 0, nullptr, &si, &pi)) return false;
  ::CloseHandle(pi.hThread);
  // While this handle is open Windows does not give the process id to another process, so a window
  // search by m_pid cannot match a stranger, even after the program has ended.
  m_process = pi.hProcess;
  m_pid = pi.dwProcessId;
  return true;
}

bool Program::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
  // False also covers a program that was never started; *exitCode is then left untouched.
  if (!m_process || ::WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) ::GetExitCodeProcess(m_process, exitCode);
  return true;
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs, DWORD stepMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (condition()) return true;
    // The condition is tested before the clock, so it runs at least once even with a limit of 0.
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    if (::GetTickCount() - start >= timeoutMs) return false;
    ::Sleep(stepMs);
  }
}

std::wstring WindowText(HWND hWnd) {
  // Zeroed, so a failed call yields an empty string. For a window of another process Windows
  // returns the caption only, not the text of a control.
  wchar_t buf[512] = {};
  ::GetWindowTextW(hWnd, buf, 511);
  return buf;
}

std::wstring ClassName(HWND hWnd) {
  wchar_t buf[256] = {};
  ::GetClassNameW(hWnd, buf, 255);
  return buf;
}

namespace {

// Carries the criteria into Visit and the match back out, since EnumWindows passes a single
// LPARAM.
struct Search {
  DWORD pid;
  const wchar_t* className;
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam) {
  auto* s = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hWnd, &pid);
  // TRUE means go on to the next window; FALSE, returned on a match, ends the enumeration.
  if (pid != s->pid || !::IsWindowVisible(hWnd)) return TRUE;
  if (s->className && ClassName(hWnd) != s->className) return TRUE;
  if (s->title && WindowText(hWnd) != s->title) return TRUE;
  s->found = hWnd;
  return FALSE;
}

}  // namespace

HWND FindTopWindow(DWORD pid, const wchar_t* className, const wchar_t* title) {
  // EnumWindows returns FALSE both on failure and when Visit stops it, so its result is ignored
  // and found alone tells whether there was a match.
  Search s = {pid, className, title, nullptr};
  ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND WaitForTopWindow(DWORD pid, const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
  HWND found = nullptr;
  // The assignment keeps the handle from the poll that succeeded; after a timeout it is still
  // null.
  WaitFor([&] { return (found = FindTopWindow(pid, className, title)) != nullptr; }, timeoutMs);
  return found;
}

bool WaitUntilSettled(const Program& program, HWND hWnd, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  // Any result but 0 is a timeout or a failure. This wait covers only the first time a process
  // becomes idle and returns at once later, hence the message round trip that follows.
  if (::WaitForInputIdle(program.Handle(), timeoutMs) != 0) return false;
  // A round trip through the window's thread: what it was sent before has been handled.
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result)) return false;
  // The last wait gets what remains: 300 ms spent of 10000 leaves 9700. Once the limit is used up
  // it gets 0, as the unsigned subtraction would wrap, and WaitFor still checks once.
  const DWORD spent = ::GetTickCount() - start;
  // The foreground window is a top-level one, so a child hWnd has to be traced to its root before
  // comparing.
  return WaitFor([&] { return ::GetForegroundWindow() == ::GetAncestor(hWnd, GA_ROOT); },
                 spent < timeoutMs ? timeoutMs - spent : 0);
}

// A zero high word and a null lParam make this look like a menu choice. Only the low 16 bits of id
// are sent.
bool PostCommand(HWND hWnd, UINT id) { return ::PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

bool Click(HWND hWnd, POINT client) {
  POINT screen = client;
  if (!::ClientToScreen(hWnd, &screen)) return false;
  const int w = ::GetSystemMetrics(SM_CXSCREEN);
  const int h = ::GetSystemMetrics(SM_CYSCREEN);
  // Move, press and release go in one SendInput call, so no other input can slip in between them.
  INPUT in[3] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    // Absolute coordinates run 0..65535 over the screen.
    i.mi.dx = LONG((screen.x * 65535 + w / 2) / (w - 1));
    i.mi.dy = LONG((screen.y * 65535 + h / 2) / (h - 1));
    i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE;
  }
  in[0].mi.dwFlags |= MOUSEEVENTF_MOVE;
  in[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
  in[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
  return ::SendInput(3, in, sizeof(INPUT)) == 3;
}

bool TypeText(const std::wstring& text) {
  std::vector<INPUT> in;
  for (wchar_t ch : text) {
    // The UTF-16 unit travels in wScan, so the result does not depend on the keyboard layout. A
    // character outside the basic plane goes as two units, each with its own press and release.
    INPUT down = {};
    down.type = INPUT_KEYBOARD;
    down.ki.wScan = WORD(ch);
    down.ki.dwFlags = KEYEVENTF_UNICODE;
    INPUT up = down;
    up.ki.dwFlags |= KEYEVENTF_KEYUP;
    in.push_back(down);
    in.push_back(up);
  }
  // SendInput returns how many events it queued; fewer than asked for counts as failure. Empty
  // text succeeds without a call.
  return in.empty() || ::SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

bool PressKey(WORD vk) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return ::SendInput(2, in, sizeof(INPUT)) == 2;
}

namespace {

// Scales a screen point to the primary monitor's 0..65535 range, rounding by adding about half the
// divisor. At a width of 1920, x = 1919 gives 65535 and x = 960 gives 32785.
INPUT MouseAt(POINT screen, DWORD flags) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN);
  const int h = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT i = {};
  i.type = INPUT_MOUSE;
  i.mi.dx = LONG((screen.x * 65535 + w / 2) / (w - 1));
  i.mi.dy = LONG((screen.y * 65535 + h / 2) / (h - 1));
  i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | flags;
  return i;
}

DWORD DownFlag(Button b) {
  return b == Button::Right    ? MOUSEEVENTF_RIGHTDOWN
         : b == Button::Middle ? MOUSEEVENTF_MIDDLEDOWN
                               : MOUSEEVENTF_LEFTDOWN;
}

DWORD UpFlag(Button b) {
  return b == Button::Right    ? MOUSEEVENTF_RIGHTUP
         : b == Button::Middle ? MOUSEEVENTF_MIDDLEUP
                               : MOUSEEVENTF_LEFTUP;
}

}  // namespace

bool MoveTo(HWND hWnd, POINT client) {
  POINT screen = client;
  if (!::ClientToScreen(hWnd, &screen)) return false;
  INPUT in = MouseAt(screen, MOUSEEVENTF_MOVE);
  return ::SendInput(1, &in, sizeof(INPUT)) == 1;
}

bool ClickButton(HWND hWnd, POINT client, Button button) {
  POINT screen = client;
  if (!::ClientToScreen(hWnd, &screen)) return false;
  INPUT in[3] = {MouseAt(screen, MOUSEEVENTF_MOVE), MouseAt(screen, DownFlag(button)),
                 MouseAt(screen, UpFlag(button))};
  return ::SendInput(3, in, sizeof(INPUT)) == 3;
}

bool Drag(HWND hWnd, POINT from, POINT to, Button button, int steps) {
  POINT a = from, b = to;
  if (!::ClientToScreen(hWnd, &a) || !::ClientToScreen(hWnd, &b)) return false;
  // Keeps the division below from dividing by zero and guarantees at least one move.
  if (steps < 1) steps = 1;
  std::vector<INPUT> in;
  in.push_back(MouseAt(a, MOUSEEVENTF_MOVE));
  in.push_back(MouseAt(a, DownFlag(button)));
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the path even and ends it exactly on b: from 100 to 200 in
    // 8 steps gives 112, 125, 137 and so on up to 200.
    const POINT p = {a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps};
    in.push_back(MouseAt(p, MOUSEEVENTF_MOVE));
  }
  // The release carries its own position: once in a while (seen on a Wine session's first
  // program) the last move was not yet the pointer's position when a bare release came.
  in.push_back(MouseAt(b, MOUSEEVENTF_MOVE | UpFlag(button)));
  return ::SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

// A button pressed here stays down after the return, so the caller must send the matching release
// flag later.
bool PointerAt(POINT screen, DWORD buttonFlags) {
  INPUT in = MouseAt(screen, MOUSEEVENTF_MOVE | buttonFlags);
  return ::SendInput(1, &in, sizeof(INPUT)) == 1;
}

HWND CaptureOf(HWND hWnd) {
  GUITHREADINFO info = {sizeof(info)};
  // GetCapture answers only for the calling thread, so the other thread's state is asked for by
  // its id.
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info) ? info.hwndCapture : nullptr;
}

bool Wheel(int steps) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  // One step is 120 units. A negative count wraps in the DWORD and is read back as signed: -2
  // steps mean -240.
  in.mi.mouseData = DWORD(steps * WHEEL_DELTA);
  return ::SendInput(1, &in, sizeof(INPUT)) == 1;
}

bool KeyChord(WORD vk, bool shift, bool ctrl, bool alt) {
  std::vector<WORD> mods;
  if (shift) mods.push_back(VK_SHIFT);
  if (ctrl) mods.push_back(VK_CONTROL);
  if (alt) mods.push_back(VK_MENU);
  std::vector<INPUT> in;
  auto key = [&](WORD k, bool up) {
    INPUT i = {};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  for (WORD m : mods) key(m, false);
  key(vk, false);
  key(vk, true);
  // Released in reverse, as nested keys: Shift down, Ctrl down, key down, key up, Ctrl up, Shift
  // up. A modifier left down would alter all later input.
  for (auto it = mods.rbegin(); it != mods.rend(); ++it) key(*it, true);
  return ::SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

bool Capture(HWND hWnd, bool clientOnly, Image& image) {
  RECT r;
  if (clientOnly) {
    if (!::GetClientRect(hWnd, &r)) return false;
    ::MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  } else if (!::GetWindowRect(hWnd, &r)) {
    return false;
  }
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // Rejects empty areas and caps each side, which limits the bitmap to 1 GiB (16384 x 16384 x 4
  // bytes).
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  // At 32 bits a row needs no padding, so the whole bitmap can be copied as w * h consecutive
  // values.
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (dib) {
    HGDIOBJ old = ::SelectObject(mem, dib);
    // GDI may batch the blit, so it is flushed before bits is read directly.
    ok = ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::GdiFlush();
    if (ok) {
      // The pixels are copied out here because bits belongs to the bitmap and goes with it.
      image.width = w;
      image.height = h;
      image.pixels.assign(static_cast<const uint32_t*>(bits),
                          static_cast<const uint32_t*>(bits) + size_t(w) * h);
      // The top byte is undefined in this format; clearing it lets pixels compare equal to Rgb()
      // values.
      for (uint32_t& p : image.pixels) p &= 0x00FFFFFF;
    }
    ::SelectObject(mem, old);
    ::DeleteObject(dib);
  }
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

double MismatchShare(const Image& image, RECT area, uint32_t rgb, int tolerance) {
  long total = 0;
  long off = 0;
  for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, image.height); ++y) {
    for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, image.width); ++x) {
      uint32_t p = image.At(x, y);
      ++total;
      for (int shift = 0; shift <= 16; shift += 8) {
        int a = int((p >> shift) & 0xFF);
        int b = int((rgb >> shift) & 0xFF);
        // A difference equal to the tolerance still matches. One channel beyond it marks the
        // pixel, and the break keeps it from being counted again.
        if (std::abs(a - b) > tolerance) {
          ++off;
          break;
        }
      }
    }
  }
  // A rectangle wholly outside the image gives 1.0, so a check for a small share fails instead of
  // passing on nothing.
  return total ? double(off) / double(total) : 1.0;
}

namespace {

// PNG stores numbers high byte first: 800 becomes 00 00 03 20.
void PutU32(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v >> 24));
  out.push_back(static_cast<unsigned char>(v >> 16));
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

// The length counts the data alone, while the checksum covers the type and the data, hence start
// is taken after the length is written. type must have at least four characters.
void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  PutU32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
  PutU32(out, uint32_t(crc));
}

}  // namespace

bool SavePng(const Image& image, const std::wstring& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  // Each row: filter byte 0, then RGB.
  std::vector<unsigned char> raw;
  // A 100 x 50 image needs 50 * 301 = 15050 bytes.
  raw.reserve(size_t(image.height) * (size_t(image.width) * 3 + 1));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.At(x, y);
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
    }
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  // packedSize goes in as the buffer's capacity and comes back as the length used, to which the
  // buffer is then cut.
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
  packed.resize(packedSize);

  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutU32(header, uint32_t(image.width));
  PutU32(header, uint32_t(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});

  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose stands first so that the file is closed even after a short write; its result also
  // counts, since buffered data may fail only then.
  ok = (fclose(f) == 0) && ok;
  return ok;
}

std::wstring ScreenshotFolder() {
  wchar_t env[1024] = {};
  std::wstring dir;
  if (::GetEnvironmentVariableW(L"KAVIRO_SCREENSHOT_DIR", env, 1023)) dir = env;
#ifdef KAVIRO_SCREENSHOT_DIR
  if (dir.empty()) dir = KAVIRO_SCREENSHOT_DIR;
#endif
  if (dir.empty()) dir = L".";
  // Make every missing level.
  for (size_t i = 1; i <= dir.size(); ++i) {
    // Each prefix is created in turn: for C:\a\b these are C:, C:\a and C:\a\b. Results are
    // ignored because the call also fails for a folder that exists.
    if (i == dir.size() || dir[i] == L'\\' || dir[i] == L'/')
      ::CreateDirectoryW(dir.substr(0, i).c_str(), nullptr);
  }
  return dir;
}

std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  // Erasing after the last separator keeps it, so name can be appended directly.
  dir.erase(dir.find_last_of(L"\\/") + 1);
  return dir + name;
}

}  // namespace kvgui

#include "StandInFiles.h"

#include <cstdio>
#include <cwchar>

namespace standintest {

// "/build/a.avi" becomes "Z:\build\a.avi".
std::wstring WindowsPath(const char* unixPath) {
  std::wstring path = L"Z:" + Wide(unixPath);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  // The first call only measures. Since the length is passed, no terminator is counted and the
  // string gets exactly the converted bytes.
  int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes, nullptr,
                        nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int units = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], units);
  return out;
}

bool ReadAll(const std::wstring& path, std::string* out) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  std::fclose(f);
  return true;
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD begin = ::GetTickCount();
  for (;;) {
    // Every message already in the queue is handled before done() is asked, as a message loop
    // would: a caller that then waits on a server without pumping leaves no window unpainted and
    // no notification undelivered behind it.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
      wchar_t rootClass[16] = {};
      if (root) ::GetClassNameW(root, rootClass, 16);
      // "#32770" is the window class of dialogs. A message that IsDialogMessageW took is already
      // handled and must not be dispatched again.
      if (root && std::wcscmp(rootClass, L"#32770") == 0 && ::IsDialogMessageW(root, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done()) return true;
    // Unsigned subtraction stays right when the tick count wraps to 0. The wait below lasts at
    // most 10 ms, so done() is asked again even when no message arrives.
    const DWORD elapsed = ::GetTickCount() - begin;
    if (elapsed >= ms) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed < 10 ? ms - elapsed : 10, QS_ALLINPUT);
  }
}

void Pump(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

// The names are appended to the folder as it stands, hence the trailing backslash.
StandInFiles::StandInFiles(const std::wstring& folder, bool stamps) : folder_(folder) {
  ::CreateDirectoryW(folder_.c_str(), nullptr);
  ::SetEnvironmentVariableW(L"KV_STANDIN_LOG", (folder_ + L"log.txt").c_str());
  ::SetEnvironmentVariableW(L"KV_STANDIN_SCRIPT", (folder_ + L"script.txt").c_str());
  ::SetEnvironmentVariableW(L"KV_STANDIN_STAMPS", stamps ? L"1" : nullptr);
  ClearLog();
  Script("");
}

std::vector<std::string> StandInFiles::LogLines() const {
  std::string text;
  ReadAll(folder_ + L"log.txt", &text);
  std::vector<std::string> lines;
  size_t at = 0, end;
  // Text after the last line feed is left out, so a line still being written is not returned half
  // done.
  while ((end = text.find('\n', at)) != std::string::npos) {
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

void StandInFiles::ClearLog() const {
  FILE* f = _wfopen((folder_ + L"log.txt").c_str(), L"wb");
  if (f) std::fclose(f);
}

void StandInFiles::Script(const std::string& text) const {
  FILE* f = _wfopen((folder_ + L"script.txt").c_str(), L"wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace standintest

/*
 * Plays the client's part for the server tests: it launches the server, talks to it over its named
 * pipe and collects the notifications it posts to a window. TestClient::start() must succeed
 * before requests are sent; each request goes out with its NUL and is followed by one blocking
 * read for the reply. NotifyWindow stores incoming notifications in received, but only while its
 * own thread pumps messages, which pump() and waitFor() do.
 */
#include "MediaServerTestClient.h"

#include <cwchar>

namespace kv::mediaserver::test {

namespace {

// Maps a Unix path to Wine's Z: drive, so "/a/b.wav" becomes "Z:\a\b.wav".
std::wstring windowsPath(const char* unixPath) {
  std::wstring path = L"Z:";
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, unixPath, -1, nullptr, 0);
  // The length counts the terminating NUL, which the string supplies itself; a failed conversion
  // gives 0 and leaves only the drive.
  std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
  if (length > 1) ::MultiByteToWideChar(CP_UTF8, 0, unixPath, -1, wide.data(), length);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return path + wide;
}

}  // namespace

std::wstring serverPath() { return windowsPath(KV_QIRO_S_PATH); }

std::wstring clipPath(const wchar_t* name) { return windowsPath(KV_MEDIASERVER_CLIPS) + L"\\" + name; }

std::string utf8(const std::wstring& text) {
  // WideCharToMultiByte fails on a length of 0, so empty text is answered here.
  if (text.empty()) return std::string();
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                           0, nullptr, nullptr);
  std::string bytes(length, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), length,
                        nullptr, nullptr);
  return bytes;
}

// Asks the server to quit, then gives it 5 s before killing it, so that no server outlives its
// test.
TestClient::~TestClient() {
  if (pipe_ != INVALID_HANDLE_VALUE) {
    // Five bytes, to take in the literal's NUL that ends a request.
    writeRaw(std::string("QUIT", 5));
    disconnect();
  }
  if (process_.hProcess) {
    if (::WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0)
      ::TerminateProcess(process_.hProcess, 9);
    ::CloseHandle(process_.hProcess);
    ::CloseHandle(process_.hThread);
  }
}

bool TestClient::start(const std::wstring& shortName, DWORD timeoutMs) {
  shortName_ = shortName;
  // CreateProcessW may write to the command line, so it needs a mutable buffer. The child inherits
  // this process's environment, which is how variables set before start() reach the server.
  std::wstring commandLine = L"\"" + serverPath() + L"\" -pipe " + shortName;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_))
    return false;
  return connect(timeoutMs);
}

// Retries until the deadline, because a server just launched may not have made its pipe yet. At
// least one attempt is made, even with a timeout of 0.
bool TestClient::connect(DWORD timeoutMs) {
  const DWORD until = ::GetTickCount() + timeoutMs;
  const std::wstring path = pipePath();
  for (;;) {
    pipe_ = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe_ != INVALID_HANDLE_VALUE) return true;
    // The signed difference stays right when the tick count wraps around.
    if (static_cast<int>(::GetTickCount() - until) >= 0) return false;
    // A busy pipe exists and can be waited for; WaitNamedPipeW returns at once when there is no
    // pipe, hence the sleep.
    if (::GetLastError() == ERROR_PIPE_BUSY)
      ::WaitNamedPipeW(path.c_str(), 1000);
    else
      ::Sleep(20);
  }
}

void TestClient::disconnect() {
  if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
  pipe_ = INVALID_HANDLE_VALUE;
}

// Adds no NUL, so a test can also send badly framed requests.
bool TestClient::writeRaw(const std::string& bytes) {
  DWORD written = 0;
  return pipe_ != INVALID_HANDLE_VALUE &&
         ::WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written > 0;
}

std::string TestClient::readReply() {
  char buffer[1024];
  DWORD read = 0;
  if (pipe_ == INVALID_HANDLE_VALUE || !::ReadFile(pipe_, buffer, sizeof buffer, &read, nullptr) || read == 0)
    return std::string();
  // The last byte read is taken to be the reply's NUL and is overwritten with one: "1" arrives as
  // two bytes. An empty result also stands for a failed read.
  buffer[read - 1] = '\0';
  return std::string(buffer);
}

std::string TestClient::request(const std::string& text) {
  if (!writeRaw(std::string(text.c_str(), text.size() + 1))) return std::string();
  return readReply();
}

// An empty or non-numeric reply yields 0, so a lost connection looks like a refusal here.
long TestClient::number(const std::string& text) {
  const std::string reply = request(text);
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, reply.c_str(), -1, nullptr, 0);
  std::wstring wide(length, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, reply.c_str(), -1, wide.data(), length);
  return std::wcstol(wide.c_str(), nullptr, 10);
}

// STILL_ACTIVE means that the process did not end in time, or that none was started.
DWORD TestClient::waitForExit(DWORD timeoutMs) {
  if (!process_.hProcess || ::WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0)
    return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

NotifyWindow::NotifyWindow(int x, int y, int width, int height, bool visible) {
  static const wchar_t kClass[] = L"MediaServerTestWindow";
  static bool registered = false;
  // The class is registered once per process and shared by later windows.
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &NotifyWindow::windowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = kClass;
    wc.style = CS_DBLCLKS;
    registered = ::RegisterClassW(&wc) != 0;
  }
  hwnd_ = ::CreateWindowExW(0, kClass, L"media server test", WS_POPUP | (visible ? WS_VISIBLE : 0), x, y,
                            width, height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (visible) ::UpdateWindow(hwnd_);
}

// DestroyWindow works only on the thread that created the window, so the object must be destroyed
// there too.
NotifyWindow::~NotifyWindow() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

// The same handle bits as unsigned here and signed in playerHandle(): 0xFFFF0001 gives 4294901761
// here and -65535 there.
std::string NotifyWindow::viewerHandle() const {
  return std::to_string(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(hwnd_)));
}

std::string NotifyWindow::playerHandle() const {
  return std::to_string(static_cast<int>(reinterpret_cast<INT_PTR>(hwnd_)));
}

LRESULT CALLBACK NotifyWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 100) {
    // The pointer is null until the constructor has stored it, so a notification before that is
    // dropped.
    if (auto* self = reinterpret_cast<NotifyWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
      self->received.emplace_back(wParam, lParam);
    return 1;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Handles what is queued at least once, even for 0 ms, then keeps waking for new messages until
// the time is up.
void NotifyWindow::pump(DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  for (;;) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    const int left = static_cast<int>(until - ::GetTickCount());
    if (left <= 0) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
  }
}

// Searches from the start of received, so a notification that came before the call counts. To wait
// for a second one of the same code, clear received first.
bool NotifyWindow::waitFor(WPARAM code, DWORD timeoutMs, LPARAM* value) {
  const DWORD until = ::GetTickCount() + timeoutMs;
  size_t seen = 0;
  for (;;) {
    for (; seen < received.size(); ++seen) {
      if (received[seen].first == code) {
        if (value) *value = received[seen].second;
        return true;
      }
    }
    const int left = static_cast<int>(until - ::GetTickCount());
    if (left <= 0) return false;
    // pump() runs its full time even if the message arrives early, so short slices keep the answer
    // within about 20 ms.
    pump(left < 20 ? left : 20);
  }
}

}  // namespace kv::mediaserver::test

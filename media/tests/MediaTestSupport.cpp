/*
 * Gives the media tests their surroundings: paths and a run folder, a pipe that never delivers
 * data, a window that records the codes sent to it, and a folder laid out for the media server.
 * The window collects codes in its procedure while WaitFor pumps messages until the wanted one
 * appears. Creating a ServerFolder redirects the media server client for the whole process, so the
 * last one created counts.
 */
#include "MediaTestSupport.h"

#include "media/MediaServer.h"

namespace kv::media::test {

using standintest::WindowsPath;

std::wstring StandInPath() { return WindowsPath(KV_MEDIA_STANDIN_PATH); }
std::wstring QiroServerPath() { return WindowsPath(KV_QIRO_S_PATH); }
std::wstring TestLibVlcRoot() { return WindowsPath(KV_TEST_LIBVLC_ROOT); }
std::wstring ClipPath(const wchar_t* name) { return WindowsPath(KV_MEDIA_CLIPS) + L"\\" + name; }

std::wstring RunFolder() {
  // Made on the first call and kept, so later calls return the same path without touching the
  // disk.
  static const std::wstring folder = [] {
    std::wstring path = WindowsPath(KV_MEDIA_TEST_DIR);
    ::CreateDirectoryW(path.c_str(), nullptr);
    return path;
  }();
  return folder;
}

SilentPipe::SilentPipe() {
  // Counts the pipes made in this process; with the process id it keeps names apart between
  // objects and between parallel runs.
  static LONG made = 0;
  path_ = L"\\\\.\\pipe\\kaviro-silent-clip-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
          std::to_wstring(::InterlockedIncrement(&made));
  // A few instances, each waiting for its client: a renderer may open the name more than once.
  for (int i = 0; i < 4; ++i) {
    HANDLE pipe =
        ::CreateNamedPipeW(path_.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                           PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) break;
    // On the heap because the system writes to it while the connection is pending, long after this
    // loop has ended.
    auto* wait = new OVERLAPPED{};
    wait->hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Pending until a client opens the name; an instance already connected keeps no wait.
    if (::ConnectNamedPipe(pipe, wait) || ::GetLastError() != ERROR_IO_PENDING) {
      ::CloseHandle(wait->hEvent);
      delete wait;
      wait = nullptr;
    }
    // Both lists grow together, so waits_[i] belongs to instances_[i]; a null wait means that
    // nothing is pending.
    instances_.push_back(pipe);
    waits_.push_back(wait);
  }
}

void SilentPipe::Close() {
  for (size_t i = 0; i < instances_.size(); ++i) {
    if (OVERLAPPED* wait = waits_[i]) {
      // The wait ends (cancelled, or met by a client) before its record goes.
      ::CancelIo(instances_[i]);
      DWORD unused = 0;
      ::GetOverlappedResult(instances_[i], wait, &unused, TRUE);
      if (wait->hEvent) ::CloseHandle(wait->hEvent);
      delete wait;
    }
    // A client inside a read gets its failure now.
    ::DisconnectNamedPipe(instances_[i]);
    ::CloseHandle(instances_[i]);
  }
  // Emptied so that a second Close finds nothing to release twice.
  instances_.clear();
  waits_.clear();
}

RecordingHost::RecordingHost(int width, int height) {
  static const wchar_t* kClass = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"KaviroMediaTestHost";
    ::RegisterClassW(&wc);
    return L"KaviroMediaTestHost";
  }();
  // Passes this object along for WM_NCCREATE, where the procedure ties it to the window.
  hwnd_ = ::CreateWindowExW(0, kClass, L"media test host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                            0, 0, width, height, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
}

RecordingHost::~RecordingHost() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

std::vector<int> RecordingHost::CodeList() const {
  std::vector<int> list;
  for (const auto& code : codes) list.push_back(code.first);
  return list;
}

bool RecordingHost::WaitFor(int code, DWORD ms, LPARAM* value) {
  // Starts at the first recorded code, so one that came before the call is found too; tests clear
  // the codes first when they want a new one. Keeping the index between polls avoids reading
  // entries twice.
  size_t seen = 0;
  bool found = PumpUntil(
      [&] {
        for (; seen < codes.size(); ++seen) {
          if (codes[seen].first == code) {
            if (value) *value = codes[seen].second;
            return true;
          }
        }
        return false;
      },
      ms);
  return found;
}

LRESULT CALLBACK RecordingHost::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for messages that come before WM_NCCREATE, hence the check below.
  auto* host = reinterpret_cast<RecordingHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_USER + 100 && host) {
    host->codes.emplace_back(static_cast<int>(wParam), lParam);
    return host->answer;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

ServerFolder::ServerFolder(const std::wstring& name, const std::wstring& program)
    : files_(RunFolder() + L"\\" + name + L"\\", false) {
  // CreateDirectoryW makes one level at a time, so the parent comes first.
  const std::wstring& folder = files_.Folder();
  ::CreateDirectoryW((folder + L"resources").c_str(), nullptr);
  ::CreateDirectoryW((folder + L"resources\\FFmpeg").c_str(), nullptr);
  ::CopyFileW(program.c_str(), (folder + L"resources\\FFmpeg\\Qiro_S.exe").c_str(), FALSE);
  MediaServerSetFolder(CString(folder.c_str()));
}

void EndServer() {
  HANDLE process = MediaServerProcess();
  if (!process) return;
  DWORD code = 0;
  // Only a running process is ended. The wait matters because TerminateProcess returns before the
  // process is gone, and its pipe and log could still be held.
  if (::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) {
    ::TerminateProcess(process, 9);
    ::WaitForSingleObject(process, 5000);
  }
}

}  // namespace kv::media::test

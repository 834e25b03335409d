#include "mediaserver/VideoHost.h"

#include <cwchar>

namespace kv::mediaserver {

namespace {

const wchar_t kHostClass[] = L"QiroServerVideo";

bool registerHostClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;  // replaced per window
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kHostClass;
  registered = ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

bool isInputMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_KEYFIRST && message <= WM_KEYLAST);
}

}  // namespace

VideoHost::Mode VideoHost::defaultMode() {
  wchar_t chosen[16] = {};
  if (::GetEnvironmentVariableW(L"QIRO_S_VIDEO_WINDOW", chosen, 16) > 0 && std::wcscmp(chosen, L"child") == 0)
    return Mode::Child;
  // Measured under Wine 8: a child window of the server's made a child of the client's window
  // (SetParent across processes) showed nothing of the picture, only the client's background; the
  // owned window over the client's area showed the bars, followed RESIZE and repainted.
  return Mode::OwnedPopup;
}

VideoHost::~VideoHost() {
  if (window_) ::DestroyWindow(window_);
}

bool VideoHost::create(HWND client, Mode mode) {
  if (!registerHostClass() || !::IsWindow(client)) return false;
  client_ = client;
  mode_ = mode;
  RECT area{};
  ::GetClientRect(client_, &area);
  size_ = {area.right - area.left, area.bottom - area.top};
  const DWORD exStyle = mode_ == Mode::OwnedPopup ? WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE : 0;
  window_ = ::CreateWindowExW(exStyle, kHostClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, size_.cx, size_.cy,
                              mode_ == Mode::OwnedPopup ? client_ : nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  if (!window_) return false;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&VideoHost::windowProc));
  if (mode_ == Mode::Child) {
    ::SetWindowLongPtrW(window_, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    if (!::SetParent(window_, client_)) return false;
  }
  place();
  return true;
}

void VideoHost::resize(int width, int height) {
  size_ = {width, height};
  place();
}

void VideoHost::place() {
  if (!window_) return;
  if (mode_ == Mode::Child) {
    ::SetWindowPos(window_, HWND_TOP, 0, 0, size_.cx, size_.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    shown_ = true;
    return;
  }
  // Over the client's client area, in screen coordinates, shown while the client's window shows.
  POINT origin{0, 0};
  ::ClientToScreen(client_, &origin);
  const RECT wanted{origin.x, origin.y, origin.x + size_.cx, origin.y + size_.cy};
  const bool visible = ::IsWindowVisible(client_) && !::IsIconic(::GetAncestor(client_, GA_ROOT));
  if (!::EqualRect(&wanted, &placed_) || visible != shown_) {
    ::SetWindowPos(window_, nullptr, wanted.left, wanted.top, size_.cx, size_.cy,
                   SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    placed_ = wanted;
    shown_ = visible;
  }
  if (shown_) keepAboveClient();
}

void VideoHost::keepAboveClient() {
  // Wine moves an owned window up with its owner only while it lies above the owner; once below
  // it, it stays under the owner's window for good (measured: the picture window lay below the
  // player program's dialog from its first placing on, hiding the picture). It goes back right
  // above the owner's window, which raises it on the X screen too when that window is the top one.
  const HWND root = ::GetAncestor(client_, GA_ROOT);
  if (!root) return;
  for (HWND above = ::GetWindow(window_, GW_HWNDPREV); above; above = ::GetWindow(above, GW_HWNDPREV)) {
    if (above != root) continue;
    const HWND over = ::GetWindow(root, GW_HWNDPREV);
    ::SetWindowPos(window_, over ? over : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
}

bool VideoHost::track(bool* resized) {
  *resized = false;
  if (!window_ || !::IsWindow(client_)) return false;
  if (mode_ == Mode::OwnedPopup) {
    RECT area{};
    ::GetClientRect(client_, &area);
    const SIZE now{area.right - area.left, area.bottom - area.top};
    *resized = now.cx != size_.cx || now.cy != size_.cy;
    size_ = now;
    place();
  }
  return true;
}

void VideoHost::detach() {
  if (!window_) return;
  ::ShowWindow(window_, SW_HIDE);
  shown_ = false;
  if (mode_ == Mode::OwnedPopup) dropOwner(window_);
}

void VideoHost::dropOwner(HWND window) {
  // Measured under Wine 8: the owner is changed without a message to the window's thread, so this
  // returns while that thread hangs.
  if (window && ::GetWindow(window, GW_OWNER)) ::SetWindowLongPtrW(window, GWLP_HWNDPARENT, 0);
}

void VideoHost::repaint() {
  if (window_)
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CALLBACK VideoHost::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<VideoHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (host && isInputMessage(message) && ::IsWindow(host->client_)) {
    // The client's window lies under the picture: its clicks and keys are the client's.
    LPARAM forwarded = lParam;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
        message != WM_MOUSEHWHEEL) {
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::MapWindowPoints(window, host->client_, &point, 1);
      forwarded = MAKELPARAM(point.x, point.y);
    }
    ::PostMessageW(host->client_, message, wParam, forwarded);
    return 0;
  }
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCDESTROY:
      if (host && host->window_ == window) host->window_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kv::mediaserver

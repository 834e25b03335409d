// Sends WM_COMMAND ids, in order, to the first viewer frame on the desktop, as its menu would,
// and waits for each to be handled: the page comparisons drive Kaviro.exe with it from outside.
// Usage: kv_send_command ID... [--view]; exit code 1 when no viewer frame is found.
// "--view" (after the ids) prints the main view's client rectangle in screen pixels (left top
// right bottom, scroll bars and the frame's bars outside it), its scroll position and its zoom
// percent, so that a screenshot can be cut to what the view itself shows.
// "--status" prints the length of the text in the first pane of the frame's status bar after
// "status:".
// "--click-view PX PY" clicks the left button at PX and PY percent of the main view's client
// area with the real pointer (the window must be in front) and waits until the view's zoom
// changes or a second has passed: the zoom tools are checked with it.
// "--scroll-home" scrolls the main view to its top-left corner, as its scroll bars would.
// "--reader" sends the rest of the line to the full-screen reader's frame (the program's visible
// top-level window with a page window) instead, and "--view" then prints its page window;
// "--drag-view PX0 PY0 PX1 PY1" drags with the real pointer between two points of the view given
// in thousandths of its width and height, in steps; "--right-click-view PX PY" presses the right
// button at such a point; "--front" brings the window forward; "--key VK" presses a key,
// "--alt-key VK" with Alt held (the window brought forward first); "--click-button
// TITLE ID" clicks with the real pointer the control ID of the program's visible window titled
// TITLE (waiting up to 10 s for it); "--hide-overlays" hides the popups the view's
// top-level window owns (the reader's buttons over its pages), so that a screenshot shows the
// pages alone.
// kv_send_command --record-arguments FILE ARG... is a recording browser: it writes its arguments
// to FILE, one a line.
// kv_send_command --lines reads such argument lists from its input, one a line, and answers each
// with one line (the view's, or "-"): a script drives a whole session through one program start.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

const UINT kBookNotifyMessage = WM_USER + 100;
const WPARAM kBookQueryScrollX = 2049, kBookQueryScrollY = 2050, kBookQueryZoom = 2051;
const int kFirstPaneId = 0xE900;

HWND FindView(HWND frame) {
  if (HWND view = GetDlgItem(frame, kFirstPaneId)) return view;
  // A view inside a splitter or another pane: the first descendant with the pane's id.
  struct Search {
    HWND found = nullptr;
  } search;
  EnumChildWindows(
      frame,
      [](HWND child, LPARAM param) -> BOOL {
        if (GetDlgCtrlID(child) != kFirstPaneId) return TRUE;
        reinterpret_cast<Search*>(param)->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int PrintView(HWND frame) {
  HWND view = FindView(frame);
  RECT client;
  if (!view || !GetClientRect(view, &client)) return 1;
  POINT origin = {0, 0};
  ClientToScreen(view, &origin);
  auto query = [&](WPARAM code) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(view, kBookNotifyMessage, code, 0, SMTO_BLOCK, 30000, &answer);
    return static_cast<long>(answer);
  };
  std::printf("%ld %ld %ld %ld %ld %ld %ld\n", origin.x, origin.y, origin.x + client.right,
              origin.y + client.bottom, query(kBookQueryScrollX), query(kBookQueryScrollY),
              query(kBookQueryZoom));
  std::fflush(stdout);
  return 0;
}

void PrintStatus(HWND frame) {
  const int kStatusBarId = 0xE801;
  // SB_GETTEXTLENGTHW needs no buffer in the other process (a WM_GETTEXT sent from here to the
  // status bar came back with stray characters under Wine).
  const UINT kGetTextLength = WM_USER + 12;
  DWORD_PTR length = 0;
  if (HWND bar = GetDlgItem(frame, kStatusBarId))
    SendMessageTimeoutW(bar, kGetTextLength, 0, 0, SMTO_BLOCK, 30000, &length);
  std::printf("status:%u\n", static_cast<unsigned>(LOWORD(length)));
  std::fflush(stdout);
}

long QueryZoom(HWND view) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(view, kBookNotifyMessage, kBookQueryZoom, 0, SMTO_BLOCK, 30000, &answer);
  return static_cast<long>(answer);
}

void Pointer(DWORD flags, POINT screen) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  if (w < 2 || h < 2) return;
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((screen.x * 65535 + w / 2) / (w - 1));
  in.mi.dy = static_cast<LONG>((screen.y * 65535 + h / 2) / (h - 1));
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  SendInput(1, &in, sizeof(INPUT));
}

// A click at percents of the view's client area; FALSE without a view.
bool ClickView(HWND frame, long px, long py) {
  HWND view = FindView(frame);
  RECT client;
  if (!view || !GetClientRect(view, &client)) return false;
  POINT at = {client.right * px / 100, client.bottom * py / 100};
  ClientToScreen(view, &at);
  SetForegroundWindow(frame);
  const long before = QueryZoom(view);
  Pointer(0, at);
  Sleep(50);
  Pointer(MOUSEEVENTF_LEFTDOWN, at);
  Pointer(MOUSEEVENTF_LEFTUP, at);
  for (int i = 0; i < 50 && QueryZoom(view) == before; ++i) Sleep(20);
  Sleep(200);  // the repaint the zoom asked for
  return true;
}

// The reader's frame of the program that owns frame: a visible top-level window other than the
// main frame with a page window; null when there is none.
HWND FindReader(HWND frame) {
  struct Search {
    DWORD process = 0;
    HWND main = nullptr;
    HWND found = nullptr;
  } search;
  GetWindowThreadProcessId(frame, &search.process);
  search.main = frame;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != s->process || window == s->main || !IsWindowVisible(window) || !FindView(window))
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A point of the view in thousandths of its client width and height, on the screen.
POINT ViewPoint(HWND frame, long px, long py) {
  POINT at = {0, 0};
  RECT client;
  HWND view = FindView(frame);
  if (!view || !GetClientRect(view, &client)) return at;
  at = {client.right * px / 1000, client.bottom * py / 1000};
  ClientToScreen(view, &at);
  return at;
}

// Sends each argument's command or prints the view; FALSE when the view cannot be read.
bool Run(HWND frame, int count, wchar_t** args) {
  bool printed = false;
  for (int i = 0; i < count; ++i) {
    if (std::wcscmp(args[i], L"--view") == 0) {
      if (PrintView(frame)) return false;
      printed = true;
      continue;
    }
    if (std::wcscmp(args[i], L"--status") == 0) {
      PrintStatus(frame);
      printed = true;
      continue;
    }
    if (std::wcscmp(args[i], L"--scroll-home") == 0) {
      HWND view = FindView(frame);
      if (!view) return false;
      DWORD_PTR result = 0;
      SendMessageTimeoutW(view, WM_HSCROLL, SB_LEFT, 0, SMTO_BLOCK, 30000, &result);
      SendMessageTimeoutW(view, WM_VSCROLL, SB_TOP, 0, SMTO_BLOCK, 30000, &result);
      Sleep(200);
      continue;
    }
    if (std::wcscmp(args[i], L"--reader") == 0) {
      for (int tries = 0; tries < 100 && !FindReader(frame); ++tries) Sleep(100);
      HWND reader = FindReader(frame);
      if (!reader) return false;
      frame = reader;
      continue;
    }
    if (std::wcscmp(args[i], L"--drag-view") == 0) {
      if (i + 4 >= count) return false;
      const POINT from = ViewPoint(frame, wcstol(args[i + 1], nullptr, 10), wcstol(args[i + 2], nullptr, 10));
      const POINT to = ViewPoint(frame, wcstol(args[i + 3], nullptr, 10), wcstol(args[i + 4], nullptr, 10));
      SetForegroundWindow(frame);
      Pointer(0, from);
      Sleep(50);
      Pointer(MOUSEEVENTF_LEFTDOWN, from);
      for (int step = 1; step <= 10; ++step) {
        Sleep(40);
        Pointer(0, POINT{from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
      }
      Sleep(300);
      Pointer(MOUSEEVENTF_LEFTUP, to);
      Sleep(300);
      i += 4;
      continue;
    }
    if (std::wcscmp(args[i], L"--right-click-view") == 0) {
      if (i + 2 >= count) return false;
      const POINT at = ViewPoint(frame, wcstol(args[i + 1], nullptr, 10), wcstol(args[i + 2], nullptr, 10));
      SetForegroundWindow(frame);
      Pointer(0, at);
      Sleep(50);
      Pointer(MOUSEEVENTF_RIGHTDOWN, at);
      Sleep(150);
      Pointer(MOUSEEVENTF_RIGHTUP, at);
      Sleep(300);
      i += 2;
      continue;
    }
    if (std::wcscmp(args[i], L"--hide-overlays") == 0) {
      HWND view = FindView(frame);
      if (!view) return false;
      EnumWindows(
          [](HWND window, LPARAM owner) -> BOOL {
            if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner) && IsWindowVisible(window))
              ShowWindow(window, SW_HIDE);
            return TRUE;
          },
          // A popup's owner is the top-level window of the parent it was given.
          reinterpret_cast<LPARAM>(GetAncestor(view, GA_ROOT)));
      Sleep(200);  // the pages under them repainted
      continue;
    }
    if (std::wcscmp(args[i], L"--key") == 0) {
      if (i + 1 >= count) return false;
      INPUT keys[2] = {};
      keys[0].type = keys[1].type = INPUT_KEYBOARD;
      keys[0].ki.wVk = keys[1].ki.wVk = static_cast<WORD>(wcstol(args[i + 1], nullptr, 10));
      keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(2, keys, sizeof(INPUT));
      Sleep(300);
      i += 1;
      continue;
    }
    if (std::wcscmp(args[i], L"--front") == 0) {
      SetForegroundWindow(frame);
      Sleep(100);
      continue;
    }
    if (std::wcscmp(args[i], L"--alt-key") == 0) {
      if (i + 1 >= count) return false;
      SetForegroundWindow(frame);
      INPUT keys[4] = {};
      for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
      keys[0].ki.wVk = keys[3].ki.wVk = VK_MENU;
      keys[1].ki.wVk = keys[2].ki.wVk = static_cast<WORD>(wcstol(args[i + 1], nullptr, 10));
      keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(4, keys, sizeof(INPUT));
      Sleep(300);
      i += 1;
      continue;
    }
    if (std::wcscmp(args[i], L"--click-button") == 0) {
      if (i + 2 >= count) return false;
      struct Search {
        DWORD process = 0;
        const wchar_t* title = nullptr;
        HWND found = nullptr;
      } search;
      GetWindowThreadProcessId(frame, &search.process);
      search.title = args[i + 1];
      for (int tries = 0; tries < 100 && !search.found; ++tries) {
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
              auto* s = reinterpret_cast<Search*>(param);
              DWORD process = 0;
              GetWindowThreadProcessId(window, &process);
              wchar_t text[256] = {};
              GetWindowTextW(window, text, 256);
              if (process != s->process || !IsWindowVisible(window) || std::wcscmp(text, s->title) != 0)
                return TRUE;
              s->found = window;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(100);
      }
      HWND button = search.found
                        ? GetDlgItem(search.found, static_cast<int>(wcstol(args[i + 2], nullptr, 10)))
                        : nullptr;
      RECT r;
      if (!button || !GetWindowRect(button, &r)) return false;
      const POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      SetForegroundWindow(search.found);
      Pointer(0, at);
      Sleep(100);
      Pointer(MOUSEEVENTF_LEFTDOWN, at);
      Sleep(100);
      Pointer(MOUSEEVENTF_LEFTUP, at);
      Sleep(300);
      i += 2;
      continue;
    }
    if (std::wcscmp(args[i], L"--click-view") == 0) {
      if (i + 2 >= count) return false;
      if (!ClickView(frame, wcstol(args[i + 1], nullptr, 10), wcstol(args[i + 2], nullptr, 10))) return false;
      i += 2;
      continue;
    }
    const UINT id = static_cast<UINT>(wcstoul(args[i], nullptr, 10));
    DWORD_PTR result = 0;
    SendMessageTimeoutW(frame, WM_COMMAND, id, 0, SMTO_BLOCK, 30000, &result);
    Sleep(200);  // what the command posted (the book's page notifications) is handled meanwhile
  }
  if (!printed) std::printf("-\n");
  std::fflush(stdout);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The recording browser that a test registers for ".htm": the arguments, one a line, to FILE.
  if (argc >= 3 && std::wcscmp(argv[1], L"--record-arguments") == 0) {
    FILE* f = _wfopen(argv[2], L"wb");
    if (!f) return 2;
    for (int i = 3; i < argc; ++i) {
      char text[2048];
      const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text, sizeof text, nullptr, nullptr);
      std::fprintf(f, "%s\n", n > 0 ? text : "");
    }
    std::fclose(f);
    return 0;
  }
  HWND frame = nullptr;
  for (int i = 0; i < 300 && !(frame = FindWindowW(L"KaviroMainFrame", nullptr)); ++i) Sleep(100);
  if (!frame) return 1;
  if (argc == 2 && std::wcscmp(argv[1], L"--lines") == 0) {
    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
      // Numbers, "--view", "--status", "--scroll-home" and "--click-view" only: at most 64 of them a line.
      wchar_t words[64][16];
      wchar_t* args[64];
      int count = 0;
      for (char* token = std::strtok(line, " \t\r\n"); token && count < 64;
           token = std::strtok(nullptr, " \t\r\n")) {
        int n = 0;
        for (; token[n] && n < 15; ++n) words[count][n] = static_cast<unsigned char>(token[n]);
        words[count][n] = 0;
        args[count] = words[count];
        ++count;
      }
      if (!Run(frame, count, args)) std::printf("-\n");
      std::fflush(stdout);
    }
    return 0;
  }
  return Run(frame, argc - 1, argv + 1) ? 0 : 1;
}

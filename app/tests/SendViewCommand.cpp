// Sends WM_COMMAND ids, in order, to the first viewer frame on the desktop, as its menu would,
// and waits for each to be handled: the page comparisons drive Kaviro.exe with it from outside.
// Usage: kv_send_command ID...; exit code 1 when no viewer frame is found.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  HWND frame = nullptr;
  for (int i = 0; i < 300 && !(frame = FindWindowW(L"KaviroMainFrame", nullptr)); ++i) Sleep(100);
  if (!frame) return 1;
  for (int i = 1; i < argc; ++i) {
    const UINT id = static_cast<UINT>(wcstoul(argv[i], nullptr, 10));
    DWORD_PTR result = 0;
    SendMessageTimeoutW(frame, WM_COMMAND, id, 0, SMTO_BLOCK, 30000, &result);
    Sleep(200);  // what the command posted (the book's page notifications) is handled meanwhile
  }
  return 0;
}

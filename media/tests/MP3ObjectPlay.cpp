// Plays a clip through MP3Object as a hidden MP3 clip plays, for the sound checks: the sound goes
// to the test's ALSA file sink. Prints the codes the frame got and how long the playing took.
//   kv_media_mp3_play FILE [--volume N] [--mute]
// Exit status: 0 when the clip reached its end, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "media/MP3Object.h"

namespace {

int gEnded = 0;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEDIA_NOTIFY) {
    std::printf("code %d\n", static_cast<int>(wParam));
    if (wParam == kMediaEnded) gEnded = 1;
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  int volume = -1;
  bool mute = false;
  for (int i = 2; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--volume") == 0 && i + 1 < argc) volume = _wtoi(argv[++i]);
    if (std::wcscmp(argv[i], L"--mute") == 0) mute = true;
  }
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroMp3PlayHost";
  ::RegisterClassW(&wc);
  HWND host = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
  RECT rect = {0, 0, 0, 0};
  int status = 1;
  {
    MP3Object clip(host, 0, 0);
    if (clip.Create(host, &rect, 1) && clip.SetFile(CString(argv[1]))) {
      if (volume >= 0) clip.SetVolume(volume);
      if (mute) clip.SetMute(true);
      DWORD begin = ::GetTickCount();
      clip.Play();
      MSG msg;
      while (!gEnded && ::GetTickCount() - begin < 30000) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      }
      std::printf("played: %lu ms\n", static_cast<unsigned long>(::GetTickCount() - begin));
      status = gEnded ? 0 : 1;
    } else {
      std::printf("could not open the clip\n");
    }
  }
  ::DestroyWindow(host);
  ::CoUninitialize();
  std::fflush(stdout);
  return status;
}

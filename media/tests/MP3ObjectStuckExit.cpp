// Ends while a clip's graph thread is still inside its render, as a viewer closed during such a
// clip would: the clip's file is a pipe that never delivers a byte and stays open to the end.
// Meanwhile another clip opens and plays. The process must end as any other; tools/wine-run
// fails the run on an unhandled exception, also one during the process's end.
//   kv_media_stuck_exit [--clips N] | --cut
// N clips are left rendering (1 by default). Exit status 0 when each was given up within its
// bound while it still rendered and the other clip played. --cut opens the cut clip 50 times
// instead: each must fail before its render (once, one of them kept Wine's media framework
// inside its render and the process crashed at its end in about 2 of 5 runs).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "MediaTestSupport.h"
#include "media/MP3Object.h"

using namespace kv::media::test;

namespace {

constexpr DWORD kRenderBoundMs = 1500;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEDIA_NOTIFY) return 0;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Opens the cut clip again and again, as the runs did that kept Wine's media framework inside its
// render: each must now fail at once, refused before the render, with no graph thread left
// behind; then the program ends as the programs do. Status 1 when one took its render's bound,
// opened, or failed for another reason.
int CutNeverRenders(HWND host, int tries) {
  const RECT rect = {0, 0, 0, 0};
  g_directShowBounds.renderMs = 3000;
  const int before = MP3ObjectGraphThreads();
  int status = 0;
  DWORD longest = 0;
  for (int i = 0; i < tries; ++i) {
    MP3Object clip(host, 0, 0);
    if (!clip.Create(host, &rect, 1)) {
      std::printf("try %d: no graph\n", i + 1);
      status = 1;
      continue;
    }
    const DWORD began = ::GetTickCount();
    const bool opened = clip.SetFile(CString(ClipPath(L"cut.mp4").c_str()));
    const DWORD took = ::GetTickCount() - began;
    if (took > longest) longest = took;
    if (opened || took >= 1000 || clip.FileError().find("\"moov\"") == std::string::npos) {
      std::printf("try %d: %s after %lu ms: %s\n", i + 1, opened ? "opened" : "failed",
                  static_cast<unsigned long>(took), clip.FileError().c_str());
      status = 1;
    }
  }
  // Each clip's thread ends with it, a moment after.
  PumpUntil([&] { return MP3ObjectGraphThreads() <= before; }, 5000);
  const int left = MP3ObjectGraphThreads() - before;
  std::printf(
      "the cut clip failed %d times before its render, the longest in %lu ms; %d graph thread(s) left\n",
      tries, static_cast<unsigned long>(longest), left);
  return left > 0 ? 1 : status;
}

int wmain(int argc, wchar_t** argv) {
  int stuckClips = 1;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::wcscmp(argv[i], L"--clips") == 0) stuckClips = _wtoi(argv[i + 1]);
  if (stuckClips < 1 || stuckClips > 8) return 2;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroStuckExitHost";
  ::RegisterClassW(&wc);
  HWND host = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
  bool cut = false;
  for (int i = 1; i < argc; ++i) cut = cut || std::wcscmp(argv[i], L"--cut") == 0;
  const RECT rect = {0, 0, 0, 0};
  int status = 0;
  if (cut) {
    status = CutNeverRenders(host, 50);
    ::DestroyWindow(host);
    ::CoUninitialize();
    std::fflush(stdout);
    EndProcessIfRendersStuck(static_cast<unsigned>(status));
    return status;
  }
  for (int i = 0; i < stuckClips; ++i) {
    // Left open on purpose, to the process's end: its reads never return.
    auto* pipe = new SilentPipe();
    auto* clip = new MP3Object(host, 0, 0);
    if (!pipe->Open() || !clip->Create(host, &rect, i + 1)) {
      std::printf("could not make the pipe or the clip\n");
      status = 1;
    } else {
      g_directShowBounds.renderMs = kRenderBoundMs;
      const DWORD began = ::GetTickCount();
      const bool opened = clip->SetFile(CString(pipe->Path().c_str()));
      const DWORD took = ::GetTickCount() - began;
      std::printf("clip %d: given up after %lu ms\n", i + 1, static_cast<unsigned long>(took));
      if (opened || took < kRenderBoundMs - 100 || took > kRenderBoundMs + 2500) {
        std::printf("clip %d: %s\n", i + 1,
                    opened ? "the pipe opened as a clip" : "not given up at its bound");
        status = 1;
      }
    }
    const DWORD closing = ::GetTickCount();
    delete clip;
    if (::GetTickCount() - closing > 500) {
      std::printf("closing a given-up clip took %lu ms\n",
                  static_cast<unsigned long>(::GetTickCount() - closing));
      status = 1;
    }
  }
  const int stuck = MP3ObjectGraphThreads();
  g_directShowBounds = DirectShowBounds();  // the clip that plays may take its time under load

  bool played = false;
  {
    MP3Object other(host, 0, 0);
    if (other.Create(host, &rect, 9) && other.SetFile(CString(ClipPath(L"tone.mp3").c_str()))) {
      other.SetMute(true);
      played = other.Play() == 1;
      Pump(300);
    }
  }
  std::printf("another clip %s\n", played ? "played" : "did not play");
  if (!played) status = 1;
  std::printf("ending with %d graph thread(s) inside their render\n", stuck);
  if (stuck < stuckClips) status = 1;
  ::DestroyWindow(host);
  ::CoUninitialize();
  std::fflush(stdout);
  EndProcessIfRendersStuck(static_cast<unsigned>(status));
  return status;
}

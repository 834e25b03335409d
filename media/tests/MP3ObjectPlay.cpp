// Plays a clip through MP3Object as a hidden MP3 clip plays, for the sound checks: the sound goes
// to the test's ALSA file sink. Prints the codes the frame got and how long the playing took.
// With --player the clip plays through the audio and video player of a hidden MP3 play record,
// with the probe's DirectShow flag set, as a page plays it; with --control through the media
// control's back end (WMObject) instead, and with both through the player of a clip in the page
// that has nothing else to play with (the control in the clip's frame).
//   kv_media_mp3_play FILE [--volume N] [--mute] [--player] [--control]
// Exit status: 0 when the clip reached its end, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include <memory>

#include "engine/document/links/MediaPlayParams.h"
#include "media/MP3Object.h"
#include "media/MediaPlayers.h"
#include "media/MediaProbe.h"
#include "media/MediaText.h"
#include "media/WMObject.h"
#include "platform/mfc/window/CWnd.h"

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
  bool mute = false, player = false, control = false;
  for (int i = 2; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--player") == 0) player = true;
    if (std::wcscmp(argv[i], L"--control") == 0) control = true;
    if (std::wcscmp(argv[i], L"--volume") == 0 && i + 1 < argc) volume = _wtoi(argv[++i]);
    if (std::wcscmp(argv[i], L"--mute") == 0) mute = true;
  }
  // The control is activated in place: OLE, not only COM.
  if (control) ::OleInitialize(nullptr);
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
  if (control) ::ShowWindow(host, SW_SHOWNA);
  if (player) {
    MediaPlayParams params(nullptr);
    if (control) {
      // Neither the media server nor libvlc: a clip in the page plays through the control, in
      // the clip's frame.
      g_mediaBackendFlags.directShowUsable = 0;
      g_mediaBackendFlags.serverUsable = 0;
      params.windowType = 3;
      params.mediaType = 7;
      rect = RECT{0, 0, 320, 240};
    } else {
      // A player is made only where something besides DirectShow can play (here the media
      // server, which a hidden MP3 then leaves to DirectShow).
      g_mediaBackendFlags.directShowUsable = 1;
      g_mediaBackendFlags.serverUsable = 1;
      params.windowType = 2;
      params.mediaType = 6;
    }
    params.annotNum = 1;
    params.filePath = MediaUtf8(CString(argv[1]));
    std::unique_ptr<IMediaPlayer> clip(NewMediaWMPlayer(&params, CWnd::FromHandle(host), &rect));
    if (clip && clip->Load()) {
      DWORD begin = ::GetTickCount();
      clip->Play();
      MSG msg;
      while (!gEnded && ::GetTickCount() - begin < 30000) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      }
      std::printf("played: %lu ms\n", static_cast<unsigned long>(::GetTickCount() - begin));
      status = gEnded ? 0 : 1;
    } else {
      std::printf("could not make the player\n");
    }
  } else if (control) {
    WMObject clip(host, false);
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
      std::printf("could not open the clip in the control: %s\n", clip.FileError().c_str());
    }
  } else {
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
  if (control) ::OleUninitialize();
  std::fflush(stdout);
  EndProcessIfRendersStuck(static_cast<unsigned>(status));
  return status;
}

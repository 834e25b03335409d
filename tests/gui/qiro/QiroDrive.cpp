// tools/qiro's hands: starts Qiro.exe, types the clip's path into the path box and presses Play
// as a person would (Qiro reads no command line), waits until the video area shows a picture,
// saves a screenshot of the window and prints its path.
//   qiro_drive.exe QIRO.EXE CLIP OUT.png [--close]
// With --close Qiro is ended (Esc) after the screenshot; without it the driver waits for Qiro to
// be closed by its user.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "GuiHarness.h"
#include "qiro/QiroResource.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qiro_drive QIRO.EXE CLIP OUT.png [--close]\n");
    return 2;
  }
  const bool close = argc > 4 && std::wstring(argv[4]) == L"--close";
  kvgui::Program qiro;
  if (!qiro.Start(argv[1])) {
    std::fprintf(stderr, "qiro: the program did not start\n");
    return 1;
  }
  HWND window = kvgui::WaitForTopWindow(qiro.Id(), L"#32770", L"Qiro", 30000);
  if (!window || !kvgui::WaitUntilSettled(qiro, window, 10000)) {
    std::fprintf(stderr, "qiro: no window\n");
    return 1;
  }
  HWND path = ::GetDlgItem(window, IDC_PATH);
  RECT r;
  ::GetClientRect(path, &r);
  kvgui::Click(path, POINT{r.right / 2, r.bottom / 2});
  ::Sleep(150);
  kvgui::TypeText(argv[2]);
  kvgui::WaitFor([&] { return kvgui::WindowText(path) == argv[2]; }, 5000);
  HWND play = ::GetDlgItem(window, IDC_PLAY);
  ::GetClientRect(play, &r);
  kvgui::Click(play, POINT{r.right / 2, r.bottom / 2});
  // The first frame: the screen over the video area shows something other than black.
  bool shown = kvgui::WaitFor(
      [&] {
        HWND screen = ::FindWindowExW(window, nullptr, nullptr, L"Tavro Media Player");
        kvgui::Image image;
        if (!screen || !kvgui::Capture(screen, true, image) || image.width < 4 || image.height < 4)
          return false;
        RECT all{0, 0, image.width, image.height};
        return kvgui::MismatchShare(image, all, kvgui::Rgb(0, 0, 0), 16) > 0.25;
      },
      30000, 100);
  if (!shown) std::fprintf(stderr, "qiro: no picture within 30 s\n");
  kvgui::Image shot;
  if (!kvgui::Capture(window, false, shot) || !kvgui::SavePng(shot, argv[3])) {
    std::fprintf(stderr, "qiro: no screenshot\n");
    return 1;
  }
  std::printf("qiro: screenshot %ls\n", argv[3]);
  std::fflush(stdout);
  if (close) {
    ::SetForegroundWindow(window);
    kvgui::PressKey(VK_ESCAPE);
    qiro.WaitForExit(15000);
  } else {
    qiro.WaitForExit(INFINITE);
  }
  return shown ? 0 : 1;
}

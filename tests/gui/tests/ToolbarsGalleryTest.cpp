// The gallery's tool-bar page on the screen, driven with the real pointer: buttons hovered,
// pressed and checked, a drop-down opened and the open menu moved to the neighbouring menu
// button, the frame shrunk until buttons hide into the expand button and its menu opened, the
// bars' list opened by a right click, a bar floated by a double click on a separator. Each
// step leaves a screenshot.
#include "GuiHarness.h"

#include "../gallery/ToolbarsPage.h"

#include <gtest/gtest.h>

#include <string>

using gallery::toolbars::kBarIds;

namespace {

struct BarSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchBar(HWND h, LPARAM l) {
  auto* s = reinterpret_cast<BarSearch*>(l);
  wchar_t cls[64] = {};
  ::GetClassNameW(h, cls, 64);
  if (::GetDlgCtrlID(h) == s->id && std::wstring(cls) == L"Solvane-ControlBar") {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

// Docked bars are the frame's descendants; a floating one lives in a mini frame of its own.
HWND FindBar(int id) {
  BarSearch search{id, nullptr};
  ::EnumWindows(
      [](HWND top, LPARAM l) -> BOOL {
        ::EnumChildWindows(top, &MatchBar, l);
        return reinterpret_cast<BarSearch*>(l)->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

RECT WindowRectOf(HWND h) {
  RECT r = {};
  ::GetWindowRect(h, &r);
  return r;
}

POINT ClientOf(HWND hWnd, POINT screen) {
  ::ScreenToClient(hWnd, &screen);
  return screen;
}

// The client point of a bar at an offset from its client area's left-top corner, in the
// frame's client coordinates.
POINT InBar(HWND frame, HWND bar, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(bar, &p);
  return ClientOf(frame, p);
}

HWND PopupMenuWindow() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        wchar_t cls[64] = {};
        ::GetClassNameW(h, cls, 64);
        if (::IsWindowVisible(h) && std::wstring(cls).find(L"Popup") != std::wstring::npos) {
          *reinterpret_cast<HWND*>(l) = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

struct Page {
  Page() {
    if (!program.Start(kvgui::BesideThisProgram(L"ToolkitGallery.exe"), L"--page toolbars --look classic"))
      return;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - toolbars - classic", 30000);
    if (!frame) return;
    ::SetForegroundWindow(frame);
    for (int i = 0; i < 4; i++) bars[i] = FindBar(int(kBarIds[i]));
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  }
  void Shot(const wchar_t* name, HWND window = nullptr) {
    ::Sleep(250);
    kvgui::Image image;
    if (kvgui::Capture(window ? window : frame, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + name);
  }
  kvgui::Program program;
  HWND frame = nullptr;
  HWND bars[4] = {};
};

TEST(ToolbarsGallery, HoverPressMenusExpandAndFloat) {
  Page page;
  ASSERT_NE(page.frame, nullptr);
  for (HWND bar : page.bars) ASSERT_NE(bar, nullptr);
  page.Shot(L"toolbars-gallery-start.png");

  // Hover over the first button, then press and release Bold (a check box).
  ASSERT_TRUE(kvgui::MoveTo(page.frame, InBar(page.frame, page.bars[0], 12, 11)));
  page.Shot(L"toolbars-gallery-hover.png");
  ASSERT_TRUE(kvgui::Click(page.frame, InBar(page.frame, page.bars[0], 125, 11)));
  page.Shot(L"toolbars-gallery-checked.png");

  // The Format bar's first button opens its menu; moving onto the separated drop-down's
  // arrow moves the open menu there.
  ASSERT_TRUE(kvgui::Click(page.frame, InBar(page.frame, page.bars[1], 20, 11)));
  EXPECT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() != nullptr; }, 3000));
  page.Shot(L"toolbars-gallery-dropdown.png");
  page.Shot(L"toolbars-gallery-dropdown-screen.png", ::GetDesktopWindow());
  const HWND first = PopupMenuWindow();
  ASSERT_TRUE(kvgui::MoveTo(page.frame, InBar(page.frame, page.bars[1], 100, 11)));
  EXPECT_TRUE(
      kvgui::WaitFor([&] { return PopupMenuWindow() != nullptr && PopupMenuWindow() != first; }, 3000));
  page.Shot(L"toolbars-gallery-menu-moved.png", ::GetDesktopWindow());
  ASSERT_TRUE(kvgui::PressKey(VK_ESCAPE));
  ::Sleep(200);

  // A narrow frame: the first bar hides buttons into its expand button, whose menu opens.
  const RECT frameRect = WindowRectOf(page.frame);
  ::SetWindowPos(page.frame, nullptr, 0, 0, 200, 300, SWP_NOMOVE | SWP_NOZORDER);
  ::Sleep(400);
  page.Shot(L"toolbars-gallery-narrow.png");
  RECT file{};
  ::GetClientRect(page.bars[0], &file);
  ASSERT_TRUE(kvgui::Click(page.frame, InBar(page.frame, page.bars[0], file.right - 5, 11)));
  ::Sleep(400);
  EXPECT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() != nullptr; }, 3000));
  page.Shot(L"toolbars-gallery-expand-menu.png", ::GetDesktopWindow());
  ASSERT_TRUE(kvgui::PressKey(VK_ESCAPE));
  ::SetWindowPos(page.frame, nullptr, 0, 0, frameRect.right - frameRect.left,
                 frameRect.bottom - frameRect.top, SWP_NOMOVE | SWP_NOZORDER);
  ::Sleep(400);

  // A right click on a docked bar opens the list of the frame's bars.
  RECT pages{};
  ::GetClientRect(page.bars[3], &pages);
  ASSERT_TRUE(kvgui::ClickButton(page.frame, InBar(page.frame, page.bars[3], pages.right - 4, 11),
                                 kvgui::Button::Right));
  EXPECT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() != nullptr; }, 3000));
  page.Shot(L"toolbars-gallery-bars-menu.png", ::GetDesktopWindow());
  ASSERT_TRUE(kvgui::PressKey(VK_ESCAPE));
  EXPECT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() == nullptr; }, 3000));

  // A double click on the Tools bar's separator floats the bar.
  const HWND dockParent = ::GetParent(page.bars[2]);
  const POINT sep = InBar(page.frame, page.bars[2], 11, 23 * 2 + 3);
  ASSERT_TRUE(kvgui::Click(page.frame, sep));
  ASSERT_TRUE(kvgui::Click(page.frame, sep));
  EXPECT_TRUE(kvgui::WaitFor([&] { return ::GetParent(page.bars[2]) != dockParent; }, 3000));
  page.Shot(L"toolbars-gallery-floating.png");
  page.Shot(L"toolbars-gallery-floating-bar.png", ::GetAncestor(page.bars[2], GA_ROOT));

  ::PostMessageW(page.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(page.program.WaitForExit(20000));
}

}  // namespace

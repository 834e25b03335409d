// The gallery's menu-bar page on the screen, driven with real keys and the pointer: Alt+F and
// the arrows through the menus, a child maximised and restored with its caption button, Alt+Space
// for the frame's system menu, a status text set from a menu item. Each step leaves a screenshot.
#include "GuiHarness.h"

#include "../gallery/MenuBarPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

HWND FindChildOf(HWND parent, const wchar_t* cls, int id) {
  struct Search {
    const wchar_t* cls;
    int id;
    HWND found;
  } search{cls, id, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        if (kvgui::ClassName(h) == s->cls && (s->id < 0 || ::GetDlgCtrlID(h) == s->id)) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND PopupMenuWindow() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        if (::IsWindowVisible(h) && kvgui::ClassName(h).find(L"Popup") != std::wstring::npos) {
          *reinterpret_cast<HWND*>(l) = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring StatusText(HWND status) {
  wchar_t text[256] = {};
  DWORD_PTR r = 0;
  ::SendMessageTimeoutW(status, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &r);
  return text;
}

struct Page {
  Page() {
    if (!program.Start(kvgui::BesideThisProgram(L"ToolkitGallery.exe"), L"--page menubar --look xp")) return;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - menubar - xp", 30000);
    if (!frame) return;
    ::SetForegroundWindow(frame);
    menuBar = FindChildOf(frame, L"Solvane-ControlBar", int(gallery::menubar::kMenuBarId));
    client = FindChildOf(frame, L"MDIClient", -1);
    status = FindChildOf(frame, L"msctls_statusbar32", -1);
  }
  void Shot(const wchar_t* name, HWND window = nullptr) {
    ::Sleep(250);
    kvgui::Image image;
    if (kvgui::Capture(window ? window : frame, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + name);
  }
  kvgui::Program program;
  HWND frame = nullptr, menuBar = nullptr, client = nullptr, status = nullptr;
};

TEST(MenuBarGallery, KeysMenusCaptionButtonsAndStatus) {
  Page page;
  ASSERT_NE(page.frame, nullptr);
  ASSERT_NE(page.menuBar, nullptr);
  ASSERT_NE(page.client, nullptr);
  ASSERT_NE(page.status, nullptr);
  EXPECT_EQ(::GetMenu(page.frame), nullptr);  // the bar took the menu
  kvgui::WaitUntilSettled(page.program, page.frame);
  page.Shot(L"menubar-gallery-start.png");
  // A click on the free part of the MDI client brings the frame to the keyboard.
  RECT area{};
  ::GetClientRect(page.client, &area);
  POINT free{area.right - 20, area.bottom - 20};
  ::ClientToScreen(page.client, &free);
  ::ScreenToClient(page.frame, &free);
  ASSERT_TRUE(kvgui::Click(page.frame, free));
  ::Sleep(300);

  // Alt+F opens File; Right moves the open menu to the next one.
  ASSERT_TRUE(kvgui::KeyChord('F', false, false, true));
  EXPECT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() != nullptr; }, 3000));
  page.Shot(L"menubar-gallery-file.png", ::GetDesktopWindow());
  ASSERT_NE(PopupMenuWindow(), nullptr);
  const HWND file = PopupMenuWindow();
  ASSERT_TRUE(kvgui::PressKey(VK_RIGHT));
  EXPECT_TRUE(
      kvgui::WaitFor([&] { return PopupMenuWindow() != nullptr && PopupMenuWindow() != file; }, 3000));
  page.Shot(L"menubar-gallery-edit.png", ::GetDesktopWindow());
  ASSERT_TRUE(kvgui::PressKey(VK_ESCAPE));
  ASSERT_TRUE(kvgui::PressKey(VK_ESCAPE));
  EXPECT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() == nullptr; }, 3000));

  // Maximise the active child: its icon and caption buttons join the bar.
  const HWND child = HWND(::SendMessageW(page.client, WM_MDIGETACTIVE, 0, 0));
  ASSERT_NE(child, nullptr);
  ::SendMessageW(page.client, WM_MDIMAXIMIZE, WPARAM(child), 0);
  ASSERT_TRUE(kvgui::WaitFor([&] { return ::IsZoomed(child) != FALSE; }, 3000));
  ::Sleep(300);
  page.Shot(L"menubar-gallery-maximised.png");
  // The restore button: the second of minimise, restore and close at the bar's right end.
  RECT bar{};
  ::GetClientRect(page.menuBar, &bar);
  const int b =
      std::max(std::max(::GetSystemMetrics(SM_CXSMSIZE), ::GetSystemMetrics(SM_CYSMSIZE)) + 1, 18) - 2;
  POINT restore{bar.right - 1 - (3 * b + 8) + 2 + b + 2 + b / 2, (bar.bottom - bar.top) / 2};
  ::ClientToScreen(page.menuBar, &restore);
  ::ScreenToClient(page.frame, &restore);
  ASSERT_TRUE(kvgui::MoveTo(page.frame, restore));
  page.Shot(L"menubar-gallery-restore-hover.png");
  ASSERT_TRUE(kvgui::Click(page.frame, restore));
  EXPECT_TRUE(kvgui::WaitFor([&] { return ::IsZoomed(child) == FALSE; }, 3000));
  ::Sleep(300);
  page.Shot(L"menubar-gallery-restored.png");

  // Alt+Space: the frame's system menu as a toolkit menu.
  ASSERT_TRUE(kvgui::KeyChord(VK_SPACE, false, false, true));
  EXPECT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() != nullptr; }, 3000));
  page.Shot(L"menubar-gallery-system-menu.png", ::GetDesktopWindow());
  ASSERT_TRUE(kvgui::PressKey(VK_ESCAPE));
  EXPECT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() == nullptr; }, 3000));

  // Edit > Set status text, by its mnemonics.
  ASSERT_TRUE(kvgui::KeyChord('E', false, false, true));
  ASSERT_TRUE(kvgui::WaitFor([] { return PopupMenuWindow() != nullptr; }, 3000));
  ::Sleep(300);
  page.Shot(L"menubar-gallery-edit-menu.png", ::GetDesktopWindow());
  ASSERT_TRUE(kvgui::PressKey('S'));
  EXPECT_TRUE(
      kvgui::WaitFor([&] { return StatusText(page.status) == gallery::menubar::kStatusMessage; }, 3000));
  page.Shot(L"menubar-gallery-status.png");

  ::PostMessageW(page.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(page.program.WaitForExit(20000));
}

}  // namespace

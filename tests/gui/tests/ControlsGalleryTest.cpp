// The gallery's control pages on the screen: the resizable dialog dragged by its grip (the
// anchored children follow, the dialog keeps its first size as the least), its placement in
// the registry read back with reg.exe after it closes, and screenshots of both pages.
#include "GuiHarness.h"

#include "../gallery/ControlsPageIds.h"
#include "../gallery/GalleryLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring Beside(const wchar_t* name) { return kvgui::BesideThisProgram(name); }

INPUT MouseAt(POINT screen, DWORD flags) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = LONG((screen.x * 65535 + w / 2) / (w - 1));
  in.mi.dy = LONG((screen.y * 65535 + h / 2) / (h - 1));
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | flags;
  return in;
}

// A drag with the left button, in steps, as a hand makes it.
void Drag(POINT from, POINT to) {
  INPUT down[2] = {MouseAt(from, MOUSEEVENTF_MOVE), MouseAt(from, MOUSEEVENTF_LEFTDOWN)};
  ::SendInput(2, down, sizeof(INPUT));
  ::Sleep(100);
  for (int step = 1; step <= 8; ++step) {
    POINT p = {from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8};
    INPUT move = MouseAt(p, MOUSEEVENTF_MOVE);
    ::SendInput(1, &move, sizeof(INPUT));
    ::Sleep(40);
  }
  INPUT up = MouseAt(to, MOUSEEVENTF_LEFTUP);
  ::SendInput(1, &up, sizeof(INPUT));
  ::Sleep(200);
}

RECT ChildRect(HWND hDlg, int id) {
  RECT rc = {};
  ::GetWindowRect(::GetDlgItem(hDlg, id), &rc);
  ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

void Shot(HWND hWnd, const wchar_t* name) {
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(hWnd, false, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
}

std::string RegQuery() {
  std::string out;
  FILE* pipe = ::_wpopen(
      L"reg.exe query \"HKCU\\Software\\Kaviro Test Company\\ToolkitGallery\\"
      L"TavroReader-resizable-dialog-positions\"",
      L"r");
  if (!pipe) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  ::_pclose(pipe);
  return out;
}

TEST(ControlsGallery, TheResizableDialogFollowsItsGripAndKeepsItsPlacement) {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kaviro Test Company\\ToolkitGallery");
  kvgui::Program program;
  ASSERT_TRUE(program.Start(Beside(L"ToolkitGallery.exe"), L"--page resizable"));
  HWND hDlg = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - resizable - xp", 30000);
  ASSERT_TRUE(hDlg);
  ::SetForegroundWindow(hDlg);
  ::Sleep(300);
  RECT rcWindow, rcClient;
  ::GetWindowRect(hDlg, &rcWindow);
  ::GetClientRect(hDlg, &rcClient);
  const RECT tabs = ChildRect(hDlg, IDC_GALLERY_TABS), page = ChildRect(hDlg, IDC_GALLERY_PAGE),
             button = ChildRect(hDlg, IDC_GALLERY_CLOSE);
  Shot(hDlg, L"controls-resizable-before.png");

  // The grip answers the bottom-right corner.
  POINT grip = {rcClient.right - 4, rcClient.bottom - 4};
  ::ClientToScreen(hDlg, &grip);
  EXPECT_EQ(::SendMessageW(hDlg, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTBOTTOMRIGHT);

  Drag(grip, {grip.x + 80, grip.y + 60});
  RECT rcBigger;
  ::GetWindowRect(hDlg, &rcBigger);
  const int dx = (rcBigger.right - rcBigger.left) - (rcWindow.right - rcWindow.left);
  const int dy = (rcBigger.bottom - rcBigger.top) - (rcWindow.bottom - rcWindow.top);
  EXPECT_GT(dx, 40);
  EXPECT_GT(dy, 30);
  const RECT tabs2 = ChildRect(hDlg, IDC_GALLERY_TABS), page2 = ChildRect(hDlg, IDC_GALLERY_PAGE),
             button2 = ChildRect(hDlg, IDC_GALLERY_CLOSE);
  EXPECT_EQ(tabs2.right - tabs2.left, tabs.right - tabs.left + dx);
  EXPECT_EQ(tabs2.bottom - tabs2.top, tabs.bottom - tabs.top);
  EXPECT_EQ(page2.right - page2.left, page.right - page.left + dx);
  EXPECT_EQ(page2.bottom - page2.top, page.bottom - page.top + dy);
  EXPECT_EQ(button2.left, button.left + dx);
  EXPECT_EQ(button2.top, button.top + dy);
  Shot(hDlg, L"controls-resizable-grown.png");

  // Never smaller than the first size.
  POINT grip2 = {rcBigger.right - 6, rcBigger.bottom - 6};
  Drag(grip2, {grip2.x - 300, grip2.y - 300});
  RECT rcSmall;
  ::GetWindowRect(hDlg, &rcSmall);
  EXPECT_EQ(rcSmall.right - rcSmall.left, rcWindow.right - rcWindow.left);
  EXPECT_EQ(rcSmall.bottom - rcSmall.top, rcWindow.bottom - rcWindow.top);

  // Closing writes the placement: "left,top,right,bottom,show,flags".
  ::PostMessageW(hDlg, WM_COMMAND, IDC_GALLERY_CLOSE, 0);
  ASSERT_TRUE(program.WaitForExit(20000));
  const std::string listed = RegQuery();
  char expected[128];
  std::snprintf(expected, sizeof expected, "%ld,%ld,%ld,%ld,1,0", rcSmall.left, rcSmall.top, rcSmall.right,
                rcSmall.bottom);
  EXPECT_NE(listed.find("CGalleryResizableDialog-Saved-Position"), std::string::npos) << listed;
  EXPECT_NE(listed.find(expected), std::string::npos) << listed << " wanted " << expected;

  // The next start restores it.
  kvgui::Program again;
  ASSERT_TRUE(again.Start(Beside(L"ToolkitGallery.exe"), L"--page resizable"));
  HWND hDlg2 = kvgui::WaitForTopWindow(again.Id(), nullptr, L"ToolkitGallery - resizable - xp", 30000);
  ASSERT_TRUE(hDlg2);
  RECT rcRestored;
  ::GetWindowRect(hDlg2, &rcRestored);
  EXPECT_EQ(rcRestored.left, rcSmall.left);
  EXPECT_EQ(rcRestored.top, rcSmall.top);
  ::PostMessageW(hDlg2, WM_COMMAND, IDC_GALLERY_CLOSE, 0);
  again.WaitForExit(20000);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kaviro Test Company\\ToolkitGallery");
}

// A tooltip's text as it shows it (the window's own caption stays empty).
std::wstring ShownTipText(HWND hTip) {
  wchar_t text[128] = {};
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(hTip, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &result);
  return text;
}

TEST(ControlsGallery, TheControlsPageShowsItsStripsAndButtons) {
  kvgui::Program program;
  ASSERT_TRUE(program.Start(Beside(L"ToolkitGallery.exe"), L"--page controls"));
  HWND hFrame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - controls - xp", 30000);
  ASSERT_TRUE(hFrame);
  ::SetForegroundWindow(hFrame);
  ::Sleep(300);
  for (int i = 0; i < 6; ++i) {
    HWND hStrip = ::GetDlgItem(hFrame, gallery::kControlsFirstStrip + i);
    ASSERT_TRUE(hStrip) << i;
    EXPECT_EQ(kvgui::ClassName(hStrip), L"Solvane-TabWindow");
  }
  Shot(hFrame, L"controls-page.png");
  // Hover over the push button: its hot look.
  HWND hPush = ::GetDlgItem(hFrame, gallery::kControlsPush);
  RECT rc;
  ::GetWindowRect(hPush, &rc);
  INPUT move = MouseAt({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}, MOUSEEVENTF_MOVE);
  ::SendInput(1, &move, sizeof(INPUT));
  ::Sleep(300);
  Shot(hFrame, L"controls-page-hover.png");
  // The pointer resting on the tool bar's edit: the edit's own tooltip shows the bar's tip for
  // the edit's command.
  HWND hBarEdit = ::GetDlgItem(::GetDlgItem(hFrame, gallery::kControlsToolBar), gallery::kControlsBarEdit);
  ASSERT_TRUE(hBarEdit);
  ::GetWindowRect(hBarEdit, &rc);
  move = MouseAt({(rc.left + rc.right) / 2 - 4, (rc.top + rc.bottom) / 2}, MOUSEEVENTF_MOVE);
  ::SendInput(1, &move, sizeof(INPUT));
  ::Sleep(50);
  move = MouseAt({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}, MOUSEEVENTF_MOVE);
  ::SendInput(1, &move, sizeof(INPUT));
  HWND hTip = nullptr;
  EXPECT_TRUE(kvgui::WaitFor(
      [&] {
        for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
          DWORD pid = 0;
          ::GetWindowThreadProcessId(h, &pid);
          if (pid == program.Id() && ::IsWindowVisible(h) && kvgui::ClassName(h) == L"tooltips_class32" &&
              ShownTipText(h) == gallery::kControlsBarEditTip)
            return (hTip = h) != nullptr;
        }
        return false;
      },
      5000));
  if (hTip) {
    RECT rcTip;
    ::GetWindowRect(hTip, &rcTip);
    EXPECT_GE(rcTip.top, rc.top);  // below the pointer, near the edit
    kvgui::Image image;
    RECT area = {rc.left - 10, rc.top - 40, rcTip.right + 10, rcTip.bottom + 10};
    if (kvgui::Capture(::GetDesktopWindow(), false, image)) {
      area.left = std::max<LONG>(area.left, 0);
      area.top = std::max<LONG>(area.top, 0);
      area.right = std::min<LONG>(area.right, image.width);
      area.bottom = std::min<LONG>(area.bottom, image.height);
      kvgui::Image part;
      part.width = area.right - area.left;
      part.height = area.bottom - area.top;
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) part.pixels.push_back(image.At(x, y));
      kvgui::SavePng(part, kvgui::ScreenshotFolder() + L"\\controls-page-toolbar-tip.png");
    }
  }
  ::PostMessageW(hFrame, WM_CLOSE, 0, 0);
  program.WaitForExit(20000);
}

// The whole screen: open menus reach beyond their window.
void ShotScreen(const wchar_t* name) {
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(::GetDesktopWindow(), false, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
}

// The gallery's visible popup menus.
std::vector<HWND> Popups(DWORD pid) {
  std::vector<HWND> out;
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    if (owner == pid && ::IsWindowVisible(h) && kvgui::ClassName(h) == L"SolvanePopupMenuWnd")
      out.push_back(h);
  }
  return out;
}

HWND WaitPopup(DWORD pid) {
  HWND h = nullptr;
  kvgui::WaitFor([&] {
    const auto p = Popups(pid);
    if (p.empty()) return false;
    h = p.front();
    return true;
  });
  if (!h) return nullptr;
  // Its opening animation swallows keys: the popup is used once its picture stands still
  // (the animation's steps are 30 ms apart; a loaded machine may take longer).
  ::Sleep(300);
  kvgui::WaitFor([&] {
    kvgui::Image a, b;
    if (!kvgui::Capture(h, false, a)) return true;
    ::Sleep(100);
    return !kvgui::Capture(h, false, b) || a.pixels == b.pixels;
  });
  return h;
}

// A key, then time for the menu: presses closer than its repeat filter are dropped.
void Key(WORD vk) {
  kvgui::PressKey(vk);
  ::Sleep(120);
}

// A key that moves the selection of the open popup, and the wait until the popup shows it:
// a loaded machine could hand the menu two queued keys at once, closer than its filter. The
// wait only paces the keys (a busy screen may show the change late): what the keys chose is
// checked by the command they end in.
void MoveKey(DWORD pid, WORD vk) {
  const auto popups = Popups(pid);
  const HWND h = popups.empty() ? nullptr : popups.front();
  kvgui::Image before, now;
  if (!h || !kvgui::Capture(h, false, before)) {
    Key(vk);
    return;
  }
  kvgui::PressKey(vk);
  kvgui::WaitFor(
      [&] { return !::IsWindowVisible(h) || (kvgui::Capture(h, false, now) && now.pixels != before.pixels); },
      5000);
  ::Sleep(60);
}

std::wstring Event(HWND hFrame) {
  const std::wstring t = kvgui::WindowText(hFrame);
  const size_t bar = t.find(L" | ");
  return bar == std::wstring::npos ? L"" : t.substr(bar + 3);
}

bool BringToFront(HWND hWnd) {
  ::SetForegroundWindow(hWnd);
  return kvgui::WaitFor(
      [&] {
        if (::GetForegroundWindow() == hWnd) return true;
        ::SetForegroundWindow(hWnd);
        return false;
      },
      10000, 200);
}

TEST(ControlsGallery, TheDropDownMenusTabListAndEditMenuOpenAndRunFromTheKeyboard) {
  kvgui::Program program;
  ASSERT_TRUE(program.Start(Beside(L"ToolkitGallery.exe"), L"--page controls"));
  HWND hFrame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - controls - xp", 30000);
  ASSERT_TRUE(hFrame);
  ASSERT_TRUE(BringToFront(hFrame));
  ::Sleep(300);

  // The split button's drop-down part opens its menu below it; arrows move, Enter runs.
  HWND hSplit = ::GetDlgItem(hFrame, gallery::kControlsSplit);
  RECT rc;
  ::GetClientRect(hSplit, &rc);
  ASSERT_TRUE(kvgui::Click(hSplit, {rc.right - 5, rc.bottom / 2}));
  HWND hMenu = WaitPopup(program.Id());
  ASSERT_TRUE(hMenu);
  RECT rcMenu, rcSplit;
  ::GetWindowRect(hMenu, &rcMenu);
  ::GetWindowRect(hSplit, &rcSplit);
  EXPECT_EQ(rcMenu.left, rcSplit.left);
  ShotScreen(L"controls-split-menu.png");
  MoveKey(program.Id(), VK_DOWN);
  MoveKey(program.Id(), VK_DOWN);
  Key(VK_RETURN);
  EXPECT_TRUE(kvgui::WaitFor([&] { return Event(hFrame) == L"Command 5402"; }, 5000)) << Event(hFrame);
  EXPECT_TRUE(Popups(program.Id()).empty());

  // The menu button opens the same menu on its whole face; Escape closes it with no command.
  HWND hMenuButton = ::GetDlgItem(hFrame, gallery::kControlsMenuButton);
  ::GetClientRect(hMenuButton, &rc);
  ASSERT_TRUE(kvgui::Click(hMenuButton, {rc.right / 2, rc.bottom / 2}));
  ASSERT_TRUE(WaitPopup(program.Id()));
  Key(VK_ESCAPE);
  EXPECT_TRUE(kvgui::WaitFor([&] { return Popups(program.Id()).empty(); }, 3000));
  EXPECT_EQ(Event(hFrame), L"Command 5402");

  // The first strip's list button, the last button at its right end (2 pixels in from the
  // end margin, across the middle of the items), lists the items; the third is chosen.
  HWND hStrip = ::GetDlgItem(hFrame, gallery::kControlsFirstStrip);
  ::GetClientRect(hStrip, &rc);
  ASSERT_TRUE(kvgui::Click(hStrip, {rc.right - 9, 12}));
  ASSERT_TRUE(WaitPopup(program.Id()));
  ShotScreen(L"controls-tab-list.png");
  MoveKey(program.Id(), VK_DOWN);
  MoveKey(program.Id(), VK_DOWN);
  MoveKey(program.Id(), VK_DOWN);
  Key(VK_RETURN);
  EXPECT_TRUE(kvgui::WaitFor([&] { return Event(hFrame) == L"Selected 2"; }, 5000)) << Event(hFrame);

  // Shift+F10 in the edit: the toolkit's menu at the edit's centre.
  HWND hEdit = ::GetDlgItem(hFrame, gallery::kControlsEdit);
  ::GetClientRect(hEdit, &rc);
  ASSERT_TRUE(kvgui::Click(hEdit, {rc.right / 2, rc.bottom / 2}));
  ::Sleep(200);
  kvgui::KeyChord(VK_F10, true, false, false);
  hMenu = WaitPopup(program.Id());
  ASSERT_TRUE(hMenu);
  RECT rcEdit;
  ::GetWindowRect(hEdit, &rcEdit);
  ::GetWindowRect(hMenu, &rcMenu);
  EXPECT_NEAR(rcMenu.left, (rcEdit.left + rcEdit.right) / 2, 4);
  EXPECT_NEAR(rcMenu.top, (rcEdit.top + rcEdit.bottom) / 2, 4);
  ShotScreen(L"controls-edit-menu.png");
  Key(VK_ESCAPE);
  EXPECT_TRUE(kvgui::WaitFor([&] { return Popups(program.Id()).empty(); }, 3000));

  ::PostMessageW(hFrame, WM_CLOSE, 0, 0);
  program.WaitForExit(20000);
}

TEST(ControlsGallery, AltSpaceOpensTheResizableDialogsToolkitSystemMenu) {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kaviro Test Company\\ToolkitGallery");
  kvgui::Program program;
  ASSERT_TRUE(program.Start(Beside(L"ToolkitGallery.exe"), L"--page resizable"));
  HWND hDlg = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - resizable - xp", 30000);
  ASSERT_TRUE(hDlg);
  ASSERT_TRUE(BringToFront(hDlg));
  ::Sleep(300);
  kvgui::KeyChord(VK_SPACE, false, false, true);
  HWND hMenu = WaitPopup(program.Id());
  ASSERT_TRUE(hMenu);
  // Below the caption, at the left edge plus the frame.
  RECT rcMenu, rcDlg;
  ::GetWindowRect(hMenu, &rcMenu);
  ::GetWindowRect(hDlg, &rcDlg);
  EXPECT_NEAR(rcMenu.left, rcDlg.left + ::GetSystemMetrics(SM_CXFRAME), 4);
  ShotScreen(L"controls-resizable-system-menu.png");
  Key(VK_ESCAPE);
  EXPECT_TRUE(kvgui::WaitFor([&] { return Popups(program.Id()).empty(); }, 3000));
  EXPECT_TRUE(::IsWindowVisible(hDlg));
  ::PostMessageW(hDlg, WM_COMMAND, IDC_GALLERY_CLOSE, 0);
  program.WaitForExit(20000);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kaviro Test Company\\ToolkitGallery");
}

TEST(ControlsGallery, TheMdiPageShowsItsChildrenAsTabs) {
  kvgui::Program program;
  ASSERT_TRUE(program.Start(Beside(L"ToolkitGallery.exe"), L"--page mdi"));
  HWND hFrame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - mdi - xp", 30000);
  ASSERT_TRUE(hFrame);
  HWND hStrip = ::GetDlgItem(hFrame, gallery::kMdiStrip);
  ASSERT_TRUE(hStrip);
  // The strip shows once its first synchronisation found the children, and takes its band
  // at the top of the frame, above the MDI client.
  EXPECT_TRUE(kvgui::WaitFor([&] { return ::IsWindowVisible(hStrip) != FALSE; }, 5000));
  ::Sleep(300);
  RECT rcStrip, rcClient;
  ::GetWindowRect(hStrip, &rcStrip);
  ::GetWindowRect(::GetDlgItem(hFrame, 0xE900), &rcClient);
  EXPECT_LE(rcStrip.bottom, rcClient.top + 2);
  Shot(hFrame, L"controls-mdi.png");
  ::PostMessageW(hFrame, WM_CLOSE, 0, 0);
  program.WaitForExit(20000);
}

// The visible dialogs of a process (the system's window-choosing dialog among them).
HWND FindDialog(DWORD pid) {
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    if (owner == pid && ::IsWindowVisible(h) && kvgui::ClassName(h) == L"#32770") return h;
  }
  return nullptr;
}

TEST(ControlsGallery, TheMdiWindowListActivatesTheChosenWindowAndMoreWindowsOffersEveryOne) {
  kvgui::Program program;
  ASSERT_TRUE(program.Start(Beside(L"ToolkitGallery.exe"), L"--page mdi"));
  HWND hFrame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - mdi - xp", 30000);
  ASSERT_TRUE(hFrame);
  ASSERT_TRUE(BringToFront(hFrame));
  HWND hClient = ::GetDlgItem(hFrame, 0xE900);
  ASSERT_TRUE(hClient);
  auto active = [&] { return HWND(::SendMessageW(hClient, WM_MDIGETACTIVE, 0, 0)); };
  auto child = [&](int id) {
    for (HWND h = ::GetWindow(hClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (::GetDlgCtrlID(h) == id && !::GetWindow(h, GW_OWNER)) return h;
    return HWND(nullptr);
  };
  // The context menu, right-clicked in the client's free lower right corner.
  auto openList = [&] {
    RECT rc;
    ::GetClientRect(hClient, &rc);
    kvgui::ClickButton(hClient, {rc.right - 30, rc.bottom - 30}, kvgui::Button::Right);
    return WaitPopup(program.Id()) != nullptr;
  };
  ASSERT_TRUE(openList());
  Key('A');
  ASSERT_TRUE(kvgui::WaitFor([&] { return child(0xFF0A) != nullptr; }, 5000));
  // A listed window by its number.
  ASSERT_TRUE(openList());
  ShotScreen(L"controls-mdi-window-list.png");
  Key('2');
  EXPECT_TRUE(kvgui::WaitFor([&] { return active() == child(0xFF01); }, 5000));
  // "More Windows", the last item, opens the system's dialog over all eleven windows.
  ASSERT_TRUE(openList());
  MoveKey(program.Id(), VK_DOWN);
  MoveKey(program.Id(), VK_UP);  // up on the first wraps to the last
  Key(VK_RETURN);
  HWND hDialog = nullptr;
  ASSERT_TRUE(kvgui::WaitFor([&] { return (hDialog = FindDialog(program.Id())) != nullptr; }, 10000));
  HWND hList = ::FindWindowExW(hDialog, nullptr, L"ListBox", nullptr);
  ASSERT_TRUE(hList);
  EXPECT_EQ(::SendMessageW(hList, LB_GETCOUNT, 0, 0), 11);
  ShotScreen(L"controls-mdi-more-windows.png");
  BringToFront(hDialog);
  // "Doc 4" (the fourth) is clicked in the list and Enter chooses it.
  const int top = int(::SendMessageW(hList, LB_GETTOPINDEX, 0, 0));
  const int rowHeight = int(::SendMessageW(hList, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(rowHeight, 0);
  ASSERT_LE(top, 3);
  ASSERT_TRUE(kvgui::Click(hList, {20, (3 - top) * rowHeight + rowHeight / 2}));
  ASSERT_TRUE(kvgui::WaitFor([&] { return ::SendMessageW(hList, LB_GETCURSEL, 0, 0) == 3; }, 3000));
  wchar_t chosen[64] = {};
  if (::SendMessageW(hList, LB_GETTEXTLEN, 3, 0) < 64) ::SendMessageW(hList, LB_GETTEXT, 3, LPARAM(chosen));
  EXPECT_EQ(std::wstring(chosen), L"Doc 4");
  Key(VK_RETURN);
  EXPECT_TRUE(kvgui::WaitFor([&] { return FindDialog(program.Id()) == nullptr; }, 5000));
  EXPECT_TRUE(kvgui::WaitFor([&] { return kvgui::WindowText(active()) == chosen; }, 5000)) << chosen;
  ::PostMessageW(hFrame, WM_CLOSE, 0, 0);
  program.WaitForExit(20000);
}

}  // namespace

namespace {

int ChannelOf(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }
bool IsBlackish(uint32_t rgb) { return ChannelOf(rgb, 16) + ChannelOf(rgb, 8) + ChannelOf(rgb, 0) < 60; }
// Every channel at most what it was and no darker than the shadow's darkest (75 %), with a
// little room for rounding.
bool IsShadowOf(uint32_t shaded, uint32_t plain) {
  for (int shift : {16, 8, 0}) {
    const int s = ChannelOf(shaded, shift), p = ChannelOf(plain, shift);
    if (s > p + 2 || s * 100 < p * 70) return false;
  }
  return true;
}

// Waits until two captures of the screen 60 ms apart agree: the popup's fade is over.
bool SettledScreen(kvgui::Image& image) {
  kvgui::Image again;
  return kvgui::WaitFor([&] {
    if (!kvgui::Capture(::GetDesktopWindow(), false, image)) return false;
    ::Sleep(60);
    return kvgui::Capture(::GetDesktopWindow(), false, again) && again.pixels == image.pixels;
  });
}

}  // namespace

// The colour, menu and split buttons open their popups joined to them in the XP look (one
// shape with the button, the button's shadow beside it) and beside them in the classic look.
// Either way the button keeps its face and the column right of it shows the page or its
// shadow: no black rectangle where the face was, no black bar where the shadow goes.
TEST(ControlsGallery, ButtonsKeepTheirFaceAndShadowWhileTheirPopupIsOpen) {
  for (const wchar_t* look : {L"xp", L"classic"}) {
    SCOPED_TRACE(std::string(look, look + std::wcslen(look)));
    kvgui::Program program;
    ASSERT_TRUE(
        program.Start(Beside(L"ToolkitGallery.exe"), std::wstring(L"--page controls --look ") + look));
    HWND hFrame = kvgui::WaitForTopWindow(
        program.Id(), nullptr, (std::wstring(L"ToolkitGallery - controls - ") + look).c_str(), 30000);
    ASSERT_TRUE(hFrame);
    ASSERT_TRUE(BringToFront(hFrame));
    ::Sleep(300);
    const struct {
      int id;
      const wchar_t* name;
      bool dropDownPart;
    } buttons[] = {{gallery::kControlsColor, L"colour", false},
                   {gallery::kControlsMenuButton, L"menu", false},
                   {gallery::kControlsSplit, L"split", true}};
    for (const auto& b : buttons) {
      SCOPED_TRACE(std::string(b.name, b.name + std::wcslen(b.name)));
      HWND hButton = ::GetDlgItem(hFrame, b.id);
      ASSERT_TRUE(hButton);
      RECT rcButton, rc;
      ::GetWindowRect(hButton, &rcButton);
      ::GetClientRect(hButton, &rc);
      // The pointer rests away from the buttons while the closed face is taken.
      INPUT away = MouseAt({rcButton.left + 200, rcButton.bottom + 200}, MOUSEEVENTF_MOVE);
      ::SendInput(1, &away, sizeof(INPUT));
      ::Sleep(300);
      kvgui::Image before, open;
      ASSERT_TRUE(SettledScreen(before));
      const POINT face = {rcButton.left + 3, (rcButton.top + rcButton.bottom) / 2};
      const POINT column = {rcButton.right + 1, (rcButton.top + rcButton.bottom) / 2};
      ASSERT_TRUE(kvgui::Click(hButton, {b.dropDownPart ? rc.right - 5 : rc.right / 2, rc.bottom / 2}));
      ASSERT_TRUE(WaitPopup(program.Id()));
      // The pointer leaves the button, so that the face is the resting one of an open popup.
      ::SendInput(1, &away, sizeof(INPUT));
      ASSERT_TRUE(SettledScreen(open));
      kvgui::SavePng(open,
                     kvgui::ScreenshotFolder() + L"\\controls-joined-" + b.name + L"-" + look + L".png");
      const uint32_t faceBefore = before.At(face.x, face.y), faceOpen = open.At(face.x, face.y);
      EXPECT_FALSE(IsBlackish(faceOpen)) << std::hex << faceOpen;
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(ChannelOf(faceOpen, shift), ChannelOf(faceBefore, shift), 24)
            << std::hex << faceOpen << " was " << faceBefore;
      // Across the whole face only a little differs from the closed one (a focus frame, the
      // pressed part); a black or unpainted rectangle differs everywhere.
      int changed = 0, all = 0;
      for (int y = rcButton.top + 2; y < rcButton.bottom - 2; ++y)
        for (int x = rcButton.left + 2; x < rcButton.right - 2; ++x, ++all)
          for (int shift : {16, 8, 0})
            if (std::abs(ChannelOf(open.At(x, y), shift) - ChannelOf(before.At(x, y), shift)) > 40) {
              ++changed;
              break;
            }
      EXPECT_LT(changed * 4, all) << changed << " of " << all << " face pixels changed";
      // Across the shadow's width right of the button, every pixel is the page or its shadow;
      // joined (the XP look), the button casts that shadow: the pixel next to it is darker.
      for (int dx = 0; dx < 4; ++dx) {
        const uint32_t plain = before.At(column.x + dx, column.y), shaded = open.At(column.x + dx, column.y);
        EXPECT_FALSE(IsBlackish(shaded)) << dx << " " << std::hex << shaded;
        EXPECT_TRUE(IsShadowOf(shaded, plain)) << dx << " " << std::hex << shaded << " was " << plain;
      }
      // The same down the button's height, but for its last row, where the joined popup's top
      // border overlaps it.
      int dark = 0;
      for (int y = rcButton.top; y < rcButton.bottom - 1; ++y)
        for (int dx = 0; dx < 4; ++dx)
          if (!IsShadowOf(open.At(rcButton.right + dx, y), before.At(rcButton.right + dx, y))) ++dark;
      EXPECT_EQ(dark, 0) << "pixels of the column right of the button that are no shadow of the page";
      if (std::wcscmp(look, L"xp") == 0) {
        const uint32_t plain = before.At(column.x, column.y), shaded = open.At(column.x, column.y);
        EXPECT_LT(ChannelOf(shaded, 8) * 100, ChannelOf(plain, 8) * 90)
            << "the button's shadow: " << std::hex << shaded << " was " << plain;
      }
      if (b.id == gallery::kControlsMenuButton) {
        // The menu's left area, offered to the page with the left-area message, is the page's
        // stripe down the popup's left side.
        RECT rcPopup = {};
        const auto popups = Popups(program.Id());
        if (!popups.empty()) ::GetWindowRect(popups.front(), &rcPopup);
        int stripe = 0;
        for (int y = rcPopup.top; y < rcPopup.bottom; ++y)
          for (int x = rcPopup.left; x < rcPopup.right; ++x)
            if (open.At(x, y) == kvgui::Rgb(40, 90, 160)) ++stripe;
        EXPECT_GE(stripe, (gallery::kControlsLeftAreaWidth - 2) * 40) << "the left stripe";
      }
      Key(VK_ESCAPE);
      EXPECT_TRUE(kvgui::WaitFor([&] { return Popups(program.Id()).empty(); }, 3000));
      if (!Popups(program.Id()).empty()) Key(VK_ESCAPE);
    }
    ::PostMessageW(hFrame, WM_CLOSE, 0, 0);
    program.WaitForExit(20000);
  }
}

namespace {

// The share of the rectangle's pixels (screen coordinates) that differ between the two
// screens by more than a few levels in some channel.
double ChangedShare(const kvgui::Image& a, const kvgui::Image& b, RECT rc) {
  int changed = 0, all = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x, ++all)
      for (int shift : {16, 8, 0})
        if (std::abs(ChannelOf(a.At(x, y), shift) - ChannelOf(b.At(x, y), shift)) > 4) {
          ++changed;
          break;
        }
  return all ? double(changed) / all : 0.0;
}

// The menu button's popup opened, its pixels taken once its fade is over, then closed.
bool MenuButtonPopup(DWORD pid, HWND hFrame, kvgui::Image& image) {
  HWND hButton = ::GetDlgItem(hFrame, gallery::kControlsMenuButton);
  RECT rc;
  ::GetClientRect(hButton, &rc);
  if (!kvgui::Click(hButton, {rc.right / 2, rc.bottom / 2})) return false;
  HWND hMenu = WaitPopup(pid);
  kvgui::Image again;
  const bool ok = hMenu && kvgui::WaitFor([&] {
                    if (!kvgui::Capture(hMenu, false, image)) return false;
                    ::Sleep(60);
                    return kvgui::Capture(hMenu, false, again) && again.pixels == image.pixels;
                  });
  Key(VK_ESCAPE);
  kvgui::WaitFor([&] { return Popups(pid).empty(); }, 3000);
  return ok;
}

// Puts the system colours back whatever happens (the page also does when it closes).
struct SysColorsBack {
  HWND frame = nullptr;
  ~SysColorsBack() {
    if (frame)
      ::SendMessageTimeoutW(frame, WM_COMMAND, gallery::kCommandRestoreSysColors, 0, SMTO_ABORTIFHUNG, 5000,
                            nullptr);
  }
};

}  // namespace

// Run alone (it changes the session's system colours and puts them back): the page's frame
// does nothing with WM_SYSCOLORCHANGE but pass it to its children, as the class library does;
// the toolkit's buttons and tab strips hand it to the paint manager, so that a button face,
// the strips and the next menu's background show the new colours at once, and the old ones
// when they come back.
TEST(ControlsGallery, DISABLED_SystemColourChangeReachesButtonsTabsAndMenus) {
  kvgui::Program program;
  ASSERT_TRUE(program.Start(Beside(L"ToolkitGallery.exe"), L"--page controls --look xp"));
  HWND hFrame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - controls - xp", 30000);
  ASSERT_TRUE(hFrame);
  ASSERT_TRUE(BringToFront(hFrame));
  INPUT away = MouseAt({600, 600}, MOUSEEVENTF_MOVE);
  ::SendInput(1, &away, sizeof(INPUT));
  ::Sleep(300);
  RECT rcPush, rcStrip;
  ::GetWindowRect(::GetDlgItem(hFrame, gallery::kControlsPush), &rcPush);
  ::GetWindowRect(::GetDlgItem(hFrame, gallery::kControlsFirstStrip), &rcStrip);
  kvgui::Image before, menuBefore;
  ASSERT_TRUE(SettledScreen(before));
  ASSERT_TRUE(MenuButtonPopup(program.Id(), hFrame, menuBefore));
  ::SendInput(1, &away, sizeof(INPUT));

  SysColorsBack back{hFrame};
  ::PostMessageW(hFrame, WM_COMMAND, gallery::kCommandTrySysColors, 0);
  kvgui::Image after;
  const bool changed = kvgui::WaitFor(
      [&] { return SettledScreen(after) && ChangedShare(before, after, rcPush) > 0.3; }, 10000);
  kvgui::SavePng(after, kvgui::ScreenshotFolder() + L"\\controls-syscolors-changed.png");
  EXPECT_TRUE(changed) << "the push button's face";
  EXPECT_GT(ChangedShare(before, after, rcStrip), 0.3) << "the first tab strip";
  kvgui::Image menuAfter;
  ASSERT_TRUE(MenuButtonPopup(program.Id(), hFrame, menuAfter));
  ASSERT_EQ(menuAfter.width, menuBefore.width);
  // The last item's row right of its text is the menu's background (the popup joined to the
  // button in this look: its top is the button's face, its right and bottom 4 pixels shadow).
  const POINT bg = {menuAfter.width - 4 - 8, menuAfter.height - 4 - 6};
  const uint32_t bgBefore = menuBefore.At(bg.x, bg.y), bgAfter = menuAfter.At(bg.x, bg.y);
  EXPECT_NE(bgBefore, bgAfter) << std::hex << bgBefore;
  kvgui::SavePng(menuBefore, kvgui::ScreenshotFolder() + L"\\controls-syscolors-menu-before.png");
  kvgui::SavePng(menuAfter, kvgui::ScreenshotFolder() + L"\\controls-syscolors-menu.png");

  // Back to the colours from before: so is the page.
  ::SendInput(1, &away, sizeof(INPUT));
  ::SendMessageTimeoutW(hFrame, WM_COMMAND, gallery::kCommandRestoreSysColors, 0, SMTO_ABORTIFHUNG, 5000,
                        nullptr);
  kvgui::Image restored;
  EXPECT_TRUE(kvgui::WaitFor(
      [&] { return SettledScreen(restored) && ChangedShare(before, restored, rcPush) < 0.02; }, 10000))
      << "the push button's face differs in " << ChangedShare(before, restored, rcPush)
      << " of its pixels (controls-syscolors-before.png, controls-syscolors-restored.png)";
  EXPECT_LT(ChangedShare(before, restored, rcStrip), 0.02);
  if (::testing::Test::HasFailure()) {
    kvgui::SavePng(before, kvgui::ScreenshotFolder() + L"\\controls-syscolors-before.png");
    kvgui::SavePng(restored, kvgui::ScreenshotFolder() + L"\\controls-syscolors-restored.png");
  }
  ::PostMessageW(hFrame, WM_CLOSE, 0, 0);
  program.WaitForExit(20000);
}

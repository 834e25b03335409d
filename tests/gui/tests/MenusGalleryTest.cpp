// The gallery's menus page driven through SendInput under Wine, so that the menus' thread
// hooks see a user's input: the XP context menu's colours, selection frame and shadow on the
// screen, keys that wrap, deliver and are filtered, mnemonics, a click outside, the sub-popup
// delay, the colour popup's cells, and that no hook is left once a menu closes.
// Screenshots go to the screenshot folder.
#include "GuiHarness.h"

#include "../gallery/GalleryMenus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kPopupClass[] = L"SolvanePopupMenuWnd";

std::wstring Beside(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  dir.erase(dir.find_last_of(L"\\/") + 1);
  return dir + name;
}

// The XP look's colours by id, from the gallery's own dump.
std::map<int, uint32_t> XpColors() {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"gallery-menus-colors.txt";
  ::DeleteFileW(path.c_str());
  kvgui::Program dump;
  std::map<int, uint32_t> colors;
  if (!dump.Start(Beside(L"ToolkitGallery.exe"), L"--look xp --dump-colors \"" + path + L"\"") ||
      !dump.WaitForExit(30000))
    return colors;
  std::ifstream in(std::string(path.begin(), path.end()));
  std::string line;
  while (std::getline(in, line)) {
    int id, r, g, b;
    if (line.rfind("sys ", 0) != 0 && std::sscanf(line.c_str(), "%d %d %d %d", &id, &r, &g, &b) == 4)
      colors[id] = kvgui::Rgb(r, g, b);
  }
  return colors;
}

struct Gallery {
  kvgui::Program program;
  HWND frame = nullptr;
  bool Start(const std::wstring& args = L"--page menus --look xp",
             const wchar_t* title = L"ToolkitGallery - menus - xp") {
    if (!program.Start(Beside(L"ToolkitGallery.exe"), args)) return false;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, title, 30000);
    if (!frame) return false;
    // Keys go to the foreground window's thread, where the menus' hooks are: the page must
    // be in front before any key is sent.
    ::SetForegroundWindow(frame);
    return kvgui::WaitFor(
        [&] {
          if (::GetForegroundWindow() == frame) return true;
          kvgui::Click(frame, {600, 440});
          return false;
        },
        10000, 200);
  }
  ~Gallery() {
    if (frame) ::PostMessageW(frame, WM_CLOSE, 0, 0);
    program.WaitForExit(10000);
  }
  std::wstring Event() const {
    const std::wstring t = kvgui::WindowText(frame);
    const size_t bar = t.find(L" | ");
    return bar == std::wstring::npos ? L"" : t.substr(bar + 3);
  }
  bool WaitEvent(const std::wstring& want, DWORD ms = 5000) const {
    return kvgui::WaitFor([&] { return Event() == want; }, ms);
  }
  // The visible popup windows of the gallery, topmost first.
  std::vector<HWND> Popups() const {
    std::vector<HWND> out;
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(h, &pid);
      if (pid == program.Id() && ::IsWindowVisible(h) && kvgui::ClassName(h) == kPopupClass) out.push_back(h);
    }
    return out;
  }
  HWND WaitPopup(size_t count = 1) const {
    HWND h = nullptr;
    kvgui::WaitFor([&] {
      const auto p = Popups();
      if (p.size() != count) return false;
      h = p.front();
      return true;
    });
    return h;
  }
  bool WaitNoPopup() const {
    return kvgui::WaitFor([&] { return Popups().empty(); });
  }
  // Waits until the popup's fade is over (two captures 60 ms apart agree).
  static HWND Settled(HWND popup) {
    if (!popup) return nullptr;
    kvgui::Image a, b;
    kvgui::WaitFor([&] {
      kvgui::Capture(popup, false, a);
      ::Sleep(60);
      kvgui::Capture(popup, false, b);
      return a.pixels == b.pixels;
    });
    return popup;
  }
  // Opens the context menu at a client point of the frame, once shown.
  HWND OpenContext(POINT at) const {
    kvgui::ClickButton(frame, at, kvgui::Button::Right);
    return Settled(WaitPopup());
  }
};

// Item rows of the context menu: items 22 high with a 1-pixel bottom margin, separators of
// the XP look 3 + 1, from y = border + 1.
int ItemTop(int index) {
  static const bool separator[] = {false, false, true, false, false, false, false, false, false, true, false};
  int y = 2;
  for (int i = 0; i < index; ++i) y += separator[i] ? 4 : 23;
  return y;
}

uint32_t Channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

TEST(MenusGallery, XpMenuColoursSelectionAndShadow) {
  const std::map<int, uint32_t> colors = XpColors();
  ASSERT_TRUE(colors.count(2001) && colors.count(1001));
  Gallery g;
  ASSERT_TRUE(g.Start());
  HWND popup = g.OpenContext({150, 60});
  ASSERT_NE(popup, nullptr);
  // The page's own colour away from the popup (the frame's work-area grey): the shadow
  // darkens the same colour.
  kvgui::Image page;
  ASSERT_TRUE(kvgui::Capture(g.frame, true, page));
  const int background = int(Channel(page.At(500, 400), 8));
  kvgui::PressKey(VK_DOWN);
  kvgui::Image image;
  RECT rc;
  ::GetWindowRect(popup, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top, shadow = 4;
  const int itemY = ItemTop(0) + 11;
  // The selected first item takes the selection colour; wait for the key's repaint.
  ASSERT_TRUE(kvgui::WaitFor([&] {
    return kvgui::Capture(popup, false, image) && image.At(w - shadow - 8, itemY) == colors.at(1001);
  })) << std::hex
      << image.At(w - shadow - 8, itemY);
  // The shadow is drawn over the page after the popup itself: wait for it too (the checks
  // below say what is wrong if it never comes).
  kvgui::WaitFor([&] {
    return kvgui::Capture(popup, false, image) &&
           std::abs(int(Channel(image.At(w - shadow, h / 2), 8)) - background * 75 / 100) <= 4;
  });
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/menus-gallery-xp-context.png");
  // The content of an unselected item, and the border.
  EXPECT_EQ(image.At(w - shadow - 8, ItemTop(1) + 11), colors.at(2001));
  if (colors.count(2007)) EXPECT_EQ(image.At(0, h / 2), colors.at(2007));
  if (colors.count(2004)) EXPECT_EQ(image.At(2, itemY), colors.at(2004));
  // The shadow over the page: about 75 % of the page's colour next to the popup, rising
  // towards it at the outer edge.
  const uint32_t inner = image.At(w - shadow, h / 2), outer = image.At(w - 1, h / 2);
  EXPECT_NEAR(int(Channel(inner, 8)), background * 75 / 100, 4) << std::hex << inner;
  EXPECT_GT(Channel(outer, 8), Channel(inner, 8));
  EXPECT_LE(int(Channel(outer, 8)), background);
  EXPECT_NEAR(int(Channel(image.At(w / 2, h - shadow), 8)), background * 75 / 100, 4);
  // Escape closes it; then keys reach the gallery again (no hook is left).
  kvgui::PressKey(VK_ESCAPE);
  ASSERT_TRUE(g.WaitNoPopup());
  kvgui::PressKey('K');
  EXPECT_TRUE(g.WaitEvent(L"key 75"));
}

TEST(MenusGallery, KeysWrapDeliverAndPressesCloserThanTwentyMillisecondsAreDropped) {
  Gallery g;
  ASSERT_TRUE(g.Start());
  ASSERT_NE(g.OpenContext({150, 60}), nullptr);
  // Up from nothing selects the first item, Up again wraps to the last (Exit). The presses lie
  // well apart: a loaded machine may handle one late, and the filter times them when handled.
  kvgui::PressKey(VK_DOWN);
  ::Sleep(150);
  kvgui::PressKey(VK_UP);
  ::Sleep(150);
  kvgui::PressKey(VK_RETURN);
  EXPECT_TRUE(g.WaitEvent(L"command 40009"));
  ASSERT_TRUE(g.WaitNoPopup());
  // Two Downs in one burst: the second comes within 20 ms and is dropped, so Enter runs the
  // first item. A burst that a loaded machine handles more than 20 ms apart moves twice (or
  // swallows the Enter); such a try is inconclusive and the burst is tried again. A filter that
  // drops nothing never runs the first item.
  std::wstring last;
  for (int attempt = 0; attempt < 3 && last != L"command 40001"; ++attempt) {
    ::SetWindowTextW(g.frame, L"ToolkitGallery - menus - xp");
    ASSERT_NE(g.OpenContext({150, 60}), nullptr);
    INPUT keys[4] = {};
    for (int i = 0; i < 4; ++i) {
      keys[i].type = INPUT_KEYBOARD;
      keys[i].ki.wVk = VK_DOWN;
      keys[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
    }
    ::SendInput(4, keys, sizeof(INPUT));
    ::Sleep(150);
    kvgui::PressKey(VK_RETURN);
    kvgui::WaitFor([&] { return g.Event().rfind(L"command ", 0) == 0; }, 3000);
    last = g.Event();
    if (!g.Popups().empty()) {
      kvgui::PressKey(VK_ESCAPE);
      ASSERT_TRUE(g.WaitNoPopup());
    }
  }
  EXPECT_EQ(last, L"command 40001");
}

TEST(MenusGallery, MnemonicsAndAClickOutside) {
  Gallery g;
  ASSERT_TRUE(g.Start());
  ASSERT_NE(g.OpenContext({150, 60}), nullptr);
  kvgui::PressKey('H');  // shared by two items: only moves
  ::Sleep(200);
  EXPECT_EQ(g.Popups().size(), 1u);
  kvgui::PressKey('S');  // unique: executes Save
  EXPECT_TRUE(g.WaitEvent(L"command 40002"));
  ASSERT_TRUE(g.WaitNoPopup());
  // A press outside closes the menu and reaches the window under it.
  ASSERT_NE(g.OpenContext({150, 60}), nullptr);
  kvgui::ClickButton(g.frame, {560, 400}, kvgui::Button::Middle);
  EXPECT_TRUE(g.WaitNoPopup());
  EXPECT_TRUE(g.WaitEvent(L"middle button"));
  // Its release is swallowed.
  EXPECT_FALSE(g.WaitEvent(L"middle up", 500));
  // The next click is the page's own again.
  kvgui::ClickButton(g.frame, {560, 400}, kvgui::Button::Middle);
  EXPECT_TRUE(g.WaitEvent(L"middle up"));
}

TEST(MenusGallery, PointingAtAPopupItemOpensItsSubPopupAfterTheDelay) {
  Gallery g;
  ASSERT_TRUE(g.Start());
  HWND popup = g.OpenContext({150, 60});
  ASSERT_NE(popup, nullptr);
  RECT rc;
  ::GetWindowRect(popup, &rc);
  POINT more = {40, ItemTop(7) + 11};
  ::MapWindowPoints(popup, g.frame, &more, 1);
  kvgui::MoveTo(g.frame, {more.x, more.y - 1});
  kvgui::MoveTo(g.frame, more);
  const DWORD start = ::GetTickCount();
  ASSERT_TRUE(kvgui::WaitFor([&] { return g.Popups().size() == 2; }, 5000));
  EXPECT_GE(::GetTickCount() - start, 350u);
  // Escape leaves the sub-popup, a second one the menu.
  Gallery::Settled(g.Popups().front());
  kvgui::PressKey(VK_ESCAPE);
  ASSERT_TRUE(kvgui::WaitFor([&] { return g.Popups().size() == 1; }));
  ::Sleep(60);
  kvgui::PressKey(VK_ESCAPE);
  ASSERT_TRUE(g.WaitNoPopup());
  // Moving on to another item before the delay ends cancels the sub-popup. The menu takes the
  // moves in the order they were sent, before any timer: the second move beats the delay when
  // it was sent less than the delay after the first. A loaded machine may hold the test back
  // longer between the two; then the case proves nothing and is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    popup = g.OpenContext({150, 60});
    ASSERT_NE(popup, nullptr);
    more = {40, ItemTop(7) + 11};
    ::MapWindowPoints(popup, g.frame, &more, 1);
    POINT exit = {40, ItemTop(10) + 11};
    ::MapWindowPoints(popup, g.frame, &exit, 1);
    const DWORD firstSent = ::GetTickCount();
    kvgui::MoveTo(g.frame, {more.x, more.y - 1});
    kvgui::MoveTo(g.frame, more);
    ::Sleep(150);
    kvgui::MoveTo(g.frame, exit);
    const DWORD apart = ::GetTickCount() - firstSent;
    const bool opened = kvgui::WaitFor([&] { return g.Popups().size() == 2; }, 1000);
    if (apart < 450) {
      EXPECT_FALSE(opened) << "the moves were " << apart << " ms apart";
      kvgui::PressKey(VK_ESCAPE);
      break;
    }
    EXPECT_LT(attempt, 2) << "the moves were never sent within the delay";
    // Closed level by level: the sub-popup when it opened, then the menu.
    for (int i = 0; i < 3 && !g.Popups().empty(); ++i) {
      const size_t open = g.Popups().size();
      kvgui::PressKey(VK_ESCAPE);
      kvgui::WaitFor([&] { return g.Popups().size() < open; }, 2000);
      ::Sleep(60);
    }
    ASSERT_TRUE(g.WaitNoPopup());
  }
}

TEST(MenusGallery, TipsShowTheStatusTextAfterASecond) {
  Gallery g;
  ASSERT_TRUE(g.Start());
  HWND popup = g.OpenContext({150, 60});
  ASSERT_NE(popup, nullptr);
  auto tipShown = [&] {
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(h, &pid);
      if (pid == g.program.Id() && ::IsWindowVisible(h) && kvgui::ClassName(h) == L"SolvanePopupMenuTipWnd")
        return true;
    }
    return false;
  };
  // Save has no status text: no tip.
  POINT save = {40, ItemTop(1) + 11};
  ::MapWindowPoints(popup, g.frame, &save, 1);
  kvgui::MoveTo(g.frame, save);
  EXPECT_FALSE(kvgui::WaitFor(tipShown, 1500));
  // Open has one: its tip comes after a second.
  POINT open = {40, ItemTop(0) + 11};
  ::MapWindowPoints(popup, g.frame, &open, 1);
  kvgui::MoveTo(g.frame, open);
  const DWORD start = ::GetTickCount();
  ASSERT_TRUE(kvgui::WaitFor(tipShown, 5000));
  EXPECT_GE(::GetTickCount() - start, 800u);
  kvgui::PressKey(VK_ESCAPE);
  EXPECT_TRUE(g.WaitNoPopup());
  EXPECT_TRUE(kvgui::WaitFor([&] { return !tipShown(); }));
}

// Waits until the popup's window height differs from the given one.
bool WaitGrown(HWND popup, int height) {
  return kvgui::WaitFor([&] {
    RECT rc;
    return ::GetWindowRect(popup, &rc) && rc.bottom - rc.top > height;
  });
}

TEST(MenusGallery, ShortMenuExpandsFromTheKeyboardAndOnResting) {
  Gallery g;
  ASSERT_TRUE(g.Start());
  kvgui::MoveTo(g.frame, {200, 60});
  kvgui::PressKey(gallery::kKeyShortMenu);
  HWND popup = Gallery::Settled(g.WaitPopup());
  ASSERT_NE(popup, nullptr);
  RECT rc;
  ::GetWindowRect(popup, &rc);
  const int shortHeight = rc.bottom - rc.top;
  // Down on the last displayed item selects the expand button and expands; the hidden
  // command becomes current. Each key goes once the one before it shows: a loaded machine
  // can hand the gallery two queued keys at once, and the second would fall to the filter
  // of presses closer than 20 ms.
  for (int n = 0; n < 2; ++n) {
    kvgui::Image before, now;
    ASSERT_TRUE(kvgui::Capture(popup, false, before));
    kvgui::PressKey(VK_DOWN);
    ASSERT_TRUE(
        kvgui::WaitFor([&] { return kvgui::Capture(popup, false, now) && now.pixels != before.pixels; }));
    ::Sleep(30);
  }
  kvgui::PressKey(VK_DOWN);
  ASSERT_TRUE(WaitGrown(popup, shortHeight));
  // A frame of the expansion, to look at: the rarely used command grows between the others.
  kvgui::Image growing;
  if (kvgui::Capture(popup, false, growing))
    kvgui::SavePng(growing, kvgui::ScreenshotFolder() + L"/menus-gallery-xp-expanding.png");
  Gallery::Settled(popup);
  // Keys are swallowed while the expansion animates: Enter again while the menu stays open.
  EXPECT_TRUE(kvgui::WaitFor(
      [&] {
        if (g.Event() == L"command 40010") return true;
        if (!g.Popups().empty()) kvgui::PressKey(VK_RETURN);
        return false;
      },
      10000, 500));
  ASSERT_TRUE(g.WaitNoPopup());
  // Resting on the expand button expands after 1.5 s.
  kvgui::MoveTo(g.frame, {200, 60});
  kvgui::PressKey(gallery::kKeyShortMenu);
  popup = Gallery::Settled(g.WaitPopup());
  ASSERT_NE(popup, nullptr);
  ::GetWindowRect(popup, &rc);
  POINT expand = {(rc.right - rc.left) / 2, rc.bottom - rc.top - 4 - 1 - 1 - 8};
  ::MapWindowPoints(popup, g.frame, &expand, 1);
  kvgui::MoveTo(g.frame, {expand.x, expand.y - 1});
  kvgui::MoveTo(g.frame, expand);
  const DWORD start = ::GetTickCount();
  ASSERT_TRUE(WaitGrown(popup, shortHeight));
  EXPECT_GE(::GetTickCount() - start, 1400u);
  Gallery::Settled(popup);
  kvgui::PressKey(VK_ESCAPE);
  EXPECT_TRUE(g.WaitNoPopup());
}

TEST(MenusGallery, MenuTallerThanTheWorkAreaEndsAtItsBottom) {
  Gallery g;
  ASSERT_TRUE(g.Start());
  kvgui::MoveTo(g.frame, {200, 60});
  kvgui::PressKey(gallery::kKeyTallMenu);
  HWND popup = Gallery::Settled(g.WaitPopup());
  ASSERT_NE(popup, nullptr);
  RECT rc, work;
  ::GetWindowRect(popup, &rc);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(rc.bottom, work.bottom);
  EXPECT_EQ(rc.top, work.top);
  kvgui::Image image;
  kvgui::WaitFor([&] { return kvgui::Capture(popup, false, image); });
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/menus-gallery-xp-tall.png");
  // The wheel scrolls it (the hooks take the wheel), one step per notch: three notches sent
  // one by one, each waited for until the menu shows it.
  const std::map<int, uint32_t> colors = XpColors();
  ASSERT_TRUE(colors.count(2001));
  const int shadow = 4;
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    const kvgui::Image before = image;
    kvgui::Wheel(-1);
    ASSERT_TRUE(kvgui::WaitFor(
        [&] { return kvgui::Capture(popup, false, image) && image.pixels != before.pixels; }, 5000))
        << "the wheel did not scroll the menu";
    Gallery::Settled(popup);
    ASSERT_TRUE(kvgui::Capture(popup, false, image));
    // Between the top border and the scroll-up button lies a row in the menu's colour across
    // the whole width: no row of the item scrolled under the button shows there. The third
    // step leaves the text of an item under that row.
    int stray = 0;
    for (int x = 1; x < image.width - shadow - 1; ++x)
      if (image.At(x, 1) != colors.at(2001)) ++stray;
    EXPECT_EQ(stray, 0) << std::hex << image.At(image.width / 2, 1);
  }
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/menus-gallery-xp-tall-scrolled.png");
  kvgui::PressKey(VK_ESCAPE);
  EXPECT_TRUE(g.WaitNoPopup());
}

TEST(MenusGallery, ColourPopupCells) {
  const std::map<int, uint32_t> colors = XpColors();
  ASSERT_TRUE(colors.count(21));
  Gallery g;
  ASSERT_TRUE(g.Start());
  kvgui::MoveTo(g.frame, {200, 60});
  kvgui::PressKey(gallery::kKeyColorPopup);
  HWND popup = g.WaitPopup();
  ASSERT_NE(popup, nullptr);
  kvgui::Image image;
  // Cell 0 (black) and cell 16 (red) as 12 x 12 squares; the default button's 22-pixel row
  // and 3 + 6 pixels lie above the grid.
  const int gridTop = 1 + 2 + 22 + 3 + 6;
  auto cellCentre = [&](int i) { return POINT{1 + 2 + 20 * (i % 8) + 8, gridTop + 20 * (i / 8) + 8}; };
  ASSERT_TRUE(kvgui::WaitFor([&] {
    return kvgui::Capture(popup, false, image) && image.At(cellCentre(0).x, cellCentre(0).y) == 0 &&
           image.At(cellCentre(16).x, cellCentre(16).y) == kvgui::Rgb(255, 0, 0);
  })) << std::hex
      << image.At(cellCentre(0).x, cellCentre(0).y);
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/menus-gallery-xp-colors.png");
  // Each square is 12 x 12 in its cell's colour, framed in colour 21.
  for (int i : {0, 16, 39}) {
    const POINT c = cellCentre(i);
    const uint32_t fill = image.At(c.x, c.y);
    int top = c.y, bottom = c.y;
    while (top > 0 && image.At(c.x, top - 1) == fill) --top;
    while (bottom + 1 < image.height && image.At(c.x, bottom + 1) == fill) ++bottom;
    EXPECT_EQ(image.At(c.x, top - 1), colors.at(21)) << i;
    EXPECT_EQ(image.At(c.x, bottom + 1), colors.at(21)) << i;
    EXPECT_EQ(bottom + 1 - (top - 1) + 1, 12) << i;
    EXPECT_EQ(image.At(c.x - 6, c.y), colors.at(21)) << i;
    EXPECT_EQ(image.At(c.x + 5, c.y), colors.at(21)) << i;
  }
  Gallery::Settled(popup);
  kvgui::PressKey(VK_RIGHT);
  EXPECT_TRUE(g.WaitEvent(L"colour 000000"));
  ::Sleep(40);
  kvgui::PressKey(VK_RETURN);
  EXPECT_TRUE(g.WaitEvent(L"final 000000"));
  EXPECT_TRUE(g.WaitNoPopup());
}

// The visible edit inside a popup, or null.
HWND ShownEdit(HWND popup) {
  for (HWND h = ::GetWindow(popup, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (::IsWindowVisible(h) && _wcsicmp(kvgui::ClassName(h).c_str(), L"Edit") == 0) return h;
  return nullptr;
}

// An edit's text (another process's control: asked with WM_GETTEXT).
std::wstring EditText(HWND edit) {
  wchar_t text[128] = {};
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(edit, WM_GETTEXT, 128, LPARAM(text), SMTO_ABORTIFHUNG, 2000, &result);
  return text;
}

TEST(MenusGallery, InplaceEditItemsValidateCommitAndCancel) {
  Gallery g;
  ASSERT_TRUE(g.Start());
  kvgui::MoveTo(g.frame, {200, 60});
  auto open = [&] {
    kvgui::PressKey(gallery::kKeyEditMenu);
    return Gallery::Settled(g.WaitPopup());
  };
  HWND popup = open();
  ASSERT_NE(popup, nullptr);
  // Down to Zoom, Enter shows its edit with the string selected; a letter is refused, digits
  // replace the selection, Enter commits and closes the menu.
  kvgui::PressKey(VK_DOWN);
  ::Sleep(40);
  kvgui::PressKey(VK_RETURN);
  HWND edit = nullptr;
  ASSERT_TRUE(kvgui::WaitFor([&] { return (edit = ShownEdit(popup)) != nullptr; }));
  EXPECT_EQ(EditText(edit), L"100");
  kvgui::TypeText(L"x75");
  ASSERT_TRUE(kvgui::WaitFor([&] { return EditText(edit) == L"75"; })) << EditText(edit).c_str();
  kvgui::Image image;
  kvgui::Capture(popup, false, image);
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/menus-gallery-xp-inplace-edit.png");
  kvgui::PressKey(VK_RETURN);
  EXPECT_TRUE(g.WaitEvent(L"zoom 75"));
  ASSERT_TRUE(g.WaitNoPopup());
  // Keys reach the page again.
  kvgui::PressKey('K');
  EXPECT_TRUE(g.WaitEvent(L"key 75"));

  // Escape returns to the menu uncommitted: the edit hides, the item shows the string again
  // and the next Enter edits it afresh.
  popup = open();
  ASSERT_NE(popup, nullptr);
  kvgui::PressKey(VK_DOWN);
  ::Sleep(40);
  kvgui::PressKey(VK_RETURN);
  ASSERT_TRUE(kvgui::WaitFor([&] { return (edit = ShownEdit(popup)) != nullptr; }));
  kvgui::TypeText(L"9");
  ASSERT_TRUE(kvgui::WaitFor([&] { return EditText(edit) == L"9"; }));
  kvgui::PressKey(VK_ESCAPE);
  ASSERT_TRUE(kvgui::WaitFor([&] { return ShownEdit(popup) == nullptr; }));
  EXPECT_EQ(EditText(edit), L"75");
  EXPECT_EQ(g.Popups().size(), 1u);

  // The locked edit's validator refuses every change: typing keeps its text.
  ::Sleep(40);
  kvgui::PressKey(VK_DOWN);
  ::Sleep(40);
  kvgui::PressKey(VK_RETURN);
  ASSERT_TRUE(kvgui::WaitFor([&] { return (edit = ShownEdit(popup)) != nullptr; }));
  kvgui::TypeText(L"abc");
  kvgui::PressKey(VK_BACK);
  ::Sleep(100);
  EXPECT_EQ(EditText(edit), L"fixed");
  kvgui::PressKey(VK_ESCAPE);
  ASSERT_TRUE(kvgui::WaitFor([&] { return ShownEdit(popup) == nullptr; }));

  // The font item opens its list; the list's selection shows in the item before it is
  // chosen, and choosing it commits.
  ::Sleep(40);
  kvgui::PressKey(VK_DOWN);
  ::Sleep(40);
  kvgui::PressKey(VK_RIGHT);
  ASSERT_TRUE(kvgui::WaitFor([&] { return g.Popups().size() == 2; }));
  Gallery::Settled(g.Popups().front());
  kvgui::PressKey(VK_DOWN);
  ::Sleep(300);
  kvgui::Capture(popup, false, image);
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/menus-gallery-xp-inplace-list.png");
  ::Sleep(40);
  kvgui::PressKey(VK_RETURN);
  EXPECT_TRUE(kvgui::WaitFor([&] { return g.Event().rfind(L"font ", 0) == 0; })) << g.Event().c_str();
  EXPECT_TRUE(g.WaitNoPopup());
}

// Run by check_gallery_profile.py with KAVIRO_GALLERY_PROFILE=COMPANY/PRODUCT: commands chosen
// on the commands page with a click and a mnemonic are delivered and counted, the page archives
// its profile under those keys when it closes, and a fresh gallery loads it back with the same
// counts and percentages. Prints the total and each stored count for the script, which reads the
// registry from outside; the keys are left for it (the next run deletes them first).
TEST(CommandsGallery, ChosenCommandsAreCountedArchivedAndLoadedBack) {
  const char* keys = std::getenv("KAVIRO_GALLERY_PROFILE");
  if (!keys) GTEST_SKIP() << "only for the gallery profile script";
  const std::string both = keys;
  const size_t slash = both.find('/');
  ASSERT_NE(slash, std::string::npos);
  const std::wstring company(both.begin(), both.begin() + slash),
      product(both.begin() + slash + 1, both.end());
  // Only this case's own key: other programs of the run keep theirs under the same company.
  ::RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + company + L"\\" + product).c_str());
  const std::wstring args = L"--page commands --look xp --company " + company + L" --product " + product;
  auto usage = [](Gallery& g) {
    kvgui::PressKey(gallery::kKeyUsage);
    kvgui::WaitFor([&] { return g.Event().rfind(L"usage ", 0) == 0; });
    return g.Event();
  };
  std::wstring chosen;
  {
    Gallery g;
    ASSERT_TRUE(g.Start(args, L"ToolkitGallery - commands - xp | fresh"));
    // Open with a click, Save by its mnemonic.
    HWND popup = g.OpenContext({150, 60});
    ASSERT_NE(popup, nullptr);
    POINT open = {40, ItemTop(0) + 11};
    ::MapWindowPoints(popup, g.frame, &open, 1);
    kvgui::Click(g.frame, open);
    ASSERT_TRUE(g.WaitEvent(L"command 40001")) << g.Event().c_str();
    ASSERT_TRUE(g.WaitNoPopup());
    ASSERT_NE(g.OpenContext({150, 60}), nullptr);
    kvgui::PressKey('S');
    ASSERT_TRUE(g.WaitEvent(L"command 40002"));
    ASSERT_TRUE(g.WaitNoPopup());
    chosen = usage(g);
    // The menu's commands in its order: Open, Save, the recent file, Checked, Radio, the two
    // shared ones, Inner, Owner-drawn, Exit.
    EXPECT_EQ(chosen,
              L"usage 2 40001:1:50 40002:1:50 57616:0:0 40003:0:0 40004:0:0 40005:0:0 40006:0:0 40007:0:0 "
              L"40008:0:0 40009:0:0");
  }
  Gallery fresh;
  ASSERT_TRUE(fresh.Start(args, L"ToolkitGallery - commands - xp | loaded"));
  EXPECT_EQ(usage(fresh), chosen);
  std::printf("total 2\ncount 40001 1\ncount 40002 1\n");
  std::fflush(stdout);
}

}  // namespace

// The font item's editor has a drop-down part in both looks: the look paints its box with the
// arrow at the right, and a click there opens the list of fonts below the item.
TEST(MenusGallery, TheFontEditorShowsItsDropDownPartAndAClickOpensTheList) {
  for (const wchar_t* look : {L"xp", L"classic"}) {
    SCOPED_TRACE(std::string(look, look + std::wcslen(look)));
    Gallery g;
    ASSERT_TRUE(g.Start(std::wstring(L"--page menus --look ") + look,
                        (std::wstring(L"ToolkitGallery - menus - ") + look).c_str()));
    kvgui::MoveTo(g.frame, {200, 60});
    kvgui::PressKey(gallery::kKeyEditMenu);
    HWND popup = Gallery::Settled(g.WaitPopup());
    ASSERT_NE(popup, nullptr);
    kvgui::Image image;
    ASSERT_TRUE(kvgui::Capture(popup, false, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/menus-gallery-" + look + L"-font-editor.png");
    // The third item's row (items 22 high with a 1-pixel margin below, from the border + 1).
    const int border = std::wcscmp(look, L"xp") == 0 ? 1 : 2, shadow = 4;
    const int top = border + 1 + 2 * 23, bottom = top + 22;
    const int thumb = ::GetSystemMetrics(SM_CXHTHUMB);
    // The drop-down part: a thumb-wide strip at the row's right end, inside the border.
    const RECT part = {image.width - shadow - border - 2 - thumb - 2, top + 2,
                       image.width - shadow - border - 1, bottom - 2};
    int arrow = 0;
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) {
        const uint32_t c = image.At(x, y);
        if (Channel(c, 16) < 0xA0 && Channel(c, 8) < 0xA0 && Channel(c, 0) < 0xA0) ++arrow;
      }
    // The XP look's 5 x 3 glyph, the classic combo frame's smaller arrow with its grey edges.
    EXPECT_GE(arrow, 5) << "the drop-down arrow";
    EXPECT_LE(arrow, 20) << "nothing else dark in the part";
    // A click on the part opens the list.
    POINT at = {(part.left + part.right) / 2, (part.top + part.bottom) / 2};
    RECT rcPopup;
    ::GetWindowRect(popup, &rcPopup);
    POINT client = {rcPopup.left + at.x, rcPopup.top + at.y};
    ::ScreenToClient(g.frame, &client);
    ASSERT_TRUE(kvgui::Click(g.frame, client));
    EXPECT_TRUE(kvgui::WaitFor([&] { return g.Popups().size() == 2; })) << g.Popups().size();
    if (g.Popups().size() == 2) {
      Gallery::Settled(g.Popups().front());
      kvgui::Image open;
      kvgui::Capture(::GetDesktopWindow(), false, open);
      kvgui::SavePng(open, kvgui::ScreenshotFolder() + L"/menus-gallery-" + look + L"-font-list.png");
    }
    kvgui::PressKey(VK_ESCAPE);
    ::Sleep(100);
    kvgui::PressKey(VK_ESCAPE);
    EXPECT_TRUE(g.WaitNoPopup());
  }
}

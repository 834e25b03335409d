// Kaviro.exe's textbook reader found the way around from outside, with the pointer: the quick bar
// folded at the top-right corner, unfolded by a click on its plus button, its first group opened,
// folded again and dragged without unfolding; the top bar's whole-page button showing the cards
// of the content's "thumbnail" folder, and a double click on a card opening that page. The book
// and its cards lie beside the program (reader/tests/make-overview-fixture.py). Screenshots in
// build/windows/screenshots.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "app/tests/ReaderGuiSupport.h"
#include "tests/support/AppTestSupport.h"

namespace readernavgui {

using namespace readergui;

struct Viewer : apptest::Started {
  explicit Viewer(const std::wstring& args) : Started(Quoted(apptest::kaviroPath()) + L" " + args) {}
};

bool Near(uint32_t rgb, int r, int g, int b, int tolerance = 16) {
  return std::abs(int((rgb >> 16) & 0xFF) - r) <= tolerance &&
         std::abs(int((rgb >> 8) & 0xFF) - g) <= tolerance && std::abs(int(rgb & 0xFF) - b) <= tolerance;
}

// The first point of the picture near that colour, scanning rows; (-1, -1) when none.
POINT FindColour(const kvgui::Image& image, int r, int g, int b) {
  for (int y = 0; y < image.height; y += 4)
    for (int x = 0; x < image.width; x += 4)
      if (Near(image.At(x, y), r, g, b)) return {x, y};
  return {-1, -1};
}

int CountColour(const kvgui::Image& image, int r, int g, int b) {
  int n = 0;
  for (int y = 0; y < image.height; y += 4)
    for (int x = 0; x < image.width; x += 4) n += Near(image.At(x, y), r, g, b);
  return n;
}

int WidthOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r.right - r.left;
}

TEST(ReaderNav, TheQuickBarAndTheWholePageOverview) {
  struct SkinMode {
    SkinMode() { apptest::reg(L"add " + Quoted(kSettings) + L" /v ApplySkin /t REG_DWORD /d 1 /f"); }
    ~SkinMode() { apptest::reg(L"add " + Quoted(kSettings) + L" /v ApplySkin /t REG_DWORD /d 0 /f"); }
  } skinMode;
  Viewer v(Quoted(kvgui::BesideThisProgram(L"overview-book.pdf")));
  const DWORD pid = v.info.dwProcessId;
  const HWND reader = ReaderOf(pid);
  ASSERT_NE(reader, nullptr) << "no reader window";
  SetForegroundWindow(reader);
  RECT client;
  GetClientRect(reader, &client);
  POINT origin = {0, 0};
  ClientToScreen(reader, &origin);

  // The quick bar: folded, 64 pixels square, 133 left of the right edge and 80 below the top.
  HWND quick = nullptr;
  ASSERT_TRUE(kvgui::WaitFor([&] { return (quick = WindowWithChild(pid, 41001)) != nullptr; }, 15000, 100))
      << "no quick bar";
  RECT folded;
  GetWindowRect(quick, &folded);
  EXPECT_EQ(folded.right - folded.left, 64);
  EXPECT_EQ(folded.left, origin.x + client.right - 133);
  EXPECT_EQ(folded.top, origin.y + 80);
  Shot(reader, L"reader-nav-quick-folded.png");

  // A click on the plus button unfolds it downward (the upper half of the screen).
  kvgui::Click(quick, {32, 32});
  ASSERT_TRUE(kvgui::WaitFor([&] { return WidthOf(quick) == 174; }, 5000, 50)) << "not unfolded";
  Sleep(300);
  const kvgui::Image open = Shot(quick, L"reader-nav-quick-open.png");
  Shot(reader, L"reader-nav-quick-open-reader.png");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(quick, 41001)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(quick, 41009)));
  // 41003 opens group A.
  RECT button;
  GetWindowRect(GetDlgItem(quick, 41003), &button);
  POINT at = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  ScreenToClient(quick, &at);
  kvgui::Click(quick, at);
  ASSERT_TRUE(kvgui::WaitFor([&] { return IsWindowVisible(GetDlgItem(quick, 41009)) != FALSE; }, 5000, 50))
      << "group A stays closed";
  Sleep(300);
  Shot(quick, L"reader-nav-quick-group-a.png");
  // The plus button folds it again.
  kvgui::Click(quick, {142, 36});
  ASSERT_TRUE(kvgui::WaitFor([&] { return WidthOf(quick) == 64; }, 5000, 50)) << "not folded";
  // A drag moves the folded bar and does not unfold it.
  RECT before;
  GetWindowRect(quick, &before);
  kvgui::Drag(quick, {32, 32}, {-120, 160}, kvgui::Button::Left, 12);
  Sleep(500);
  RECT after;
  GetWindowRect(quick, &after);
  EXPECT_EQ(WidthOf(quick), 64) << "a drag unfolded the bar";
  EXPECT_NE(after.left, before.left);
  EXPECT_NE(after.top, before.top);
  Shot(reader, L"reader-nav-quick-dragged.png");

  // The top bar's whole-page button (901, the second) shows the cards.
  HWND top = nullptr;
  for (int attempt = 0; attempt < 4 && !top; ++attempt) {
    kvgui::MoveTo(reader, {client.right / 2, 300});
    Sleep(300);
    kvgui::MoveTo(reader, {client.right / 2, 4});
    if (kvgui::WaitFor([&] { return (top = WindowWithChild(pid, 6095)) != nullptr; }, 3000, 50)) Sleep(700);
  }
  ASSERT_NE(top, nullptr) << "no top bar";
  RECT topClient;
  GetClientRect(top, &topClient);
  const int dx = (topClient.right - 1216) / 2;
  kvgui::Click(top, {dx + 21 + 98 + 42, 37});
  HWND overview = nullptr;
  ASSERT_TRUE(
      kvgui::WaitFor([&] { return (overview = TitledWindow(pid, L"전체보기")) != nullptr; }, 10000, 100))
      << "no overview";
  Sleep(1000);
  const kvgui::Image cards = Shot(overview, L"reader-nav-overview.png");
  EXPECT_FALSE(IsWindowVisible(quick)) << "the quick bar stays over the overview";
  // Page 2's card is green: a double click there opens page 2.
  const POINT green = FindColour(cards, 40, 160, 60);
  ASSERT_GE(green.x, 0) << "no card of page 2";
  HWND list = FindWindowExW(overview, nullptr, nullptr, L"Tavro_Thumbnail");
  ASSERT_NE(list, nullptr);
  POINT onList = green;
  ClientToScreen(overview, &onList);
  ScreenToClient(list, &onList);
  kvgui::Click(list, {onList.x + 10, onList.y + 10});
  kvgui::Click(list, {onList.x + 10, onList.y + 10});
  ASSERT_TRUE(kvgui::WaitFor([&] { return !IsWindow(overview) || !IsWindowVisible(overview); }, 5000, 50))
      << "the overview stays";
  Sleep(1500);
  const kvgui::Image page = Shot(reader, L"reader-nav-page-2.png");
  EXPECT_GT(CountColour(page, 40, 160, 60), 1000) << "page 2 is not shown";
  EXPECT_TRUE(kvgui::WaitFor([&] { return IsWindowVisible(quick) != FALSE; }, 3000, 50))
      << "no quick bar again";

  PostMessageW(reader, WM_CLOSE, 0, 0);
  v.wait(20000);
}

}  // namespace readernavgui

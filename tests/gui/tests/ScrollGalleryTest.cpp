// The gallery's scroll page on the screen, driven with the real pointer and keyboard: the
// wheel over a window without the focus, Ctrl and Shift with the wheel, Page Down at the end
// of virtual data, a thumb drag without live tracking, a content-expand pop-up over a clipped
// label with a click through it, and a drag dropped on a pop-up that redirects drops. Each
// step leaves a screenshot in the screenshot folder.
#include "GuiHarness.h"

#include "../gallery/ScrollPageLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace gallery::scroll;

namespace {

std::wstring TextOf(HWND hWnd) {
  wchar_t buf[256] = {};
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(hWnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000,
                        &result);
  return buf;
}

// The two numbers of a status line "name: a b".
bool TwoNumbers(const std::wstring& text, long long& a, long long& b) {
  const size_t colon = text.find(L':');
  if (colon == std::wstring::npos) return false;
  return std::swscanf(text.c_str() + colon + 1, L"%lld %lld", &a, &b) == 2;
}

void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &in, sizeof(INPUT));
}

POINT ScreenOf(HWND hWnd, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(hWnd, &p);
  return p;
}

HWND FocusOf(HWND hWnd) {
  GUITHREADINFO info = {sizeof(info)};
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info) ? info.hwndFocus : nullptr;
}

struct Page {
  Page() {
    // The pointer waits in the screen's corner, away from where the page comes up: left where
    // the last program had it, over a clipped label, it would open that label's pop-up, which
    // holds the mouse until the next click.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    if (!program.Start(kvgui::BesideThisProgram(L"ToolkitGallery.exe"), L"--page scroll --look classic"))
      return;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - scroll - classic", 30000);
    if (!frame) return;
    ::SetForegroundWindow(frame);
    if (!kvgui::WaitUntilSettled(program, frame)) {
      frame = nullptr;
      return;
    }
    for (auto [id, out] :
         {std::pair{kCanvasId, &canvas}, std::pair{kItemsId, &items}, std::pair{kVirtualId, &virt},
          std::pair{kHostId, &host}, std::pair{kStatusId, &status}, std::pair{kCacheStatusId, &cacheStatus},
          std::pair{kCanvasStatusId, &canvasStatus}, std::pair{kItemsStatusId, &itemsStatus},
          std::pair{kCounterId, &counter}, std::pair{kDragSourceId, &dragSource}})
      *out = ::GetDlgItem(frame, int(id));
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  void Shot(const wchar_t* name) {
    ::Sleep(150);
    kvgui::Image image;
    if (kvgui::Capture(frame, false, image)) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + name);
  }
  kvgui::Program program;
  HWND frame = nullptr, canvas = nullptr, items = nullptr, virt = nullptr, host = nullptr, status = nullptr,
       cacheStatus = nullptr, canvasStatus = nullptr, itemsStatus = nullptr, counter = nullptr,
       dragSource = nullptr;
};

// Puts the pointer on a point of the window, as a hand would before pressing: a pop-up the
// pointer left behind (one the last program left the pointer on, too) has let the mouse go.
bool RestPointerOn(Page& page, HWND hWnd, POINT client) {
  return kvgui::MoveTo(hWnd, client) &&
         kvgui::WaitFor([&] { return kvgui::CaptureOf(page.frame) == nullptr; }) &&
         kvgui::WaitUntilSettled(page.program, page.frame);
}

int Luma(uint32_t rgb) { return int(((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10; }

// Whether a vertical bar's picture is whole: a dark arrow glyph in each end button and a thumb
// (pixels unlike the track's own colour) between them along the bar's middle. A frame caught
// between an erase and the paint that follows it has neither.
bool WholeVerticalBar(const kvgui::Image& bar, int arrow, std::string& why) {
  const int x = bar.width / 2;
  auto darkIn = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (Luma(bar.At(x, y)) < 80) return true;
    return false;
  };
  if (!darkIn(0, arrow) || !darkIn(bar.height - arrow, bar.height)) {
    why = "an end button without its arrow";
    return false;
  }
  // The track's colour is the commonest one between the buttons; the thumb's edges differ from it.
  std::vector<uint32_t> track;
  for (int y = arrow; y < bar.height - arrow; ++y) track.push_back(bar.At(x, y));
  std::sort(track.begin(), track.end());
  uint32_t common = track.empty() ? 0 : track[0];
  size_t best = 0;
  for (size_t i = 0, run = 0; i < track.size(); ++i) {
    run = i > 0 && track[i] == track[i - 1] ? run + 1 : 1;
    if (run > best) best = run, common = track[i];
  }
  const size_t unlike =
      size_t(std::count_if(track.begin(), track.end(), [&](uint32_t c) { return c != common; }));
  if (unlike < 2) {
    why = "no thumb between the buttons";
    return false;
  }
  return true;
}

// The popup of the content-expand class that covers the screen point, if any.
HWND ExpandPopupAt(DWORD pid, POINT screen) {
  for (HWND h = ::FindWindowExW(nullptr, nullptr, L"Solvane-ContentExpandWnd", nullptr); h;
       h = ::FindWindowExW(nullptr, h, L"Solvane-ContentExpandWnd", nullptr)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    RECT rc;
    if (owner == pid && ::IsWindowVisible(h) && ::GetWindowRect(h, &rc) && ::PtInRect(&rc, screen)) return h;
  }
  return nullptr;
}

TEST(ScrollGallery, TheWheelScrollsTheWindowUnderThePointerWithoutFocusingIt) {
  Page page;
  ASSERT_NE(page.canvas, nullptr);
  ASSERT_TRUE(RestPointerOn(page, page.counter, POINT{10, 8}));
  ASSERT_TRUE(kvgui::Click(page.counter, POINT{10, 8}));
  ASSERT_TRUE(kvgui::WaitFor([&] { return FocusOf(page.frame) == page.counter; }));
  ASSERT_TRUE(kvgui::MoveTo(page.canvas, POINT{150, 120}));
  ::Sleep(100);
  ASSERT_TRUE(kvgui::Wheel(-1));
  long long x = -1, y = -1;
  ASSERT_TRUE(kvgui::WaitFor([&] { return TwoNumbers(TextOf(page.canvasStatus), x, y) && y > 0; }));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(FocusOf(page.frame), page.counter);
  page.Shot(L"scroll-gallery-wheel.png");

  // Ctrl with the wheel does nothing.
  const std::wstring before = TextOf(page.canvasStatus);
  Key(VK_CONTROL, false);
  kvgui::Wheel(-1);
  Key(VK_CONTROL, true);
  ::Sleep(300);
  EXPECT_EQ(TextOf(page.canvasStatus), before);

  // Shift with the wheel scrolls across.
  Key(VK_SHIFT, false);
  kvgui::Wheel(-1);
  Key(VK_SHIFT, true);
  long long x2 = 0, y2 = 0;
  ASSERT_TRUE(kvgui::WaitFor([&] { return TwoNumbers(TextOf(page.canvasStatus), x2, y2) && x2 > 0; }));
  EXPECT_EQ(y2, y);

  // Over the virtual window, which has no horizontal bar, Shift with the wheel does nothing.
  ASSERT_TRUE(kvgui::MoveTo(page.virt, POINT{100, 60}));
  ::Sleep(100);
  const std::wstring cache = TextOf(page.cacheStatus);
  Key(VK_SHIFT, false);
  kvgui::Wheel(-1);
  Key(VK_SHIFT, true);
  ::Sleep(300);
  EXPECT_EQ(TextOf(page.cacheStatus), cache);
}

TEST(ScrollGallery, PageDownAtTheEndOfVirtualDataStaysThere) {
  Page page;
  ASSERT_NE(page.virt, nullptr);
  ASSERT_TRUE(RestPointerOn(page, page.virt, POINT{100, 40}));
  ASSERT_TRUE(kvgui::Click(page.virt, POINT{100, 40}));
  ::Sleep(100);
  ASSERT_TRUE(kvgui::PressKey(VK_NEXT));
  ASSERT_TRUE(kvgui::WaitFor([&] { return TextOf(page.cacheStatus).find(L"first") != std::wstring::npos; }));
  page.Shot(L"scroll-gallery-pagedown.png");
  ASSERT_TRUE(kvgui::PressKey(VK_END));
  long long pos = 0;
  ASSERT_TRUE(kvgui::WaitFor([&] {
    const std::wstring t = TextOf(page.cacheStatus);
    return std::swscanf(t.c_str(), L"cache: pos %lld", &pos) == 1 && pos > 0x7FFF0000LL;
  }));
  ::Sleep(300);
  const std::wstring atEnd = TextOf(page.cacheStatus);
  ASSERT_NE(atEnd.find(L"first"), std::wstring::npos);
  // The last rows are shown: the first one lies a page before the data's end.
  const size_t first = atEnd.find(L"first ");
  const long long firstRow = std::stoll(atEnd.substr(first + 6));
  EXPECT_GT(firstRow, 900);
  EXPECT_LT(firstRow, 1000);
  ASSERT_TRUE(kvgui::PressKey(VK_NEXT));
  ::Sleep(300);
  const std::wstring after = TextOf(page.cacheStatus);
  EXPECT_EQ(std::stoll(after.substr(after.find(L"first ") + 6)), firstRow);
  long long posAfter = 0;
  if (std::swscanf(after.c_str(), L"cache: pos %lld", &posAfter) == 1) EXPECT_LE(posAfter, 0x7FFFFFFFLL);
  page.Shot(L"scroll-gallery-virtual-end.png");
}

TEST(ScrollGallery, AThumbDragWithoutLiveTrackingMovesOnRelease) {
  Page page;
  ASSERT_NE(page.items, nullptr);
  const HWND bar = ::GetDlgItem(page.items, int(kItemsVertBarId));
  ASSERT_NE(bar, nullptr);
  RECT rc;
  ::GetClientRect(bar, &rc);
  const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
  ASSERT_TRUE(RestPointerOn(page, bar, POINT{rc.right / 2, arrow + 4}));
  const POINT from = ScreenOf(bar, rc.right / 2, arrow + 4);
  kvgui::PointerAt(from, MOUSEEVENTF_LEFTDOWN);
  // Along the drag the bar is repainted, background erase included, and caught on the screen
  // a few times after each step: its buffered painting reaches the screen in one block, so no
  // frame shows the bar half drawn.
  int frames = 0, torn = 0;
  std::string why;
  for (int i = 1; i <= 8; ++i) {
    kvgui::PointerAt(POINT{from.x, from.y + i * 10});
    ::RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    for (int k = 0; k < 4; ++k, ::Sleep(5)) {
      kvgui::Image picture;
      if (!kvgui::Capture(bar, true, picture)) continue;
      ++frames;
      std::string reason;
      if (!WholeVerticalBar(picture, arrow, reason)) ++torn, why = reason;
    }
  }
  EXPECT_GE(frames, 24);
  EXPECT_EQ(torn, 0) << "a frame of the dragged bar showed " << why;
  ::Sleep(300);
  long long column = -1, row = -1;
  const bool moved = TwoNumbers(TextOf(page.itemsStatus), column, row) && row > 0;
  EXPECT_FALSE(moved) << "the rows followed the thumb before it was let go";
  page.Shot(L"scroll-gallery-thumb-drag.png");
  kvgui::PointerAt(POINT{from.x, from.y + 80}, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(kvgui::WaitFor([&] { return TwoNumbers(TextOf(page.itemsStatus), column, row) && row > 0; }));
  page.Shot(L"scroll-gallery-thumb-released.png");
}

TEST(ScrollGallery, AnExpandPopupShowsAClippedLabelAndLetsAClickThrough) {
  Page page;
  ASSERT_NE(page.host, nullptr);
  const POINT label0 = {10 + 40, 10 + 10};
  ASSERT_TRUE(kvgui::MoveTo(page.host, label0));
  const POINT screen = ScreenOf(page.host, label0.x, label0.y);
  HWND popup = nullptr;
  ASSERT_TRUE(kvgui::WaitFor([&] { return (popup = ExpandPopupAt(page.program.Id(), screen)) != nullptr; }));
  RECT rc;
  ::GetWindowRect(popup, &rc);
  EXPECT_GT(rc.right - rc.left, kLabelWidth);  // the whole text, wider than the cell
  page.Shot(L"scroll-gallery-expand.png");
  // The click goes through to the host at the same point, and the pop-up goes.
  ASSERT_TRUE(kvgui::Click(page.host, label0));
  ASSERT_TRUE(kvgui::WaitFor([&] { return TextOf(page.status).rfind(L"host: message 0x0201", 0) == 0; }));
  wchar_t want[64];
  std::swprintf(want, 64, L"at %d %d label 0", int(label0.x), int(label0.y));
  EXPECT_NE(TextOf(page.status).find(want), std::wstring::npos) << TextOf(page.status);
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(popup) || !::IsWindowVisible(popup); }));
  page.Shot(L"scroll-gallery-click-through.png");
}

TEST(ScrollGallery, ADragDroppedOnARedirectingPopupReachesTheHostsTarget) {
  Page page;
  ASSERT_NE(page.dragSource, nullptr);
  // Label 3 carries the pop-up that passes drops on with the drop zone as their window.
  const int labelTop = 10 + 3 * (kLabelHeight + kLabelGap);
  const POINT target = ScreenOf(page.host, 10 + 40, labelTop + 10);
  ASSERT_TRUE(kvgui::WaitFor([&] { return ExpandPopupAt(page.program.Id(), target) != nullptr; }));
  ASSERT_TRUE(RestPointerOn(page, page.dragSource, POINT{20, 10}));
  const POINT from = ScreenOf(page.dragSource, 20, 10);
  kvgui::PointerAt(from, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 12; ++i) {
    ::Sleep(40);
    kvgui::PointerAt(POINT{from.x + (target.x - from.x) * i / 12, from.y + (target.y - from.y) * i / 12});
  }
  ::Sleep(200);
  kvgui::PointerAt(target);
  ::Sleep(200);
  kvgui::PointerAt(target, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(kvgui::WaitFor([&] { return TextOf(page.status).rfind(L"drop:", 0) == 0; }))
      << TextOf(page.status);
  wchar_t want[64];
  std::swprintf(want, 64, L"drop: window %u text dragged text", kDropOverrideId);
  EXPECT_EQ(TextOf(page.status), want);
  page.Shot(L"scroll-gallery-drop.png");
}

}  // namespace

// The gallery's grid-base page on the screen, driven with the real pointer and keyboard: a
// hover highlight, a multi-range selection with Ctrl and Shift, a column resized with the
// inverted line shown mid-drag, and a whole-rows selection made with keys. Each step leaves a
// screenshot in the screenshot folder.
#include "GuiHarness.h"

#include "../gallery/GridBasePageLayout.h"

#include <gtest/gtest.h>

#include <string>

using namespace gallery::gridbase;

namespace {

// The data area's place in the grid's client area: one left outer column of 60 pixels, two
// top outer rows of 22, data columns of 60 and rows of 22 until resized.
constexpr int kDataLeft = 60, kDataTop = 44, kColumnWidth = 60, kRowHeight = 22;

// Two calls of Status() are two strings: one is taken, then narrowed.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

POINT CellCentre(int column, int row) {
  return POINT{kDataLeft + column * kColumnWidth + kColumnWidth / 2,
               kDataTop + row * kRowHeight + kRowHeight / 2};
}

void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &in, sizeof(INPUT));
}

struct Page {
  Page() {
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    if (!program.Start(kvgui::BesideThisProgram(L"ToolkitGallery.exe"), L"--page grid-base --look classic"))
      return;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - grid-base - classic", 30000);
    if (!frame) return;
    ::SetForegroundWindow(frame);
    if (!kvgui::WaitUntilSettled(program, frame)) {
      frame = nullptr;
      return;
    }
    grid = ::GetDlgItem(frame, int(kGridId));
    status = ::GetDlgItem(frame, int(kStatusId));
  }
  std::wstring Status() const { return kvgui::WindowText(status); }
  bool StatusHas(const std::wstring& part) {
    return kvgui::WaitFor([&] { return Status().find(part) != std::wstring::npos; }, 5000);
  }
  bool Shot(const wchar_t* name, kvgui::Image* out = nullptr) {
    ::Sleep(150);
    kvgui::Image image;
    if (!kvgui::Capture(frame, false, image)) return false;
    if (out) *out = image;
    return kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + name);
  }
  kvgui::Program program;
  HWND frame = nullptr, grid = nullptr, status = nullptr;
};

TEST(GridBaseGallery, HoverSelectResizeAndKeys) {
  Page page;
  ASSERT_TRUE(page.frame && page.grid && page.status);

  // Hovering a data cell: its row and column light up and the status names it.
  ASSERT_TRUE(kvgui::MoveTo(page.grid, CellCentre(3, 4)));
  EXPECT_TRUE(page.StatusHas(L"hover 200 3 4")) << Narrow(page.Status());
  EXPECT_TRUE(page.Shot(L"grid-base-hover.png"));

  // A click, a Ctrl click and a Shift click: two ranges, the second one extended.
  ASSERT_TRUE(kvgui::Click(page.grid, CellCentre(2, 3)));
  EXPECT_TRUE(page.StatusHas(L"ranges 1: 2,3-2,3"));
  Key(VK_CONTROL, false);
  ASSERT_TRUE(kvgui::Click(page.grid, CellCentre(5, 6)));
  Key(VK_CONTROL, true);
  Key(VK_SHIFT, false);
  ASSERT_TRUE(kvgui::Click(page.grid, CellCentre(6, 9)));
  Key(VK_SHIFT, true);
  EXPECT_TRUE(page.StatusHas(L"ranges 2: 2,3-2,3 5,6-6,9")) << Narrow(page.Status());
  EXPECT_TRUE(page.Shot(L"grid-base-ranges.png"));

  // Column 1 widened by its right edge, the inverted line following the pointer until the
  // release; then the column is 40 pixels wider.
  const POINT edge{kDataLeft + 2 * kColumnWidth - 2, kDataTop + 5 * kRowHeight + 5};
  POINT from = edge, to{edge.x + 40, edge.y};
  ::ClientToScreen(page.grid, &from);
  ::ClientToScreen(page.grid, &to);
  ASSERT_TRUE(kvgui::PointerAt(from));
  ASSERT_TRUE(kvgui::PointerAt(from, MOUSEEVENTF_LEFTDOWN));
  for (int i = 1; i <= 8; ++i) kvgui::PointerAt(POINT{from.x + (to.x - from.x) * i / 8, from.y});
  EXPECT_TRUE(page.StatusHas(L"state 8"));
  kvgui::Image during, after;
  EXPECT_TRUE(page.Shot(L"grid-base-resize-line.png", &during));
  ASSERT_TRUE(kvgui::PointerAt(to, MOUSEEVENTF_LEFTUP));
  EXPECT_TRUE(page.StatusHas(L"state 0"));
  EXPECT_TRUE(page.Shot(L"grid-base-resized.png", &after));
  // Under the line mid-drag the pixels were inverted; after the release they are whole again.
  POINT probe{edge.x + 40 + 1, kDataTop + 8 * kRowHeight + 3};
  ::ClientToScreen(page.grid, &probe);
  RECT rc;
  ::GetWindowRect(page.frame, &rc);
  const int px = probe.x - rc.left, py = probe.y - rc.top;
  ASSERT_TRUE(px > 0 && py > 0 && px < during.width && py < during.height);
  // The halftone inverts every second pixel: one of two neighbours on the line changed.
  EXPECT_TRUE(during.At(px, py) != after.At(px, py) || during.At(px, py + 1) != after.At(px, py + 1));

  // Whole rows from the keyboard: a click on row 4, then Shift+Down twice.
  ASSERT_TRUE(kvgui::PostCommand(page.frame, kGranularityCommand + 2));
  ASSERT_TRUE(kvgui::Click(page.grid, CellCentre(0, 4)));
  EXPECT_TRUE(page.StatusHas(L"ranges 1: 0,4-29,4"));
  ASSERT_TRUE(kvgui::KeyChord(VK_DOWN, true, false, false));
  ASSERT_TRUE(kvgui::KeyChord(VK_DOWN, true, false, false));
  EXPECT_TRUE(page.StatusHas(L"ranges 1: 0,4-29,6")) << Narrow(page.Status());
  EXPECT_TRUE(page.StatusHas(L"focus 0 6"));
  EXPECT_TRUE(page.Shot(L"grid-base-rows.png"));

  // Pixel scrolling with open corners: scrolled down by the wheel, the top-left corner's edge
  // towards the data turns dotted; its edge towards the columns, with nothing scrolled
  // sideways, stays solid.
  ASSERT_TRUE(kvgui::PostCommand(page.frame, kStyleCommand));
  ASSERT_TRUE(kvgui::PostCommand(page.frame, kStyleExCommand + 27));
  // The styles are in before the wheel, and the wheel's scroll is drawn before the shot: a busy
  // program may still hold either in its queue.
  ASSERT_TRUE(kvgui::WaitUntilSettled(page.program, page.frame));
  ASSERT_TRUE(kvgui::MoveTo(page.grid, CellCentre(4, 8)));
  ASSERT_TRUE(kvgui::Wheel(-2));
  ASSERT_TRUE(kvgui::WaitUntilSettled(page.program, page.frame));
  kvgui::Image corners;
  EXPECT_TRUE(page.Shot(L"grid-base-open-corners.png", &corners));
  POINT corner{0, 0};
  ::ClientToScreen(page.grid, &corner);
  const int cx = corner.x - rc.left, cy = corner.y - rc.top;
  const int bottom = cy + kDataTop - 1, right = cx + kDataLeft - 1;
  int changes = 0;
  for (int x = cx + 4; x < cx + 40; ++x) changes += corners.At(x, bottom) != corners.At(x + 1, bottom);
  EXPECT_GT(changes, 10);
  for (int y = cy + 4; y < cy + 30; ++y) EXPECT_EQ(corners.At(right, y), corners.At(right, y + 1)) << y;
}

}  // namespace

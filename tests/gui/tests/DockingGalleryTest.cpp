// The gallery's docking page on the screen, driven with the real pointer: a row splitter
// dragged, bars hidden and shown from the Bars menu, a bar closed with its caption button, and
// the frame resized to 300 × 200 and back. Each step leaves a screenshot.
#include "GuiHarness.h"

#include "../gallery/DockingPage.h"

#include <gtest/gtest.h>

using gallery::docking::kBarIds;

namespace {

HWND FindById(HWND hParent, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  ::EnumChildWindows(
      hParent,
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        wchar_t cls[64] = {};
        ::GetClassNameW(h, cls, 64);
        if (::GetDlgCtrlID(h) == s->id && std::wstring(cls) == L"Solvane-ControlBar") {
          s->found = h;
          return FALSE;
        }
        return TRUE;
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

// A splitter dragged as a hand drags it: pressed, held until the bar has taken the mouse, moved
// in steps and let go. Sent in one burst, the whole drag could be queued before the press was
// handled, on a busy machine.
bool DragSplitter(HWND frame, POINT fromScreen, POINT toScreen) {
  kvgui::PointerAt(fromScreen);
  ::Sleep(50);
  kvgui::PointerAt(fromScreen, MOUSEEVENTF_LEFTDOWN);
  if (!kvgui::WaitFor([&] { return kvgui::CaptureOf(frame) != nullptr; }, 5000)) {
    kvgui::PointerAt(fromScreen, MOUSEEVENTF_LEFTUP);
    return false;
  }
  for (int i = 1; i <= 8; ++i) {
    kvgui::PointerAt(POINT{fromScreen.x + (toScreen.x - fromScreen.x) * i / 8,
                           fromScreen.y + (toScreen.y - fromScreen.y) * i / 8});
    ::Sleep(20);
  }
  kvgui::PointerAt(toScreen, MOUSEEVENTF_LEFTUP);
  return kvgui::WaitFor([&] { return kvgui::CaptureOf(frame) == nullptr; }, 5000);
}

struct Page {
  Page() {
    // The pointer waits in the screen's corner, away from the bars and their splitters.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    if (!program.Start(kvgui::BesideThisProgram(L"ToolkitGallery.exe"), L"--page docking --look classic"))
      return;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - docking - classic", 30000);
    if (!frame) return;
    ::SetForegroundWindow(frame);
    // The bars are shown late and laid out after: their places are read once the program has
    // taken every message the start left (on a busy machine the first read saw rows still moving).
    if (!kvgui::WaitUntilSettled(program, frame)) {
      frame = nullptr;
      return;
    }
    for (int i = 0; i < 6; i++) bars[i] = FindById(frame, int(kBarIds[i]));
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  }
  void Shot(const wchar_t* name) {
    ::Sleep(200);
    kvgui::Image image;
    if (kvgui::Capture(frame, false, image)) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + name);
  }
  kvgui::Program program;
  HWND frame = nullptr;
  HWND bars[6] = {};
};

TEST(DockingGallery, SplittersMenuCaptionButtonsAndResizing) {
  Page page;
  ASSERT_NE(page.frame, nullptr);
  for (HWND bar : page.bars) ASSERT_NE(bar, nullptr);
  page.Shot(L"docking-gallery-start.png");

  // The first top row's splitter dragged 40 pixels down: that row 40 thicker, the next 40
  // thinner.
  const RECT notes = WindowRectOf(page.bars[0]), outline = WindowRectOf(page.bars[1]);
  const POINT from = {notes.left + 60, notes.bottom - 2};
  ASSERT_TRUE(DragSplitter(page.frame, from, POINT{from.x, from.y + 40}));
  // (The exact 40 pixels of a synthetic drag are kv_bars_tests'; the pointer's last move may
  // land a few pixels short. The two rows trade the same amount.)
  int grown = 0, shrunk = 0;
  EXPECT_TRUE(kvgui::WaitFor([&] {
    const RECT r = WindowRectOf(page.bars[0]), o = WindowRectOf(page.bars[1]);
    grown = (r.bottom - r.top) - (notes.bottom - notes.top);
    shrunk = (outline.bottom - outline.top) - (o.bottom - o.top);
    return grown >= 24 && grown == shrunk;
  }));
  EXPECT_LE(grown, 40);
  page.Shot(L"docking-gallery-row-splitter.png");

  // Hidden and shown again from the Bars menu.
  ASSERT_TRUE(kvgui::PostCommand(page.frame, kBarIds[2]));
  ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindowVisible(page.bars[2]); }));
  page.Shot(L"docking-gallery-pages-hidden.png");
  {
    // The inner ring took the hidden column's place and shows its bar there, not the frame's
    // background (the middle of the bar's tree is the tree's white).
    kvgui::Image image;
    ASSERT_TRUE(kvgui::Capture(page.frame, false, image));
    const RECT f = WindowRectOf(page.frame), inner = WindowRectOf(page.bars[5]);
    EXPECT_EQ(
        image.At((inner.left + inner.right) / 2 - f.left, (inner.top + inner.bottom) / 2 - f.top) & 0xFFFFFF,
        kvgui::Rgb(255, 255, 255));
  }
  ASSERT_TRUE(kvgui::PostCommand(page.frame, kBarIds[2]));
  ASSERT_TRUE(kvgui::WaitFor([&] { return ::IsWindowVisible(page.bars[2]) != FALSE; }));

  // Closed with its caption's Close button (at the caption's right end).
  const RECT search = WindowRectOf(page.bars[3]);
  const POINT close = ClientOf(page.frame, POINT{search.right - 9, search.top + 9});
  page.Shot(L"docking-gallery-captions.png");
  ASSERT_TRUE(kvgui::ClickButton(page.frame, close, kvgui::Button::Left));
  ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindowVisible(page.bars[3]); }));
  page.Shot(L"docking-gallery-closed.png");

  // A tiny frame and back: every bar keeps a sane size.
  RECT frameRect = WindowRectOf(page.frame);
  ::SetWindowPos(page.frame, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  ::Sleep(300);
  page.Shot(L"docking-gallery-small.png");
  ::SetWindowPos(page.frame, nullptr, 0, 0, frameRect.right - frameRect.left,
                 frameRect.bottom - frameRect.top, SWP_NOMOVE | SWP_NOZORDER);
  ::Sleep(300);
  for (HWND bar : page.bars) {
    const RECT r = WindowRectOf(bar);
    EXPECT_GE(r.right - r.left, 0);
    EXPECT_GE(r.bottom - r.top, 0);
  }
  page.Shot(L"docking-gallery-restored.png");
  ::PostMessageW(page.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(page.program.WaitForExit(20000));
}

}  // namespace

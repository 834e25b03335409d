// The gallery's docking page on the screen, driven with the real pointer: a row splitter
// dragged, bars hidden and shown from the Bars menu, a bar closed with its caption button, and
// the frame resized to 300 × 200 and back; bars dragged by their captions to an edge, floated
// with Ctrl, docked again, dropped beside other bars (a container, then one nested in it) and
// onto another's top (a tabbed group). Each step leaves a screenshot.
#include "GuiHarness.h"

#include "../gallery/DockingPage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

void KeyState(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &in, sizeof(in));
}

UINT DockBarIdOf(HWND bar) { return UINT(::GetDlgCtrlID(::GetParent(bar))); }

// The status bar's first pane, asked of the status control itself (another process's window text
// would be its stored title).
std::wstring StatusText(HWND frame) {
  wchar_t text[256] = {};
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(::GetDlgItem(frame, 0xE801), WM_GETTEXT, 256, LPARAM(text), SMTO_BLOCK, 2000,
                        &result);
  return text;
}

// A bar's caption dragged by hand: pressed, held until the bar has taken the mouse, moved in
// steps (with Ctrl held when asked) and, after the screenshot and check of the middle, let go.
bool DragCaption(HWND bar, POINT from, POINT to, bool ctrl, const std::function<void()>& middle) {
  kvgui::PointerAt(from);
  ::Sleep(50);
  kvgui::PointerAt(from, MOUSEEVENTF_LEFTDOWN);
  if (!kvgui::WaitFor([&] { return kvgui::CaptureOf(bar) != nullptr; }, 5000)) {
    kvgui::PointerAt(from, MOUSEEVENTF_LEFTUP);
    return false;
  }
  for (int i = 1; i <= 10; ++i) {
    kvgui::PointerAt(POINT{from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    ::Sleep(25);
  }
  if (ctrl) KeyState(VK_CONTROL, false);
  ::Sleep(250);
  middle();
  kvgui::PointerAt(to, MOUSEEVENTF_LEFTUP);
  if (ctrl) KeyState(VK_CONTROL, true);
  return kvgui::WaitFor([&] { return kvgui::CaptureOf(bar) == nullptr; }, 5000);
}

struct Page {
  explicit Page(const wchar_t* extra = L"") {
    // The pointer waits in the screen's corner, away from the bars and their splitters.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    if (!program.Start(kvgui::BesideThisProgram(L"ToolkitGallery.exe"),
                       std::wstring(L"--page docking --look classic") + extra))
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

TEST(DockingGallery, BarsDraggedToAnEdgeFloatedWithCtrlAndDockedAgain) {
  Page page;
  ASSERT_NE(page.frame, nullptr);
  for (HWND bar : page.bars) ASSERT_NE(bar, nullptr);
  const HWND view = ::GetDlgItem(page.frame, 0xE900);
  ASSERT_NE(view, nullptr);
  const RECT v = WindowRectOf(view);

  // The second top row's bar dragged by its caption to the view's left edge: a tracking
  // rectangle along that edge while dragging, the bar in a left column after.
  const RECT outline = WindowRectOf(page.bars[1]);
  std::wstring during;
  ASSERT_TRUE(DragCaption(page.bars[1], POINT{outline.left + 40, outline.top + 8},
                          POINT{v.left + 4, (v.top + v.bottom) / 2}, false, [&] {
                            during = StatusText(page.frame);
                            page.Shot(L"docking-gallery-drag-to-left-mid.png");
                          }));
  EXPECT_EQ(during, L"Press the Ctrl key to prevent docking");
  EXPECT_TRUE(kvgui::WaitFor([&] { return DockBarIdOf(page.bars[1]) == 0xE81C; }));
  EXPECT_NE(StatusText(page.frame), L"Press the Ctrl key to prevent docking");
  page.Shot(L"docking-gallery-drag-to-left.png");

  // The first top row's bar dragged to the same edge with Ctrl held: it floats where dropped.
  const RECT notes = WindowRectOf(page.bars[0]);
  const RECT v2 = WindowRectOf(view);
  ASSERT_TRUE(DragCaption(page.bars[0], POINT{notes.left + 40, notes.top + 8},
                          POINT{v2.left + 4, (v2.top + v2.bottom) / 2}, true,
                          [&] { page.Shot(L"docking-gallery-ctrl-drag-mid.png"); }));
  HWND floating = nullptr;
  ASSERT_TRUE(kvgui::WaitFor([&] {
    floating = ::GetAncestor(page.bars[0], GA_ROOT);
    return floating && floating != page.frame && ::IsWindowVisible(floating);
  }));
  page.Shot(L"docking-gallery-floating.png");

  // A double click on the floating frame's caption leaves it floating.
  const RECT f = WindowRectOf(floating);
  const POINT caption = {f.left + 30, f.top + 10};
  kvgui::PointerAt(caption);
  ::Sleep(50);
  for (int i = 0; i < 2; ++i) {
    kvgui::PointerAt(caption, MOUSEEVENTF_LEFTDOWN);
    kvgui::PointerAt(caption, MOUSEEVENTF_LEFTUP);
  }
  ::Sleep(300);
  EXPECT_EQ(::GetAncestor(page.bars[0], GA_ROOT), floating);

  // Its caption dragged to the view's top edge docks it there again.
  const RECT v3 = WindowRectOf(view);
  ASSERT_TRUE(DragCaption(page.bars[0], caption, POINT{(v3.left + v3.right) / 2, v3.top + 4}, false,
                          [&] { page.Shot(L"docking-gallery-dock-back-mid.png"); }));
  EXPECT_TRUE(kvgui::WaitFor([&] { return ::GetAncestor(page.bars[0], GA_ROOT) == page.frame; }));
  EXPECT_EQ(DockBarIdOf(page.bars[0]), 0xE81Bu);
  page.Shot(L"docking-gallery-docked-again.png");

  // The right column's bar dropped on the left part of the left column's bar: the two share the
  // column's place in a container, the dropped one first, at equal widths.
  const RECT pages = WindowRectOf(page.bars[2]), search = WindowRectOf(page.bars[3]);
  ASSERT_TRUE(DragCaption(page.bars[3], POINT{search.left + 30, search.top + 8},
                          POINT{pages.left + 10, (pages.top + pages.bottom) / 2}, false,
                          [&] { page.Shot(L"docking-gallery-beside-mid.png"); }));
  HWND container = nullptr;
  ASSERT_TRUE(kvgui::WaitFor([&] {
    container = ::GetParent(::GetParent(page.bars[3]));
    return container && container == ::GetParent(::GetParent(page.bars[2])) &&
           kvgui::ClassName(container) == L"Solvane-ControlBar";
  }));
  EXPECT_EQ(DockBarIdOf(container), 0xE81Cu);
  const RECT first = WindowRectOf(page.bars[3]), second = WindowRectOf(page.bars[2]);
  EXPECT_LE(first.right, second.left + 1);
  EXPECT_LE(std::abs((first.right - first.left) - (second.right - second.left)), 1);
  page.Shot(L"docking-gallery-beside.png");

  // The inner ring's bar dropped on the upper part of the bar now inside that container (below
  // its caption): the two stack in a container nested in the first.
  const RECT pagesNow = WindowRectOf(page.bars[2]), inner = WindowRectOf(page.bars[5]);
  ASSERT_TRUE(DragCaption(page.bars[5], POINT{inner.left + 30, inner.top + 8},
                          POINT{(pagesNow.left + pagesNow.right) / 2, pagesNow.top + 40}, false,
                          [&] { page.Shot(L"docking-gallery-nested-mid.png"); }));
  ASSERT_TRUE(kvgui::WaitFor([&] {
    const HWND nested = ::GetParent(::GetParent(page.bars[5]));
    return nested && nested == ::GetParent(::GetParent(page.bars[2])) &&
           ::GetParent(::GetParent(nested)) == container;
  }));
  const RECT above = WindowRectOf(page.bars[5]), below = WindowRectOf(page.bars[2]);
  EXPECT_LE(above.bottom, below.top + 1);
  page.Shot(L"docking-gallery-nested.png");

  // The bottom bar dropped on the top of another bar: the two become a tabbed group in that bar's
  // place, its first page shown above the strip.
  const RECT notesNow = WindowRectOf(page.bars[0]), output = WindowRectOf(page.bars[4]);
  ASSERT_TRUE(DragCaption(page.bars[4], POINT{output.left + 30, output.top + 8},
                          POINT{(notesNow.left + notesNow.right) / 2, notesNow.top + 10}, false,
                          [&] { page.Shot(L"docking-gallery-tab-mid.png"); }));
  ASSERT_TRUE(kvgui::WaitFor([&] {
    const HWND group = ::GetParent(::GetParent(page.bars[4]));
    return group && group == ::GetParent(::GetParent(page.bars[0])) &&
           kvgui::ClassName(group) == L"Solvane-ControlBar";
  }));
  EXPECT_TRUE(::IsWindowVisible(page.bars[0]));
  EXPECT_LT(WindowRectOf(page.bars[4]).left, -10000);  // the second page waits outside
  page.Shot(L"docking-gallery-tabbed.png");
  ::PostMessageW(page.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(page.program.WaitForExit(20000));
}

// The visible dock-marker windows of the screen.
std::vector<HWND> VisibleMarkers() {
  std::vector<HWND> found;
  for (HWND h = ::FindWindowExW(nullptr, nullptr, L"Solvane-DynDockMarker", nullptr); h;
       h = ::FindWindowExW(nullptr, h, L"Solvane-DynDockMarker", nullptr))
    if (::IsWindowVisible(h)) found.push_back(h);
  return found;
}

// With --dock-markers 1 a bar dragged over the view shows the four outer markers and the view's
// group; the pointer on the right-most marker highlights the place, and the drop docks the bar at
// the right. Screenshots of the markers and the highlight.
TEST(DockingGallery, AMarkerDragDocksTheBarWhereTheMarkerSays) {
  Page page(L" --dock-markers 1");
  ASSERT_NE(page.frame, nullptr);
  const HWND view = ::GetDlgItem(page.frame, 0xE900);
  ASSERT_NE(view, nullptr);
  const RECT v = WindowRectOf(view);
  const RECT outline = WindowRectOf(page.bars[1]);
  const POINT from{outline.left + 40, outline.top + 8};
  const POINT middle{(v.left + v.right) / 2 + 30, (v.top + v.bottom) / 2 + 40};
  kvgui::PointerAt(from);
  ::Sleep(50);
  kvgui::PointerAt(from, MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(kvgui::WaitFor([&] { return kvgui::CaptureOf(page.bars[1]) != nullptr; }, 5000));
  for (int i = 1; i <= 10; ++i) {
    kvgui::PointerAt(POINT{from.x + (middle.x - from.x) * i / 10, from.y + (middle.y - from.y) * i / 10});
    ::Sleep(25);
  }
  EXPECT_TRUE(kvgui::WaitFor([] { return VisibleMarkers().size() >= 4; }, 3000));
  page.Shot(L"docking-gallery-markers.png");
  // The right-most marker is the outer one at the free area's right side.
  HWND right = nullptr;
  for (HWND h : VisibleMarkers())
    if (!right || WindowRectOf(h).right > WindowRectOf(right).right) right = h;
  ASSERT_NE(right, nullptr);
  const RECT m = WindowRectOf(right);
  const POINT on{(m.left + m.right) / 2, (m.top + m.bottom) / 2};
  for (int i = 1; i <= 6; ++i) {
    kvgui::PointerAt(POINT{middle.x + (on.x - middle.x) * i / 6, middle.y + (on.y - middle.y) * i / 6});
    ::Sleep(25);
  }
  EXPECT_TRUE(kvgui::WaitFor(
      [] { return ::FindWindowExW(nullptr, nullptr, L"Solvane-DynDockHighlightWnd", nullptr) != nullptr; },
      3000));
  page.Shot(L"docking-gallery-marker-highlight.png");
  kvgui::PointerAt(on, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(kvgui::WaitFor([&] { return kvgui::CaptureOf(page.bars[1]) == nullptr; }, 5000));
  EXPECT_TRUE(kvgui::WaitFor([&] { return DockBarIdOf(page.bars[1]) == 0xE81D; }));
  EXPECT_TRUE(VisibleMarkers().empty());
  page.Shot(L"docking-gallery-marker-docked.png");
  ::PostMessageW(page.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(page.program.WaitForExit(20000));
}

}  // namespace

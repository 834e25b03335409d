// Dragging resizable bars under Wine with the real pointer and keyboard: a second thread moves
// the pointer and presses keys while the bar's drag loop runs on this one. A press without a
// move does not drag; Escape cancels and leaves no tracking rectangle on the screen; Ctrl floats;
// the status text follows the drag; a drop floats a bar, a drop at the frame's edge docks it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/CSolDynDockMarkerWnd.h"
#include "toolkit/bars/CSolDynTabControlBar.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "toolkit/bars/SolBarFrameServices.h"

namespace {

namespace modes = kv::toolkit::dock_mode;

class DragApp : public CWinApp {
public:
  DragApp() : CWinApp(L"KaviroBarDragTests") {}
};

// A frame that records the status-text ids its bars send it.
class DragSiteFrame : public CFrameWnd {
public:
  // Two messages are taken before the base class sees them, and both run on the thread that owns
  // the frame, even when the script thread sends them.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == 0x0362) {
      statusIds.push_back(UINT(wParam));
      return 0;
    }
    // A window can be destroyed only by the thread that created it, so the script thread asks for
    // it with this message. While destroyOnRequest is null the message goes to the base class.
    if (message == WM_APP && destroyOnRequest) {
      destroyOnRequest->DestroyWindow();
      return 1;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> statusIds;
  CWnd* destroyOnRequest = nullptr;
};

// Empties the queue and returns without waiting. When a dispatched button press starts a drag
// loop, that dispatch returns only once the loop has ended, so this call can last as long as a
// whole drag.
void DragPump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Runs the script on a second thread while this one handles messages (and so the drag loops).
void RunScript(const std::function<void()>& script) {
  // Set by the script thread and polled by this one, hence atomic. The plain locals that scripts
  // write need no such care, because the tests read them after the join.
  std::atomic<bool> done{false};
  std::thread driver([&] {
    script();
    done = true;
  });
  // The wait ends on any input or after 10 ms, so a script that finishes without causing a message
  // is still noticed.
  while (!done) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    DragPump();
  }
  driver.join();
  // Handles what the script's last actions left in the queue, so that the checks after RunScript
  // see a settled state.
  DragPump();
}

// Polls about every 10 ms and tests the condition first, so one that already holds costs no wait.
// Most callers ignore a false result: the timeout only keeps the script from hanging, and the
// checks after it report the failure.
bool Until(const std::function<bool()>& condition, DWORD timeoutMs = 3000) {
  const DWORD start = ::GetTickCount();
  while (!condition()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(10);
  }
  return true;
}

void Pointer(CPoint screen, DWORD flags = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  // Absolute input spans 0 to 65535 over the primary screen, whatever its size. On a screen 1024
  // wide, x = 512 becomes (512 * 65535 + 512) / 1023 = 32800. The product is taken in 64 bits, and
  // max() keeps a width of 1 from dividing by zero.
  in.mi.dx = LONG((screen.x * 65535LL + w / 2) / std::max(1, w - 1));
  in.mi.dy = LONG((screen.y * 65535LL + h / 2) / std::max(1, h - 1));
  // A button flag travels in the same event as the move, so the press or release happens at the
  // given point.
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  ::SendInput(1, &in, sizeof(in));
  ::Sleep(15);
}

void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &in, sizeof(in));
  ::Sleep(15);
}

// Sends the points after the start up to and including the end: a distance of 100 in 6 steps gives
// offsets 16, 33, 50, 66, 83 and 100. Multiplying before dividing makes the last step land exactly
// on the target.
void MoveInSteps(CPoint from, CPoint to, int steps = 6) {
  for (int i = 1; i <= steps; ++i)
    Pointer(CPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
}

// A screen block as 32-bit pixels.
std::vector<uint32_t> Grab(const CRect& rc) {
  // 32-bit rows have no padding, so width times height pixels is exactly the size of the bitmap
  // copied below.
  std::vector<uint32_t> pixels(size_t(rc.Width()) * size_t(rc.Height()));
  const HDC screen = ::GetDC(nullptr);
  const HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = rc.Width();
  // A negative height makes the rows run from top to bottom, as on the screen.
  bi.bmiHeader.biHeight = -rc.Height();
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = ::SelectObject(mem, dib);
  ::BitBlt(mem, 0, 0, rc.Width(), rc.Height(), screen, rc.left, rc.top, SRCCOPY);
  ::GdiFlush();
  // The bits are read directly, not through GDI, so the flush before this must have completed the
  // blit.
  std::memcpy(pixels.data(), bits, pixels.size() * 4);
  ::SelectObject(mem, old);
  ::DeleteObject(dib);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// The top byte of a 32-bit pixel holds no colour and is masked off: 0xFF102030 and 0x00102030
// count as equal. Blocks of different sizes are compared only up to the shorter one.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return n;
}

// The app is the first member, so it exists before any window is made and outlives the destructor
// body that destroys the frame. The bars are reached through plain pointers that are not deleted
// here.
struct DragSetup {
  DragApp app;
  DragSiteFrame* frame = nullptr;
  CSolControlBar* top = nullptr;
  CSolControlBar* left = nullptr;

  CSolControlBar* MakeBar(UINT id, const wchar_t* title, UINT side) {
    auto* bar = new CSolControlBar;
    // The bar object deletes itself along with its window, so pointers to it end when the frame or
    // the bar is destroyed.
    bar->m_bAutoDelete = TRUE;
    if (!bar->Create(title, frame, id, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC))
      return nullptr;
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar, side);
    return bar;
  }
  // Returns false at the first step that fails, and each test asserts the result before using the
  // bars. The destructor copes with a setup that stopped halfway.
  bool Build() {
    frame = new DragSiteFrame;
    if (!frame->Create(nullptr, L"Bar drags", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 730, 530)))
      return false;
    DragPump();
    // Must come before MakeBar, which docks each new bar in one of the frame's dock bars.
    if (!FrameEnableDocking(frame, CBRS_ALIGN_ANY, true)) return false;
    top = MakeBar(2001, L"Top", AFX_IDW_DOCKBAR_TOP);
    left = MakeBar(2002, L"Left", AFX_IDW_DOCKBAR_LEFT);
    if (!top || !left) return false;
    frame->RecalcLayout();
    ::SetForegroundWindow(frame->m_hWnd);
    // About 100 ms of message handling lets activation and painting finish before a test measures
    // or grabs the screen.
    for (int i = 0; i < 10; ++i) {
      DragPump();
      ::Sleep(10);
    }
    return true;
  }
  // The middle of a bar's caption, on the screen.
  static CPoint CaptionPoint(CSolControlBar* bar) {
    // The caption rectangle is relative to the window's corner, not to its client area: a centre
    // of (6, 20) in a bar at (30, 60) gives (36, 80) on the screen.
    CRect rw;
    bar->GetWindowRect(&rw);
    return bar->m_rcCaption.CenterPoint() + rw.TopLeft();
  }
  ~DragSetup() {
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    DragPump();
  }
};

CRect RectOf(CWnd* wnd) {
  CRect rc;
  wnd->GetWindowRect(&rc);
  return rc;
}

TEST(BarDrag, APressAndReleaseWithoutMovingDoesNotDrag) {
  DragSetup s;
  ASSERT_TRUE(s.Build());
  const CRect before = RectOf(s.top);
  const CPoint at = DragSetup::CaptionPoint(s.top);
  bool dragged = false;
  RunScript([&] {
    Pointer(at);
    Pointer(at, MOUSEEVENTF_LEFTDOWN);
    for (int i = 0; i < 10; ++i) {
      // Latched over ten samples, so a drag that started and ended again during the press would
      // still be likely to show.
      dragged = dragged || CSolControlBar::GetDraggedBar() != nullptr;
      ::Sleep(15);
    }
    Pointer(at, MOUSEEVENTF_LEFTUP);
    ::Sleep(100);
  });
  EXPECT_FALSE(dragged);
  EXPECT_EQ(CSolControlBar::GetDraggedBar(), nullptr);
  EXPECT_EQ(RectOf(s.top), before);
  // GetCapture answers for the calling thread only, which is the one that handled the press.
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_TRUE(s.frame->statusIds.empty());
}

TEST(BarDrag, EscapeCancelsAndNoTrackingRectangleIsLeft) {
  DragSetup s;
  ASSERT_TRUE(s.Build());
  const CRect before = RectOf(s.top);
  const CRect shot = RectOf(s.frame);
  const CPoint at = DragSetup::CaptionPoint(s.top);
  const CPoint to(shot.left + shot.Width() / 2, shot.top + shot.Height() / 2);
  std::vector<uint32_t> still, mid, after;
  int midMode = -1;
  CSolControlBar* midDragged = nullptr;
  RunScript([&] {
    Pointer(at);
    Pointer(at, MOUSEEVENTF_LEFTDOWN);
    ::Sleep(150);  // the press has given the bar the focus: its caption is painted active
    // The reference is taken after the press, so that the active caption does not count as a
    // difference later.
    still = Grab(shot);
    MoveInSteps(at, to);
    Until([&] { return CSolControlBar::GetDraggedBar() != nullptr; });
    ::Sleep(120);
    midDragged = CSolControlBar::GetDraggedBar();
    midMode = CSolControlBar::CurrentDraggingState().mode;
    mid = Grab(shot);
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    Until([&] { return CSolControlBar::GetDraggedBar() == nullptr; });
    // Back where the first grab was made, with the button still down, so the first and last
    // pictures are taken under the same conditions.
    Pointer(at);
    ::Sleep(200);
    after = Grab(shot);
    Pointer(at, MOUSEEVENTF_LEFTUP);
  });
  EXPECT_EQ(midDragged, s.top);
  EXPECT_EQ(midMode, modes::kFloat);
  // The floating rectangle was drawn (inverted pixels) and is gone after the cancel.
  EXPECT_GT(Differing(still, mid), 200u);
  // A small allowance for unrelated repainting; an inverted rectangle left behind would exceed it.
  EXPECT_LT(Differing(still, after), 50u);
  EXPECT_EQ(RectOf(s.top), before);
  EXPECT_FALSE(s.top->IsFloating());
  // One id for the drag and one at its end: sending the text again on every pointer move would
  // fail here.
  EXPECT_EQ(s.frame->statusIds, (std::vector<UINT>{30057, 0xE001}));
}

TEST(BarDrag, CtrlFloatsAndItsReleaseDocksAgainAtOnce) {
  DragSetup s;
  ASSERT_TRUE(s.Build());
  CRect client;
  s.frame->GetClientRect(&client);
  s.frame->ClientToScreen(&client);
  const CPoint at = DragSetup::CaptionPoint(s.top);
  // Just inside the right edge of the area inside the frame-edge dock bars: a docking zone.
  const CPoint edge(client.right - 3, client.top + client.Height() / 2);
  int plain = -1, withCtrl = -1, released = -1;
  RunScript([&] {
    Pointer(at);
    Pointer(at, MOUSEEVENTF_LEFTDOWN);
    MoveInSteps(at, edge);
    Until([&] { return CSolControlBar::GetDraggedBar() != nullptr; });
    ::Sleep(120);
    plain = CSolControlBar::CurrentDraggingState().mode;
    // The pointer rests from here until the button is released, so the key alone must change the
    // mode, and its release must change it back.
    Key(VK_CONTROL, false);
    Until([&] { return CSolControlBar::CurrentDraggingState().mode == modes::kFloat; }, 1000);
    withCtrl = CSolControlBar::CurrentDraggingState().mode;
    Key(VK_CONTROL, true);
    Until([&] { return CSolControlBar::CurrentDraggingState().mode != modes::kFloat; }, 1000);
    released = CSolControlBar::CurrentDraggingState().mode;
    // Cancelled before the button goes up, so the release is not a drop and the bar stays docked.
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    Pointer(edge, MOUSEEVENTF_LEFTUP);
    ::Sleep(100);
  });
  EXPECT_EQ(plain, modes::kAreaRight);
  EXPECT_EQ(withCtrl, modes::kFloat);
  EXPECT_EQ(released, modes::kAreaRight);
  EXPECT_FALSE(s.top->IsFloating());
}

TEST(BarDrag, ADropFloatsTheBarAndADropAtTheEdgeDocksItThere) {
  DragSetup s;
  ASSERT_TRUE(s.Build());
  CRect client;
  s.frame->GetClientRect(&client);
  s.frame->ClientToScreen(&client);
  const CPoint at = DragSetup::CaptionPoint(s.top);
  const CPoint middle = client.CenterPoint() + CPoint(40, 40);
  LRESULT hitWhileDragging = -1;
  RunScript([&] {
    Pointer(at);
    Pointer(at, MOUSEEVENTF_LEFTDOWN);
    MoveInSteps(at, middle);
    Until([&] { return CSolControlBar::GetDraggedBar() != nullptr; });
    ::Sleep(100);
    Pointer(middle, MOUSEEVENTF_LEFTUP);
    Until([&] { return CSolControlBar::GetDraggedBar() == nullptr; });
    ::Sleep(150);
  });
  // Asserted, not just expected, because the second half drags the mini frame that hosts the
  // floating bar.
  ASSERT_TRUE(s.top->IsFloating());
  CSolMiniDockFrameWnd* mini = s.top->GetHostingMiniFrame();
  ASSERT_NE(mini, nullptr);
  EXPECT_TRUE(mini->IsWindowVisible());
  // The frame's caption is dragged to the right edge of the frame: the bar docks at the right.
  const CRect floating = RectOf(mini);
  const CPoint grab(floating.left + 30, floating.top + 10);
  // client already holds screen coordinates, so it is read afresh; converting it again would add
  // the frame's offset twice.
  s.frame->GetClientRect(&client);
  s.frame->ClientToScreen(&client);
  const CPoint edge(client.right - 3, client.top + client.Height() / 2);
  RunScript([&] {
    Pointer(grab);
    Pointer(grab, MOUSEEVENTF_LEFTDOWN);
    MoveInSteps(grab, edge, 8);
    Until([&] { return CSolControlBar::GetDraggedBar() != nullptr; });
    ::Sleep(100);
    // Sent from the script thread, this is answered on the window's own thread from within the
    // running drag loop. The point was on the frame's caption when it was pressed.
    hitWhileDragging = ::SendMessageW(mini->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y));
    Pointer(edge, MOUSEEVENTF_LEFTUP);
    Until([&] { return CSolControlBar::GetDraggedBar() == nullptr; });
    ::Sleep(150);
  });
  EXPECT_EQ(hitWhileDragging, HTNOWHERE);
  EXPECT_FALSE(s.top->IsFloating());
  EXPECT_EQ(s.top->GetDockBarID(), UINT(AFX_IDW_DOCKBAR_RIGHT));
  CSolDockBar* dock = s.top->GetSolDockBar();
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->m_nRingNo, 1);
}

TEST(BarDrag, ABarDestroyedWhileDraggedEndsTheDrag) {
  DragSetup s;
  ASSERT_TRUE(s.Build());
  // Kept because the bar object is gone once its window is destroyed, and s.top must not be used
  // after that.
  const HWND hTop = s.top->m_hWnd;
  const CPoint at = DragSetup::CaptionPoint(s.top);
  bool dragging = false;
  RunScript([&] {
    Pointer(at);
    Pointer(at, MOUSEEVENTF_LEFTDOWN);
    MoveInSteps(at, at + CPoint(60, 80));
    dragging = Until([&] { return CSolControlBar::GetDraggedBar() != nullptr; });
    // Set before the message is sent. SendMessageW returns only after the bar has been destroyed,
    // so the move and release that follow reach a drag whose bar no longer exists.
    s.frame->destroyOnRequest = s.top;
    ::SendMessageW(s.frame->m_hWnd, WM_APP, 0, 0);
    Pointer(at + CPoint(70, 90));
    ::Sleep(100);
    Pointer(at + CPoint(70, 90), MOUSEEVENTF_LEFTUP);
    ::Sleep(50);
  });
  EXPECT_TRUE(dragging);
  EXPECT_FALSE(::IsWindow(hTop));
  EXPECT_EQ(CSolControlBar::GetDraggedBar(), nullptr);
  // A state holds a pointer to its bar, so the remembered one must be cleared as well as the
  // current one.
  EXPECT_TRUE(CSolControlBar::PreviousDraggingState().IsEmpty());
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(BarDrag, TheTopOfAFloatingFrameProposesATabbedGroup) {
  DragSetup s;
  ASSERT_TRUE(s.Build());
  // Set before ToggleDocking, which floats the docked bar at this position.
  s.left->m_ptFloatPos = CPoint(420, 260);
  s.left->ToggleDocking();
  DragPump();
  CSolMiniDockFrameWnd* mini = s.left->GetHostingMiniFrame();
  ASSERT_NE(mini, nullptr);
  const CRect f = RectOf(mini);
  const CPoint at = DragSetup::CaptionPoint(s.top);
  // Ten pixels below the top edge is on the floating frame's caption, the spot that proposes a
  // tab.
  const CPoint over(f.left + f.Width() / 2, f.top + 10);
  int mode = -1;
  RunScript([&] {
    Pointer(at);
    Pointer(at, MOUSEEVENTF_LEFTDOWN);
    MoveInSteps(at, over, 8);
    Until([&] { return CSolControlBar::CurrentDraggingState().mode == modes::kTab; }, 1500);
    mode = CSolControlBar::CurrentDraggingState().mode;
    Pointer(over, MOUSEEVENTF_LEFTUP);
    Until([&] { return CSolControlBar::GetDraggedBar() == nullptr; });
    ::Sleep(150);
  });
  EXPECT_EQ(mode, modes::kTab);
  // The drop makes the two a tabbed group in the floating frame.
  EXPECT_TRUE(s.top->m_pDockBar && s.top->m_pDockBar == s.left->m_pDockBar);
  EXPECT_TRUE(s.top->m_pDockBar && s.top->m_pDockBar->IsKindOf(RUNTIME_CLASS(CSolDockDynTabBar)));
}

namespace markers {

// In marker style a drag shows the four outer markers; pointing at the right one highlights the
// place and the drop docks the bar at the frame's right; no marker window outlives the drag.
TEST(BarDrag, MarkerStyleDocksOnTheMarkerUnderThePointer) {
  DragSetup s;
  ASSERT_TRUE(s.Build());
  // The style is static and would carry over into later tests. No assertion that can leave the
  // test stands between here and the call that sets it back to -1.
  CSolControlBar::SetDockingMarkerStyle(1);
  CRect client;
  s.frame->GetClientRect(&client);
  s.frame->ClientToScreen(&client);
  const CPoint at = DragSetup::CaptionPoint(s.top);
  const CPoint middle = client.CenterPoint() + CPoint(20, 30);
  bool highlighted = false;
  int outerCount = 0;
  RunScript([&] {
    Pointer(at);
    Pointer(at, MOUSEEVENTF_LEFTDOWN);
    MoveInSteps(at, middle);
    Until([&] { return CSolControlBar::GetDraggedBar() != nullptr; });
    // One more small move once the drag is known to run, so that the loop handles a pointer
    // position before the markers are counted.
    Pointer(middle + CPoint(3, 3));
    Until([&] { return CSolDynDockMarkerWnd::OuterMarkers().GetSize() == 4; });
    outerCount = int(CSolDynDockMarkerWnd::OuterMarkers().GetSize());
    HWND right = nullptr;
    for (int i = 0; i < outerCount; ++i) {
      auto* p = static_cast<CSolDynDockMarkerWnd*>(CSolDynDockMarkerWnd::OuterMarkers()[i]);
      if (p->GetMarkerKind() == 3) right = p->m_hWnd;
    }
    CRect rc;
    if (right) ::GetWindowRect(right, &rc);
    const CPoint on = rc.CenterPoint();
    MoveInSteps(middle, on, 4);
    Pointer(on + CPoint(1, 0));
    highlighted = Until(
        [] { return ::FindWindowExW(nullptr, nullptr, L"Solvane-DynDockHighlightWnd", nullptr) != nullptr; });
    Pointer(on + CPoint(1, 0), MOUSEEVENTF_LEFTUP);
    Until([&] { return CSolControlBar::GetDraggedBar() == nullptr; });
    ::Sleep(150);
  });
  CSolControlBar::SetDockingMarkerStyle(-1);
  EXPECT_EQ(outerCount, 4);
  EXPECT_TRUE(highlighted);
  EXPECT_FALSE(s.top->IsFloating());
  EXPECT_EQ(s.top->GetDockBarID(), UINT(AFX_IDW_DOCKBAR_RIGHT));
  // Searches the top-level windows by class, so a marker that was merely dropped from the list
  // would still be found.
  EXPECT_EQ(::FindWindowExW(nullptr, nullptr, L"Solvane-DynDockMarker", nullptr), nullptr);
}

}  // namespace markers

}  // namespace

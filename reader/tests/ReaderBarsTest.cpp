// The reader's tool bars under Wine, over a host window that stands for the frame and records
// what reaches it: the top bar's main menu by width class and course kind, its clicks and close
// requests; the bottom bar's buttons, sliders, edits, lock and clip handle; the bitmap slider's
// drawing, mouse, keys and value tip. The pictures are the project's own, drawn beside the test
// program (tools/gen/skin_pictures.py). Screenshots in build/windows/screenshots.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "platform/mfc/window/CWnd.h"
#include "reader/CFullScreenBottomTool.h"
#include "reader/CFullScreenTool.h"
#include "reader/CSkinDlgEx.h"
#include "reader/ReaderFrameParts.h"
#include "reader/skin/CBitmapSlider.h"
#include "reader/skin/CImageCommandMap.h"
#include "reader/skin/CSliderTooltip.h"
#include "reader/skin/SkinFiles.h"
#include "reader/skin/tests/SkinTestFiles.h"
#include "shell/AppFolders.h"
#include "tests/support/GdiObjectCount.h"
#include "tests/support/TestTempDir.h"

namespace readerbarstest {

// With ms at 0 the loop body runs once: whatever is queued is dispatched, then 0 < 0 ends it. With
// a time given it keeps draining the queue, sleeping 5 ms between rounds, so that timers and
// posted messages that arrive meanwhile are served too. The unsigned subtraction stays right when
// the tick count wraps.
void Pump(DWORD ms = 0) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (ms) Sleep(5);
  } while (GetTickCount() - start < ms);
}

// The frame's stand-in: a top-level window of a given client size that records commands and the
// bars' messages.
class Host : public CWnd {
public:
  // The sizes are those of the client area, since the bars choose their width class from it.
  // AdjustWindowRectEx moves left and top below zero for the frame, so the outer size is right -
  // left and bottom - top, not right and bottom alone.
  BOOL Make(int clientWidth, int clientHeight) {
    RECT r = {0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), HBRUSH(COLOR_WINDOW + 1)),
                    L"Reader bars host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                    CRect(0, 0, r.right - r.left, r.bottom - r.top), nullptr, 0);
  }
  // The outer width less the client width is what the frame takes; adding the wanted width keeps
  // that share. With borders of 8 pixels in all, a client of 1216 in a window of 1224 becomes 1215
  // in one of 1223. The bars are not told: a test calls SetLayoutButtons or Place afterwards.
  void SetClientWidth(int width) {
    RECT c, w;
    GetClientRect(&c);
    GetWindowRect(&w);
    SetWindowPos(nullptr, 0, 0, (w.right - w.left) + width - c.right, w.bottom - w.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  // The low words of WM_COMMAND in order of arrival. The notification code in the high word is
  // dropped, so a count covers whatever notification came with the id.
  std::vector<UINT> commands;
  // Message and value in order of arrival. The value is lParam for the zoom and slider messages
  // but wParam for kTocChosenMessage.
  std::vector<std::pair<UINT, LPARAM>> messages;
  int Count(UINT id) const {
    int n = 0;
    for (UINT c : commands) n += c == id;
    return n;
  }

protected:
  // Messages are noted before the base class sees them, whether sent or posted. A posted one
  // arrives only when the queue is pumped, which is why the tests call Pump before they count.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    if (message == CFullScreenBottomTool::kZoomTypedMessage || message == CBitmapSlider::kDragMessage ||
        message == CBitmapSlider::kChangedMessage)
      messages.push_back({message, lParam});
    if (message == CFullScreenTool::kTocChosenMessage) messages.push_back({message, LPARAM(wParam)});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The thread's windows, top-level and child (the USER objects a bar makes).
int ThreadWindowCount() {
  // The outer callback counts each top-level window, the inner one its descendants at every depth;
  // both add to this one counter through the data pointer. Returning TRUE keeps an enumeration
  // going, and FALSE would cut the count short.
  int count = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM data) -> BOOL {
        int* n = reinterpret_cast<int*>(data);
        ++*n;
        ::EnumChildWindows(
            w,
            [](HWND, LPARAM inner) -> BOOL {
              ++*reinterpret_cast<int*>(inner);
              return TRUE;
            },
            data);
        return TRUE;
      },
      LPARAM(&count));
  return count;
}

// Turns the layout tables' rectangle type into a RECT, so that expected and actual places can go
// through EqualRect.
RECT Rect(const kv::reader::SkinRect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

// The child's place in the parent's client coordinates. A null source window means screen
// coordinates, and the 2 maps the RECT as its two corner points.
RECT ChildRect(CWnd& parent, HWND child) {
  RECT r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// RDW_UPDATENOW paints before the call returns, and the 200 ms of pumping give the screen time to
// follow. A capture that fails only leaves the picture out; it does not fail the test.
void Shoot(HWND window, const wchar_t* name) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(200);
  kvgui::Image image;
  if (kvgui::Capture(window, true, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name + L".png");
}

// A top bar over the host, placed along its top edge as the frame does.
struct TopBar {
  // The mode is set before CreateBar so that the bar is made for it. The bar is placed in screen
  // coordinates, hence ClientToScreen. A bar without a background picture has no height of its own
  // and gets 74 pixels. A failed creation is left in ok for the test to assert.
  explicit TopBar(Host& host, int mode = 1) : bar(&host, L"", 2) {
    bar.readerMode = mode;
    ok = bar.CreateBar(&host);
    if (ok) {
      RECT c;
      host.GetClientRect(&c);
      POINT origin = {0, 0};
      host.ClientToScreen(&origin);
      bar.SetWindowPos(nullptr, origin.x, origin.y, c.right, bar.m_bitmapHeight ? bar.m_bitmapHeight : 74,
                       SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
      Pump(30);
    }
  }
  // Several tests destroy the host while this object still lives, so the bar's window may be gone
  // by now; a bar that was never made has none either.
  ~TopBar() {
    if (bar.m_hWnd) bar.DestroyWindow();
  }
  CFullScreenTool bar;
  BOOL ok = FALSE;
};

struct BottomBar {
  // Mode and page count go in before CreateBar, which makes the bar from them. Placing is a method
  // of its own here because the tests repeat it after each change of the host's width.
  explicit BottomBar(Host& host, int mode = 1, int pages = 240) : bar(&host, L"", 4) {
    bar.readerMode = mode;
    bar.pageCount = pages;
    ok = bar.CreateBar(&host);
    if (ok) Place(host);
  }
  void Place(Host& host) {
    RECT c;
    host.GetClientRect(&c);
    // The bar ends at the client area's bottom edge: in a client 700 high, a 29-pixel bar starts
    // at 671. The height is read before the move, so when the new width changes the class, and
    // with it the picture, a second Place is needed to take the new height.
    POINT origin = {0, c.bottom - std::max(bar.m_bitmapHeight, 29)};
    host.ClientToScreen(&origin);
    bar.SetWindowPos(nullptr, origin.x, origin.y, c.right, std::max(bar.m_bitmapHeight, 29),
                     SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Pump(30);
  }
  ~BottomBar() {
    if (bar.m_hWnd) bar.DestroyWindow();
  }
  CFullScreenBottomTool bar;
  BOOL ok = FALSE;
};

// Sets the global course kind for a scope and puts the old one back even when an ASSERT leaves the
// test early. It must be declared before the bar, because the bar reads the kind while it is being
// made, and so it also outlives the bar.
struct CourseKind {
  explicit CourseKind(int kind) : saved(gReaderApp.courseKind) { gReaderApp.courseKind = kind; }
  ~CourseKind() { gReaderApp.courseKind = saved; }
  int saved;
};

TEST(ReaderTopBar, WidthClassesPicturesAndRowsReadThroughTheMap) {
  Host host;
  ASSERT_TRUE(host.Make(1216, 700));
  {
    TopBar top(host);
    ASSERT_TRUE(top.ok);
    // 1216 is the narrowest width of the wide class; the 1215 further down is the widest of the
    // small one. Together they pin the boundary from both sides.
    EXPECT_EQ(top.bar.WidthClass(), int(kv::reader::BarWidthClass::kWide));
    EXPECT_EQ(top.bar.m_bitmapWidth, 1216);  // the wide main menu's picture
    EXPECT_NE(top.bar.Map()->Picture(1), nullptr);
    const auto row = kv::reader::TopMenuButtons(kv::reader::BarWidthClass::kWide, 0);
    ASSERT_EQ(top.bar.Map()->Count(), int(row.size()));
    for (int i = 0; i < top.bar.Map()->Count(); ++i) {
      CImageCommandButton* b = top.bar.Map()->Button(i);
      EXPECT_EQ(int(b->m_commandId), row[size_t(i)].commandId);
      EXPECT_TRUE(SameRect(b->m_rect, Rect(row[size_t(i)].rect))) << i;
      // Each button reports to the host and not to the bar, so clicks end up in the host's record.
      EXPECT_EQ(b->m_notifyOwner, &host);
    }
    Shoot(top.bar.m_hWnd, L"reader-top-bar-wide");
    // Slid in as the frame does it: hidden and placed without redrawing, animated in with
    // activation, then the frame takes the activation back. The bar stays on top, drawn.
    top.bar.SetWindowPos(nullptr, 0, 0, 1216, top.bar.m_bitmapHeight,
                         SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOMOVE);
    ::AnimateWindow(top.bar.m_hWnd, 300, AW_SLIDE | AW_ACTIVATE | AW_VER_POSITIVE);
    ::SetForegroundWindow(host.m_hWnd);
    Pump(200);
    Shoot(top.bar.m_hWnd, L"reader-top-bar-slid-in");

    // Within the class nothing is rebuilt; the offsets follow the width.
    const int builds = top.bar.BuildCount();
    host.SetClientWidth(1300);
    // The layout call comes after the host's resize, since it judges the class by the host's
    // width, while the button offsets follow the bar's own width and are checked only after the
    // bar is resized too.
    top.bar.SetLayoutButtons(1, 1);
    top.bar.SetWindowPos(nullptr, 0, 0, 1300, top.bar.m_bitmapHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
    EXPECT_EQ(top.bar.BuildCount(), builds);
    // The 1216-pixel picture is centred in the bar, so at 1300 the buttons move right by (1300 -
    // 1216) / 2 = 42. m_rect keeps the place in the picture, and MovedRect adds the shift.
    EXPECT_EQ(top.bar.Map()->Button(0)->MovedRect().left, row[0].rect.left + (1300 - 1216) / 2);

    // 1215 pixels: the small class, rebuilt once.
    host.SetClientWidth(1215);
    top.bar.SetLayoutButtons(1, 1);
    EXPECT_EQ(top.bar.BuildCount(), builds + 1);
    EXPECT_EQ(top.bar.WidthClass(), int(kv::reader::BarWidthClass::kSmall));
    EXPECT_EQ(top.bar.m_bitmapWidth, 860);
    const auto small = kv::reader::TopMenuButtons(kv::reader::BarWidthClass::kSmall, 0);
    ASSERT_EQ(top.bar.Map()->Count(), int(small.size()));
    // The count was just compared with the table, so index 12 against the table's last entry also
    // pins the small row at thirteen buttons.
    EXPECT_TRUE(SameRect(top.bar.Map()->Button(12)->m_rect, Rect(small.back().rect)));
    top.bar.SetWindowPos(nullptr, 0, 0, 1215, top.bar.m_bitmapHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Shoot(top.bar.m_hWnd, L"reader-top-bar-small");
  }
  {
    // Course kind 11's row, and kind 13: no pictures and no buttons.
    host.SetClientWidth(1240);
    CourseKind kind(11);
    TopBar top(host);
    ASSERT_TRUE(top.ok);
    EXPECT_EQ(top.bar.Map()->Count(), 14);
    EXPECT_EQ(top.bar.Map()->Button(13)->m_commandId, 920u);
    Shoot(top.bar.m_hWnd, L"reader-top-bar-kind11");
  }
  {
    CourseKind kind(13);
    TopBar top(host);
    ASSERT_TRUE(top.ok);
    EXPECT_EQ(top.bar.Map()->Count(), 0);
    // With neither picture nor buttons the bar is still created; TopBar then gives it the fallback
    // height.
    EXPECT_EQ(top.bar.BackgroundBitmap(), nullptr);
  }
  host.DestroyWindow();
}

TEST(ReaderTopBar, AClickPostsTheCommandAndOnlyTheFirstCloseAsksTheFrame) {
  Host host;
  ASSERT_TRUE(host.Make(1280, 700));
  TopBar top(host);
  ASSERT_TRUE(top.ok);
  CImageCommandButton* single = top.bar.Map()->FindButton(WM_COMMAND, 902);
  ASSERT_NE(single, nullptr);
  // The moved rectangle is needed here: at 1280 pixels the picture sits 32 pixels in, (1280 -
  // 1216) / 2, and the mouse messages carry bar coordinates.
  const RECT r = single->MovedRect();
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  top.bar.SendMessage(WM_MOUSEMOVE, 0, at);
  top.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  top.bar.SendMessage(WM_LBUTTONUP, 0, at);
  Pump(20);
  EXPECT_EQ(host.Count(902), 1);

  // Escape and Enter do nothing before the first close request; that one asks the frame.
  MSG key = {top.bar.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
  // TRUE means the bar has swallowed the key, so a message loop would not dispatch it and the
  // dialog's usual closing on Escape never starts.
  EXPECT_TRUE(top.bar.PreTranslateMessage(&key));
  Pump(10);
  EXPECT_TRUE(::IsWindow(top.bar.m_hWnd));
  EXPECT_FALSE(top.bar.IsClosing());
  top.bar.SendMessage(WM_CLOSE);
  Pump(10);
  // The close request turns into command 32910 to the host. The bar marks itself as closing but
  // keeps its window: taking it down is left to the frame.
  EXPECT_EQ(host.Count(32910), 1);
  EXPECT_TRUE(top.bar.IsClosing());
  EXPECT_TRUE(::IsWindow(top.bar.m_hWnd));
  host.DestroyWindow();
}

class MessageParts : public ReaderFrameParts {
public:
  // Notes the text and answers at once. A real message box would run its own loop and hold the
  // test until somebody pressed a button.
  int Message(CWnd*, const CString& text, const CString&) override {
    shown.push_back(static_cast<LPCWSTR>(text));
    return IDOK;
  }
  std::vector<std::wstring> shown;
};

TEST(ReaderTopBar, TheClipReadersCourseCombos) {
  Host host;
  ASSERT_TRUE(host.Make(1260, 700));
  CourseKind kind(1);
  const std::vector<kv::reader::Course> saved = gReaderApp.courses;
  gReaderApp.courses.assign(3, {});
  gReaderApp.courses[0].title = L"Grammar";
  // The third field hides a unit and the fourth lists its sections. Unit 2 is hidden between two
  // visible ones so that a unit's row in the combo and its index in the course differ.
  gReaderApp.courses[0].units = {
      {L"Unit 1", L"g/u1.pdf", false, {{L"1.1", L"g/u1s1.pdf"}, {L"1.2", L"g/u1s2.pdf"}}},
      {L"Unit 2", L"g/u2.pdf", true, {}},
      {L"Unit 3", L"g/u3.pdf", false, {}}};
  gReaderApp.courses[1].title = L"Sample";  // no visible unit
  gReaderApp.courses[1].units = {{L"Hidden", L"s/h.pdf", true, {}}};
  gReaderApp.courses[2].title = L"";  // an empty title
  MessageParts parts;
  // The pointer goes to a local object, so it is taken back before the test ends. The inner scope
  // makes sure the bar is gone by then.
  SetReaderFrameParts(&parts);
  {
    TopBar top(host, 3);
    ASSERT_TRUE(top.ok);
    HWND course = ::GetDlgItem(top.bar.m_hWnd, 6095), unit = ::GetDlgItem(top.bar.m_hWnd, 6096),
         section = ::GetDlgItem(top.bar.m_hWnd, 6097);
    // Three combos about the centre for course kind 1 (the frame lays the bar out on each resize).
    top.bar.SetLayoutButtons(1, 1);
    RECT c;
    top.bar.GetClientRect(&c);
    const auto layout = kv::reader::TocComboLayoutFor(c.right, 1);
    EXPECT_EQ(ChildRect(top.bar, course).left, layout.left[0]);
    EXPECT_EQ(ChildRect(top.bar, section).left, layout.left[2]);
    EXPECT_TRUE(::IsWindowVisible(section));

    // The entry is found by its file name without folder and extension: u1s2 matches g/u1s2.pdf,
    // which is course 0, unit 0, section 1.
    top.bar.SelectTocEntry(L"u1s2");
    EXPECT_EQ(gReaderApp.tocChoice, (kv::reader::TocChoice{0, 0, 1}));
    EXPECT_EQ(::SendMessageW(course, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(unit, CB_GETCOUNT, 0, 0), 2);  // the hidden unit is not listed
    EXPECT_EQ(::SendMessageW(section, CB_GETCURSEL, 0, 0), 1);
    Shoot(top.bar.m_hWnd, L"reader-top-bar-clip-combos");

    // Choosing the unit posts 1153 with 2; a course without visible units shows the notice.
    host.messages.clear();
    ::SendMessageW(unit, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the test delivers the notification itself. Row 1 of
    // the combo is Unit 3, because the hidden Unit 2 has no row, and the choice must therefore be
    // stored as course index 2.
    top.bar.SendMessage(WM_COMMAND, MAKEWPARAM(6096, CBN_SELCHANGE), LPARAM(unit));
    EXPECT_EQ(gReaderApp.tocChoice.unit, 2);
    ::SendMessageW(course, CB_SETCURSEL, 1, 0);
    top.bar.SendMessage(WM_COMMAND, MAKEWPARAM(6095, CBN_SELCHANGE), LPARAM(course));
    Pump(10);
    ASSERT_EQ(parts.shown.size(), 1u);
    EXPECT_EQ(parts.shown[0], L"견본 단원이 아닙니다.");
    EXPECT_EQ(::SendMessageW(unit, CB_GETCOUNT, 0, 0), 0);
    // The course choice is still posted to the host although the notice was shown and the unit
    // combo was emptied. The values noted are wParam: 2 from the unit's choice, then 1 from the
    // course's.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].second, 2);
    EXPECT_EQ(host.messages[1].second, 1);
  }
  SetReaderFrameParts(nullptr);
  gReaderApp.courses = saved;
  // The choice is global and indexes the course list, so it is cleared together with putting the
  // old list back; kept, it would point into courses that are no longer there.
  gReaderApp.tocChoice = {};
  host.DestroyWindow();
}

TEST(ReaderBottomBar, ButtonsSlidersAndFontsOfBothClasses) {
  Host host;
  ASSERT_TRUE(host.Make(1216, 700));
  BottomBar bottom(host);
  ASSERT_TRUE(bottom.ok);
  CFullScreenBottomTool& bar = bottom.bar;
  EXPECT_EQ(bar.WidthClass(), int(kv::reader::BarWidthClass::kWide));
  // The background is centred, and the child windows lie at their place in the picture plus this
  // margin. The map's m_rect values carry no margin, which is why the button rows compare with the
  // tables directly.
  const int margin = (1216 - bar.m_bitmapWidth) / 2;
  const auto wide = kv::reader::BottomButtons(kv::reader::BarWidthClass::kWide);
  ASSERT_EQ(bar.Map()->Count(), int(wide.size()));
  for (int i = 0; i < bar.Map()->Count(); ++i)
    EXPECT_TRUE(SameRect(bar.Map()->Button(i)->m_rect, Rect(wide[size_t(i)].rect)))
        << wide[size_t(i)].commandId;
  // From 1216 pixels on the page slider is 400 wide.
  EXPECT_TRUE(SameRect(ChildRect(bar, bar.PageSlider()), RECT{margin + 204, 17, margin + 604, 42}));
  EXPECT_TRUE(SameRect(ChildRect(bar, bar.ZoomSlider()), RECT{margin + 946, 16, margin + 1022, 41}));
  // The page edit lies over the page button, shrunk at its top and right.
  const RECT pageButton = bar.Map()->FindButton(WM_COMMAND, 1099)->MovedRect();
  EXPECT_TRUE(SameRect(ChildRect(bar, bar.m_pageEdit.m_hWnd),
                       RECT{pageButton.left, pageButton.top + 8, pageButton.right - 8, pageButton.bottom}));
  bar.SetPageNumber(12, 240);
  bar.SetZoomText(L"100 %");
  Shoot(bar.m_hWnd, L"reader-bottom-bar-wide");

  // 1100 falls in the small class. The first Place below brings the change of class but still with
  // the wide picture's height; the second takes the height of the picture loaded by then.
  host.SetClientWidth(1100);
  bottom.Place(host);
  bottom.Place(host);  // at the small picture's height
  EXPECT_EQ(bar.WidthClass(), int(kv::reader::BarWidthClass::kSmall));
  const int smallMargin = (1100 - bar.m_bitmapWidth) / 2;
  // Both sliders shrink with the class: the page slider from 400 to 160 pixels and the zoom slider
  // from 76 to 60.
  EXPECT_TRUE(SameRect(ChildRect(bar, bar.PageSlider()), RECT{smallMargin + 162, 11, smallMargin + 322, 32}));
  EXPECT_TRUE(SameRect(ChildRect(bar, bar.ZoomSlider()), RECT{smallMargin + 577, 13, smallMargin + 637, 34}));
  EXPECT_TRUE(SameRect(bar.Map()->FindButton(WM_COMMAND, 1207)->m_rect, RECT{736, 11, 758, 31}));
  Shoot(bar.m_hWnd, L"reader-bottom-bar-small");
  host.DestroyWindow();
}

TEST(ReaderBottomBar, TheLockSwapsPicturesWithoutRebuilding) {
  Host host;
  ASSERT_TRUE(host.Make(1240, 700));
  BottomBar bottom(host);
  ASSERT_TRUE(bottom.ok);
  CFullScreenBottomTool& bar = bottom.bar;
  const int builds = bar.BuildCount();
  Shoot(bar.m_hWnd, L"reader-bottom-bar-unlocked");
  // The button's address and the build count are kept to show that locking leaves the objects
  // alone: the same button must still be there afterwards, only with another hover picture.
  CImageCommandButton* first = bar.Map()->Button(0);
  const HBITMAP unlockedHover = bar.Map()->Picture(1);
  bar.SetRangeOption(0);
  EXPECT_EQ(bar.BuildCount(), builds);
  EXPECT_EQ(bar.Map()->Button(0), first);
  EXPECT_NE(bar.Map()->Picture(1), unlockedHover);
  EXPECT_EQ(first->m_hoverStrip, bar.Map()->Picture(1));  // handed to the buttons there are
  Shoot(bar.m_hWnd, L"reader-bottom-bar-locked");

  // Toggling the lock and crossing the class boundary leave no GDI object behind.
  bar.SetRangeOption(1);
  // Both classes are gone through once before counting, so that anything made on first use exists
  // already and does not look like a leak. The bar is left unlocked and wide, the state the loop
  // is brought back to before the second count.
  host.SetClientWidth(1215);
  bottom.Place(host);
  host.SetClientWidth(1216);
  bottom.Place(host);
  Pump(20);
  const unsigned long before = GdiObjectCount();
  const int windows = ThreadWindowCount();
  for (int i = 0; i < 100; ++i) {
    bar.SetRangeOption(i % 2);
    // Even turns go to 1215 and locked, odd ones to 1216 and unlocked, so each turn crosses the
    // class boundary and swaps the lock pictures as well.
    host.SetClientWidth(i % 2 ? 1216 : 1215);
    bottom.Place(host);
  }
  bar.SetRangeOption(1);
  host.SetClientWidth(1216);
  // The loop places the bar once per change, with the height of the picture it had before. This
  // last Place gives it the current height before the objects are counted.
  bottom.Place(host);
  Pump(20);
  EXPECT_EQ(GdiObjectCount(), before);
  EXPECT_EQ(ThreadWindowCount(), windows);
  host.DestroyWindow();
}

TEST(ReaderBottomBar, LabelsEditsAndTheSearchPrompt) {
  Host host;
  ASSERT_TRUE(host.Make(1280, 700));
  BottomBar bottom(host);
  ASSERT_TRUE(bottom.ok);
  CFullScreenBottomTool& bar = bottom.bar;

  // A roman label on page 4: the edit shows it, a drag shows the position minus 4.
  bar.ShowPageDisplay(L"iv", 4, 240);
  EXPECT_EQ(std::wstring(bar.GetPageBoxText()), L"iv");
  EXPECT_EQ(bar.m_pageSlider.m_nDisplayOffset, -4);
  // Sent to the bar as a slider would send it: wParam names the slider and so decides which edit
  // is written, lParam is the position. Position 10 with the offset -4 reads 6, while the zoom
  // value only gets a percent sign.
  bar.SendMessage(CBitmapSlider::kDragMessage, CFullScreenBottomTool::kPageSliderId, 10);
  EXPECT_EQ(std::wstring(bar.GetPageBoxText()), L"6");
  bar.SendMessage(CBitmapSlider::kDragMessage, CFullScreenBottomTool::kZoomSliderId, 150);
  EXPECT_EQ(std::wstring(bar.GetZoomBoxText()), L"150 %");
  // A label of 10 KB is cut to what the edit holds.
  bar.SetPageBoxText(CString(std::wstring(10240, L'8').c_str()));
  EXPECT_EQ(size_t(bar.GetPageBoxText().GetLength()), kv::reader::kPageEditTextLimit);

  // The page edit's focus selection.
  bar.SetPageBoxText(L"12/240");
  bar.m_pageEdit.SetFocus();
  Pump(10);
  int start = -1, end = -1;
  bar.m_pageEdit.GetSel(start, end);
  // Only the digits before the slash are selected, characters 0 to 2 of 12/240, so that typing
  // replaces the page number and leaves the total. The -1 start values make a GetSel that reports
  // nothing fail here.
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);

  // Enter: the page edit posts 32801, the search edit sends 23341, the zoom edit 0x4C8.
  host.commands.clear();
  for (HWND edit : {bar.m_pageEdit.m_hWnd, bar.m_searchEdit.m_hWnd, bar.m_zoomEdit.m_hWnd}) {
    MSG key = {edit, WM_KEYDOWN, VK_RETURN, 0};
    // Does what a message loop does: the key is dispatched only if the bar did not take it in
    // PreTranslateMessage. Either way the edit's command must come out.
    if (!bar.PreTranslateMessage(&key)) ::DispatchMessageW(&key);
  }
  Pump(20);
  EXPECT_EQ(host.Count(32801), 1);
  EXPECT_EQ(host.Count(23341), 1);
  // Only the zoom edit's message lands in this list; the other two arrive as WM_COMMAND and are
  // counted above.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].first, 0x4C8u);

  // The prompt goes on focus and comes back on an empty field; a typed text stays.
  bar.SetEditButtonCaption(L"Search");
  bar.m_searchEdit.SetFocus();
  Pump(10);
  EXPECT_EQ(std::wstring(bar.GetSearchText()), L"");
  bar.m_pageEdit.SetFocus();
  Pump(10);
  EXPECT_EQ(std::wstring(bar.GetSearchText()), L"Search");
  // The trailing blank makes the text differ from the prompt by one character. A comparison that
  // trimmed its input would take it for the prompt and clear the field.
  bar.m_searchEdit.SetWindowText(L"Search ");
  bar.m_searchEdit.SetFocus();
  bar.m_pageEdit.SetFocus();
  Pump(10);
  EXPECT_EQ(std::wstring(bar.GetSearchText()), L"Search ");
  host.DestroyWindow();
}

TEST(ReaderBottomBar, TheClipReadersHandleByCourseKind) {
  Host host;
  ASSERT_TRUE(host.Make(1280, 700));
  CourseKind kind(11);
  BottomBar bottom(host, 3);
  ASSERT_TRUE(bottom.ok);
  CFullScreenBottomTool& bar = bottom.bar;
  // Reader mode 3 with course kind 11 puts seven buttons on the bar, the handle being the last.
  // The page slider and the search edit still exist as windows but stay hidden.
  ASSERT_EQ(bar.Map()->Count(), 7);
  const auto row = kv::reader::ClipHandleButtons(11, bar.m_bitmapWidth, 4);
  for (int i = 0; i < 7; ++i)
    EXPECT_TRUE(SameRect(bar.Map()->Button(i)->m_rect, Rect(row[size_t(i)].rect))) << i;
  const RECT handle = bar.Map()->Button(6)->m_rect;
  // Left plus right is twice the handle's centre, so it is compared with the full width and
  // nothing is halved. The 1 allows for odd sizes: a handle from 470 to 531 on a width of 1000
  // gives 1001.
  EXPECT_LE(std::abs(handle.left + handle.right - bar.m_bitmapWidth), 1);  // centred over the background
  EXPECT_FALSE(::IsWindowVisible(bar.PageSlider()));
  EXPECT_FALSE(::IsWindowVisible(bar.m_searchEdit.m_hWnd));
  // Sized to the picture itself so that the screenshot shows the background uncropped.
  bar.SetWindowPos(nullptr, 0, 0, bar.m_bitmapWidth, bar.m_bitmapHeight, SWP_NOMOVE | SWP_NOZORDER);
  Shoot(bar.m_hWnd, L"reader-bottom-bar-clip-kind11");
  host.DestroyWindow();
}

TEST(ReaderBarSkin, ValuesAreKeptInRangeAndADockedBarTakesItsTransparency) {
  // Declared first because the test changes gSkinFolder: its destructor restores the skin globals
  // after everything that used the test folder.
  skintest::SkinGlobalsKept kept;
  skintest::Folder skin;
  gSkinFolder = skin.path.c_str();
  skintest::WriteBytes(skin / L"Bars.skn",
                       "[Buttons]\r\nAnchorX=99999\r\nAnchorY=-7\r\nAlign=3\r\n"
                       "[View]\r\nDocked=0\r\nTransparency=60\r\nTransparentColor=300,-4,16\r\n");
  const ReaderBarSkin docked = ReadReaderBarSkin(L"Bars.skn", 2, 0);
  // The file says Align=3 and Docked=0 and the caller passes 2, yet the alignment comes out as 0.
  // In the colour, 300 is held to 255 and -4 to 0, while 16 passes unchanged; the colour key is in
  // use because the file names a colour.
  EXPECT_EQ(docked.alignment, 0);
  EXPECT_EQ(docked.transparency, 60);
  EXPECT_EQ(docked.color, RGB(255, 0, 16));
  EXPECT_TRUE(docked.useColorKey);
  EXPECT_EQ(docked.cropMode, 3);
  // Without a file: the caller's alignment and the defaults.
  const ReaderBarSkin none = ReadReaderBarSkin(L"missing.skn", 2, 0);
  // With no file to read, the caller's 2 stays the alignment, transparency is the full 100 and no
  // colour key applies.
  EXPECT_EQ(none.alignment, 2);
  EXPECT_EQ(none.transparency, 100);
  EXPECT_FALSE(none.useColorKey);

  // The bar clamps the split points into its picture.
  Host host;
  ASSERT_TRUE(host.Make(1240, 700));
  CFullScreenBottomTool bar(&host, L"Bars.skn", 4);
  bar.readerMode = 1;
  ASSERT_TRUE(bar.CreateBar(&host));
  EXPECT_EQ(bar.skinAlignment, 0);
  bar.SetWindowPos(nullptr, 0, 0, 1240, bar.m_bitmapHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Both split points end on the picture's last pixel: AnchorX=99999 on the last column, and
  // AnchorY=-7 on the last row, not on row 0. The crop mode the bar ends with is 1, not the 3 read
  // from the file.
  EXPECT_EQ(bar.m_splitX, bar.m_bitmapWidth - 1);
  EXPECT_EQ(bar.m_splitY, bar.m_bitmapHeight - 1);
  EXPECT_EQ(bar.m_cropMode, 1);
  bar.DestroyWindow();
  host.DestroyWindow();
}

TEST(ReaderBottomBar, PageCountsOfNothingAndAMillion) {
  Host host;
  ASSERT_TRUE(host.Make(1240, 700));
  for (int pages : {0, 1000000}) {
    BottomBar bottom(host, 1, pages);
    ASSERT_TRUE(bottom.ok);
    CFullScreenBottomTool& bar = bottom.bar;
    bar.SetPageCount(pages);
    // Page 500000 lies inside the range of a million and far outside that of an empty book.
    // Position 1 is the lowest allowed in both, so a document without pages still has one
    // position.
    bar.SetPageNumber(500000, pages);
    bar.m_pageSlider.UpdateWindow();
    EXPECT_GE(bar.m_pageSlider.GetPos(), 1);
    // End, a press, a drag and a release run through the arithmetic between pixels and positions
    // at both extremes: a range with no length and one with thousands of positions to a pixel.
    bar.m_pageSlider.SendMessage(WM_KEYDOWN, VK_END);
    bar.m_pageSlider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
    bar.m_pageSlider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 10));
    bar.m_pageSlider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 10));
    Pump(10);
    EXPECT_GE(bar.m_pageSlider.GetPos(), 1) << pages;
    // For 0 pages the upper limit is max(0, 1) = 1, which together with the check above leaves
    // position 1 as the only answer.
    EXPECT_LE(bar.m_pageSlider.GetPos(), std::max(pages, 1)) << pages;
    // Labels that are empty or no number.
    bar.ShowPageDisplay(L"", 3, pages);
    bar.ShowPageDisplay(L"xiv", 3, pages);
    // The offset comes from the page number and not from the label: page 3 gives -3 for xiv just
    // as page 4 gave -4 for iv.
    EXPECT_EQ(bar.m_pageSlider.m_nDisplayOffset, -3);
  }
  host.DestroyWindow();
}

TEST(ReaderBitmapSlider, MissingPicturesLeaveTheirPartsUnset) {
  Host host;
  ASSERT_TRUE(host.Make(600, 200));
  CBitmapSlider slider;
  ASSERT_TRUE(slider.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 310, 35),
                              &host, 592));
  const CString folder = GetResourcesFolder();
  EXPECT_FALSE(slider.SetBitmapChannel(L"Z:\\nowhere\\track.bmp", nullptr));
  EXPECT_FALSE(slider.m_bChannelSet);
  // An active picture that fails releases the normal one again.
  EXPECT_FALSE(slider.SetBitmapChannel(folder + L"Main\\bar_progress_off.bmp", L"Z:\\nowhere\\on.bmp"));
  EXPECT_FALSE(slider.m_bChannelSet);
  EXPECT_EQ(slider.m_channel, nullptr);
  // The double negative demands a result other than FALSE: an empty path is a valid wish for no
  // thumb, while m_bThumbSet stays unset.
  EXPECT_FALSE(slider.SetBitmapThumb(L"", nullptr) == FALSE);  // no path: no thumb, TRUE
  EXPECT_FALSE(slider.m_bThumbSet);
  // A slider with neither track nor thumb must still paint and take a press, although the pictures
  // that normally give its measures are absent. The range is set so that the press has positions
  // to work out.
  slider.m_nMin = 1;
  slider.m_nMax = 240;
  slider.SetPos(120);
  slider.UpdateWindow();
  slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 10));
  slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
  Pump(10);
  // Thumb pictures after the track: the track stays.
  EXPECT_TRUE(
      slider.SetBitmapChannel(folder + L"Main\\bar_progress_off.bmp", folder + L"Main\\bar_progress_on.bmp"));
  EXPECT_TRUE(slider.SetBitmapThumb(folder + L"Main\\btn_progress.bmp", nullptr));
  EXPECT_TRUE(slider.m_bChannelSet);
  EXPECT_NE(slider.m_channel, nullptr);
  slider.DestroyWindow();
  host.DestroyWindow();
}

// A slider on the host with the bars' pictures.
struct Slider {
  Slider(Host& host, int width, int minimum, int maximum) {
    // SS_NOTIFY makes the static control take mouse hits itself; without it a real pointer's
    // messages would go through to the parent.
    ok = slider.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(40, 40, 40 + width, 65),
                         &host, 592);
    const CString folder = GetResourcesFolder();
    slider.SetBitmapChannel(folder + L"Main\\bar_progress_off.bmp", folder + L"Main\\bar_progress_on.bmp");
    slider.SetBitmapThumb(folder + L"Main\\btn_progress.bmp", nullptr);
    slider.SetMargin();
    slider.m_nMin = minimum;
    slider.m_nMax = maximum;
  }
  ~Slider() {
    if (slider.m_hWnd) slider.DestroyWindow();
  }
  CBitmapSlider slider;
  BOOL ok = FALSE;
};

TEST(ReaderBitmapSlider, EndsPressDragKeysAndTab) {
  Host host;
  ASSERT_TRUE(host.Make(600, 200));
  Slider s(host, 300, 1, 240);
  ASSERT_TRUE(s.ok);
  CBitmapSlider& slider = s.slider;
  ASSERT_TRUE(slider.m_bThumbSet);
  slider.SetPos(240);
  slider.UpdateWindow();
  // At the maximum the thumb's right edge stays 2 pixels short of the channel's end, and at the
  // minimum its left edge starts at 2. For a channel of 300 and a thumb of 12 that means x from 2
  // to 286.
  EXPECT_EQ(slider.ThumbOrigin().x, slider.m_nChannelWidth - 2 - slider.m_nThumbWidth);
  slider.SetPos(1);
  slider.UpdateWindow();
  EXPECT_EQ(slider.ThumbOrigin().x, 2);
  Shoot(host.m_hWnd, L"reader-slider-at-1");

  // A press far from the thumb: the thumb jumps under the pointer, one 10449, then 10450.
  host.messages.clear();
  slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 12));
  Pump(10);
  // The 239 steps share fewer than 300 pixels, so a step is a little over one pixel and the
  // nearest position may lie up to one pixel beside the pointer.
  EXPECT_LE(std::abs(slider.Pixel(slider.GetPos()) - 150), 1);  // the nearest position's pixel
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].first, UINT(CBitmapSlider::kDragMessage));
  EXPECT_EQ(host.messages[0].second, slider.GetPos());
  slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 12));
  Pump(10);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].first, UINT(CBitmapSlider::kChangedMessage));

  // Home and End post the limits; Page Up at the minimum posts it again.
  host.messages.clear();
  // The second Home brings the slider back to the minimum, so Page Up has nowhere to go. Four
  // messages are expected all the same: a key is reported even when the position does not change.
  for (WPARAM key : {WPARAM(VK_HOME), WPARAM(VK_END), WPARAM(VK_HOME), WPARAM(VK_PRIOR)})
    slider.SendMessage(WM_KEYDOWN, key, 0);
  Pump(10);
  ASSERT_EQ(host.messages.size(), 4u);
  EXPECT_EQ(host.messages[0].second, 1);
  EXPECT_EQ(host.messages[1].second, 240);
  EXPECT_EQ(host.messages[3].second, 1);

  // While Tab is down the dialog moves the focus.
  EXPECT_EQ(slider.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTALLKEYS));
  BYTE keys[256];
  ::GetKeyboardState(keys);
  // The high bit, 0x80, marks a key as held in the thread's keyboard table. It is cleared again
  // below, because the table outlives this test and later ones would find Tab still down.
  keys[VK_TAB] = 0x80;
  ::SetKeyboardState(keys);
  EXPECT_NE(slider.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTALLKEYS));
  keys[VK_TAB] = 0;
  ::SetKeyboardState(keys);
  host.DestroyWindow();
}

TEST(ReaderBitmapSlider, TheValueTipAndTheScaledZoomRange) {
  Host host;
  ASSERT_TRUE(host.Make(600, 200));
  Slider s(host, 300, 1, 240);
  ASSERT_TRUE(s.ok);
  auto* tip = new CSliderTooltip(&host);
  // The tip deletes itself with its window, hence the bare new and no delete. The slider holds
  // only a plain pointer to it, which is cleared after DestroyWindow below so that the slider
  // never reaches a deleted tip.
  tip->m_autoDelete = TRUE;
  ASSERT_TRUE(tip->Create(CSliderTooltip::kTemplateId, &host));
  s.slider.m_pTooltip = tip;
  s.slider.SetPos(12);
  s.slider.UpdateWindow();
  const POINT thumb = s.slider.ThumbOrigin();
  // The pointer is put 2 pixels inside the thumb's left edge, since the tip belongs to the thumb
  // and not to the whole track.
  s.slider.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(thumb.x + 2, thumb.y + 5));
  // The tip shows from the slider's queue: on a loaded machine that takes more than a moment.
  for (int i = 0; i < 200 && !tip->IsWindowVisible(); ++i) Pump(10);
  EXPECT_EQ(std::wstring(tip->m_first), L"12 / ");
  EXPECT_EQ(std::wstring(tip->m_second), L"240  ");
  EXPECT_TRUE(tip->IsWindowVisible());
  // Its bottom centre sits on the thumb's centre at the slider's top edge.
  RECT tipRect, sliderRect;
  tip->GetWindowRect(&tipRect);
  s.slider.GetWindowRect(&sliderRect);
  EXPECT_EQ(tipRect.bottom, sliderRect.top);
  EXPECT_LE(
      std::abs((tipRect.left + tipRect.right) / 2 - (sliderRect.left + thumb.x + s.slider.m_nThumbWidth / 2)),
      1);
  tip->RedrawWindow();
  Pump(20);
  Shoot(tip->m_hWnd, L"reader-slider-tip");
  // 100 pixels further on, the pointer is off the thumb. The tip must be hidden when the call
  // returns, so nothing is pumped before the check.
  s.slider.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(thumb.x + 100, thumb.y + 5));
  EXPECT_FALSE(tip->IsWindowVisible());
  tip->DestroyWindow();
  s.slider.m_pTooltip = nullptr;

  Slider zoom(host, 76, 1, 400);
  // Set before Geometry is asked, as the scale belongs to the slider's measures. On a scaled range
  // of 1 to 400, 100 % sits in the middle of the drag path; on a linear one it would be at 99/399,
  // about a quarter.
  zoom.slider.m_bScaled = TRUE;
  const kv::reader::SliderGeometry g = zoom.slider.Geometry();
  EXPECT_LE(
      std::abs(zoom.slider.Pixel(100) - (kv::reader::SliderDragLow(g) + kv::reader::SliderDragHigh(g)) / 2),
      1);
  host.DestroyWindow();
}

// A 24-bit picture file: an orange disc on the icon window's colour key.
std::string IconBmp(int side) {
  // Bitmap rows are padded to a multiple of 4 bytes: a side of 10 needs 30 bytes and takes 32, a
  // side of 96 needs 288 and takes just that.
  const int row = (side * 3 + 3) & ~3;
  // 54 bytes are the 14 of the file header and the 40 of the info header. Everything starts as
  // zero, so fields not written below, such as the compression, keep the value for a plain
  // picture.
  std::string bytes(54 + size_t(row) * side, '\0');
  // Writes the number byte by byte with the lowest first, as the format asks, so no alignment of
  // the buffer matters.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, uint32_t(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(side));
  put32(22, uint32_t(side));
  bytes[26] = 1;
  bytes[28] = 24;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int dx = x - side / 2, dy = y - side / 2;
      // The squared radius is a fifth of the squared side: for 96 that is 1843, a radius of nearly
      // 43 pixels, so the disc stays inside the 48 to each edge.
      const bool in = dx * dx + dy * dy < side * side / 5;
      char* p = &bytes[54 + size_t(y) * row + size_t(x) * 3];
      // The bytes go blue, green, red: 40, 140, 240 is the orange, and 240 three times is the
      // colour key around it.
      p[0] = char(in ? 40 : 240);
      p[1] = char(in ? 140 : 240);
      p[2] = char(in ? 240 : 240);
    }
  return bytes;
}

// Plays the reader's side for one icon: it holds a single record, counts the calls and gives
// answers the test sets beforehand. Icons keep a pointer to it, so it must outlive them.
class IconHost : public CPageIconHost {
public:
  Record record;
  bool removed = false;
  int refreshes = 0, opened = 0;
  int answer = IDNO;
  int questions = 0;
  CString question;
  kv::reader::IconPlaceInput geometry;
  // After a removal the answer is null, as for an icon whose record is gone; which icon asks makes
  // no difference here.
  Record* FindIconRecord(CSkinDlgEx*) override { return removed ? nullptr : &record; }
  void RemoveIconRecord(CSkinDlgEx*) override { removed = true; }
  void RefreshIconLists() override { ++refreshes; }
  bool IconPageGeometry(kv::reader::IconPlaceInput& in) override {
    in = geometry;
    return true;
  }
  int SyncCurrentPageToView(const RECT&) override { return 7; }
  void OpenIconTarget(const Record&) override { ++opened; }
  // Answers at once with what the test put in answer, No by default, and keeps the question's
  // text; no box opens that would hold the test.
  int AskDelete(CWnd*, const CString& text) override {
    ++questions;
    question = text;
    return answer;
  }
};

// Sets the global zoom, in percent, for a scope and restores it at the end, also when an ASSERT
// leaves early. Tests may change gIconZoom freely in between.
struct IconZoom {
  explicit IconZoom(int zoom) : saved(gIconZoom) { gIconZoom = zoom; }
  ~IconZoom() { gIconZoom = saved; }
  int saved;
};

CSkinDlgEx* MakeIcon(Host& host, IconHost& records, const std::wstring& picture, int x, int y) {
  auto* icon = new CSkinDlgEx(L"A page about volcanoes", picture.c_str(), x, y, &host);
  // The host is set before Create so that the icon already has its record's owner while its window
  // is made. Only a failed icon is deleted here; after a success the tests destroy the window and
  // leave the object alone.
  icon->m_pHost = &records;
  if (!icon->Create(&host)) {
    delete icon;
    return nullptr;
  }
  icon->ShowWindow(SW_SHOWNOACTIVATE);
  return icon;
}

SIZE WindowSize(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

TEST(ReaderPageIcon, SizeByZoomDragLimitsAndTheRecordFollowing) {
  TestTempDir dir;
  const std::string path = dir.write("icon.bmp", IconBmp(96));
  const std::wstring picture(path.begin(), path.end());
  Host host;
  ASSERT_TRUE(host.Make(800, 600));
  IconHost records;
  IconZoom zoom(200);
  CSkinDlgEx* icon = MakeIcon(host, records, picture, 100, 100);
  ASSERT_NE(icon, nullptr);
  const HWND window = icon->m_hWnd;
  // The size follows the zoom and not the 96-pixel picture: 24 pixels at 100 % make 48 at 200 and
  // 12 at 50.
  EXPECT_EQ(WindowSize(window).cx, 48);
  EXPECT_EQ(WindowSize(window).cy, 48);
  gIconZoom = 50;
  icon->UpdatePosition();
  EXPECT_EQ(WindowSize(window).cx, 12);
  // A zoom of 0 divides nothing: the icon keeps its size and its record its place.
  gIconZoom = 0;
  icon->UpdatePosition();
  EXPECT_EQ(WindowSize(window).cx, 12);
  records.record.x = 5;
  RECT moved = {300, 200, 312, 212};
  icon->SendMessage(WM_MOVING, WMSZ_BOTTOMRIGHT, LPARAM(&moved));
  EXPECT_EQ(records.record.x, 5);

  // Dragged past the right edge of the reader: kept 10 pixels inside.
  gIconZoom = 200;
  icon->UpdatePosition();
  RECT hostRect;
  host.GetWindowRect(&hostRect);
  RECT proposed = {hostRect.right - 20, hostRect.top + 100, hostRect.right + 28, hostRect.top + 148};
  icon->SendMessage(WM_MOVING, WMSZ_BOTTOMRIGHT, LPARAM(&proposed));
  // WM_MOVING lets the receiver edit the proposed rectangle in place. Its right edge was 28 pixels
  // outside and comes back to 10 inside; the left edge moves along, 10 + 48 = 58, so the icon is
  // shifted and not squeezed.
  EXPECT_EQ(proposed.right, hostRect.right - 10);
  EXPECT_EQ(proposed.left, hostRect.right - 58);

  // The record follows at 100 %, relative to the left page of a spread.
  records.geometry.clientLeft = 10;
  records.geometry.clientTop = 20;
  records.geometry.originX = 30;
  records.geometry.pageWidth = 600;
  records.geometry.pageHeight = 400;
  records.geometry.twoPages = true;
  RECT drag = {500, 300, 548, 348};
  icon->SendMessage(WM_MOVING, WMSZ_BOTTOMRIGHT, LPARAM(&drag));
  // The zero point is 10 + 30 + 300 = 340, the 600-pixel page width entering as half. 500 - 340 =
  // 160 pixels at 200 % are stored as 80. Downwards it is 200 + 20 = 220, and the 80 pixels from
  // there to 300 become 40.
  EXPECT_DOUBLE_EQ(records.record.x, (500 - (10 + 30 + 300)) * 100.0 / 200);
  EXPECT_DOUBLE_EQ(records.record.y, (300 - (200 + 20)) * 100.0 / 200);
  // 7 is the fixed answer of IconHost::SyncCurrentPageToView, which shows that the record takes
  // its page from there while it is dragged.
  EXPECT_EQ(records.record.page, 7);
  EXPECT_GT(records.refreshes, 0);

  // Escape and Enter close no icon window.
  for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
    MSG msg = {window, WM_KEYDOWN, key, 0};
    // FALSE means the key is not swallowed, so it is also dispatched to the window, which must
    // survive that as well.
    EXPECT_FALSE(icon->PreTranslateMessage(&msg));
    ::DispatchMessageW(&msg);
  }
  Pump(20);
  EXPECT_TRUE(::IsWindow(window));
  icon->DestroyWindow();
  EXPECT_FALSE(::IsWindow(window));
  host.DestroyWindow();
}

TEST(ReaderPageIcon, TheTipShowsWhileHoveredAndItsCloseAsksBeforeDeleting) {
  TestTempDir dir;
  const std::string path = dir.write("icon.bmp", IconBmp(96));
  const std::wstring picture(path.begin(), path.end());
  Host host;
  ASSERT_TRUE(host.Make(800, 600));
  IconHost records;
  IconZoom zoom(200);
  CSkinDlgEx* icon = MakeIcon(host, records, picture, 300, 300);
  ASSERT_NE(icon, nullptr);
  const HWND window = icon->m_hWnd;
  CSkinTooltip* tip = icon->m_pTooltip;
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->IsWindowVisible());
  // The hover message is sent by hand, so the test neither moves the real pointer nor waits for
  // the hover time.
  icon->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(tip->IsWindowVisible());
  // Its bottom centre above the icon's top centre.
  RECT tipRect;
  tip->GetWindowRect(&tipRect);
  // The icon's top is at 300 and the tip ends 4 pixels above it. At zoom 200 the icon is 48 wide,
  // which puts its centre at 300 + 24.
  EXPECT_EQ(tipRect.bottom, 300 - 4);
  EXPECT_LE(std::abs((tipRect.left + tipRect.right) / 2 - (300 + 24)), 1);
  {
    // The icon with its tip over the page, as the screen shows them.
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ::RedrawWindow(tip->m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(300);
    kvgui::Image image;
    const HWND desktop = ::GetDesktopWindow();
    RECT area = {tipRect.left - 20, tipRect.top - 10, tipRect.right + 20, 300 + 60};
    // Icon and tip are separate top-level windows, so the whole desktop is captured and the area
    // around both cut out. The copy does not clip, so that area has to lie inside the screen.
    if (kvgui::Capture(desktop, false, image)) {
      kvgui::Image part;
      part.width = area.right - area.left;
      part.height = area.bottom - area.top;
      part.pixels.resize(size_t(part.width) * part.height);
      for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
          part.pixels[size_t(y) * part.width + x] =
              image.pixels[size_t(y + area.top) * image.width + (x + area.left)];
      kvgui::SavePng(part, kvgui::ScreenshotFolder() + L"\\reader-page-icon-tip.png");
    }
  }
  // Leaving the icon hides the tip 200 ms later; the tip's own leave after 100 ms.
  icon->SendMessage(WM_MOUSELEAVE);
  // 60 ms is well short of the 200, so the tip must still be there; with the next 400 the delay is
  // long past. The waiting has to pump, because a timer's message is handed out only when the
  // queue is read.
  Pump(60);
  EXPECT_TRUE(tip->IsWindowVisible());
  Pump(400);
  EXPECT_FALSE(tip->IsWindowVisible());

  // No keeps the icon and hides the tip; Yes deletes record and window.
  tip->SendMessage(WM_TIMER, CSkinTooltip::kShowTimer);
  tip->SendMessage(WM_COMMAND, MAKEWPARAM(CSkinTooltip::kCloseId, BN_CLICKED),
                   LPARAM(tip->m_closeButton.m_hWnd));
  EXPECT_EQ(records.questions, 1);
  EXPECT_EQ(std::wstring(records.question), L"Are you sure you want to delete it?");
  EXPECT_FALSE(records.removed);
  Pump(300);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_FALSE(tip->IsWindowVisible());
  records.answer = IDYES;
  // Taken before the Yes, since tip and icon must not be touched once their windows are gone. The
  // checks afterwards use only saved handles, and IsWindow accepts a handle whose window no longer
  // exists.
  const HWND tipWindow = tip->m_hWnd;
  tip->SendMessage(WM_COMMAND, MAKEWPARAM(CSkinTooltip::kCloseId, BN_CLICKED),
                   LPARAM(tip->m_closeButton.m_hWnd));
  Pump(20);
  EXPECT_TRUE(records.removed);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_FALSE(::IsWindow(tipWindow));
  host.DestroyWindow();
}

}  // namespace readerbarstest

// The reader's ways around a book under Wine: the skinned scroll bar over a host that stands for
// the frame and the page window (it records the bar's messages), its pictures probed row by row,
// its presses, drags, page repeat and wheel; the chapter combos' painting; the quick bar's folding,
// drags, commands and shape. Screenshots in build/windows/screenshots.
#include <gtest/gtest.h>
#include <windows.h>
// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "platform/mfc/window/CWnd.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/RefCountLock.h"
#include "panels/CThumbnailListCtrlLibraryEx.h"
#include "platform/os/OsVersion.h"
#include "reader/CComboBoxDorvan.h"
#include "reader/CFloatingDlg.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenThumbnailDlg.h"
#include "reader/CFullScreenWnd.h"
#include "reader/CFullScreenScrollBar.h"
#include "reader/ReaderFrameParts.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/ViewerPreferences.h"
#include "shell/AppFolders.h"
#include "shell/AppGlobals.h"
#include "tests/support/GdiObjectCount.h"

namespace readernavtest {

// Empties the thread's message queue, and with a time given goes on doing so until `ms`
// milliseconds have passed, so that timers and posted messages are served. The do loop drains the
// queue at least once: Pump() handles what is waiting and returns without sleeping. The elapsed
// time is an unsigned difference, which stays right when the tick count wraps.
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

// A top-level window that records scroll and wheel messages.
class Host : public CWnd {
public:
  // A popup without border or caption, so client coordinates, window coordinates and captured
  // pixel positions agree, and tests can use one set of numbers. WS_CLIPCHILDREN keeps the host's
  // own painting off the child under test.
  BOOL Make(int width, int height, int x = 0, int y = 0) {
    return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), HBRUSH(COLOR_WINDOW + 1)),
                    L"Reader nav host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                    CRect(x, y, x + width, y + height), nullptr, 0);
  }
  // Message and full wParam in order of arrival; for scroll messages the low word is the scroll
  // code and the high word the position.
  std::vector<std::pair<UINT, WPARAM>> messages;
  int Count(UINT message) const {
    int n = 0;
    for (const auto& m : messages) n += m.first == message;
    return n;
  }

protected:
  // Records first and then passes the message on, so the default handling still happens. The entry
  // is there as soon as a SendMessage from the child returns, so the tests need no Pump before
  // they count.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL)
      messages.push_back({message, wParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Repaints the window with its children at once, lets 150 ms of messages run, then captures and
// saves a PNG. When the capture fails `out` is left as it was, which is why callers check the
// width or height before they read a pixel.
void Shoot(HWND window, const wchar_t* name, kvgui::Image* out = nullptr) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(150);
  kvgui::Image image;
  if (kvgui::Capture(window, true, image)) {
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name + L".png");
    if (out) *out = image;
  }
}

// 0x00RRGGBB of a GDI+ picture's pixel.
uint32_t PixelOf(Gdiplus::Bitmap* image, int x, int y) {
  Gdiplus::Color c;
  image->GetPixel(x, y, &c);
  return (uint32_t(c.GetR()) << 16) | (uint32_t(c.GetG()) << 8) | c.GetB();
}

// The picture's colours (tools/gen/reader_nav.py).
const uint32_t kThumbCap = kvgui::Rgb(96, 112, 132);
const uint32_t kThumbBody = kvgui::Rgb(120, 136, 156);
const uint32_t kGrip = kvgui::Rgb(60, 72, 90);
const uint32_t kChannel = kvgui::Rgb(214, 220, 228);

// A bar along the left edge of a 40-pixel-wide host, `length` pixels high. The host is declared
// before the bar because the bar is built with its address; `ok` says whether both windows exist
// and must be asserted before use.
struct Bar {
  Bar(int length = 400) {
    ok = host.Make(40, length) && bar.CreateBar(&host, 59921);
    // The length set here is the track length from which the tests work out thumb and travel, so
    // it has to be set before the first SetRange.
    if (ok) bar.SetWindowPos(nullptr, 0, 0, bar.ImageWidth(), length, SWP_NOZORDER);
  }
  ~Bar() {
    // The child goes first, while its parent window still exists; the handle checks cover a
    // construction that stopped halfway.
    if (bar.m_hWnd) bar.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
  }
  Host host;
  CFullScreenScrollBar bar{&host};
  BOOL ok = FALSE;
};

TEST(ScrollBar, RangesDisableAndEnableAgain) {
  Bar b;
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.bar.ImageWidth(), 12);
  // A page as long as the total leaves nothing to scroll: the bar is disabled and the call stores
  // no geometry, so the total still has its starting value of 0.
  b.bar.SetRange(100, 100, 0);
  EXPECT_FALSE(b.bar.IsWindowEnabled());
  EXPECT_EQ(b.bar.Geometry().total, 0);  // the old geometry stays
  b.bar.SetRange(21, 10, 0);
  EXPECT_TRUE(b.bar.IsWindowEnabled());
  // The maximum is total less page: 21 - 10 = 11.
  EXPECT_EQ(b.bar.Geometry().maximum, 11);
  b.bar.SetRange(100, 200, 0);
  EXPECT_FALSE(b.bar.IsWindowEnabled());
  // A page longer than the total is handled the same way: the bar is disabled and the 21 from the
  // accepted range before it survives.
  EXPECT_EQ(b.bar.Geometry().total, 21);
  // Ranges of 0 and 2^31 - 1 do no harm.
  b.bar.SetRange(0, 0, 0);
  b.bar.SetRange(INT_MAX, 1, 0);
  EXPECT_TRUE(b.bar.IsWindowEnabled());
  // SetPos returns the position it really took. The largest int is cut to the maximum, INT_MAX -
  // 1, and the thumb must then stand exactly at the end of its travel, which a 32-bit overflow in
  // the scaling would upset.
  EXPECT_EQ(b.bar.SetPos(INT_MAX), INT_MAX - 1);
  EXPECT_EQ(b.bar.ThumbPos(), b.bar.Geometry().travel);
  Shoot(b.host.m_hWnd, L"reader_scroll_bar_huge_range");
}

TEST(ScrollBar, DragToTheEndGivesTheMaximumAndTellsTheOwner) {
  Bar b;
  ASSERT_TRUE(b.ok);
  // The maximum is 997 - 250 = 747. The total doesn't divide evenly into 400 pixels, so the last
  // pixel of travel reaches 747 only if the end is treated exactly.
  b.bar.SetRange(997, 250, 0);
  const auto& g = b.bar.Geometry();
  ASSERT_GT(g.travel, 0);
  // The press lands in the thumb's middle, so it starts a drag (mode 5) and not a page step (mode
  // 3).
  const int mid = b.bar.ThumbPos() + g.thumbLength / 2;
  b.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, mid));
  EXPECT_EQ(b.bar.TrackMode(), 5);
  b.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, mid + 40));
  EXPECT_GT(b.bar.GetPos(), 0);
  // 2000 pixels lie far beyond the track, so the position has to be limited to the maximum.
  b.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, mid + 2000));
  EXPECT_EQ(b.bar.GetPos(), 747);
  b.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, mid + 2000));
  EXPECT_EQ(b.bar.TrackMode(), -1);
  // The press, the two moves and the release must have given the owner at least three messages.
  // The last is still SB_THUMBTRACK with the final position in its high word, so an owner that
  // follows only tracking messages ends at the right place.
  ASSERT_GE(b.host.Count(WM_VSCROLL), 3);
  const WPARAM last = b.host.messages.back().second;
  EXPECT_EQ(LOWORD(last), SB_THUMBTRACK);
  EXPECT_EQ(HIWORD(last), 747);
  // Moves without a drag do nothing.
  const size_t told = b.host.messages.size();
  b.bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 10));
  EXPECT_EQ(b.host.messages.size(), told);
}

TEST(ScrollBar, PagePressRepeatsEvery250msAndStopsAtThePointer) {
  Bar b;
  ASSERT_TRUE(b.ok);
  // The thumb is 400 * 400 / 4000 = 40 pixels and the travel 400 - 40 = 360. One page moves the
  // position by 400 of a maximum of 3600, which is 40 pixels.
  b.bar.SetRange(4000, 400, 0);  // thumb 40 pixels, travel 360
  POINT screen = {5, 300};
  // The real cursor is put where the press message claims it is, so the bar gets the same point
  // whether it reads the message or asks the system during the repeat.
  b.bar.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  const DWORD start = GetTickCount();
  b.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 300));
  EXPECT_EQ(b.bar.TrackMode(), 3);
  // The first page step happens within the press itself, before any timer can run, hence the step
  // count below starts at 1.
  EXPECT_EQ(b.bar.ThumbPos(), 40);
  int steps = 1;
  int last = b.bar.ThumbPos();
  // The loop runs well past the seven steps, which need about 6 * 250 = 1500 ms, so a repeat that
  // failed to stop would show up as further movement. Polling every 20 ms is far finer than the
  // repeat period, so no step is missed.
  while (GetTickCount() - start < 3000) {
    Pump(20);
    if (b.bar.ThumbPos() != last) {
      ++steps;
      last = b.bar.ThumbPos();
    }
  }
  const DWORD elapsed = GetTickCount() - start;
  // 40, 80, ... 280: the thumb then covers the pointer at 300 and the repeat stops.
  EXPECT_EQ(last, 280);
  // The thumb goes from 40 to 280 in steps of 40: seven positions. At 280 it covers 280 to 319,
  // and the pointer at 300 is inside.
  EXPECT_EQ(steps, 7);
  EXPECT_GE(elapsed, 6 * 250u);
  b.bar.SendMessage(WM_LBUTTONUP, 0, 0);
  // A press above the thumb pages up to the top and stops there.
  screen = {5, 2};
  b.bar.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  // Position 400 puts the thumb at 40, so a press at row 2 is above it and a single page reaches
  // 0. The second of pumping gives the repeat time to go wrong below zero.
  b.bar.SetPos(400);
  b.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  Pump(1000);
  EXPECT_EQ(b.bar.GetPos(), 0);
  b.bar.SendMessage(WM_LBUTTONUP, 0, 0);
  // The release has to give up the mouse capture, or later mouse input in the program would still
  // go to the bar.
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(ScrollBar, TheWheelScrollsByLinesAndCtrlWheelGoesToTheParent) {
  Bar b;
  ASSERT_TRUE(b.ok);
  b.bar.SetRange(4000, 400, 0);  // line step 2 pixels
  // The number of lines per notch is a user setting, so it is read from the system; the 3 stands
  // only if the call fails to fill it in.
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  b.bar.SetPos(2000);
  const int thumb = b.bar.ThumbPos();
  POINT screen = {5, 5};
  // Wheel messages carry screen coordinates, unlike the button messages, which carry client
  // coordinates.
  b.bar.ClientToScreen(&screen);
  // A delta of -120 is one notch towards the user and scrolls down. With 3 lines and a line step
  // of 2 pixels the thumb moves 6 pixels, yet the owner gets one scroll message for the whole
  // notch.
  b.bar.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(b.bar.ThumbPos(), thumb + int(lines) * b.bar.Geometry().lineStep);
  EXPECT_EQ(b.host.Count(WM_VSCROLL), 1);
  EXPECT_EQ(b.host.Count(WM_MOUSEWHEEL), 0);
  // With Ctrl held the bar hands the wheel message to its parent and doesn't scroll: the wheel
  // count rises to 1 and the scroll count stays at 1.
  b.bar.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(b.host.Count(WM_MOUSEWHEEL), 1);
  EXPECT_EQ(b.host.Count(WM_VSCROLL), 1);
}

// The thumb picture is put together afresh for each length from caps, body and grip. On a track of
// 600 the three ranges give 300, 42 and 10 pixels, one on each side of the limits 4w = 48 and w =
// 12.
TEST(ScrollBar, PicturesCutToTheThumbsLengthAndTurnedAcross) {
  Bar b(600);
  ASSERT_TRUE(b.ok);
  const int w = b.bar.ImageWidth();
  // A long thumb (over 4w) has its grip: the first grip line at row w + 3.
  b.bar.SetRange(1000, 500, 0);
  ASSERT_TRUE(b.bar.HasImages());
  ASSERT_EQ(int(b.bar.ThumbImage()->GetHeight()), 300);
  // With w = 12 the upper grip line is at row 15. The lower half mirrors it, so the other line is
  // at 299 - 15 = 284, which is 300 - w - 4.
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, w + 3), kGrip);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 300 - w - 4), kGrip);  // the flipped grip
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 0), kThumbCap);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 299), kThumbCap);
  EXPECT_EQ(PixelOf(b.bar.ChannelImage(), w / 2, 300), kChannel);
  // Under 4w: no grip.
  b.bar.SetRange(1000, 70, 0);  // 42 pixels
  ASSERT_EQ(int(b.bar.ThumbImage()->GetHeight()), 42);
  // Without a grip, each row between the two half-width caps, 6 to 35 here, has the plain body
  // colour.
  for (int y = w / 2; y < 42 - w / 2; ++y) EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, y), kThumbBody) << y;
  // Under w: two squeezed caps.
  b.bar.SetRange(1000, 17, 0);  // 10 pixels
  // 17 / 1000 of 600 is 10.2, cut to 10 pixels. That is less than the width, so both caps are
  // squeezed and each end row still shows the cap colour.
  ASSERT_EQ(int(b.bar.ThumbImage()->GetHeight()), 10);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 0), kThumbCap);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 9), kThumbCap);
  // Across: both pictures turned.
  b.bar.SetWindowPos(nullptr, 0, 0, 600, w, SWP_NOZORDER);
  // The window gets its new shape before the direction changes and the range is set again, because
  // the range call measures the window to get the track length.
  b.bar.SetVertical(FALSE);
  b.bar.SetRange(1000, 500, 0);
  EXPECT_EQ(int(b.bar.ThumbImage()->GetWidth()), 300);
  EXPECT_EQ(int(b.bar.ThumbImage()->GetHeight()), w);
  EXPECT_EQ(int(b.bar.ChannelImage()->GetWidth()), 600);
  // Row 15 of the upright thumb is 15 pixels from one end, so in the turned picture a grip line is
  // found 15 columns in from the right edge: 300 - 15 - 1 = 284.
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), 300 - (w + 3) - 1, w / 2), kGrip);
  Shoot(b.host.m_hWnd, L"reader_scroll_bar_across");
}

TEST(ScrollBar, PaintsChannelAndThumbAndDimsWithADisabledFrame) {
  Bar b;
  ASSERT_TRUE(b.ok);
  b.bar.SetRange(1000, 250, 0);
  // The thumb is 400 * 250 / 1000 = 100 long and its travel 300. Position 500 of a maximum of 750
  // puts it at 200, so row 50 is channel and row 250 the thumb's middle.
  b.bar.SetPos(500);  // thumb at 200, 100 long
  kvgui::Image shown;
  Shoot(b.host.m_hWnd, L"reader_scroll_bar", &shown);
  ASSERT_GT(shown.width, 6);
  EXPECT_EQ(shown.At(6, 50), kChannel);
  EXPECT_EQ(shown.At(6, 250), kvgui::Rgb(150, 166, 186));  // the thumb's middle
  // Only the parent is disabled, as a modal window would do it. The bar has to notice this from
  // its parent's state when it paints.
  b.host.EnableWindow(FALSE);
  kvgui::Image dim;
  Shoot(b.host.m_hWnd, L"reader_scroll_bar_dimmed", &dim);
  ASSERT_GT(dim.width, 6);
  const uint32_t d = dim.At(6, 50);
  // The channel's red of 214 has to fall to between 41 and 79: clearly darker, but not black.
  EXPECT_LT((d >> 16) & 0xFF, 80u);
  EXPECT_GT((d >> 16) & 0xFF, 40u);
  b.host.EnableWindow(TRUE);
  // Resized without a new range: nothing is drawn over the host's background.
  b.bar.SetWindowPos(nullptr, 0, 0, 12, 300, SWP_NOZORDER);
  ::RedrawWindow(b.host.m_hWnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // A resize alone doesn't recompute anything: the geometry still describes the 400 pixels of the
  // last SetRange, although the window is now 300 high.
  EXPECT_EQ(b.bar.Geometry().trackLength, 400);
}

TEST(ScrollBar, WithoutAPictureOnlyTheBackground) {
  Bar b;
  ASSERT_TRUE(b.ok);
  b.bar.SetPicture(nullptr);
  // Without a picture there is no width to take from it, and the bar falls back to 16 pixels.
  EXPECT_EQ(b.bar.ImageWidth(), 16);
  b.bar.SetRange(1000, 250, 0);
  EXPECT_FALSE(b.bar.HasImages());
  // Geometry doesn't depend on pictures: 400 * 250 / 1000 = 100, so a bar without pictures can
  // still be dragged and paged.
  EXPECT_EQ(b.bar.Geometry().thumbLength, 100);
  // A picture too small to cut: none.
  b.bar.SetPicture(new Gdiplus::Bitmap(12, 20, PixelFormat32bppARGB));
  EXPECT_FALSE(b.bar.HasImages());
  // A COLORREF keeps blue in its highest colour byte, while kvgui::Rgb keeps red there, so this
  // value must come out as (0, 0, 255) in the capture.
  b.bar.color = 0x00FF0000;  // blue
  kvgui::Image shown;
  Shoot(b.host.m_hWnd, L"reader_scroll_bar_no_picture", &shown);
  ASSERT_GT(shown.width, 6);
  EXPECT_EQ(shown.At(6, 50), kvgui::Rgb(0, 0, 255));
  // Row 250 is checked as well as row 50, to show that neither thumb nor channel is drawn over the
  // background colour.
  EXPECT_EQ(shown.At(6, 250), kvgui::Rgb(0, 0, 255));
}

}  // namespace readernavtest

// ---- the chapter combos

namespace readernavtest {

// 0x00RRGGBB of a COLORREF.
uint32_t Rgb(COLORREF c) { return kvgui::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A chapter combo with three strings in a popup host, the second one selected. The height of 210 -
// 10 includes the room for the dropped list, as usual for a drop-down combo.
struct Combo {
  Combo() {
    ok = host.Make(320, 300, 40, 40) && combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST |
                                                         CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                                     CRect(10, 10, 250, 210), &host, 6095);
    if (ok) {
      // The list rows become 40 pixels high: row 0 takes pixels 0 to 39 and row 1 pixels 40 to 79.
      // The list checks further down count on this.
      combo.SetItemHeight(0, 40);
      for (const wchar_t* t : {L"1. Numbers", L"2. Shapes", L"3. Measures"})
        combo.SendMessage(CB_ADDSTRING, 0, LPARAM(t));
      combo.SendMessage(CB_SETCURSEL, 1, 0);
    }
  }
  ~Combo() {
    if (combo.m_hWnd) combo.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
  }
  Host host;
  CComboBoxDorvan combo;
  BOOL ok = FALSE;
};

// Draws item `index` into a 240 x 40 bitmap as the list would, selected or not; the pixels.
kvgui::Image DrawnItem(CComboBoxDorvan& combo, int index, bool selected) {
  kvgui::Image image;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 240, 40);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  // The bitmap starts out black, a colour that isn't one of the fills, so pixels the combo didn't
  // touch can be told from painted ones.
  RECT all = {0, 0, 240, 40};
  ::FillRect(dc, &all, HBRUSH(::GetStockObject(BLACK_BRUSH)));
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_COMBOBOX;
  item.itemID = UINT(index);
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = selected ? ODS_SELECTED : 0;
  item.hwndItem = combo.m_hWnd;
  item.hDC = dc;
  item.rcItem = all;
  combo.DrawItem(&item);
  image.width = 240;
  image.height = 40;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 240; ++x) {
      // The pixels are stored row by row while the bitmap is still selected into the DC.
      // Afterwards the old bitmap goes back in first, because a bitmap selected into a DC can't be
      // deleted.
      const COLORREF c = ::GetPixel(dc, x, y);
      image.pixels.push_back(Rgb(c));
    }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return image;
}

// The leftmost column holding text-coloured ink, or -1.
int FirstInkColumn(const kvgui::Image& image, uint32_t fill) {
  for (int x = 0; x < image.width; ++x)
    for (int y = 0; y < image.height; ++y)
      if (image.At(x, y) != fill) return x;
  return -1;
}

TEST(ChapterCombo, ItemsOnWhiteOrLightBlueWithTextFrom18PixelsIn) {
  Combo c;
  ASSERT_TRUE(c.ok);
  const kvgui::Image selected = DrawnItem(c.combo, 1, true);
  const kvgui::Image plain = DrawnItem(c.combo, 0, false);
  const uint32_t blue = Rgb(CComboBoxDorvan::kSelectedFill), white = Rgb(CComboBoxDorvan::kFill);
  EXPECT_EQ(selected.At(2, 2), blue);
  EXPECT_EQ(selected.At(239, 39), blue);
  EXPECT_EQ(plain.At(2, 2), white);
  const int inkSelected = FirstInkColumn(selected, blue), inkPlain = FirstInkColumn(plain, white);
  EXPECT_GE(inkSelected, 18);
  // The first letter may start a few pixels after the text origin because of its own side bearing,
  // so a small range is accepted and not just 18.
  EXPECT_LE(inkSelected, 22);
  EXPECT_GE(inkPlain, 18);
  // The text is dark, vertically centred.
  bool dark = false;
  // Both start at the opposite extreme and are narrowed by each ink pixel. Without ink they would
  // stay at 40 and 0, whose mean is 20 and would pass as centred; the check of `dark` rules that
  // case out.
  int top = 40, bottom = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 18; x < 200; ++x)
      if (plain.At(x, y) != white) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        dark = dark || plain.At(x, y) == Rgb(CComboBoxDorvan::kText);
      }
  EXPECT_TRUE(dark);
  EXPECT_LE(std::abs((top + bottom) / 2 - 20), 3);
  // The edit part (no item) is left alone: the black stays.
  const kvgui::Image edit = DrawnItem(c.combo, -1, true);
  EXPECT_EQ(edit.At(2, 2), 0u);
}

TEST(ChapterCombo, TwoLightOrangeRingsOverTheFrameAndTheWindowsOwnDc) {
  Combo c;
  ASSERT_TRUE(c.ok);
  kvgui::Image shown;
  Shoot(c.host.m_hWnd, L"reader_chapter_combo", &shown);
  RECT r;
  ::GetWindowRect(c.combo.m_hWnd, &r);
  ::MapWindowPoints(nullptr, c.host.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  const uint32_t ring = Rgb(CComboBoxDorvan::kRing);
  // The sides are probed at half height and the top and bottom at half width, away from the
  // corners, in the host's client coordinates.
  const int mid = (r.top + r.bottom) / 2;
  ASSERT_GT(shown.width, r.right);
  EXPECT_EQ(shown.At(r.left, mid), ring);
  EXPECT_EQ(shown.At(r.left + 1, mid), ring);
  EXPECT_EQ(shown.At(r.right - 1, mid), ring);
  EXPECT_EQ(shown.At(r.right - 2, mid), ring);
  EXPECT_EQ(shown.At((r.left + r.right) / 2, r.top), ring);
  EXPECT_EQ(shown.At((r.left + r.right) / 2, r.bottom - 2), ring);
  EXPECT_GT(c.combo.ownDcTaken, 0);
  const int taken = c.combo.ownDcTaken;
  // With a null DC PaintFrame has to fetch one for itself. The count rises by exactly 1, and equal
  // totals of taken and released show that no window DC is leaked.
  c.combo.PaintFrame(FALSE, FALSE, nullptr);
  EXPECT_EQ(c.combo.ownDcTaken, taken + 1);
  EXPECT_EQ(c.combo.ownDcReleased, c.combo.ownDcTaken);
  // Dropped, the list shows the selected item in light blue.
  c.combo.ShowDropDown(TRUE);
  Pump(200);
  // The first member is the structure's size, which GetComboBoxInfo requires. The call gives the
  // handle of the list, a window of its own that has to be captured apart from the combo.
  COMBOBOXINFO info = {sizeof(info)};
  ASSERT_TRUE(::GetComboBoxInfo(c.combo.m_hWnd, &info));
  kvgui::Image list;
  Shoot(info.hwndList, L"reader_chapter_combo_list", &list);
  ASSERT_GT(list.height, 80);
  // Pixel row 60 is in the second item, the selected one; row 20 is in the first.
  EXPECT_EQ(list.At(4, 60), Rgb(CComboBoxDorvan::kSelectedFill));
  EXPECT_EQ(list.At(4, 20), Rgb(CComboBoxDorvan::kFill));
  c.combo.ShowDropDown(FALSE);
}

}  // namespace readernavtest

// ---- the quick bar

namespace readernavtest {

// The page window with its messages from the bar recorded.
class RecordingPage : public CFullScreenWnd {
public:
  std::vector<LPARAM> requests;  // values of code 100

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kBookNotifyMessage && wParam == 100) requests.push_back(lParam);
    return CFullScreenWnd::WindowProc(message, wParam, lParam);
  }
};

// The frame's parts with the starts, messages and addresses recorded.
class RecordingParts : public ReaderFrameParts {
public:
  struct Start {
    std::wstring file, parameters, directory;
  };
  std::vector<Start> starts;
  std::vector<std::wstring> messages, addresses;
  INT_PTR StartProgram(HWND, const CString& file, const CString& parameters,
                       const CString& directory) override {
    starts.push_back({std::wstring(file), std::wstring(parameters), std::wstring(directory)});
    // A value above 32, which is how ShellExecute reports success, so the caller goes on as after
    // a real start.
    return 42;
  }
  // No program window is ever found, so the results don't depend on what is running on the
  // machine.
  HWND FindProgramWindow(LPCWSTR, LPCWSTR) override { return nullptr; }
  int Message(CWnd*, const CString& text, const CString&) override {
    messages.emplace_back(static_cast<LPCWSTR>(text));
    return IDOK;
  }
  void OpenAddress(const CString& address) override { addresses.emplace_back(static_cast<LPCWSTR>(address)); }
};

// Gives the quick bar plain popup windows in place of the real lists and counts how often one is
// asked for. The objects belong to this class; the bar owns only their windows.
class ListParts : public QuickBarParts {
public:
  int made = 0;
  std::vector<CWnd*> lists;
  CWnd* MakeList(UINT command, CFullScreenWnd*, CWnd* bar) override {
    ++made;
    auto* list = new CWnd;
    // The bar is passed as parent of a popup, which makes it the owner: Windows destroys the list
    // window together with the bar. The starting size of 200 x 300 matters to the position checks.
    list->CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), command == 41009 ? L"links" : L"boards",
                   WS_POPUP, CRect(0, 0, 200, 300), bar, 0);
    lists.push_back(list);
    return list;
  }
  ~ListParts() override {
    for (CWnd* w : lists) {
      // The window may already have gone with the bar, its owner, but the C++ object is deleted
      // here in either case.
      if (w->m_hWnd) w->DestroyWindow();
      delete w;
    }
  }
};

const uint32_t kPlus = kvgui::Rgb(232, 88, 60);

// A page window over the whole screen with its quick bar, for a given course kind. The constructor
// swaps in global values and the recorders, and the destructor puts them back, so only one may be
// alive at a time unless the inner one ends first.
struct Quick {
  explicit Quick(int kind = 0) {
    saved = gReaderApp;
    // The kind and the recorders are set before the page window is created, because creating it
    // also creates the bar, which reads the kind.
    gReaderApp.courseKind = kind;
    gReaderApp.companionBase = L"C:\\Package\\Base";
    SetReaderFrameParts(&parts);
    SetQuickBarParts(&lists);
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    ok = host.Make(width, height) && page.CreatePageWindow(&host, CRect(0, 0, width, height), 59648);
    // The page window sets this while it is being created. It can be null or without a window when
    // the kind has no bar, and then `ok` is false.
    bar = page.quickBar;
    ok = ok && bar && bar->m_hWnd;
    if (ok) bar->ShowWindow(SW_SHOWNA);
    Pump(50);
  }
  ~Quick() {
    // The windows go while the recorders are still installed and alive, so a message sent during
    // the closing can still reach them. The member objects are destroyed only after this body
    // ends.
    if (page.m_hWnd) page.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
    SetReaderFrameParts(nullptr);
    SetQuickBarParts(nullptr);
    gReaderApp = saved;
  }
  RECT Window() const {
    RECT r;
    ::GetWindowRect(bar->m_hWnd, &r);
    return r;
  }
  void MoveTo(int x, int y) {
    bar->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Sends the command a button click would send, without touching the mouse. Pump then delivers
  // whatever the bar posted in answer.
  void Press(UINT id) {
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    Pump(30);
  }
  ReaderAppValues saved;
  RecordingParts parts;
  ListParts lists;
  Host host;
  RecordingPage page;
  CFloatingDlg* bar = nullptr;
  bool ok = false;
};

// Where the bar's window answers: whether the point hits the bar rather than the page below.
bool HitsBar(HWND bar, int x, int y) {
  HWND hit = ::WindowFromPoint(POINT{x, y});
  return hit == bar || ::IsChild(bar, hit);
}

TEST(QuickBar, UnfoldsUpwardInTheLowerHalfAndDownwardInTheUpperHalf) {
  Quick q;
  ASSERT_TRUE(q.ok);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(q.Window().right - q.Window().left, 64);
  // Lower half: upward, the plus button at the bottom, where the folded button was.
  q.MoveTo(600, screenHeight - 200);
  q.bar->Toggle();
  Pump(50);
  RECT open = q.Window();
  EXPECT_FALSE(q.bar->m_downward);
  EXPECT_EQ(open.bottom, screenHeight - 136);
  // The unfolded bar is 174 wide and starts 55 pixels left of the folded button, 600 - 55 = 545.
  EXPECT_EQ(open.left, 545);
  EXPECT_EQ(open.right - open.left, 174);
  // The full height is 504. Group A takes 84 of it and group B 140, and with both closed 280
  // remain.
  EXPECT_EQ(open.bottom - open.top, 504 - 84 - 140);
  kvgui::Image shown;
  Shoot(q.bar->m_hWnd, L"reader_quick_bar_up", &shown);
  ASSERT_EQ(shown.height, 280);
  EXPECT_EQ(shown.At(118, 280 - 36), kPlus);
  // Pure green is not part of the window: the page below takes those clicks.
  EXPECT_FALSE(HitsBar(q.bar->m_hWnd, open.left + 20, open.bottom - 20));
  EXPECT_TRUE(HitsBar(q.bar->m_hWnd, open.left + 20, open.top + 20));
  EXPECT_TRUE(HitsBar(q.bar->m_hWnd, open.left + 142, open.bottom - 32));
  // Folding puts the plus button back.
  q.bar->Toggle();
  Pump(50);
  EXPECT_EQ(q.Window().left, 600);
  EXPECT_EQ(q.Window().bottom, screenHeight - 136);
  EXPECT_EQ(q.Window().bottom - q.Window().top, 64);
  // Upper half: downward, the plus button at the top.
  q.MoveTo(600, 100);
  q.bar->Toggle();
  Pump(50);
  EXPECT_TRUE(q.bar->m_downward);
  // In the upper half the top edge is the fixed one, and the plus button is found 36 rows below
  // the top where it was 36 above the bottom before.
  EXPECT_EQ(q.Window().top, 100);
  kvgui::Image down;
  Shoot(q.bar->m_hWnd, L"reader_quick_bar_down", &down);
  ASSERT_GT(down.height, 40);
  EXPECT_EQ(down.At(118, 36), kPlus);
}

TEST(QuickBar, GroupsGrowAndShrinkTheBarAndMoveThePicture) {
  Quick q;
  ASSERT_TRUE(q.ok);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  // The bottom edge is now at screenHeight - 100 + 64 = screenHeight - 36 and must stay there
  // through each change of the groups.
  q.MoveTo(600, screenHeight - 100);
  q.bar->Toggle();
  q.Press(41003);
  EXPECT_EQ(q.bar->m_groupA, 1);
  RECT r = q.Window();
  // Opening group A adds its 84 pixels: 280 + 84 = 364, which is 504 - 140.
  EXPECT_EQ(r.bottom - r.top, 504 - 140);
  EXPECT_EQ(r.bottom, screenHeight - 36);
  EXPECT_EQ(r.left, 545);
  // The background picture is drawn from row 140 because group B's rows are still left out; with
  // both groups open it starts at row 0.
  EXPECT_EQ(q.bar->firstImageRow, 140);
  q.Press(41004);
  const OsVersion version = osVersion();
  // Checks that the version seen by the code fits the one the test run asked for, so that a run
  // meant for the old system can't pass through the other branch unnoticed.
  if (const char* asked = std::getenv("KAVIRO_WINDOWS_VERSION"))
    EXPECT_EQ(std::string(asked) == "winxp64", version.major == 5);
  if (version.major == 5) {
    // Windows 2000 and XP (5.2 for a 64-bit program): the message, and group B stays closed.
    std::printf("[ note ] the system says %lu.%lu: the message instead of group B\n", version.major,
                version.minor);
    EXPECT_EQ(q.bar->m_groupB, 0);
    ASSERT_EQ(q.parts.messages.size(), 1u);
    CString text;
    text.LoadString(6020);
    EXPECT_EQ(q.parts.messages[0], std::wstring(static_cast<LPCWSTR>(text)));
    // Group B can't open here, so the rest of the test has nothing to check.
    return;
  }
  EXPECT_EQ(q.bar->m_groupB, 1);
  EXPECT_EQ(q.Window().bottom - q.Window().top, 504);
  EXPECT_EQ(q.bar->firstImageRow, 0);
  Shoot(q.bar->m_hWnd, L"reader_quick_bar_open_groups");
  // Closing group B: 140 pixels less, the picture 140 rows lower, the bottom kept.
  q.Press(41004);
  EXPECT_EQ(q.Window().bottom - q.Window().top, 504 - 140);
  EXPECT_EQ(q.Window().bottom, screenHeight - 36);
  EXPECT_EQ(q.bar->firstImageRow, 140);
  EXPECT_TRUE(q.parts.messages.empty());
}

TEST(QuickBar, APressThatMovesDoesNotToggleAndAPressThatLeavesDoes) {
  Quick q;
  ASSERT_TRUE(q.ok);
  // Hands the message straight to PreTranslateMessage, where the bar tells a drag from a click.
  // The code is HTCAPTION because the folded button is moved as if it were a title bar.
  auto send = [&](UINT message) {
    MSG m = {q.bar->m_hWnd, message, HTCAPTION, 0, 0, {0, 0}};
    q.bar->PreTranslateMessage(&m);
  };
  send(WM_NCLBUTTONDOWN);
  // The move between press and leave marks a drag and cancels the toggle.
  send(WM_NCMOUSEMOVE);
  send(WM_NCMOUSELEAVE);
  EXPECT_EQ(q.bar->toggles, 0);
  EXPECT_TRUE(q.bar->m_collapsed);
  send(WM_NCLBUTTONDOWN);
  // Without a move in between, the leave is what ends the press and toggles the bar.
  send(WM_NCMOUSELEAVE);
  EXPECT_EQ(q.bar->toggles, 1);
  EXPECT_FALSE(q.bar->m_collapsed);
  // A leave without a press does nothing; Enter, Escape and Space are swallowed.
  send(WM_NCMOUSELEAVE);
  EXPECT_EQ(q.bar->toggles, 1);
  for (WPARAM key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
    MSG m = {q.bar->m_hWnd, WM_KEYDOWN, key, 0, 0, {0, 0}};
    // TRUE means the message is used up and won't be dispatched to a button or to the dialog
    // handling.
    EXPECT_TRUE(q.bar->PreTranslateMessage(&m));
  }
}

TEST(QuickBar, KeepsItsMarginsFromThePageWindowWhileMoving) {
  Quick q;
  ASSERT_TRUE(q.ok);
  RECT page;
  q.page.GetWindowRect(&page);
  // A 64 x 64 rectangle that sticks out of the page window on the right and at the top. WM_MOVING
  // lets the handler change this rectangle in place, so the results are read from the same
  // variable.
  RECT r = {page.right - 10, page.top - 30, page.right + 54, page.top + 34};
  q.bar->SendMessage(WM_MOVING, WMSZ_TOPLEFT, LPARAM(&r));
  // The folded button keeps 69 pixels on the right, not 14, because the unfolded bar reaches 55
  // pixels further right: with the button at 600 to 664 the bar spans 545 to 719. 14 + 55 = 69
  // leaves the unfolded bar its margin of 14.
  EXPECT_EQ(r.right, page.right - 69);
  EXPECT_EQ(r.top, page.top + 14);
  EXPECT_EQ(r.right - r.left, 64);
  q.bar->Toggle();
  RECT w = q.Window();
  // Unfolded, the bar is pushed out at the left and bottom. Both edges now get the plain margin of
  // 14.
  RECT o = {page.left - 50, page.bottom - 10, page.left - 50 + (w.right - w.left),
            page.bottom - 10 + (w.bottom - w.top)};
  q.bar->SendMessage(WM_MOVING, WMSZ_TOPLEFT, LPARAM(&o));
  EXPECT_EQ(o.left, page.left + 14);
  EXPECT_EQ(o.bottom, page.bottom - 14);
}

TEST(QuickBar, CommandsReachThePageWindowTheListsAndTheCompanions) {
  Quick q(9);
  ASSERT_TRUE(q.ok);
  gSkinFolder = L"C:\\Users\\pupil\\Skin";
  q.Press(41001);
  // One press gives two requests: code value 100, which brings the frame forward, and then the
  // command's own number.
  EXPECT_EQ(q.page.requests, (std::vector<LPARAM>{100, 41001}));
  q.Press(41011);
  EXPECT_EQ(q.page.requests.back(), 41011);
  q.Press(41015);
  ASSERT_EQ(q.parts.starts.size(), 1u);
  EXPECT_EQ(q.parts.starts[0].file, L"C:\\Package\\Base\\PageViewer.exe");
  EXPECT_EQ(q.parts.starts[0].parameters, L"\"C:\\Users\\pupil\\Skin\\course.pdf\" 1 0 2");
  q.Press(41005);
  // This program is found in a folder beside the companion base and not within it: the last part,
  // Base, is replaced by TextbookPackage.
  EXPECT_EQ(q.parts.starts.back().file, L"C:\\Package\\TextbookPackage\\ClassDice.exe");
  q.Press(41012);
  EXPECT_EQ(q.parts.addresses.size(), 1u);
  // The link list opens once, 230 pixels left of the bar and 50 below its top.
  q.bar->Toggle();
  // The second press must reuse the existing list, so the count stays at 1.
  q.Press(41009);
  q.Press(41009);
  EXPECT_EQ(q.lists.made, 1);
  ASSERT_EQ(q.lists.lists.size(), 1u);
  RECT list, bar = q.Window();
  q.lists.lists[0]->GetWindowRect(&list);
  EXPECT_EQ(list.left, bar.left - 230);
  // The list is stretched from its 200 pixels to 230 + 174 = 404, so that its right edge meets the
  // bar's; its height of 300 is kept.
  EXPECT_EQ(list.right, bar.right);
  EXPECT_EQ(list.top, bar.top + 50);
  EXPECT_EQ(list.bottom - list.top, 300);
  q.Press(41010);
  EXPECT_EQ(q.lists.made, 2);
  // Every command first brings the frame forward.
  int forwards = 0;
  for (LPARAM v : q.page.requests) forwards += v == 100;
  // The eight presses are 41001, 41011, 41015, 41005, 41012, 41009 twice and 41010. The repeated
  // press counts too, although it makes no new list.
  EXPECT_EQ(forwards, 8);
}

TEST(QuickBar, AKindOutsideTheTableOrAMissingPictureClosesTheBar) {
  Quick q(99);
  // Either result is right: no bar object at all, or one whose window was never made or has been
  // closed.
  EXPECT_TRUE(q.bar == nullptr || q.bar->m_hWnd == nullptr);
  gReaderApp.courseKind = 3;
  Quick ok(3);
  ASSERT_TRUE(ok.ok);
  // The kind is looked up again at each toggle, so a value that turns bad after creation closes
  // the bar's window. The object stays, which is why its handle can still be read.
  gReaderApp.courseKind = 42;
  ok.bar->Toggle();
  Pump(50);
  EXPECT_EQ(ok.bar->m_hWnd, nullptr);
}

TEST(QuickBar, AMissingOrOversizedBackgroundClosesTheBarAndMissingButtonPicturesLeaveBlankButtons) {
  const CString folder = GetResourcesFolder() + L"Quick\\";
  const CString picture = folder + L"btn_plusmenu_on544.bmp", aside = picture + L".aside";
  const CString button = folder + L"QuickBtn_01.bmp", buttonAside = button + L".aside";
  // The real resource files are renamed while the test runs. Each is moved back right after the
  // step that needed it missing and before the next check that could end the test.
  ASSERT_TRUE(::MoveFileW(button, buttonAside));
  {
    // The button pictures are read while the bar is created, so the file can return at once. The
    // background is read when the bar unfolds, so it must be missing during Toggle.
    Quick q(6);
    ::MoveFileW(buttonAside, button);
    ASSERT_TRUE(q.ok);
    // The button is there without pictures.
    ASSERT_NE(q.bar->GetDlgItem(41001), nullptr);
    ASSERT_TRUE(::MoveFileW(picture, aside));
    q.MoveTo(600, ::GetSystemMetrics(SM_CYSCREEN) - 200);
    q.bar->Toggle();  // upward: the family's picture without "_1"
    Pump(50);
    ::MoveFileW(aside, picture);
    EXPECT_EQ(q.bar->m_hWnd, nullptr);
  }
  // A picture whose header claims 20,000 x 20,000 pixels is refused as a missing one is.
  ASSERT_TRUE(::MoveFileW(picture, aside));
  {
    // Builds a bitmap file of 118 bytes: headers of 14 and 40 bytes and 64 bytes of pixels. At 24
    // bits, the size claimed in the header would need 1.2 GB, so the loader has to judge the
    // header before it allocates.
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + 64;
    info.biSize = sizeof(info);
    info.biWidth = info.biHeight = 20000;
    info.biPlanes = 1;
    info.biBitCount = 24;
    // Opened without sharing, so it must be closed before the bar can read it.
    HANDLE h = ::CreateFileW(picture, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    const char tail[64] = {};
    ::WriteFile(h, &file, sizeof(file), &written, nullptr);
    ::WriteFile(h, &info, sizeof(info), &written, nullptr);
    ::WriteFile(h, tail, sizeof(tail), &written, nullptr);
    ::CloseHandle(h);
    Quick q(6);
    ASSERT_TRUE(q.ok);
    q.MoveTo(600, ::GetSystemMetrics(SM_CYSCREEN) - 200);
    q.bar->Toggle();
    Pump(50);
    EXPECT_EQ(q.bar->m_hWnd, nullptr);
  }
  ::DeleteFileW(picture);
  ::MoveFileW(aside, picture);
  // Later tests use the same resource folder, so the last checks make sure that both files are
  // back under their own names.
  EXPECT_EQ(::GetFileAttributesW(picture) != INVALID_FILE_ATTRIBUTES, true);
  EXPECT_EQ(::GetFileAttributesW(button) != INVALID_FILE_ATTRIBUTES, true);
}

TEST(QuickBar, FoldingAHundredTimesLeavesNoObjectsBehind) {
  Quick q;
  ASSERT_TRUE(q.ok);
  // One unfold and fold before the first count, so that objects created once and kept don't look
  // like a leak.
  q.bar->Toggle();
  q.bar->Toggle();
  Pump(30);
  const unsigned long gdi = GdiObjectCount(), user = UserObjectCount();
  // An even number of toggles ends folded, the state in which the first count was taken, so the
  // two counts can be compared exactly.
  for (int i = 0; i < 100; ++i) {
    q.bar->Toggle();
    Pump();
  }
  Pump(30);
  EXPECT_EQ(GdiObjectCount(), gdi);
  EXPECT_EQ(UserObjectCount(), user);
}

}  // namespace readernavtest

// ---- the whole-page overview

namespace readernavtest {

// 0x47D messages that reached a window.
int gOverviewClosedCount = 0;
// The page window's own procedure, saved by Open when it puts CountingProc in front of it. There
// is one variable, so only one page window can be watched at a time.
WNDPROC gPageProc = nullptr;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kReaderOverviewClosed) ++gOverviewClosedCount;
  return ::CallWindowProcW(gPageProc, hwnd, message, wParam, lParam);
}

// Opens a real book in a real reader frame and watches its page window. SetUp saves the global
// settings it changes and TearDown restores them, so the tests don't affect each other.
class Overview : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    // GDI+ is started once for the whole process, by the first test that needs it; the static
    // token keeps later tests from starting it again.
    static ULONG_PTR token = 0;
    if (!token) {
      Gdiplus::GdiplusStartupInput input;
      Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    saved = g_viewerPreferences;
    // A fixed resolution makes sizes independent of the screen the tests run on.
    g_viewerPreferences.DeviceResolution = 96;
    savedApp = gReaderApp;
    gReaderApp.courseKind = 0;
    SetReaderFrameParts(&parts);
    gOverviewClosedCount = 0;
    // The content folder is the program's: the cards are its "thumbnail" folder.
    savedContent = gContentFolder;
    gContentFolder = GetContentFolder();
  }
  void TearDown() override {
    // The frame is closed first, while the recorders and settings it was opened with still apply.
    Close();
    SetReaderFrameParts(nullptr);
    g_viewerPreferences = saved;
    gReaderApp = savedApp;
    gContentFolder = savedContent;
  }
  // mode 4 with a scroll bar: the clip reader's page player.
  void Open(const wchar_t* name, int width = 1000, int height = 760, int mode = 1) {
    book = CPDFBook::Create();
    ASSERT_EQ(book->Open(kvgui::BesideThisProgram(name).c_str()), 1);
    // The view mode is set on the book before the frame exists, and the frame's mode and scroll
    // bar wishes before Create, because the windows are built from them.
    if (mode == 4) book->SetViewMode(kViewModeOneColumn);
    frame = new CFullScreenFrame;
    frame->m_bEndsApplication = false;
    if (mode == 4) {
      frame->m_nMode = 4;
      frame->m_bWantsScrollBar = 1;
      frame->m_scrollBarColor = RGB(250, 250, 250);
    }
    RECT rect = {0, 0, width, height};
    ASSERT_TRUE(frame->Create(nullptr, book, L"Reader", WS_POPUP | WS_VISIBLE, 0, rect));
    page = static_cast<CFullScreenWnd*>(frame->GetPageWindow());
    // Replaces the page window's procedure only after creation, so messages sent while it was
    // being made aren't counted.
    gPageProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(page->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    Pump(100);
  }
  void Close() {
    // The window goes first, then the messages still waiting are handled, and only then is the
    // book deleted, because the windows show it until the end. The frame object isn't deleted
    // here; just the pointer is cleared. Calling this twice, or without Open, does no harm.
    if (frame && frame->m_hWnd) frame->DestroyWindow();
    frame = nullptr;
    page = nullptr;
    Pump();
    delete book;
    book = nullptr;
  }
  // Opens the overview through the page window's command 901, as the button does. The result is
  // null when no overview was made, so tests assert it before use.
  CFullScreenThumbnailDlg* Show() {
    page->SendMessage(WM_COMMAND, 901, 0);
    Pump(100);
    return page->overviewWnd;
  }
  // Whether the page window is the last of the frame's children in the z-order.
  bool PageAtBottom() const { return ::GetWindow(page->m_hWnd, GW_HWNDNEXT) == nullptr; }

  kv::settings::ViewerPreferenceRecord saved;
  ReaderAppValues savedApp;
  CString savedContent;
  RecordingParts parts;
  CPDFBook* book = nullptr;
  CFullScreenFrame* frame = nullptr;
  CFullScreenWnd* page = nullptr;
};

TEST_F(Overview, TheWholePageButtonCoversThePageAreaAndADoubleClickGoesToThePage) {
  Open(L"overview-book.pdf");
  CFullScreenThumbnailDlg* overview = Show();
  ASSERT_NE(overview, nullptr);
  EXPECT_TRUE(CFullScreenWnd::overviewShown);
  EXPECT_EQ(kvgui::WindowText(overview->m_hWnd), L"전체보기");
  RECT area, over;
  page->GetWindowRect(&area);
  overview->GetWindowRect(&over);
  EXPECT_TRUE(::EqualRect(&area, &over));
  ASSERT_NE(overview->m_pList, nullptr);
  EXPECT_EQ(kvgui::WindowText(overview->m_pList->m_hWnd), L"Tavro_Thumbnail");
  EXPECT_EQ(::GetDlgCtrlID(overview->m_pList->m_hWnd), 12346);
  EXPECT_FALSE(overview->m_pList->m_bLandscape);
  // The page window stays below while the overview is open.
  frame->RecalcLayout();
  EXPECT_TRUE(PageAtBottom());
  // The overview follows the frame.
  frame->SetWindowPos(nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Pump(50);
  page->GetWindowRect(&area);
  overview->GetWindowRect(&over);
  EXPECT_TRUE(::EqualRect(&area, &over));
  Pump(300);
  Shoot(overview->m_hWnd, L"reader_overview");
  // A double click on page 7's card.
  const CRect cell = overview->m_pList->GetCellRect(7);
  ASSERT_FALSE(cell.IsRectEmpty());
  overview->m_pList->ScrollToPosition(CPoint(0, cell.top - 10));
  overview->m_pList->UpdateWindow();
  Pump(100);
  // The card's picture box (the cells are centred across the strip).
  ASSERT_GE(overview->m_pList->m_imageBoxes.size(), 7u);
  // The boxes are kept in coordinates of the whole list, so the scroll position is taken off to
  // get the client point that a mouse message needs.
  const CPoint at = overview->m_pList->m_imageBoxes[6].CenterPoint() - overview->m_pList->GetScrollPosition();
  RECT shown;
  overview->m_pList->GetClientRect(&shown);
  ASSERT_TRUE(::PtInRect(&shown, at)) << at.x << "," << at.y;
  overview->m_pList->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  Pump(200);
  EXPECT_EQ(book->GetCurrentPage(), 7);
  EXPECT_EQ(page->overviewWnd, nullptr);
  EXPECT_FALSE(CFullScreenWnd::overviewShown);
  // Exactly one closing message has reached the page window; closing through a double click must
  // not report twice.
  EXPECT_EQ(gOverviewClosedCount, 1);
  // Afterwards the frame no longer keeps the page window at the bottom.
  ::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  frame->RecalcLayout();
  EXPECT_EQ(::GetWindow(page->m_hWnd, GW_HWNDPREV), nullptr);
  Shoot(frame->m_hWnd, L"reader_overview_page7");
}

TEST_F(Overview, TheCloseBoxAndTheCloseButtonBehaveAlike) {
  Open(L"overview-book.pdf");
  // All three ways have to leave the same state: no overview window, the shared flag cleared and
  // one closing message. The counter is reset in each round so that the ways are judged one by
  // one.
  for (int how = 0; how < 3; ++how) {
    gOverviewClosedCount = 0;
    CFullScreenThumbnailDlg* overview = Show();
    ASSERT_NE(overview, nullptr);
    if (how == 0) overview->SendMessage(WM_CLOSE);
    if (how == 1) overview->SendMessage(WM_COMMAND, MAKEWPARAM(6034, BN_CLICKED), 0);
    if (how == 2) overview->SendMessage(kOverviewPageChosen, 0, 0);  // no page: only closes
    Pump(50);
    EXPECT_EQ(page->overviewWnd, nullptr) << how;
    EXPECT_EQ(gOverviewClosedCount, 1) << how;
    EXPECT_FALSE(CFullScreenWnd::overviewShown);
  }
  // None of the three ways chose a page, so the book is still on its first one.
  EXPECT_EQ(book->GetCurrentPage(), 1);
}

TEST_F(Overview, LandscapeFirstPagesGet240PixelCells) {
  Open(L"overview-landscape.pdf");
  CFullScreenThumbnailDlg* overview = Show();
  ASSERT_NE(overview, nullptr);
  ASSERT_NE(overview->m_pList, nullptr);
  EXPECT_TRUE(overview->m_pList->m_bLandscape);
  EXPECT_EQ(overview->m_pList->m_imageSize, 240);
  overview->SendMessage(WM_CLOSE);
  Pump(50);
}

TEST_F(Overview, WithoutABookItShowsEmpty) {
  Host host;
  ASSERT_TRUE(host.Make(400, 300));
  // The parent is a plain window with no book behind it, so CreateList has nothing to show and
  // leaves the list pointer null.
  auto* overview = new CFullScreenThumbnailDlg(&host);
  ASSERT_TRUE(overview->Create(kOverviewTemplate, &host));
  overview->CreateList();
  EXPECT_EQ(overview->m_pList, nullptr);
  // Choosing a page without a page window to receive it must still close the dialog's window.
  overview->SendMessage(kOverviewPageChosen, 3, 0);
  Pump(30);
  EXPECT_EQ(overview->m_hWnd, nullptr);
  delete overview;  // without a page window the creator deletes it
  host.DestroyWindow();
}

TEST_F(Overview, OpeningAndClosingFiftyTimesLeavesNoObjectsBehind) {
  Open(L"overview-book.pdf");
  // A first opening and closing before the count, so that things created once and kept are already
  // included in it.
  Show()->SendMessage(WM_CLOSE);
  Pump(50);
  const unsigned long gdi = GdiObjectCount(), user = UserObjectCount();
  for (int i = 0; i < 50; ++i) {
    CFullScreenThumbnailDlg* overview = Show();
    ASSERT_NE(overview, nullptr);
    // Even rounds press the close button and odd rounds send WM_CLOSE, so both ways are checked
    // for leaks.
    overview->SendMessage(i % 2 ? WM_CLOSE : WM_COMMAND, i % 2 ? 0 : MAKEWPARAM(6034, BN_CLICKED), 0);
    Pump(10);
  }
  Pump(100);
  EXPECT_EQ(GdiObjectCount(), gdi);
  EXPECT_EQ(UserObjectCount(), user);
}

}  // namespace readernavtest

namespace readernavtest {

TEST_F(Overview, TheQuickBarsCourseButtonShowsTheLoadingWindowAndStartsThePageViewer) {
  gReaderApp.companionBase = L"C:\\Package\\Base";
  // The skin folder is not among the values the fixture restores, so this test saves it and puts
  // it back itself. The companion base is part of gReaderApp, which TearDown restores.
  const CString savedSkin = gSkinFolder;
  gSkinFolder = L"C:\\Skin";
  Open(L"overview-book.pdf");
  ASSERT_NE(page->quickBar, nullptr);
  ASSERT_TRUE(page->quickBar->m_hWnd);
  page->quickBar->SendMessage(WM_COMMAND, MAKEWPARAM(41015, BN_CLICKED), 0);
  Pump(50);
  // The loading window appears in the frame although the recorder only notes the start, since the
  // reported result counts as success.
  EXPECT_NE(frame->m_pLoadingWnd, nullptr);
  ASSERT_EQ(parts.starts.size(), 1u);
  EXPECT_EQ(parts.starts[0].file, L"C:\\Package\\Base\\PageViewer.exe");
  EXPECT_EQ(parts.starts[0].parameters, L"\"C:\\Skin\\course.pdf\" 1 0 2");
  gSkinFolder = savedSkin;
}

}  // namespace readernavtest

// ---- the scroll bar in the page player's frame

namespace readernavtest {

TEST_F(Overview, APagePlayersScrollBarScrollsThePageWindowEndToEnd) {
  Open(L"overview-book.pdf", 900, 700, 4);
  CFullScreenScrollBar* bar = frame->m_pScrollBar;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->m_hWnd);
  // The zoom makes the page taller than 65,536 pixels, as checked below. A scroll message has only
  // 16 bits for its position, so the drag can come out right only if the full position is passed
  // some other way.
  page->ZoomTo(1600);
  page->UpdateOverlayButtons();
  Pump(100);
  RECT client, placed;
  frame->GetClientRect(&client);
  ::GetWindowRect(bar->m_hWnd, &placed);
  ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.right, client.right);
  EXPECT_EQ(placed.right - placed.left, bar->ImageWidth());
  EXPECT_EQ(page->scrollBar, bar);
  const SIZE laid = book->GetLaidOutSize();
  // The range is the laid-out height less 1 and the page is the window's height, so the last
  // position is cy - 1 - clientHeight, the value the drag must reach.
  EXPECT_EQ(bar->Geometry().total, laid.cy - 1);
  EXPECT_EQ(bar->Geometry().page, page->clientHeight);
  EXPECT_EQ(bar->color, RGB(250, 250, 250));
  // A drag to the end scrolls the page window to its last position, whole past 16 bits.
  const int mid = bar->ThumbPos() + bar->Geometry().thumbLength / 2;
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, mid));
  // The point lies 500 pixels past the bar's lower end, so the thumb is held at the end of its
  // travel.
  bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, placed.bottom + 500));
  bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, placed.bottom + 500));
  Pump(100);
  EXPECT_GT(laid.cy, 65536);
  EXPECT_EQ(page->scrollY, laid.cy - 1 - page->clientHeight);
  EXPECT_EQ(bar->GetPos(), page->scrollY);
  // The page window's own scrolling moves the thumb.
  page->ScrollTo(0, 0);
  EXPECT_EQ(bar->ThumbPos(), 0);
  Shoot(frame->m_hWnd, L"reader_page_player_scroll_bar");
  // A modal window over the frame dims the bar.
  ::EnableWindow(frame->m_hWnd, FALSE);
  kvgui::Image dim;
  Shoot(bar->m_hWnd, L"reader_page_player_scroll_bar_dimmed", &dim);
  ::EnableWindow(frame->m_hWnd, TRUE);
  ASSERT_GT(dim.height, 100);
  // Half width and half height hit the light channel or the light thumb; dimmed, the red part of
  // either has to be below 90.
  EXPECT_LT((dim.At(dim.width / 2, dim.height / 2) >> 16) & 0xFF, 90u);
}

}  // namespace readernavtest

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
#include <cstdlib>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "platform/mfc/window/CWnd.h"
#include "reader/CComboBoxDorvan.h"
#include "reader/CFullScreenScrollBar.h"
#include "tests/support/GdiObjectCount.h"

namespace readernavtest {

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
  BOOL Make(int width, int height, int x = 0, int y = 0) {
    return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), HBRUSH(COLOR_WINDOW + 1)),
                    L"Reader nav host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                    CRect(x, y, x + width, y + height), nullptr, 0);
  }
  std::vector<std::pair<UINT, WPARAM>> messages;
  int Count(UINT message) const {
    int n = 0;
    for (const auto& m : messages) n += m.first == message;
    return n;
  }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL)
      messages.push_back({message, wParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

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

struct Bar {
  Bar(int length = 400) {
    ok = host.Make(40, length) && bar.CreateBar(&host, 59921);
    if (ok) bar.SetWindowPos(nullptr, 0, 0, bar.ImageWidth(), length, SWP_NOZORDER);
  }
  ~Bar() {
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
  b.bar.SetRange(100, 100, 0);
  EXPECT_FALSE(b.bar.IsWindowEnabled());
  EXPECT_EQ(b.bar.Geometry().total, 0);  // the old geometry stays
  b.bar.SetRange(21, 10, 0);
  EXPECT_TRUE(b.bar.IsWindowEnabled());
  EXPECT_EQ(b.bar.Geometry().maximum, 11);
  b.bar.SetRange(100, 200, 0);
  EXPECT_FALSE(b.bar.IsWindowEnabled());
  EXPECT_EQ(b.bar.Geometry().total, 21);
  // Ranges of 0 and 2^31 - 1 do no harm.
  b.bar.SetRange(0, 0, 0);
  b.bar.SetRange(INT_MAX, 1, 0);
  EXPECT_TRUE(b.bar.IsWindowEnabled());
  EXPECT_EQ(b.bar.SetPos(INT_MAX), INT_MAX - 1);
  EXPECT_EQ(b.bar.ThumbPos(), b.bar.Geometry().travel);
  Shoot(b.host.m_hWnd, L"reader_scroll_bar_huge_range");
}

TEST(ScrollBar, DragToTheEndGivesTheMaximumAndTellsTheOwner) {
  Bar b;
  ASSERT_TRUE(b.ok);
  b.bar.SetRange(997, 250, 0);
  const auto& g = b.bar.Geometry();
  ASSERT_GT(g.travel, 0);
  const int mid = b.bar.ThumbPos() + g.thumbLength / 2;
  b.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, mid));
  EXPECT_EQ(b.bar.TrackMode(), 5);
  b.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, mid + 40));
  EXPECT_GT(b.bar.GetPos(), 0);
  b.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, mid + 2000));
  EXPECT_EQ(b.bar.GetPos(), 747);
  b.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, mid + 2000));
  EXPECT_EQ(b.bar.TrackMode(), -1);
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
  b.bar.SetRange(4000, 400, 0);  // thumb 40 pixels, travel 360
  POINT screen = {5, 300};
  b.bar.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  const DWORD start = GetTickCount();
  b.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 300));
  EXPECT_EQ(b.bar.TrackMode(), 3);
  EXPECT_EQ(b.bar.ThumbPos(), 40);
  int steps = 1;
  int last = b.bar.ThumbPos();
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
  EXPECT_EQ(steps, 7);
  EXPECT_GE(elapsed, 6 * 250u);
  b.bar.SendMessage(WM_LBUTTONUP, 0, 0);
  // A press above the thumb pages up to the top and stops there.
  screen = {5, 2};
  b.bar.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  b.bar.SetPos(400);
  b.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  Pump(1000);
  EXPECT_EQ(b.bar.GetPos(), 0);
  b.bar.SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(ScrollBar, TheWheelScrollsByLinesAndCtrlWheelGoesToTheParent) {
  Bar b;
  ASSERT_TRUE(b.ok);
  b.bar.SetRange(4000, 400, 0);  // line step 2 pixels
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  b.bar.SetPos(2000);
  const int thumb = b.bar.ThumbPos();
  POINT screen = {5, 5};
  b.bar.ClientToScreen(&screen);
  b.bar.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(b.bar.ThumbPos(), thumb + int(lines) * b.bar.Geometry().lineStep);
  EXPECT_EQ(b.host.Count(WM_VSCROLL), 1);
  EXPECT_EQ(b.host.Count(WM_MOUSEWHEEL), 0);
  b.bar.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(b.host.Count(WM_MOUSEWHEEL), 1);
  EXPECT_EQ(b.host.Count(WM_VSCROLL), 1);
}

TEST(ScrollBar, PicturesCutToTheThumbsLengthAndTurnedAcross) {
  Bar b(600);
  ASSERT_TRUE(b.ok);
  const int w = b.bar.ImageWidth();
  // A long thumb (over 4w) has its grip: the first grip line at row w + 3.
  b.bar.SetRange(1000, 500, 0);
  ASSERT_TRUE(b.bar.HasImages());
  ASSERT_EQ(int(b.bar.ThumbImage()->GetHeight()), 300);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, w + 3), kGrip);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 300 - w - 4), kGrip);  // the flipped grip
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 0), kThumbCap);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 299), kThumbCap);
  EXPECT_EQ(PixelOf(b.bar.ChannelImage(), w / 2, 300), kChannel);
  // Under 4w: no grip.
  b.bar.SetRange(1000, 70, 0);  // 42 pixels
  ASSERT_EQ(int(b.bar.ThumbImage()->GetHeight()), 42);
  for (int y = w / 2; y < 42 - w / 2; ++y) EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, y), kThumbBody) << y;
  // Under w: two squeezed caps.
  b.bar.SetRange(1000, 17, 0);  // 10 pixels
  ASSERT_EQ(int(b.bar.ThumbImage()->GetHeight()), 10);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 0), kThumbCap);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), w / 2, 9), kThumbCap);
  // Across: both pictures turned.
  b.bar.SetWindowPos(nullptr, 0, 0, 600, w, SWP_NOZORDER);
  b.bar.SetVertical(FALSE);
  b.bar.SetRange(1000, 500, 0);
  EXPECT_EQ(int(b.bar.ThumbImage()->GetWidth()), 300);
  EXPECT_EQ(int(b.bar.ThumbImage()->GetHeight()), w);
  EXPECT_EQ(int(b.bar.ChannelImage()->GetWidth()), 600);
  EXPECT_EQ(PixelOf(b.bar.ThumbImage(), 300 - (w + 3) - 1, w / 2), kGrip);
  Shoot(b.host.m_hWnd, L"reader_scroll_bar_across");
}

TEST(ScrollBar, PaintsChannelAndThumbAndDimsWithADisabledFrame) {
  Bar b;
  ASSERT_TRUE(b.ok);
  b.bar.SetRange(1000, 250, 0);
  b.bar.SetPos(500);  // thumb at 200, 100 long
  kvgui::Image shown;
  Shoot(b.host.m_hWnd, L"reader_scroll_bar", &shown);
  ASSERT_GT(shown.width, 6);
  EXPECT_EQ(shown.At(6, 50), kChannel);
  EXPECT_EQ(shown.At(6, 250), kvgui::Rgb(150, 166, 186));  // the thumb's middle
  b.host.EnableWindow(FALSE);
  kvgui::Image dim;
  Shoot(b.host.m_hWnd, L"reader_scroll_bar_dimmed", &dim);
  ASSERT_GT(dim.width, 6);
  const uint32_t d = dim.At(6, 50);
  EXPECT_LT((d >> 16) & 0xFF, 80u);
  EXPECT_GT((d >> 16) & 0xFF, 40u);
  b.host.EnableWindow(TRUE);
  // Resized without a new range: nothing is drawn over the host's background.
  b.bar.SetWindowPos(nullptr, 0, 0, 12, 300, SWP_NOZORDER);
  ::RedrawWindow(b.host.m_hWnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(b.bar.Geometry().trackLength, 400);
}

TEST(ScrollBar, WithoutAPictureOnlyTheBackground) {
  Bar b;
  ASSERT_TRUE(b.ok);
  b.bar.SetPicture(nullptr);
  EXPECT_EQ(b.bar.ImageWidth(), 16);
  b.bar.SetRange(1000, 250, 0);
  EXPECT_FALSE(b.bar.HasImages());
  EXPECT_EQ(b.bar.Geometry().thumbLength, 100);
  // A picture too small to cut: none.
  b.bar.SetPicture(new Gdiplus::Bitmap(12, 20, PixelFormat32bppARGB));
  EXPECT_FALSE(b.bar.HasImages());
  b.bar.color = 0x00FF0000;  // blue
  kvgui::Image shown;
  Shoot(b.host.m_hWnd, L"reader_scroll_bar_no_picture", &shown);
  ASSERT_GT(shown.width, 6);
  EXPECT_EQ(shown.At(6, 50), kvgui::Rgb(0, 0, 255));
  EXPECT_EQ(shown.At(6, 250), kvgui::Rgb(0, 0, 255));
}

}  // namespace readernavtest

// ---- the chapter combos

namespace readernavtest {

// 0x00RRGGBB of a COLORREF.
uint32_t Rgb(COLORREF c) { return kvgui::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

struct Combo {
  Combo() {
    ok = host.Make(320, 300, 40, 40) && combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST |
                                                         CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                                     CRect(10, 10, 250, 210), &host, 6095);
    if (ok) {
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
  EXPECT_LE(inkSelected, 22);
  EXPECT_GE(inkPlain, 18);
  // The text is dark, vertically centred.
  bool dark = false;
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
  c.combo.PaintFrame(FALSE, FALSE, nullptr);
  EXPECT_EQ(c.combo.ownDcTaken, taken + 1);
  EXPECT_EQ(c.combo.ownDcReleased, c.combo.ownDcTaken);
  // Dropped, the list shows the selected item in light blue.
  c.combo.ShowDropDown(TRUE);
  Pump(200);
  COMBOBOXINFO info = {sizeof(info)};
  ASSERT_TRUE(::GetComboBoxInfo(c.combo.m_hWnd, &info));
  kvgui::Image list;
  Shoot(info.hwndList, L"reader_chapter_combo_list", &list);
  ASSERT_GT(list.height, 80);
  EXPECT_EQ(list.At(4, 60), Rgb(CComboBoxDorvan::kSelectedFill));
  EXPECT_EQ(list.At(4, 20), Rgb(CComboBoxDorvan::kFill));
  c.combo.ShowDropDown(FALSE);
}

}  // namespace readernavtest

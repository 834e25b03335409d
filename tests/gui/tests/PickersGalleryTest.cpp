// The gallery's pickers page on the screen, driven with the real pointer and keyboard: the
// date picker's month list, and the colour dialog opened from the page (fields, the range
// message, the comparison picker, Cancel). Screenshots go to the screenshot folder.
#include "GuiHarness.h"

#include "../gallery/PickersPageLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace gallery::pickers;

namespace {

std::wstring Beside(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  dir.erase(dir.find_last_of(L"\\/") + 1);
  return dir + name;
}

std::wstring TextOf(HWND hWnd) {
  wchar_t buf[512] = {};
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(hWnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000,
                        &result);
  return buf;
}

void Mouse(POINT screen, DWORD flags) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = LONG((screen.x * 65535 + w / 2) / (w - 1));
  in.mi.dy = LONG((screen.y * 65535 + h / 2) / (h - 1));
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  ::SendInput(1, &in, sizeof(INPUT));
}

POINT ScreenOf(HWND hWnd, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(hWnd, &p);
  return p;
}

struct Page {
  explicit Page(int rows) {
    const std::wstring args = L"--page pickers --look classic --date-rows " + std::to_wstring(rows);
    if (!program.Start(Beside(L"ToolkitGallery.exe"), args)) return;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - pickers - classic", 30000);
    if (!frame) return;
    ::SetForegroundWindow(frame);
    date = ::GetDlgItem(frame, kDatePickerId);
    status = ::GetDlgItem(frame, kStatusId);
    shown = ::GetDlgItem(frame, kShownId);
    kvgui::WaitFor([&] { return TextOf(shown).rfind(L"shown: ", 0) == 0; });
  }
  // The first day shown, "YYYY-MM-DD".
  std::wstring FirstShown() const { return TextOf(shown).substr(7, 10); }
  kvgui::Program program;
  HWND frame = nullptr, date = nullptr, status = nullptr, shown = nullptr;
};

// Months from a "YYYY-MM-DD" text, for comparing months.
int MonthIndex(const std::wstring& ymd) {
  return std::stoi(ymd.substr(0, 4)) * 12 + std::stoi(ymd.substr(5, 2)) - 1;
}

TEST(PickersGallery, PageShowsItsPickers) {
  Page page(1);
  ASSERT_NE(page.frame, nullptr);
  ASSERT_NE(page.date, nullptr);
  ::RedrawWindow(page.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::Sleep(200);
  kvgui::Image image;
  ASSERT_TRUE(kvgui::Capture(page.frame, true, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/toolkit-gallery-pickers.png");
  RECT rc;
  ::GetClientRect(page.date, &rc);
  EXPECT_GT(rc.right, 400);  // three months side by side
}

// In a picker of 3 x 2 months, choosing the top item of the list opened on the caption of
// row 1, column 2 puts that month there: the first month lies five months before it.
TEST(PickersGallery, MonthListChoiceLandsInTheClickedPosition) {
  Page page(2);
  ASSERT_NE(page.date, nullptr);
  const std::wstring before = page.FirstShown();
  RECT rc;
  ::GetClientRect(page.date, &rc);
  const int monthWidth = (rc.right - 8) / 3, monthHeight = (rc.bottom - 8 - 30) / 2;
  const POINT caption = ScreenOf(page.date, 4 + 2 * monthWidth + monthWidth / 2, 4 + monthHeight + 9);
  Mouse(caption, MOUSEEVENTF_LEFTDOWN);
  HWND list = nullptr;
  ASSERT_TRUE(kvgui::WaitFor(
      [&] {
        list = ::WindowFromPoint(caption);
        return list && list != page.date && list != page.frame;
      },
      5000))
      << "at " << caption.x << "," << caption.y << " "
      << (list ? std::string(kvgui::ClassName(list).begin(), kvgui::ClassName(list).end()) : "none");
  RECT lr;
  ::GetClientRect(list, &lr);
  const int itemHeight = lr.bottom / 7;
  const POINT top = ScreenOf(list, lr.right / 2, itemHeight / 2);
  ::Sleep(150);
  Mouse(POINT{top.x, top.y + 1}, 0);
  ::Sleep(30);
  Mouse(top, 0);
  ::Sleep(100);
  Mouse(top, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(list); }, 5000));
  ASSERT_TRUE(kvgui::WaitFor([&] { return page.FirstShown() != before; }, 3000));
  // The list opened on the month five after the first; its top item lies three before that.
  EXPECT_EQ(MonthIndex(page.FirstShown()), MonthIndex(before) + 5 - 3 - 5);
}

TEST(PickersGallery, MonthListClosesUnchangedOnAKeyOrOutside) {
  Page page(2);
  ASSERT_NE(page.date, nullptr);
  const std::wstring before = page.FirstShown();
  RECT rc;
  ::GetClientRect(page.date, &rc);
  const int monthWidth = (rc.right - 8) / 3;
  const POINT caption = ScreenOf(page.date, 4 + monthWidth / 2, 4 + 9);
  for (int round = 0; round < 2; ++round) {
    Mouse(caption, MOUSEEVENTF_LEFTDOWN);
    HWND list = nullptr;
    ASSERT_TRUE(kvgui::WaitFor(
        [&] {
          list = ::WindowFromPoint(caption);
          return list && list != page.date && list != page.frame;
        },
        5000));
    RECT lr;
    ::GetWindowRect(list, &lr);
    if (round == 0) {
      kvgui::PressKey(VK_ESCAPE);  // a key closes the list
      ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(list); }, 5000));
      Mouse(caption, MOUSEEVENTF_LEFTUP);
    } else {
      const POINT outside{lr.right + 40, (lr.top + lr.bottom) / 2};  // beside the list, not above or below
      Mouse(outside, 0);
      ::Sleep(100);
      Mouse(outside, MOUSEEVENTF_LEFTUP);
      ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(list); }, 5000));
    }
    ::Sleep(150);
    EXPECT_EQ(page.FirstShown(), before) << round;
  }
}

// The months the month list moved back between two of its pictures (client areas, items
// itemHeight high from the top): item i of the later one shows what item i - k showed.
// 0 when they are the same, -1 when no move of up to six months explains the change.
int MonthsBack(const kvgui::Image& was, const kvgui::Image& now, int itemHeight) {
  if (was.width != now.width || was.height != now.height || itemHeight <= 0) return -1;
  const size_t row = size_t(was.width) * size_t(itemHeight);
  if (row * 7 > was.pixels.size()) return -1;
  for (int k = 0; k < 7; ++k) {
    const size_t shift = size_t(k) * row, count = size_t(7 - k) * row;
    if (std::equal(was.pixels.begin(), was.pixels.begin() + ptrdiff_t(count),
                   now.pixels.begin() + ptrdiff_t(shift)))
      return k;
  }
  return -1;
}

// The pointer 35 pixels above the list scrolls it one month every 100 ms (each scroll repaints
// the list); back over the list the scrolling stops. Escape then closes it unchanged.
TEST(PickersGallery, MonthListScrollsWhileThePointerIsAbove) {
  Page page(2);  // the second row's list leaves room above it on the screen
  ASSERT_NE(page.date, nullptr);
  const std::wstring before = page.FirstShown();
  RECT rc;
  ::GetClientRect(page.date, &rc);
  const int monthWidth = (rc.right - 8) / 3, monthHeight = (rc.bottom - 8 - 30) / 2;
  const POINT caption = ScreenOf(page.date, 4 + monthWidth + monthWidth / 2, 4 + monthHeight + 9);
  Mouse(caption, MOUSEEVENTF_LEFTDOWN);
  HWND list = nullptr;
  ASSERT_TRUE(kvgui::WaitFor(
      [&] {
        list = ::WindowFromPoint(caption);
        return list && list != page.date && list != page.frame;
      },
      5000));
  RECT lr;
  ::GetClientRect(list, &lr);
  const POINT topLeft = ScreenOf(list, 0, 0);
  ::Sleep(150);  // the picker's loop holds the capture by now
  Mouse(POINT{topLeft.x + lr.right / 2, topLeft.y - 30}, 0);
  ::Sleep(30);
  Mouse(POINT{topLeft.x + lr.right / 2, topLeft.y - 35}, 0);
  ::Sleep(30);
  // The months are counted from the list's pictures, not from how often a capture saw a
  // change: a loaded machine captures late and may see two months move at once. A timer never
  // fires early, so the months can never outrun the time (the 50 ms interval of a farther
  // pointer would); a loaded machine may only delay them, so a slow measurement is taken again
  // before the pace is judged (the 200 ms interval of a nearer pointer stays far outside).
  RECT lc;
  ::GetClientRect(list, &lc);
  const int itemHeight = lc.bottom / 7;
  ASSERT_GT(itemHeight, 0);
  double bestPerMonth = 1e9;
  for (int attempt = 0; attempt < 3 && bestPerMonth > 150; ++attempt) {
    SCOPED_TRACE(attempt);
    kvgui::Image last;
    ASSERT_TRUE(kvgui::Capture(list, true, last));
    DWORD first = 0;
    ASSERT_TRUE(kvgui::WaitFor(
        [&] {
          kvgui::Image now;
          if (!kvgui::Capture(list, true, now) || MonthsBack(last, now, itemHeight) <= 0) return false;
          first = ::GetTickCount();
          last = now;
          return true;
        },
        3000, 5))
        << "the list does not scroll";
    int months = 0;
    DWORD lastChange = first;
    while (months < 8 && ::GetTickCount() - first < 4000) {
      kvgui::Image now;
      // A picture that is no whole-month move of the last one (taken in the middle of a
      // repaint) is passed over; the next one is compared with the last whole picture.
      const int k = kvgui::Capture(list, true, now) ? MonthsBack(last, now, itemHeight) : -1;
      if (k > 0) {
        months += k;
        lastChange = ::GetTickCount();
        last = now;
      }
      ::Sleep(5);
    }
    ASSERT_GE(months, 2);
    const double span = double(lastChange - first);
    EXPECT_LE(months, int(span / 90) + 1) << months << " months in " << span << " ms";
    bestPerMonth = std::min(bestPerMonth, span / months);
  }
  EXPECT_LE(bestPerMonth, 150);
  // Back over the list: the scrolling stops (the item under the pointer is marked once). The
  // list stays the same for 300 ms, three of its scrolls, once the move has reached it.
  Mouse(ScreenOf(list, lr.right / 2, lr.bottom / 2), 0);
  EXPECT_TRUE(kvgui::WaitFor(
      [&] {
        kvgui::Image last, still;
        if (!kvgui::Capture(list, true, last)) return false;
        ::Sleep(300);
        return kvgui::Capture(list, true, still) && still.pixels == last.pixels;
      },
      5000))
      << "the list goes on scrolling";
  kvgui::PressKey(VK_ESCAPE);
  ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(list); }, 5000));
  Mouse(caption, MOUSEEVENTF_LEFTUP);
  ::Sleep(150);
  EXPECT_EQ(page.FirstShown(), before);
}

// The popup of this process under a screen point (tracked popup menus are top-level windows).
HWND NewPopup(const kvgui::Program& program, POINT at) {
  HWND found = nullptr;
  kvgui::WaitFor(
      [&] {
        HWND h = ::WindowFromPoint(at);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        while (h && (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
        if (h && pid == program.Id() && (::GetWindowLongW(h, GWL_STYLE) & WS_POPUP)) found = h;
        return found != nullptr;
      },
      5000);
  return found;
}

// The date field drops the popup date picker; a click on a day closes it with that day.
TEST(PickersGallery, DateFieldDropsThePopupDatePicker) {
  Page page(1);
  ASSERT_NE(page.frame, nullptr);
  HWND drop = ::GetDlgItem(page.frame, kDateDropId), field = ::GetDlgItem(page.frame, kDateFieldId);
  RECT fr;
  ::GetWindowRect(field, &fr);
  kvgui::Click(drop, POINT{5, 5});
  HWND popup = NewPopup(page.program, POINT{fr.left + 60, fr.bottom + 60});
  ASSERT_NE(popup, nullptr);
  ::Sleep(150);
  kvgui::Image image;
  if (kvgui::Capture(popup, false, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/toolkit-popup-date-picker.png");
  // A day in the middle of the month's grid (the picker's centre, above the button band).
  HWND picker = ::GetWindow(popup, GW_CHILD);
  ASSERT_NE(picker, nullptr);
  RECT pc;
  ::GetClientRect(picker, &pc);
  const POINT day = ScreenOf(picker, pc.right / 2, (pc.bottom - 30) / 2 + 12);
  Mouse(POINT{day.x - 3, day.y - 3}, 0);
  ::Sleep(100);
  Mouse(day, 0);
  ::Sleep(100);
  Mouse(day, MOUSEEVENTF_LEFTDOWN);
  ::Sleep(50);
  Mouse(day, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindowVisible(popup) || !::IsWindow(popup); }, 5000));
  const bool filled = kvgui::WaitFor([&] { return TextOf(field).size() == 10; }, 5000);
  const std::wstring now = TextOf(page.status);
  const std::wstring fieldText = TextOf(field);
  ASSERT_TRUE(filled) << std::string(now.begin(), now.end()) << " field ["
                      << std::string(fieldText.begin(), fieldText.end()) << "] " << fieldText.size();
  const std::wstring status = TextOf(page.status);
  EXPECT_EQ(status.rfind(L"date: " + TextOf(field) + L" " + TextOf(field) + L" flags 3", 0), 0u)
      << std::string(status.begin(), status.end());
}

// The undo list: the pointer on the fourth action selects four; Escape cancels.
TEST(PickersGallery, UndoListCountsTheActionsUnderThePointer) {
  Page page(1);
  ASSERT_NE(page.frame, nullptr);
  HWND button = ::GetDlgItem(page.frame, kUndoPopupId);
  RECT br;
  ::GetWindowRect(button, &br);
  kvgui::Click(button, POINT{5, 5});
  HWND popup = NewPopup(page.program, POINT{br.left + 40, br.bottom + 30});
  ASSERT_NE(popup, nullptr);
  HWND list = ::GetWindow(popup, GW_CHILD);
  ASSERT_NE(list, nullptr);
  const int itemHeight = int(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ::Sleep(200);
  Mouse(ScreenOf(list, 25, 3 * itemHeight + itemHeight / 2 - 2), 0);
  ::Sleep(100);
  Mouse(ScreenOf(list, 30, 3 * itemHeight + itemHeight / 2), 0);
  const bool counted = kvgui::WaitFor([&] { return TextOf(page.status) == L"undo: change 4"; }, 5000);
  const std::wstring now = TextOf(page.status);
  ASSERT_TRUE(counted) << std::string(now.begin(), now.end());
  ::Sleep(150);
  kvgui::Image image;
  if (kvgui::Capture(popup, false, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/toolkit-undo-list.png");
  kvgui::PressKey(VK_ESCAPE);
  ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(popup) || !::IsWindowVisible(popup); }, 5000));
}

HWND FindDialog(const kvgui::Program& program) {
  return kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Colors", 10000);
}

std::wstring Field(HWND dlg, int id) { return TextOf(::GetDlgItem(dlg, id)); }

void TypeInto(HWND dlg, int id, const std::wstring& text) {
  HWND edit = ::GetDlgItem(dlg, id);
  RECT rc;
  ::GetClientRect(edit, &rc);
  kvgui::Click(edit, POINT{rc.right / 2, rc.bottom / 2});
  ::Sleep(50);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  if (text.empty())
    kvgui::PressKey(VK_DELETE);
  else
    kvgui::TypeText(text);
}

TEST(PickersGallery, ColourDialogKeepsItsFieldsInStep) {
  Page page(1);
  ASSERT_NE(page.frame, nullptr);
  HWND button = ::GetDlgItem(page.frame, kColorDialogButtonId);
  RECT br;
  ::GetClientRect(button, &br);
  kvgui::Click(button, POINT{br.right / 2, br.bottom / 2});
  HWND dlg = FindDialog(page.program);
  ASSERT_NE(dlg, nullptr);
  // Pure red: hue 0, saturation 255, luminance 128.
  ASSERT_TRUE(kvgui::WaitFor([&] { return Field(dlg, 30016) == L"255"; }));
  EXPECT_EQ(Field(dlg, 30022), L"0");
  EXPECT_EQ(Field(dlg, 30024), L"255");
  EXPECT_EQ(Field(dlg, 30026), L"128");
  // Typing 256 into green: "2" and "25" apply as typed, the "6" brings the range message and
  // changes nothing.
  TypeInto(dlg, 30018, L"25");
  ASSERT_TRUE(kvgui::WaitFor([&] { return Field(dlg, 30040) == L"230"; }, 5000));
  kvgui::TypeText(L"6");
  HWND box = nullptr;
  ASSERT_TRUE(kvgui::WaitFor(
      [&] {
        box = kvgui::FindTopWindow(page.program.Id(), L"#32770", nullptr);
        return box && box != dlg;
      },
      5000));
  kvgui::Image boxImage;
  if (kvgui::Capture(box, false, boxImage))
    kvgui::SavePng(boxImage, kvgui::ScreenshotFolder() + L"/toolkit-color-dialog-range.png");
  kvgui::PressKey(VK_RETURN);
  ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(box); }, 5000));
  EXPECT_EQ(Field(dlg, 30040), L"230");  // magenta still that of green 25
  // Clearing green sets it to 0; typing blue changes the other groups only.
  TypeInto(dlg, 30018, L"");
  ASSERT_TRUE(kvgui::WaitFor([&] { return Field(dlg, 30040) == L"255"; }, 5000));
  TypeInto(dlg, 30020, L"255");
  ASSERT_TRUE(kvgui::WaitFor([&] { return Field(dlg, 30043) == L"0"; }, 5000));  // yellow
  EXPECT_EQ(Field(dlg, 30031), L"0");                                            // cyan
  EXPECT_EQ(Field(dlg, 30040), L"255");                                          // magenta
  EXPECT_EQ(Field(dlg, 30022), L"213");                                          // hue of magenta
  EXPECT_EQ(Field(dlg, 30018), L"");  // the group typed into is left as typed
  // The comparison's lower half gives the initial colour back.
  HWND compare = ::GetDlgItem(dlg, 30027);
  RECT cr;
  ::GetClientRect(compare, &cr);
  kvgui::Click(compare, POINT{cr.right / 2, cr.bottom * 3 / 4});
  ASSERT_TRUE(kvgui::WaitFor([&] { return Field(dlg, 30020) == L"0"; }, 5000));
  // Dragging in the main picker (the honeycomb) updates all nine fields.
  HWND picker = ::GetDlgItem(dlg, 30013);
  RECT pr;
  ::GetClientRect(picker, &pr);
  const POINT start =
      ScreenOf(picker, pr.right / 2 - pr.right / 8, pr.bottom / 2 - pr.bottom / 10);  // cyan side
  Mouse(start, MOUSEEVENTF_LEFTDOWN);
  Mouse(POINT{start.x + 6, start.y + 3}, 0);
  Mouse(POINT{start.x + 6, start.y + 3}, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(kvgui::WaitFor([&] { return Field(dlg, 30016) != L"255"; }, 5000));
  EXPECT_NE(Field(dlg, 30018), L"");  // all nine fields written, the green one too
  ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::Sleep(150);  // the other process paints what it was told
  kvgui::Image image;
  if (kvgui::Capture(dlg, false, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/toolkit-color-dialog.png");
  // Cancel leaves the caller's colour.
  ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(
      kvgui::WaitFor([&] { return TextOf(page.status).rfind(L"dialog: cancel FF0000", 0) == 0; }, 5000))
      << "status";
}

}  // namespace

// The gallery's tree-grid and property-grid pages on the screen, driven with the real pointer
// and keyboard. The tree: a press on a box, a double click in a row and the arrow keys. The
// property dialog: a category collapsed and expanded, a number typed into a Variant value, a
// Bool toggled with Space, a combo entry chosen from its list, the sorted view chosen on the tool bar, the
// tip bar resized by its edge, and the values read from the store after OK. Each step leaves a screenshot.
#include "GuiHarness.h"

#include "../gallery/PropertyGridPageIds.h"
#include "../gallery/TreeGridPageLayout.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The number after a word of a status line, or -1.
int Field(const std::wstring& line, const wchar_t* word) {
  const std::wstring key = std::wstring(word) + L" ";
  const size_t at = line.find(key);
  if (at == std::wstring::npos) return -1;
  return int(std::wcstol(line.c_str() + at + key.size(), nullptr, 10));
}

bool Shot(HWND hWnd, const wchar_t* name) {
  ::Sleep(150);
  kvgui::Image image;
  return kvgui::Capture(hWnd, false, image) && kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + name);
}

struct Page {
  Page(const wchar_t* page, const wchar_t* title) {
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    if (!program.Start(kvgui::BesideThisProgram(L"ToolkitGallery.exe"),
                       std::wstring(L"--page ") + page + L" --look classic"))
      return;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, title, 30000);
  }
  kvgui::Program program;
  HWND frame = nullptr;
};

TEST(TreeGridGallery, BoxesDoubleClicksAndArrows) {
  using namespace gallery::treegrid;
  Page page(L"tree-grid", L"ToolkitGallery - tree-grid - classic");
  ASSERT_TRUE(page.frame);
  ::SetForegroundWindow(page.frame);
  ASSERT_TRUE(kvgui::WaitUntilSettled(page.program, page.frame));
  const HWND grid = ::GetDlgItem(page.frame, int(kGridId));
  const HWND status = ::GetDlgItem(page.frame, int(kStatusId));
  ASSERT_TRUE(grid && status);
  auto rows = [&] { return Field(kvgui::WindowText(status), L"rows"); };
  // Book 1 is open with chapters 1.1, 1.4 and 1.7 open; the other books alternate.
  const int start = rows();
  EXPECT_GT(start, kBooks);
  EXPECT_TRUE(Shot(page.frame, L"tree-grid-page.png"));
  // Row 0 is Book 1: its box is the middle of the first 19 pixels.
  const POINT box{9 + 1, kHeaderHeight + kRowHeight / 2};
  ASSERT_TRUE(kvgui::Click(grid, box));
  EXPECT_TRUE(kvgui::WaitFor([&] { return rows() < start; }, 5000)) << Narrow(kvgui::WindowText(status));
  const int collapsed = rows();
  EXPECT_TRUE(Shot(page.frame, L"tree-grid-collapsed.png"));
  // A press on the name beside the box changes nothing; a double click there toggles.
  const POINT name{120, kHeaderHeight + kRowHeight / 2};
  ASSERT_TRUE(kvgui::Click(grid, name));
  ::Sleep(200);
  EXPECT_EQ(rows(), collapsed);
  ASSERT_TRUE(kvgui::Click(grid, name));
  EXPECT_TRUE(kvgui::WaitFor([&] { return rows() == start; }, 5000)) << Narrow(kvgui::WindowText(status));
  // VK_LEFT collapses the focused book, VK_RIGHT opens it again.
  ASSERT_TRUE(kvgui::PressKey(VK_LEFT));
  EXPECT_TRUE(kvgui::WaitFor([&] { return rows() == collapsed; }, 5000));
  ASSERT_TRUE(kvgui::PressKey(VK_RIGHT));
  EXPECT_TRUE(kvgui::WaitFor([&] { return rows() == start; }, 5000));
  EXPECT_TRUE(Shot(page.frame, L"tree-grid-expanded.png"));
  ::PostMessageW(page.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(page.program.WaitForExit(10000));
}

// A visible top-level window of the process other than the ones named: an open list.
struct PopupSearch {
  DWORD pid;
  HWND skip[2];
  HWND found = nullptr;
};

BOOL CALLBACK FindPopup(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<PopupSearch*>(lParam);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hWnd, &pid);
  if (pid != search->pid || hWnd == search->skip[0] || hWnd == search->skip[1] || !::IsWindowVisible(hWnd))
    return TRUE;
  // Tips and the hover's expand window are no lists.
  RECT rc;
  ::GetWindowRect(hWnd, &rc);
  if (rc.right - rc.left < 30 || rc.bottom - rc.top < 30 || kvgui::ClassName(hWnd) == L"tooltips_class32")
    return TRUE;
  search->found = hWnd;
  return FALSE;
}

HWND OpenPopup(DWORD pid, HWND frame, HWND dialog) {
  PopupSearch search{pid, {frame, dialog}};
  ::EnumWindows(FindPopup, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(PropertyGridGallery, EditEveryKindSwitchViewsResizeTheTipAndReadTheStore) {
  Page page(L"property-grid", L"ToolkitGallery - property-grid - classic");
  ASSERT_TRUE(page.frame);
  const HWND dialog = kvgui::WaitForTopWindow(page.program.Id(), nullptr, L"Properties", 30000);
  ASSERT_TRUE(dialog);
  ::SetForegroundWindow(dialog);
  ASSERT_TRUE(kvgui::WaitUntilSettled(page.program, dialog));
  const HWND status = ::GetDlgItem(page.frame, IDC_GALLERY_PROPERTY_STATUS);
  const HWND ctrl = ::GetDlgItem(dialog, IDC_GALLERY_PROPERTY_GRID);
  ASSERT_TRUE(status && ctrl);
  ASSERT_EQ(kvgui::ClassName(ctrl), L"Solvane-PropertyGridCtrl");
  auto state = [&] { return kvgui::WindowText(status); };
  ASSERT_TRUE(kvgui::WaitFor([&] { return Field(state(), L"rows") == 7; }, 10000)) << Narrow(state());
  const HWND view = ::GetDlgItem(ctrl, 30388);
  ASSERT_TRUE(view);
  const int rowh = Field(state(), L"rowh"), nameWidth = Field(state(), L"name");
  ASSERT_GT(rowh, 8);
  auto rowY = [&](int row) { return row * rowh + rowh / 2; };
  EXPECT_TRUE(Shot(dialog, L"property-grid-dialog.png"));

  // Rows: 0 General, 1 Pages, 2 Printable, 3 Title, 4 View, 5 Fit, 6 Paper.
  ASSERT_TRUE(kvgui::Click(view, POINT{9, rowY(4)}));
  EXPECT_TRUE(kvgui::WaitFor([&] { return Field(state(), L"rows") == 5; }, 5000)) << Narrow(state());
  EXPECT_TRUE(Shot(dialog, L"property-grid-collapsed.png"));
  ASSERT_TRUE(kvgui::Click(view, POINT{9, rowY(4)}));
  EXPECT_TRUE(kvgui::WaitFor([&] { return Field(state(), L"rows") == 7; }, 5000)) << Narrow(state());

  // A number typed into the Variant value.
  ASSERT_TRUE(kvgui::Click(view, POINT{nameWidth + 30, rowY(1)}));
  EXPECT_TRUE(
      kvgui::WaitFor([&] { return ::FindWindowExW(view, nullptr, L"Edit", nullptr) != nullptr; }, 5000));
  kvgui::KeyChord('A', false, true, false);
  kvgui::TypeText(L"240");
  EXPECT_TRUE(Shot(dialog, L"property-grid-typing.png"));
  kvgui::PressKey(VK_RETURN);
  EXPECT_TRUE(
      kvgui::WaitFor([&] { return ::FindWindowExW(view, nullptr, L"Edit", nullptr) == nullptr; }, 5000));

  // The Bool toggled with Space on its row.
  ASSERT_TRUE(kvgui::Click(view, POINT{40, rowY(2)}));
  EXPECT_TRUE(kvgui::WaitFor([&] { return Field(state(), L"focus") == 2; }, 5000)) << Narrow(state());
  kvgui::PressKey(VK_SPACE);

  // The combo entry from its list: F4 in the value's editor opens it.
  ASSERT_TRUE(kvgui::Click(view, POINT{nameWidth + 30, rowY(5)}));
  EXPECT_TRUE(
      kvgui::WaitFor([&] { return ::FindWindowExW(view, nullptr, L"Edit", nullptr) != nullptr; }, 5000));
  kvgui::PressKey(VK_F4);
  HWND list = nullptr;
  EXPECT_TRUE(kvgui::WaitFor(
      [&] { return (list = OpenPopup(page.program.Id(), page.frame, dialog)) != nullptr; }, 5000));
  EXPECT_TRUE(Shot(dialog, L"property-grid-combo-list.png"));
  if (list) {
    // The second entry, "Width": the list's items are as high as a line of its font.
    const HWND box = ::FindWindowExW(list, nullptr, L"ListBox", nullptr);
    const HWND target = box ? box : list;
    const int item = int(::SendMessageW(target, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_TRUE(kvgui::Click(target, POINT{20, (item > 0 ? item : 16) + (item > 0 ? item : 16) / 2}));
  }
  EXPECT_TRUE(
      kvgui::WaitFor([&] { return OpenPopup(page.program.Id(), page.frame, dialog) == nullptr; }, 5000));
  EXPECT_TRUE(Shot(dialog, L"property-grid-edited.png"));

  // The sorted view from the tool bar's second button, at the same place.
  const HWND tools = ::GetDlgItem(ctrl, 4097);
  ASSERT_TRUE(tools);
  const std::wstring s = state();
  const size_t at = s.find(L"button ");
  ASSERT_NE(at, std::wstring::npos);
  int l = 0, t = 0, r = 0, b = 0;
  std::swscanf(s.c_str() + at, L"button %d %d %d %d", &l, &t, &r, &b);
  ASSERT_GT(r, l);
  RECT before;
  ::GetWindowRect(view, &before);
  ASSERT_TRUE(kvgui::Click(tools, POINT{(l + r) / 2, (t + b) / 2}));
  EXPECT_TRUE(kvgui::WaitFor([&] { return Field(state(), L"view") == 30389; }, 5000)) << Narrow(state());
  const HWND sorted = ::GetDlgItem(ctrl, 30389);
  RECT after;
  ::GetWindowRect(sorted, &after);
  EXPECT_TRUE(::EqualRect(&before, &after));
  EXPECT_EQ(Field(state(), L"rows"), 5) << "the sorted view lists the five values";
  EXPECT_TRUE(Shot(dialog, L"property-grid-sorted.png"));

  // The tip bar taller by its top edge.
  const HWND tip = ::GetDlgItem(ctrl, 4098);
  ASSERT_TRUE(tip);
  const int tipBefore = Field(state(), L"tip");
  ASSERT_TRUE(kvgui::Drag(tip, POINT{40, 0}, POINT{40, -60}, kvgui::Button::Left, 2));
  EXPECT_TRUE(kvgui::WaitFor([&] { return Field(state(), L"tip") == tipBefore + 60; }, 5000))
      << "tip " << tipBefore << " before the drag; now " << Narrow(state());
  EXPECT_TRUE(Shot(dialog, L"property-grid-tip.png"));

  // OK: the store holds what was entered.
  ASSERT_TRUE(kvgui::Click(::GetDlgItem(dialog, IDOK), POINT{10, 8}));
  EXPECT_TRUE(kvgui::WaitFor([&] { return state().find(L"result") == 0; }, 5000)) << Narrow(state());
  EXPECT_EQ(Narrow(state()), "result Title=Reading book;Pages=240;Printable=0;Fit=Width;Paper=FFFFF0");
  EXPECT_TRUE(Shot(page.frame, L"property-grid-result.png"));
  ::PostMessageW(page.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(page.program.WaitForExit(10000));
}

}  // namespace

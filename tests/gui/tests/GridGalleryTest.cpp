// The gallery's grid page on the screen, driven with the real pointer and keyboard: a header
// click sorts, a Variant and a combo-box cell are edited in place, a Bool cell's list chooses
// a value, and the cells saved by one gallery process and loaded by a second show the same
// data area as the first shows after loading them too. Each step leaves a screenshot.
#include "GuiHarness.h"

#include "../gallery/GridPageLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace gallery::grid;

namespace {

// The data area's place in the grid's client area: the row-number column of 40 pixels, the
// header row and the rows of the default 24, the columns as wide as their headers say.
constexpr int kDataLeft = 40, kDataTop = 24, kRowHeight = 24;

POINT CellCentre(int column, int row) {
  return POINT{kDataLeft + column * kColumnWidth + kColumnWidth / 2,
               kDataTop + row * kRowHeight + kRowHeight / 2};
}

// The drop-down button at the right end of a cell.
POINT DropDownButton(int column, int row) {
  const int w = ::GetSystemMetrics(SM_CXVSCROLL);
  return POINT{kDataLeft + (column + 1) * kColumnWidth - 1 - w / 2,
               kDataTop + row * kRowHeight + kRowHeight / 2};
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A visible list box in a top-level window of the process other than the page: the open list.
struct ListSearch {
  DWORD pid;
  HWND frame;
  HWND list = nullptr;
};

BOOL CALLBACK FindListIn(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<ListSearch*>(lParam);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hWnd, &pid);
  if (pid != search->pid || hWnd == search->frame || !::IsWindowVisible(hWnd)) return TRUE;
  const HWND list = ::FindWindowExW(hWnd, nullptr, L"ListBox", nullptr);
  if (list && ::IsWindowVisible(list)) {
    search->list = list;
    return FALSE;
  }
  return TRUE;
}

HWND OpenList(DWORD pid, HWND frame) {
  ListSearch search{pid, frame};
  ::EnumWindows(FindListIn, reinterpret_cast<LPARAM>(&search));
  return search.list;
}

std::wstring TempFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

struct Page {
  Page(const std::wstring& rows, const std::wstring& file) {
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    if (!program.Start(kvgui::BesideThisProgram(L"ToolkitGallery.exe"),
                       L"--page grid --look classic --rows " + rows + L" --grid-file \"" + file + L"\""))
      return;
    frame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"ToolkitGallery - grid - classic", 30000);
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
  // The grid's data area as painted, the pointer away from it.
  // Taken once two captures 100 ms apart agree, so that a paint still under way on a loaded
  // machine is not caught half done.
  kvgui::Image DataArea() {
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    ::Sleep(300);
    kvgui::Image all, data, previous;
    kvgui::WaitFor(
        [&] {
          previous = all;
          ::Sleep(100);
          return kvgui::Capture(grid, true, all) && all.width == previous.width &&
                 all.pixels == previous.pixels;
        },
        5000, 0);
    if (all.pixels.empty()) return data;
    data.width = std::min(all.width - kDataLeft, kColumns * kColumnWidth);
    data.height = std::min(all.height - kDataTop, 8 * kRowHeight);
    for (int y = 0; y < data.height; ++y)
      for (int x = 0; x < data.width; ++x) data.pixels.push_back(all.At(kDataLeft + x, kDataTop + y));
    return data;
  }
  // An editor window over the grid, when one is open.
  HWND Editor() const { return ::FindWindowExW(grid, nullptr, L"Edit", nullptr); }
  kvgui::Program program;
  HWND frame = nullptr, grid = nullptr, status = nullptr;
};

TEST(GridGallery, SortEditChooseSaveAndLoad) {
  const std::wstring file = TempFile(L"kaviro-grid-gallery.bin");
  ::DeleteFileW(file.c_str());
  Page page(L"12", file);
  ASSERT_TRUE(page.frame && page.grid && page.status);
  kvgui::Image before;
  EXPECT_TRUE(page.Shot(L"grid-page.png", &before));

  // A click on the Text header sorts by it.
  ASSERT_TRUE(kvgui::Click(page.grid, POINT{kDataLeft + kColumnWidth / 2, kDataTop / 2}));
  kvgui::Image sorted;
  EXPECT_TRUE(kvgui::WaitFor(
      [&] { return kvgui::Capture(page.frame, false, sorted) && sorted.pixels != before.pixels; }, 5000))
      << "the rows moved";
  EXPECT_TRUE(page.Shot(L"grid-page-sorted.png"));

  // A double click edits the Integer cell of row 0; Enter stores the typed number.
  const POINT integer = CellCentre(kInteger, 0);
  ASSERT_TRUE(kvgui::Click(page.grid, integer));
  ASSERT_TRUE(kvgui::Click(page.grid, integer));
  ASSERT_TRUE(kvgui::WaitFor([&] { return page.Editor() != nullptr; }, 5000)) << "an editor over the cell";
  EXPECT_TRUE(page.Shot(L"grid-page-editing.png"));
  ASSERT_TRUE(kvgui::TypeText(L"42"));
  ASSERT_TRUE(kvgui::PressKey(VK_RETURN));
  EXPECT_TRUE(page.StatusHas(L"changed 4 0: 42")) << Narrow(page.Status());

  // The combo-box cell of row 1 takes the name of an item.
  const POINT combo = CellCentre(kCombo, 1);
  ASSERT_TRUE(kvgui::Click(page.grid, combo));
  ASSERT_TRUE(kvgui::Click(page.grid, combo));
  ASSERT_TRUE(kvgui::WaitFor([&] { return page.Editor() != nullptr; }, 5000));
  ASSERT_TRUE(kvgui::TypeText(L"two"));
  ASSERT_TRUE(kvgui::PressKey(VK_RETURN));
  EXPECT_TRUE(page.StatusHas(L"changed 3 1: two")) << Narrow(page.Status());

  // The Bool cell of row 2 chooses in its list.
  ASSERT_TRUE(kvgui::Click(page.grid, DropDownButton(kLabels, 2)));
  ASSERT_TRUE(kvgui::WaitFor([&] { return OpenList(page.program.Id(), page.frame) != nullptr; }, 5000))
      << "the list is open";
  EXPECT_TRUE(page.Shot(L"grid-page-list.png"));
  ASSERT_TRUE(kvgui::PressKey(VK_DOWN));
  ::Sleep(100);
  ASSERT_TRUE(kvgui::PressKey(VK_RETURN));
  EXPECT_TRUE(page.StatusHas(L"changed 2 2: False")) << Narrow(page.Status());

  // The combo-box list shows its items' images; Escape closes it unchanged.
  ASSERT_TRUE(kvgui::Click(page.grid, DropDownButton(kCombo, 0)));
  ASSERT_TRUE(kvgui::WaitFor([&] { return OpenList(page.program.Id(), page.frame) != nullptr; }, 5000))
      << "the combo list is open";
  EXPECT_TRUE(page.Shot(L"grid-page-combo-list.png"));
  ASSERT_TRUE(kvgui::PressKey(VK_ESCAPE));
  EXPECT_TRUE(kvgui::WaitFor([&] { return OpenList(page.program.Id(), page.frame) == nullptr; }, 5000))
      << "Escape closes the list";

  // Saved by this process, loaded by a second one: the same data area.
  ASSERT_TRUE(kvgui::PostCommand(page.frame, kSaveCommand));
  ASSERT_TRUE(page.StatusHas(L"saved"));
  ASSERT_TRUE(kvgui::PostCommand(page.frame, kLoadCommand));
  ASSERT_TRUE(page.StatusHas(L"loaded"));
  const kvgui::Image first = page.DataArea();
  EXPECT_TRUE(page.Shot(L"grid-page-saved.png"));

  Page second(L"3", file);
  ASSERT_TRUE(second.frame && second.grid);
  ASSERT_TRUE(kvgui::PostCommand(second.frame, kLoadCommand));
  ASSERT_TRUE(second.StatusHas(L"loaded"));
  const kvgui::Image loaded = second.DataArea();
  EXPECT_TRUE(second.Shot(L"grid-page-loaded.png"));
  ASSERT_EQ(first.width, loaded.width);
  ASSERT_EQ(first.height, loaded.height);
  EXPECT_EQ(first.pixels, loaded.pixels) << "the second process shows the cells the first saved";
  ::DeleteFileW(file.c_str());
}

}  // namespace

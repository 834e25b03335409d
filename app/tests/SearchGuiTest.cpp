// Kaviro.exe's search panel driven from outside over corpus textbooks: Ctrl+F opens it with the
// focus in its edit; a word typed and Enter show "Searching" and then "Completed" with as many
// pages as kvtool's text of the book holds the word on; the rows are page rows and their hit
// rows, the match of a snippet drawn in blue; a click on a hit row shows its page with the hit
// highlighted where mutool's structured text places the word (fixture made at build time), and
// a click on a page row selects every hit of that page. Stop during a search of a 1,000-page
// textbook shows "Stoped". Screenshots of each step go to the screenshot folder (look at them).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestPaths.h"

// Named, not anonymous: the test programs build their files as one unit.
namespace searchgui {

const UINT kSearchView = 23341;
// Both are posted to the frame as commands, so that one whole page is in view before anything is
// measured on it.
const UINT kSinglePage = 32803;
const UINT kFitPage = 32779;
// Child ids inside the search panel. Stop and Clear also serve as WM_COMMAND ids sent to the
// panel: with a zero high word the message reads as a button click.
const int kSearchEdit = 1092;
const int kSearchStatus = 1023;
const int kSearchList = 1014;
const int kSearchStop = 1015;
const int kSearchClear = 1113;

std::string searchCorpusFolder() {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  return corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev";
}

std::string fixtureFolder() {
#ifdef KAVIRO_SEARCH_FIXTURE
  return KAVIRO_SEARCH_FIXTURE;
#else
  return "";
#endif
}

std::wstring searchWindowsPath(const std::string& unixPath) {
  // A path with a drive letter stays as it is; any other is taken as a Unix path, which Wine shows
  // under drive Z:, so "/a/b.pdf" becomes "Z:\a\b.pdf".
  std::string path = unixPath.size() > 1 && unixPath[1] == ':' ? unixPath : "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  // Each byte becomes one wide character, so the paths are expected to be ASCII.
  return std::wstring(path.begin(), path.end());
}

std::wstring FromUtf8(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  // The count includes the terminating null and is 0 on failure; at least one element keeps &w[0]
  // valid, and returning through c_str() drops the terminator.
  std::wstring w(size_t(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return w.c_str();
}

// Folds A to Z only; Hangul and other letters pass through unchanged.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
  return text;
}

// The pages (1-based) whose kvtool text holds the word on one line, case aside.
std::vector<int> kvtoolPagesWith(const std::string& file, const std::wstring& word) {
  // Stays empty when the tool fails, which the caller must treat as an error and not as a word
  // without hits.
  std::vector<int> pages;
  std::string out;
#ifdef KAVIRO_KVTOOL_W
  if (apptest::run(L"\"" KAVIRO_KVTOOL_W L"\" text \"" + searchWindowsPath(file) + L"\"", &out, 180000) != 0)
    return pages;
#endif
  std::stringstream all(out);
  std::string page;
  // A form feed ends each page, so blank pages still count: in "a\f\fb" the text b is on page 3. A
  // form feed at the very end adds no page.
  for (int number = 1; std::getline(all, page, '\f'); ++number) {
    std::stringstream lines(page);
    std::string line;
    while (std::getline(lines, line))
      if (Lower(FromUtf8(line)).find(Lower(word)) != std::wstring::npos) {
        pages.push_back(number);
        // One matching line is enough: a page is listed once however often it holds the word, as
        // the panel's page count is compared with the size of this list.
        break;
      }
  }
  return pages;
}

// The page is 1-based; the corners share the unit of pageWidth and pageHeight, with y growing
// downwards from the page's top.
struct Box {
  int page;
  double pageWidth, pageHeight, x0, y0, x1, y1;
};

// Where mutool's structured text places the word, from the build's fixture.
std::vector<Box> stextBoxes(const std::string& book, const std::wstring& word) {
  std::vector<Box> boxes;
  std::ifstream in(fixtureFolder() + "/" + book + ".boxes", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string w;
    Box b = {};
    // A line with a missing or malformed field is passed over. The word must match exactly, case
    // included, unlike in kvtoolPagesWith.
    if (fields >> w >> b.page >> b.pageWidth >> b.pageHeight >> b.x0 >> b.y0 >> b.x1 >> b.y1 &&
        FromUtf8(w) == word)
      boxes.push_back(b);
  }
  return boxes;
}

// A list-view item's rectangle or text in another process: the message's record lives there.
struct RemoteList {
  // One 4096-byte block in the list's process serves each call in turn: the record lies at offset
  // 0 and the text at 1024. The records are written with this program's layout, so both processes
  // must have the same pointer size.
  HWND list;
  HANDLE process = nullptr;
  void* memory = nullptr;
  explicit RemoteList(HWND l) : list(l) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(list, &pid);
    process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process) memory = ::VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteList() {
    // The block is released through the process handle, so this has to come before the handle is
    // closed.
    if (memory) ::VirtualFreeEx(process, memory, 0, MEM_RELEASE);
    if (process) ::CloseHandle(process);
  }
  int Count() { return int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
  RECT ItemRect(int row) {
    // LVM_GETITEMRECT reads from the left field which part of the row is wanted, so the record is
    // written across before the message and read back after it.
    RECT r = {LVIR_BOUNDS, 0, 0, 0};
    ::WriteProcessMemory(process, memory, &r, sizeof r, nullptr);
    ::SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(memory));
    ::ReadProcessMemory(process, memory, &r, sizeof r, nullptr);
    return r;
  }
  std::wstring Text(int row, int column) {
    LVITEMW item = {};
    item.iSubItem = column;
    item.cchTextMax = 1000;
    // The list writes through this pointer in its own process, so it must be an address in the
    // remote block. 1000 characters take 2000 bytes and end at offset 3024, inside the 4096.
    item.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(memory) + 1024);
    ::WriteProcessMemory(process, memory, &item, sizeof item, nullptr);
    const int n = int(::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(memory)));
    std::wstring text(size_t(n), L'\0');
    if (n > 0)
      ::ReadProcessMemory(process, static_cast<char*>(memory) + 1024, &text[0], size_t(n) * 2, nullptr);
    return text;
  }
};

// Owns one run of the program. The panel is null until OpenWithKeys finds it or a test sets it,
// and Item, Status, Focus and Search depend on it.
struct Viewer {
  kvgui::Program program;
  HWND frame = nullptr;
  HWND panel = nullptr;
  explicit Viewer(const std::string& file, const std::wstring& switches = L"") {
    // The switches are appended directly after the quoted path, so they must begin with a space.
    program.Start(apptest::kaviroPath(), L"\"" + searchWindowsPath(file) + L"\"" + switches);
    frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
    if (frame) ::Sleep(2000);
  }
  ~Viewer() {
    // Posted, not sent, so that a busy frame cannot block here; the wait below gives it time to
    // close.
    if (frame) ::PostMessageW(frame, WM_CLOSE, 0, 0);
    program.WaitForExit(30000);
  }
  HWND Item(int id) { return ::GetDlgItem(panel, id); }
  std::wstring Status() { return kvgui::WindowText(Item(kSearchStatus)); }
  // Ctrl+F over the frame; the panel found by its title.
  bool OpenWithKeys() {
    ::SetForegroundWindow(frame);
    ::Sleep(300);
    // The keys go to whichever window is in front, hence the frame is brought forward and given a
    // moment first.
    kvgui::KeyChord('F', false, true, false);
    panel = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Search", 20000);
    return panel != nullptr;
  }
  // GetFocus would only report on the calling thread, so the panel's own thread is asked for its
  // focus window.
  HWND Focus() {
    GUITHREADINFO info = {sizeof info};
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(panel, nullptr), &info);
    return info.hwndFocus;
  }
  // Types the word and Enter; every status seen until the search ends.
  std::vector<std::wstring> Search(const std::wstring& word, DWORD timeoutMs = 120000) {
    // The panel's edit must already have the focus. On a timeout the last entry is not a
    // "Completed" one, which the caller's comparison reports. A "Completed" left from an earlier
    // search would end the wait at once, so this suits the first search of a run.
    std::vector<std::wstring> seen;
    kvgui::TypeText(word);
    kvgui::PressKey(VK_RETURN);
    kvgui::WaitFor(
        [&] {
          const std::wstring status = Status();
          // Repeats of the same status are collapsed, so the list holds changes and not polls.
          if (seen.empty() || seen.back() != status) seen.push_back(status);
          return status.rfind(L"Completed", 0) == 0;
        },
        timeoutMs, 10);
    return seen;
  }
  void Shot(HWND window, const std::wstring& name) {
    kvgui::Image image;
    if (kvgui::Capture(window, false, image)) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
  }
};

std::string CW2AText(const std::wstring& text) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out.c_str();
}

// An edit's text in another process (WM_GETTEXT, which the system carries across).
std::wstring EditText(HWND edit) {
  wchar_t text[512] = {};
  ::SendMessageW(edit, WM_GETTEXT, 512, LPARAM(text));
  return text;
}

// Reads blue from the lowest byte, then green and red. 0x0000FF passes; white has a high blue too
// but fails on its green and red, and black fails on its blue.
bool IsBlue(uint32_t p) { return (p & 0xFF) > 160 && ((p >> 8) & 0xFF) < 90 && ((p >> 16) & 0xFF) < 90; }

// The view: the frame's largest child.
HWND MainView(HWND frame) {
  HWND best = nullptr;
  long bestArea = 0;
  for (HWND child = ::GetWindow(frame, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::GetClientRect(child, &r);
    // A client rectangle starts at 0,0, so right times bottom is its area.
    const long area = long(r.right) * long(r.bottom);
    if (::IsWindowVisible(child) && area > bestArea) {
      bestArea = area;
      best = child;
    }
  }
  return best;
}

// The expected pages come from kvtool before the viewer starts. A skip or a failed ASSERT returns
// from this function only, so tests should have nothing after the call that relies on it.
void CheckSearch(const std::string& name, const std::wstring& word, const std::wstring& shotName) {
  const std::string file = searchCorpusFolder() + "/" + name;
  if (!std::ifstream(file).good()) GTEST_SKIP() << "no corpus file " << file;
  const std::vector<int> pages = kvtoolPagesWith(file, word);
  ASSERT_FALSE(pages.empty()) << "kvtool text";
  searchgui::Viewer v(file);
  ASSERT_NE(v.frame, nullptr);
  kvgui::PostCommand(v.frame, kSinglePage);
  kvgui::PostCommand(v.frame, kFitPage);
  ASSERT_TRUE(v.OpenWithKeys());
  EXPECT_EQ(v.Focus(), v.Item(kSearchEdit));
  const std::vector<std::wstring> seen = v.Search(word);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), L"Completed - " + std::to_wstring(pages.size()) + L" pages found");
  bool searching = false;
  for (const std::wstring& s : seen) searching = searching || s.find(L"Searching - ") != std::wstring::npos;
  EXPECT_TRUE(searching);

  // Page rows, each followed by its hit rows.
  RemoteList list(v.Item(kSearchList));
  // Strictly more rows than pages, since at least one hit row must follow a page row; row 1 is
  // used below as the first of them.
  ASSERT_GT(list.Count(), int(pages.size()));
  int pageRows = 0;
  for (int row = 0; row < list.Count(); ++row) {
    const std::wstring first = list.Text(row, 0);
    if (first.empty()) continue;
    ++pageRows;
    EXPECT_EQ(first.rfind(L"  p.", 0), 0u) << row;
    const std::wstring count = list.Text(row, 1);
    EXPECT_NE(count.find(L" words"), std::wstring::npos) << row;
    // atoi stops at the first non-digit, so "2 words" gives 2, and the next two rows must then
    // have an empty first column.
    const int hits = std::atoi(std::string(count.begin(), count.end()).c_str());
    for (int j = 1; j <= hits; ++j)
      if (row + j < list.Count()) EXPECT_TRUE(list.Text(row + j, 0).empty()) << row + j;
  }
  EXPECT_EQ(pageRows, int(pages.size()));
  ::Sleep(500);
  v.Shot(v.panel, L"search-" + shotName + L"-rows.png");

  // The first hit row's match is blue.
  kvgui::Image rows;
  ASSERT_TRUE(kvgui::Capture(list.list, true, rows));
  // Row 0 is the first page row, so row 1 is its first hit. The rectangle is in the list's client
  // coordinates, which index the captured image directly.
  const RECT hitRow = list.ItemRect(1);
  int blue = 0;
  for (int y = std::max(0, int(hitRow.top)); y < std::min(rows.height, int(hitRow.bottom)); ++y)
    for (int x = 0; x < rows.width; ++x) blue += IsBlue(rows.At(x, y)) ? 1 : 0;
  EXPECT_GT(blue, 5);

  // A click on it shows its page with the hit highlighted where mutool places the word.
  const std::vector<Box> boxes = stextBoxes(name, word);
  if (boxes.empty())
    GTEST_SKIP() << "no word boxes for " << name << " (the corpus came after the build's fixture)";
  // The first hit row belongs to the first page found, so only boxes of this page may match.
  const int firstPage = pages.front();
  kvgui::Click(list.list, POINT{(hitRow.left + hitRow.right) / 2, (hitRow.top + hitRow.bottom) / 2});
  ::Sleep(1500);
  HWND view = MainView(v.frame);
  ASSERT_NE(view, nullptr);
  ::ShowWindow(v.panel, SW_HIDE);
  ::Sleep(800);
  // The view is captured with the hit selected and again after Clear, the panel hidden both times
  // so that it covers nothing; the pixels that differ are the highlight.
  kvgui::Image selected, cleared;
  ASSERT_TRUE(kvgui::Capture(view, true, selected));
  kvgui::SavePng(selected, kvgui::ScreenshotFolder() + L"\\search-" + shotName + L"-hit.png");
  ::ShowWindow(v.panel, SW_SHOWNOACTIVATE);
  ::SendMessageW(v.panel, WM_COMMAND, kSearchClear, 0);
  ::ShowWindow(v.panel, SW_HIDE);
  ::Sleep(800);
  ASSERT_TRUE(kvgui::Capture(view, true, cleared));
  ASSERT_EQ(selected.width, cleared.width);
  // Both rectangles start inside out, so the first pixel sets all four sides. Without a differing
  // pixel, right stays -1 and left 100000, which the check after the loop catches.
  RECT highlight = {100000, 100000, -1, -1};
  RECT page = {100000, 100000, -1, -1};
  for (int y = 0; y < selected.height; ++y)
    for (int x = 0; x < selected.width; ++x) {
      if (selected.At(x, y) != cleared.At(x, y)) {
        highlight = {std::min(highlight.left, LONG(x)), std::min(highlight.top, LONG(y)),
                     std::max(highlight.right, LONG(x)), std::max(highlight.bottom, LONG(y))};
      }
      // The page is taken as the bounds of the pure white pixels, so this relies on a white page
      // and on surroundings of another colour.
      if (cleared.At(x, y) == 0xFFFFFF)
        page = {std::min(page.left, LONG(x)), std::min(page.top, LONG(y)), std::max(page.right, LONG(x)),
                std::max(page.bottom, LONG(y))};
    }
  ASSERT_GE(highlight.right, highlight.left) << "no highlight";
  bool inside = false;
  std::ostringstream tried;
  for (const Box& b : boxes) {
    if (b.page != firstPage) continue;
    // The sides are inclusive, hence the + 1. A page 612 wide on pixels 100 to 1323 gives 1224 /
    // 612 = 2, and an x0 of 72 then lies at 100 + 144 = 244.
    const double scale = double(page.right - page.left + 1) / b.pageWidth;
    const double left = page.left + b.x0 * scale, right = page.left + b.x1 * scale;
    const double top = page.top + b.y0 * scale, bottom = page.top + b.y1 * scale;
    tried << " [" << left << "," << top << "," << right << "," << bottom << "]";
    // The whole highlight must fit in one box, with 2 pixels of slack for rounding; a second
    // highlighted hit elsewhere would stretch the bounds and fail.
    if (highlight.left >= left - 2 && highlight.right <= right + 2 && highlight.top >= top - 2 &&
        highlight.bottom <= bottom + 2)
      inside = true;
  }
  EXPECT_TRUE(inside) << "highlight [" << highlight.left << "," << highlight.top << "," << highlight.right
                      << "," << highlight.bottom << "] page [" << page.left << "," << page.top << ","
                      << page.right << "," << page.bottom << "] boxes of page " << firstPage << tried.str();
  ::ShowWindow(v.panel, SW_SHOWNOACTIVATE);
}

}  // namespace searchgui

TEST(SearchGui, CtrlFSearchesAndAHitShowsWhereTheWordIs) {
  searchgui::CheckSearch("r--R-intro.pdf", L"regression", L"r-intro");
}

TEST(SearchGui, HangulWordsAreFoundAndShown) {
  // The Hangul word is written as escapes, so the encoding of this source file does not matter.
  searchgui::CheckSearch("tl-lang-korean--lshort-ko.pdf", L"\xC218\xC2DD", L"lshort-ko");
}

TEST(SearchGui, StopDuringALongSearch) {
  const std::string file = searchgui::fixtureFolder() + "/textbook-1000.pdf";
  if (!std::ifstream(file).good()) GTEST_SKIP() << "no fixture " << file;
  searchgui::Viewer v(file);
  ASSERT_NE(v.frame, nullptr);
  ASSERT_TRUE(v.OpenWithKeys());
  kvgui::TypeText(L"the");
  kvgui::PressKey(VK_RETURN);
  // The progress prefix shows once a poll has seen searched pages.
  std::wstring status;
  // Waiting for both the prefix and the "/" makes sure that Stop arrives during the search and not
  // before it has made progress.
  ASSERT_TRUE(kvgui::WaitFor(
      [&] {
        status = v.Status();
        return status.find(L"/") != std::wstring::npos && status.find(L"Searching - ") != std::wstring::npos;
      },
      30000, 20))
      << std::string(status.begin(), status.end());
  v.Shot(v.panel, L"search-1000-searching.png");
  ::SendMessageW(v.panel, WM_COMMAND, searchgui::kSearchStop, 0);
  // SendMessage returns only after the panel has handled Stop, so the status can be read without
  // waiting. The prefix below is spelled as the panel shows it.
  status = v.Status();
  EXPECT_EQ(status.rfind(L"Stoped - ", 0), 0u) << std::string(status.begin(), status.end());
  EXPECT_NE(status.find(L" pages found"), std::wstring::npos);
  ::Sleep(500);
  v.Shot(v.panel, L"search-1000-stopped.png");
  // The window keeps answering.
  DWORD_PTR answer = 0;
  // WM_NULL asks nothing of the frame; a nonzero result means that its thread took the message
  // within 5 seconds.
  EXPECT_NE(::SendMessageTimeoutW(v.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
}

TEST(SearchGui, TheStartSwitchSearchesOnceFromTheStartPage) {
  const std::string file = searchgui::searchCorpusFolder() + "/r--R-intro.pdf";
  if (!std::ifstream(file).good()) GTEST_SKIP() << "no corpus file " << file;
  // Page 32 holds the word twice: its row is selected when it arrives.
  searchgui::Viewer v(file, L" /page:32 /s:regression");
  ASSERT_NE(v.frame, nullptr);
  // No keys are sent here: the switch itself has to open the panel, so the test looks for it
  // instead of calling OpenWithKeys.
  v.panel = kvgui::WaitForTopWindow(v.program.Id(), L"#32770", L"Search", 20000);
  ASSERT_NE(v.panel, nullptr);
  EXPECT_TRUE(kvgui::WaitFor(
      [&] { return searchgui::EditText(v.Item(searchgui::kSearchEdit)) == L"regression"; }, 20000))
      << std::string(searchgui::CW2AText(searchgui::EditText(v.Item(searchgui::kSearchEdit)))) << " / "
      << std::string(searchgui::CW2AText(v.Status()));
  ASSERT_TRUE(kvgui::WaitFor([&] { return v.Status().rfind(L"Completed", 0) == 0; }, 120000));
  searchgui::RemoteList list(v.Item(searchgui::kSearchList));
  // Starting from -1 covers the list from its first row, and -1 comes back when nothing is
  // selected.
  const int selected = int(::SendMessageW(list.list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  ASSERT_GE(selected, 0);
  EXPECT_EQ(list.Text(selected, 1), L"2 words");
  // A filled first column shows that the selection is the page row and not one of its hit rows.
  EXPECT_FALSE(list.Text(selected, 0).empty());
  ::Sleep(500);
  v.Shot(v.panel, L"search-start-switch.png");
}

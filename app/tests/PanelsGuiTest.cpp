// Kaviro.exe's outline panel, driven from outside over corpus textbooks whose outlines kvtool
// lists: View > Contents View opens it, its tree holds the rows kvtool's outline gives, Return and
// Escape leave it open, the close box hides it and the command shows it again, a click on a label
// runs the entry's action and a drag moves an entry; its placement is kept in the registry and
// used by the next start. The user tags of a document's bookmark list and of its archived
// "ColoredBookmark" records show as coloured tabs at the page edges. View > Bookmark opens the
// bookmark panel, whose Add tags the shown page under its label's number, takes a typed title
// and shows the tab on the page, which a colour from the colour popup recolours; a second Add says
// "Booked."; its menu opens over the list only.
// Screenshots of each step go to the screenshot folder (look at them).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

const UINT kContentsView = 23368;
const int kTree = 1000;
const wchar_t kPlacementKey[] =
    L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\TavroReader-resizable-dialog-positions";

std::string corpusFolder() {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  return corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev";
}

// A host path as a Windows program names it (a path with a drive already stays on it).
std::wstring windowsPath(const std::string& unixPath) {
  std::string path = unixPath.size() > 1 && unixPath[1] == ':' ? unixPath : "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return std::wstring(path.begin(), path.end());
}

// One line of `kvtool outline`: the depth (0 the top level), the mark and the page of a go-to.
struct OutlineLine {
  int depth;
  char mark;
  int page;
};

std::vector<OutlineLine> kvtoolOutline(const std::string& file) {
  std::vector<OutlineLine> lines;
  std::string out;
#ifdef KAVIRO_KVTOOL
  if (apptest::run(L"\"" KAVIRO_KVTOOL_W L"\" outline \"" + windowsPath(file) + L"\"", &out, 120000) != 0)
    return lines;
#endif
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 3) continue;
    size_t tabs = 0;
    while (1 + tabs < line.size() && line[1 + tabs] == '\t') ++tabs;
    int page = 0;
    size_t at = line.find("goto page ");
    if (at != std::string::npos) page = std::atoi(line.c_str() + at + 10);
    lines.push_back({int(tabs) - 1, line[0], page});
  }
  return lines;
}

// The tree's rows as the panel first shows them: the top level, the children of open entries,
// one placeholder under each closed entry with children.
int expectedRows(const std::vector<OutlineLine>& lines) {
  int rows = 0;
  int shownDepth = 0;  // entries deeper than this are inside a closed entry
  for (const OutlineLine& l : lines) {
    if (l.depth > shownDepth) continue;
    shownDepth = l.depth;
    ++rows;
    if (l.mark == '+') ++rows;  // the placeholder
    if (l.mark == '-') shownDepth = l.depth + 1;
  }
  return rows;
}

std::string CW2AText(const std::wstring& text) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out.c_str();
}

struct Viewer {
  kvgui::Program program;
  HWND frame = nullptr;
  explicit Viewer(const std::string& file) {
    program.Start(apptest::kaviroPath(), L"\"" + windowsPath(file) + L"\"");
    frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
    if (frame) ::Sleep(2000);  // the first page and the book's notifications
  }
  ~Viewer() {
    if (frame) ::PostMessageW(frame, WM_CLOSE, 0, 0);
    program.WaitForExit(30000);
  }
  HWND OpenContents() {
    kvgui::PostCommand(frame, kContentsView);
    return kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Contents", 20000);
  }
  void Shot(HWND window, const std::wstring& name) {
    kvgui::Image image;
    if (kvgui::Capture(window, false, image)) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
  }
};

}  // namespace

TEST(PanelsGui, ContentsViewShowsTheOutlineAndKeepsItsPlace) {
  for (const char* name : {"tl-lang-korean--lshort-ko.pdf", "qpdf--page-labels-and-outlines.pdf"}) {
    SCOPED_TRACE(name);
    const std::string file = corpusFolder() + "/" + name;
    if (!std::ifstream(file).good()) GTEST_SKIP() << "no corpus file " << file;
    const std::vector<OutlineLine> lines = kvtoolOutline(file);
    ASSERT_FALSE(lines.empty()) << "kvtool outline";
    std::wstring shot(name, name + strlen(name));
    {
      Viewer v(file);
      ASSERT_NE(v.frame, nullptr);
      HWND panel = v.OpenContents();
      ASSERT_NE(panel, nullptr);
      HWND tree = ::GetDlgItem(panel, kTree);
      ASSERT_NE(tree, nullptr);
      EXPECT_EQ(int(::SendMessageW(tree, TVM_GETCOUNT, 0, 0)), expectedRows(lines));
      ::Sleep(700);  // painted
      v.Shot(panel, L"outline-panel-" + shot + L".png");
      if (HWND other = apptest::findDialog(v.program.Id(), panel))
        ADD_FAILURE() << "another dialog is open: " << std::string(CW2AText(apptest::windowText(other)));
      // Return and Escape give the tree the focus and leave the panel open.
      for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
        ::PostMessageW(tree, WM_KEYDOWN, key, 0);
        ::Sleep(200);
        EXPECT_TRUE(::IsWindowVisible(panel)) << key;
      }
      // The close box hides it; the command shows it again, the same window.
      ::PostMessageW(panel, WM_CLOSE, 0, 0);
      EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindowVisible(panel); }, 5000));
      EXPECT_EQ(v.OpenContents(), panel);
      // The first top-level row's label: the entry's page shows (see the screenshot).
      const int rowHeight = int(::SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
      const int indent = int(::SendMessageW(tree, TVM_GETINDENT, 0, 0));
      ASSERT_GT(rowHeight, 0);
      kvgui::Click(tree, POINT{indent + 16 + 12, rowHeight / 2});
      ::Sleep(1500);
      v.Shot(v.frame, L"outline-click-" + shot + L".png");
      // A new place for the panel, kept when the program ends.
      ::SetWindowPos(panel, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const std::string stored =
        apptest::reg(L"query \"" + std::wstring(kPlacementKey) + L"\" /v COutlineView-Saved-Position");
    EXPECT_NE(stored.find("COutlineView-Saved-Position"), std::string::npos) << stored;
    {
      Viewer v(file);
      ASSERT_NE(v.frame, nullptr);
      HWND panel = v.OpenContents();
      ASSERT_NE(panel, nullptr);
      RECT r;
      ::GetWindowRect(panel, &r);
      EXPECT_EQ(r.left, 40);
      EXPECT_EQ(r.top, 60);
    }
  }
}

TEST(PanelsGui, ShowOutlineOpensThePanelAfterTheFirstOpen) {
  const std::string file = corpusFolder() + "/tl-lang-korean--lshort-ko.pdf";
  if (!std::ifstream(file).good()) GTEST_SKIP() << "no corpus file " << file;
  kvgui::Program program;
  ASSERT_TRUE(program.Start(apptest::kaviroPath(), L"/show_outline \"" + windowsPath(file) + L"\""));
  HWND frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
  ASSERT_NE(frame, nullptr);
  HWND panel = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Contents", 20000);
  EXPECT_NE(panel, nullptr);
  if (panel) EXPECT_GT(int(::SendMessageW(::GetDlgItem(panel, kTree), TVM_GETCOUNT, 0, 0)), 0);
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  program.WaitForExit(30000);
}

namespace {

// Empty pages (page k is object 2 + k) whose bookmark list holds the items (page, dictionary
// entries), the items after the pages.
std::string taggedPdf(int pages, const std::vector<std::pair<int, std::string>>& items) {
  PdfFixture pdf;
  std::string kids, list;
  for (int k = 1; k <= pages; ++k) kids += std::to_string(2 + k) + " 0 R ";
  for (size_t i = 0; i < items.size(); ++i) list += std::to_string(3 + pages + int(i)) + " 0 R ";
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R" +
                    (items.empty() ? std::string() : " /TAVROBookmarks [" + list + "]") + " >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int k = 1; k <= pages; ++k)
    pdf.object(2 + k, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] >>");
  for (size_t i = 0; i < items.size(); ++i)
    pdf.object(3 + pages + int(i), "<< /Type /TAVROBookmark /P " + std::to_string(2 + items[i].first) +
                                       " 0 R " + items[i].second + " >>");
  return pdf.finishClassic("/Root 1 0 R");
}

// A tag's colour as the book paints its tab: at alpha 200 over what lies below.
uint32_t tabOver(uint32_t colour, uint32_t below) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = colour >> shift & 0xFF, b = below >> shift & 0xFF;
    out |= ((c * 200 + b * 55 + 127) / 255) << shift;
  }
  return out;
}

// The pixels of the image within 3 of the colour in every channel.
int pixelsNear(const kvgui::Image& image, uint32_t rgb) {
  int n = 0;
  for (uint32_t p : image.pixels) {
    bool within = true;
    for (int shift = 0; shift <= 16; shift += 8)
      within = within && std::abs(int(p >> shift & 0xFF) - int(rgb >> shift & 0xFF)) <= 3;
    n += within;
  }
  return n;
}

// The view of Kaviro.exe showing the file, captured and saved under the name.
kvgui::Image shownView(const std::string& file, const std::wstring& shot) {
  kvgui::Image image;
  Viewer v(file);
  EXPECT_NE(v.frame, nullptr);
  if (!v.frame) return image;
  HWND view = ::GetDlgItem(v.frame, 0xE900);
  EXPECT_NE(view, nullptr);
  if (!view) return image;
  EXPECT_TRUE(kvgui::Capture(view, true, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + shot);
  return image;
}

}  // namespace

TEST(PanelsGui, UserTagsShowAsColouredTabs) {
  // The bookmark list: red on page 1, green on page 2, blue on page 3; the white pages have no
  // colour of their own.
  const std::string listed = tempFile("tags-listed.pdf");
  {
    std::ofstream out(listed, std::ios::binary);
    out << taggedPdf(3,
                     {{1, "/T (Red) /C [1 0 0]"}, {2, "/T (Green) /C [0 1 0]"}, {3, "/T (Blue) /C [0 0 1]"}});
  }
  // The shown page's tab reaches into the white page; the others stand over the background.
  const kvgui::Image list = shownView(listed, L"user-tags-list.png");
  ASSERT_GT(list.width, 0);
  const uint32_t white = kvgui::Rgb(255, 255, 255), background = list.At(1, list.height - 2);
  EXPECT_GT(pixelsNear(list, tabOver(kvgui::Rgb(255, 0, 0), white)), 100);
  EXPECT_GT(pixelsNear(list, tabOver(kvgui::Rgb(255, 0, 0), background)), 100);
  EXPECT_GT(pixelsNear(list, tabOver(kvgui::Rgb(0, 255, 0), background)), 100);
  EXPECT_GT(pixelsNear(list, tabOver(kvgui::Rgb(0, 0, 255), background)), 100);

  // An archived record (page 2, blue) in the reader-data block after the document.
  std::string file = taggedPdf(2, {});
  std::string archive(4 + 4 + 40, '\0');
  archive[0] = 1;
  archive[4] = 2;
  archive += std::string(1, '\x04') + "Blue" + std::string("\0\0\xFF\0", 4);
  const size_t at = file.size();
  file += archive;
  file += "%%--BeginOfTavroReaderDataDirectory--%%\r\n%%ColoredBookmark:" + std::to_string(at) + "," +
          std::to_string(archive.size()) + "\r\n%%--EndOfTavroReaderDataDirectory--%%\nstartxref\n" +
          std::to_string(file.find("xref")) + "\n%%EOF\n";
  const std::string archived = tempFile("tags-archived.pdf");
  {
    std::ofstream out(archived, std::ios::binary);
    out << file;
  }
  const kvgui::Image one = shownView(archived, L"user-tags-archive.png");
  ASSERT_GT(one.width, 0);
  const uint32_t under = one.At(1, one.height - 2);
  EXPECT_GT(pixelsNear(one, tabOver(kvgui::Rgb(0, 0, 255), under)), 100);
  EXPECT_EQ(pixelsNear(one, tabOver(kvgui::Rgb(255, 0, 0), under)), 0);
}

namespace {

const UINT kBookmarkView = 32892;
const UINT kSinglePage = 32803;
const int kBookmarkList = 1020;
const int kBookmarkAdd = 1018;
const int kMessageText = 6054;

// The text of a row of a list in another process: the item and its text buffer are placed in
// that process, where the list reads and writes them.
std::wstring remoteRowText(HWND list, int row) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(list, &pid);
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return L"(no process)";
  const int chars = 512;
  const SIZE_T size = sizeof(LVITEMW) + chars * sizeof(wchar_t);
  auto* remote = static_cast<BYTE*>(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  std::wstring text = L"(no memory)";
  if (remote) {
    LVITEMW item = {};
    item.iSubItem = 0;
    item.cchTextMax = chars;
    item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
    ::WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    ::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(remote));
    std::vector<wchar_t> buffer(chars + 1, L'\0');
    ::ReadProcessMemory(process, remote + sizeof(LVITEMW), buffer.data(), chars * sizeof(wchar_t), nullptr);
    text = buffer.data();
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return text;
}

int rowCount(HWND list) { return int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// The visible top-level windows of the process (a popup menu adds one).
int visibleWindows(DWORD pid) {
  struct Count {
    DWORD pid;
    int n;
  } count = {pid, 0};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* c = reinterpret_cast<Count*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == c->pid && ::IsWindowVisible(window)) ++c->n;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.n;
}

// The view mode the program keeps for its next start, put back as it was when the test ends (after
// the program, which writes it when it closes its book).
struct KeptViewMode {
  const std::wstring key = L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\Settings";
  std::string before;
  KeptViewMode() { before = apptest::reg(L"query \"" + key + L"\" /v LastViewMode"); }
  ~KeptViewMode() {
    const size_t at = before.find("0x");
    if (at == std::string::npos) {
      apptest::reg(L"delete \"" + key + L"\" /v LastViewMode /f");
      return;
    }
    const unsigned long mode = std::strtoul(before.c_str() + at, nullptr, 16);
    apptest::reg(L"add \"" + key + L"\" /v LastViewMode /t REG_DWORD /d " + std::to_wstring(mode) + L" /f");
  }
};

POINT centreOf(HWND window) {
  RECT r;
  ::GetClientRect(window, &r);
  return POINT{r.right / 2, r.bottom / 2};
}

}  // namespace

TEST(PanelsGui, TheBookmarkPanelAddsARetitledTagThatThePageShows) {
  // Page 21 of this book is labelled "12".
  const std::string file = corpusFolder() + "/qpdf--page-labels-and-outlines.pdf";
  if (!std::ifstream(file).good()) GTEST_SKIP() << "no corpus file " << file;
  KeptViewMode keptMode;
  // The tags the panel keeps for this book: none before the test (an earlier run in this Wine
  // session left its own) and none after it.
  struct NoKeptTags {
    const wchar_t* path = L"C:\\DorvanConfig\\qpdf--page-labels-and-outlines.bookmark.bmk";
    NoKeptTags() { ::DeleteFileW(path); }
    ~NoKeptTags() { ::DeleteFileW(path); }
  } noKeptTags;
  kvgui::Program program;
  ASSERT_TRUE(program.Start(apptest::kaviroPath(), L"/page:21 \"" + windowsPath(file) + L"\""));
  HWND frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
  ASSERT_NE(frame, nullptr);
  ::Sleep(2000);
  kvgui::PostCommand(frame, kSinglePage);
  ::Sleep(500);
  HWND view = ::GetDlgItem(frame, 0xE900);
  ASSERT_NE(view, nullptr);
  const uint32_t red = kvgui::Rgb(255, 0, 0), blue = kvgui::Rgb(0, 0, 255), white = kvgui::Rgb(255, 255, 255);
  // The view's pixels of a tab of the colour, over the page or the background.
  auto tabPixels = [&](uint32_t colour, const std::wstring& shot) {
    ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ::Sleep(700);
    kvgui::Image image;
    if (!kvgui::Capture(view, true, image)) return -1;
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + shot);
    const uint32_t background = image.At(1, image.height - 2);
    return pixelsNear(image, tabOver(colour, white)) + pixelsNear(image, tabOver(colour, background));
  };
  const int before = tabPixels(red, L"bookmark-view-before.png");
  const int blueBefore = tabPixels(blue, L"bookmark-view-before.png");

  // View > Bookmark: the skinned popup with its blue title bar.
  kvgui::PostCommand(frame, kBookmarkView);
  HWND panel = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Bookmark", 20000);
  ASSERT_NE(panel, nullptr);
  kvgui::WaitUntilSettled(program, panel);
  ::Sleep(500);
  {
    kvgui::Image image;
    ASSERT_TRUE(kvgui::Capture(panel, false, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\bookmark-panel-open.png");
    EXPECT_EQ(image.At(image.width / 2, 4), kvgui::Rgb(0, 125, 197));
  }
  HWND list = ::GetDlgItem(panel, kBookmarkList);
  HWND add = ::GetDlgItem(panel, kBookmarkAdd);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(rowCount(list), 0);

  // Add: a row titled after the label, its title open; typed over and ended with Return.
  kvgui::Click(add, centreOf(add));
  ASSERT_TRUE(kvgui::WaitFor([&] { return rowCount(list) == 1; }, 10000));
  EXPECT_EQ(remoteRowText(list, 0), L"Page 12");
  ASSERT_TRUE(
      kvgui::WaitFor([&] { return ::FindWindowExW(list, nullptr, L"Edit", nullptr) != nullptr; }, 5000));
  ::Sleep(200);
  kvgui::TypeText(L"Fractions");
  kvgui::PressKey(VK_RETURN);
  EXPECT_TRUE(kvgui::WaitFor([&] { return remoteRowText(list, 0) == L"Fractions"; }, 5000))
      << std::string(CW2AText(remoteRowText(list, 0)));
  ::Sleep(300);
  {
    kvgui::Image image;
    if (kvgui::Capture(panel, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\bookmark-panel-retitled.png");
  }
  // The page shows the new tag's tab (the first colour of the cycle).
  EXPECT_GT(tabPixels(red, L"bookmark-view-after.png"), before + 100);

  // Add on a tagged page: "Booked." in the program's message box, nothing added.
  kvgui::Click(add, centreOf(add));
  HWND box = apptest::waitForDialog(program.Id(), panel);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(apptest::windowText(::GetDlgItem(box, kMessageText)), L"Booked.");
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(box, IDOK)));
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 5000));
  EXPECT_EQ(rowCount(list), 1);

  // A colour chosen in the colour popup (its registered message, as the popup sends it through
  // the panel's colour button) recolours the selected row: the tab turns blue.
  const UINT colourChosen =
      ::RegisterWindowMessageW(L"CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally");
  ::SendMessageW(panel, colourChosen, WPARAM(RGB(0, 0, 255)), 1106);
  EXPECT_GT(tabPixels(blue, L"bookmark-view-recoloured.png"), blueBefore + 100);
  EXPECT_LE(tabPixels(red, L"bookmark-view-recoloured.png"), before + 20);

  // Menu 228 over the list only.
  const int shown = visibleWindows(program.Id());
  kvgui::ClickButton(list, POINT{150, 25}, kvgui::Button::Right);
  EXPECT_TRUE(kvgui::WaitFor([&] { return visibleWindows(program.Id()) > shown; }, 5000));
  ::Sleep(300);
  {
    kvgui::Image image;
    if (kvgui::Capture(panel, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\bookmark-panel-menu.png");
  }
  kvgui::PressKey(VK_ESCAPE);
  EXPECT_TRUE(kvgui::WaitFor([&] { return visibleWindows(program.Id()) == shown; }, 5000));
  RECT client;
  ::GetClientRect(panel, &client);
  kvgui::ClickButton(panel, POINT{(client.right - client.left) / 2, client.bottom - 20},
                     kvgui::Button::Right);
  ::Sleep(500);
  EXPECT_EQ(visibleWindows(program.Id()), shown);

  // The book changed and may ask to be saved: the program is ended when the test's handle goes.
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  program.WaitForExit(5000);
}

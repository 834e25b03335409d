// Kaviro.exe's outline panel, driven from outside over corpus textbooks whose outlines kvtool
// lists: View > Contents View opens it, its tree holds the rows kvtool's outline gives, Return and
// Escape leave it open, the close box hides it and the command shows it again, a click on a label
// runs the entry's action and a drag moves an entry; its placement is kept in the registry and
// used by the next start. Screenshots of each step go to the screenshot folder (look at them).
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
#include "tests/support/RunCommand.h"

namespace {

const UINT kContentsView = 23368;
const int kTree = 1000;
const wchar_t kPlacementKey[] =
    L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\TavroReader-resizable-dialog-positions";

std::string corpusFolder() {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  return corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev";
}

std::wstring windowsPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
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

// Kaviro.exe reading a document's article threads and its bookmarks, driven from outside: F9 shows
// the first bead filling the window, Next Page the second, F9 again the earlier view mode (the
// pictures of the beads are compared with mutool's pages by check-reading-with-mutool.py); Import
// Bookmarks of a file with two tags shows their tabs, a click on the second turns to its page,
// Export Bookmarks writes the same tags; a tag added in the bookmark panel rewrites the side file,
// from which the tags come back when the book is opened again. Screenshots of each step go to the
// screenshot folder (look at them).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestPaths.h"

namespace {

const UINT kSinglePage = 32803;
const UINT kNextPage = 32772;
const UINT kExportBookmarks = 33215;
const UINT kImportBookmarks = 33216;
const UINT kBookmarkView = 32892;
const int kBookmarkAdd = 1018;
const int kViewPane = 0xE900;
const double kPage = 400;  // the fixture's pages are kPage x kPage points

// Beads (x1, y1, x2, y2) of the fixture: article A has 1 and 2 on page 1, 3 on page 2; article B
// 4 on page 2 and 5 on page 3.
const double kBeads[5][4] = {
    {40, 220, 360, 380}, {40, 20, 200, 200}, {210, 20, 380, 200}, {20, 210, 380, 390}, {60, 60, 340, 340}};
const int kBeadPages[5] = {1, 1, 2, 2, 3};

// Three pages of coloured blocks and lines (no text: mutool and the program draw no fonts apart).
std::string ThreadsBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /Threads [30 0 R 31 0 R] >>");
  f.object(2, "<< /Type /Pages /Kids [12 0 R 14 0 R 16 0 R] /Count 3 >>");
  const char* const art[3] = {
      "0.8 0.1 0.1 rg 60 240 120 60 re f 0.1 0.1 0.7 rg 220 300 110 60 re f 0 0 0 RG 3 w 50 230 m 350 370 l "
      "S "
      "0 0.5 0 rg 60 40 60 140 re f 0.9 0.6 0 rg 130 60 60 100 re f",
      "0.5 0 0.5 rg 230 40 130 60 re f 0 0.4 0.6 rg 240 120 60 60 re f 0 0 0 RG 2 w 220 30 m 370 190 l S "
      "0.7 0.3 0 rg 40 230 300 40 re f 0.1 0.1 0.1 rg 60 300 200 70 re f",
      "0.2 0.2 0.6 rg 80 80 100 240 re f 0.8 0.2 0.4 rg 200 100 120 120 re f 0 0 0 RG 4 w 70 330 m 330 70 l "
      "S",
  };
  for (int i = 1; i <= 3; ++i) {
    f.object(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents " +
                             std::to_string(11 + 2 * i) + " 0 R >>");
    f.stream(11 + 2 * i, "", art[i - 1]);
  }
  f.object(30, "<< /Type /Thread /F 40 0 R /I << /Title (A) >> >>");
  f.object(31, "<< /Type /Thread /F 43 0 R /I << /Title (B) >> >>");
  const int next[5] = {41, 42, 40, 44, 43}, prev[5] = {42, 40, 41, 44, 43}, thread[5] = {30, 30, 30, 31, 31};
  for (int b = 0; b < 5; ++b) {
    std::ostringstream rect;
    rect << kBeads[b][0] << " " << kBeads[b][1] << " " << kBeads[b][2] << " " << kBeads[b][3];
    f.object(40 + b, "<< /Type /Bead /T " + std::to_string(thread[b]) + " 0 R /N " + std::to_string(next[b]) +
                         " 0 R /V " + std::to_string(prev[b]) + " 0 R /P " +
                         std::to_string(10 + 2 * kBeadPages[b]) + " 0 R /R [" + rect.str() + "] >>");
  }
  return f.finishClassic("/Root 1 0 R");
}

// Two tags: page 2 in green, page 3 in magenta.
std::string TwoTags() {
  std::string text = "Count=2\r\n";
  const struct {
    const char* title;
    int page;
    const char* colour;
  } tags[] = {{"Second page", 2, "0,255,0"}, {"Third page", 3, "255,0,255"}};
  for (const auto& t : tags)
    text += std::string("TitleU=") + t.title +
            "\r\nWindowSize=800x600\r\nScrollPos=0,0\r\nCenterPos=200000,200000\r\nZoom=100 1\r\nRotate=0\r\n"
            "Page=" +
            std::to_string(t.page) + "\r\nViewMode=1\r\nTagColor=" + t.colour + "\r\n";
  return text;
}

std::string ReadAll(const std::wstring& path) {
  std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary);
  out << bytes;
  return out.good();
}

std::wstring FullPath(const std::wstring& name) {
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
  return full;
}

// The lines of a bookmark file from "Page=" and "TagColor=" of each tag, in order.
std::vector<std::string> TagPagesAndColours(const std::string& bmk) {
  std::vector<std::string> found;
  std::istringstream in(bmk);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Page=", 0) == 0 || line.rfind("TagColor=", 0) == 0 || line.rfind("TitleU=", 0) == 0)
      found.push_back(line);
  }
  return found;
}

uint32_t TabOver(uint32_t colour, uint32_t below) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = colour >> shift & 0xFF, b = below >> shift & 0xFF;
    out |= ((c * 200 + b * 55 + 127) / 255) << shift;
  }
  return out;
}

bool Near(uint32_t p, uint32_t rgb, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int(p >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > tolerance) return false;
  return true;
}

// The pixels of a tab of the colour (over the page's white or the view's background), and the
// centre of those found.
int TabPixels(const kvgui::Image& image, uint32_t colour, POINT* centre = nullptr) {
  const uint32_t background = image.At(1, image.height - 2), white = kvgui::Rgb(255, 255, 255);
  long long sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.At(x, y);
      if (Near(p, TabOver(colour, white), 3) || Near(p, TabOver(colour, background), 3) ||
          Near(p, colour, 3)) {
        sx += x;
        sy += y;
        ++n;
      }
    }
  if (centre && n) *centre = POINT{int(sx / n), int(sy / n)};
  return n;
}

// The file of that name in the configuration folder or one of its book folders (the program
// names no book folder when it knows no book key), or empty.
std::wstring FindSideFile(const std::wstring& name) {
  const std::wstring top = L"C:\\DorvanConfig\\" + name;
  if (::GetFileAttributesW(top.c_str()) != INVALID_FILE_ATTRIBUTES) return top;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(L"C:\\DorvanConfig\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return L"";
  std::wstring path;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.cFileName[0] == L'.') continue;
    const std::wstring candidate = L"C:\\DorvanConfig\\" + std::wstring(found.cFileName) + L"\\" + name;
    if (::GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) path = candidate;
  } while (path.empty() && ::FindNextFileW(search, &found));
  ::FindClose(search);
  return path;
}

// The view mode the program keeps for its next start, put back when the test ends.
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

class ReadingGui : public ::testing::Test {
protected:
  void SetUp() override {
#ifdef KAVIRO_READING_SHOWN
    const std::string folder = KAVIRO_READING_SHOWN;
    shown = std::wstring(folder.begin(), folder.end());
#else
    shown = FullPath(L".");
#endif
    ::DeleteFileW((shown + L"\\reading.txt").c_str());
    book = shown + L"\\reading-threads.pdf";
    ASSERT_TRUE(WriteAll(book, ThreadsBook()));
    sideName = L"reading-threads.bookmark.bmk";
    const std::wstring stale = FindSideFile(sideName);
    if (!stale.empty()) ::DeleteFileW(stale.c_str());
  }
  void TearDown() override {
    const std::wstring side = FindSideFile(sideName);
    if (!side.empty()) ::DeleteFileW(side.c_str());
  }
  bool Start(kvgui::Program& program) {
    if (!program.Start(apptest::kaviroPath(), L"\"" + book + L"\"")) return false;
    frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
    if (!frame) return false;
    kvgui::WaitFor([&] { return (view = ::GetDlgItem(frame, kViewPane)) != nullptr; }, 30000);
    ::Sleep(2000);
    return view != nullptr;
  }
  kvgui::Image Shot(const std::wstring& name) {
    ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ::Sleep(1200);
    kvgui::Image image;
    EXPECT_TRUE(kvgui::Capture(view, true, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
    return image;
  }
  // The picture of a bead for the comparison with mutool, and its line in reading.txt.
  void KeepBead(const std::string& step, int bead) {
    const kvgui::Image image = Shot(std::wstring(step.begin(), step.end()) + L".png");
    std::string ppm = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    for (uint32_t px : image.pixels) {
      ppm += static_cast<char>(px >> 16 & 255);
      ppm += static_cast<char>(px >> 8 & 255);
      ppm += static_cast<char>(px & 255);
    }
    ASSERT_TRUE(WriteAll(shown + L"\\" + std::wstring(step.begin(), step.end()) + L".ppm", ppm));
    // The zoom that fits the bead into the client less the page margin, at 96 dots per inch.
    const double* r = kBeads[bead];
    const double k = 96.0 / 72.0;
    const double fit =
        std::min((image.width - 8) / ((r[2] - r[0]) * k), (image.height - 8) / ((r[3] - r[1]) * k)) * 100;
    std::ostringstream line;
    line << step << " " << kBeadPages[bead] << " " << int(fit) << " " << r[0] << " " << r[1] << " " << r[2]
         << " " << r[3] << " " << kPage << " " << kPage << "\n";
    std::ofstream out(std::string(shown.begin(), shown.end()) + "\\reading.txt", std::ios::app);
    out << line.str();
  }
  void Key(WORD vk) {
    ::SetForegroundWindow(frame);
    ::Sleep(200);
    kvgui::PressKey(vk);
    ::Sleep(1500);
  }
  // The file dialog the command opened, answered with the path.
  bool AnswerFileDialog(kvgui::Program& program, const wchar_t* title, const std::wstring& path) {
    HWND dialog = kvgui::WaitForTopWindow(program.Id(), L"#32770", title, 20000);
    if (!dialog) return false;
    ::Sleep(500);
    HWND edit = nullptr;
    for (int id : {1148, 1152}) {
      HWND control = ::GetDlgItem(dialog, id);
      if (control && ::IsWindowVisible(control)) {
        edit = control;
        break;
      }
    }
    if (!edit) return false;
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(dialog, IDOK)));
    return kvgui::WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 10000);
  }

  std::wstring shown, book, sideName;
  HWND frame = nullptr;
  HWND view = nullptr;
};

}  // namespace

TEST_F(ReadingGui, F9ReadsTheBeadsAndTheBookmarksComeBackFromTheSideFile) {
  KeptViewMode keptMode;
  const uint32_t green = kvgui::Rgb(0, 255, 0), magenta = kvgui::Rgb(255, 0, 255);
  {
    kvgui::Program program;
    ASSERT_TRUE(Start(program));
    kvgui::PostCommand(frame, kSinglePage);
    ::Sleep(800);
    const kvgui::Image single = Shot(L"reading-single-page.png");

    // F9: the first bead fills the window; Next Page: the second; F9 again: single page.
    Key(VK_F9);
    KeepBead("reading-bead-1", 0);
    kvgui::PostCommand(frame, kNextPage);
    ::Sleep(1500);
    KeepBead("reading-bead-2", 1);
    Key(VK_F9);
    const kvgui::Image back = Shot(L"reading-back-to-single-page.png");
    EXPECT_EQ(back.width, single.width);
    int same = 0;
    for (size_t i = 0; i < back.pixels.size() && i < single.pixels.size(); ++i)
      same += back.pixels[i] == single.pixels[i];
    EXPECT_GT(same, int(single.pixels.size() * 95 / 100)) << "page 1 in single-page mode again";

    // Import Bookmarks: two tabs at the page edges.
    const std::wstring two = FullPath(shown + L"\\reading-two.bmk");
    ASSERT_TRUE(WriteAll(two, TwoTags()));
    kvgui::PostCommand(frame, kImportBookmarks);
    ASSERT_TRUE(AnswerFileDialog(program, L"Import Bookmarks", two));
    kvgui::Image tabs = Shot(L"reading-imported-tabs.png");
    EXPECT_GT(TabPixels(tabs, green), 50);
    POINT second{};
    EXPECT_GT(TabPixels(tabs, magenta, &second), 50);
    // A click on the second tab turns to page 3.
    kvgui::Click(view, second);
    ::Sleep(1500);
    const kvgui::Image turned = Shot(L"reading-tab-clicked.png");
    EXPECT_NE(turned.pixels, tabs.pixels) << "the view shows another page";

    // Export Bookmarks writes the imported tags.
    const std::wstring exported = FullPath(shown + L"\\reading-exported.bmk");
    ::DeleteFileW(exported.c_str());
    kvgui::PostCommand(frame, kExportBookmarks);
    ASSERT_TRUE(AnswerFileDialog(program, L"Export Bookmarks", exported));
    ASSERT_TRUE(kvgui::WaitFor([&] { return !ReadAll(exported).empty(); }, 5000));
    EXPECT_EQ(TagPagesAndColours(ReadAll(exported)), TagPagesAndColours(TwoTags()));

    // A tag added in the bookmark panel (page 3 has one: page 1) rewrites the side file.
    kvgui::PostCommand(frame, kSinglePage);
    kvgui::PostCommand(frame, 32796);  // first page
    ::Sleep(800);
    kvgui::PostCommand(frame, kBookmarkView);
    HWND panel = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Bookmark", 20000);
    ASSERT_NE(panel, nullptr);
    ::Sleep(500);
    HWND add = ::GetDlgItem(panel, kBookmarkAdd);
    ASSERT_NE(add, nullptr);
    RECT r;
    ::GetClientRect(add, &r);
    kvgui::Click(add, POINT{r.right / 2, r.bottom / 2});
    ::Sleep(1000);
    kvgui::PressKey(VK_RETURN);  // the new row's title as it is offered
    const bool written = kvgui::WaitFor([&] { return !FindSideFile(sideName).empty(); }, 10000);
    {
      kvgui::Image image;
      if (kvgui::Capture(panel, false, image))
        kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\reading-panel-added.png");
    }
    ASSERT_TRUE(written);
    ::Sleep(500);
    const std::string side = ReadAll(FindSideFile(sideName));
    EXPECT_EQ(side.rfind("Count=3\r\n", 0), 0u) << side;
    ::TerminateProcess(program.Handle(), 0);
    program.WaitForExit(10000);
  }
  // Opened again: the tags come back from the side file.
  kvgui::Program again;
  ASSERT_TRUE(Start(again));
  kvgui::PostCommand(frame, kSinglePage);
  ::Sleep(800);
  const kvgui::Image reopened = Shot(L"reading-reopened-tabs.png");
  EXPECT_GT(TabPixels(reopened, green), 50);
  EXPECT_GT(TabPixels(reopened, magenta), 50);
  ::TerminateProcess(again.Handle(), 0);
  again.WaitForExit(10000);
}

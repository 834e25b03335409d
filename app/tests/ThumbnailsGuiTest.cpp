// Kaviro.exe's thumbnails panel and print dialog, driven from outside over a corpus manual of 311
// pages: View > Page View shows the panel at the frame's right edge, the visible pictures fill in
// and so do those of the strip's last screen; a click goes to a page and marks its label, Ctrl
// adds one, Shift the run from the marked page. Print Selected Pages with 9, 3 and 4 chosen opens
// the print dialog with "3-4,9", whose OK prints those three pages on the test printer (the
// sheets are kept for the comparison with mutool). File > Print and Ctrl+P open the dialog,
// whose page texts follow a typed range and which stays open after an invalid one.
// Screenshots of each step go to the screenshot folder (look at them).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <winspool.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/tests/KaviroOnScreen.h"
#include "app/tests/PrintedSheets.h"

namespace thumbsgui {

const UINT kPageView = 32864;
const UINT kPrintSelected = 32934;
const UINT kFilePrint = 57607;
const int kPagesText = 1128;
const int kPrinterCombo = 1139;
const int kSlider = 1134;
const int kPositionText = 1135;
const int kCell = 170, kRow = 190;  // the strip's cells at size 160
const wchar_t kPrinter[] = L"Kaviro Test PostScript";
const wchar_t kPrinterFile[] = L"C:\\kaviro-test-printer.ps";

std::string CorpusFile(const char* name) {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  return std::string(corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev") + "/" + name;
}

std::wstring WindowsPath(const std::string& unixPath) {
  std::wstring path = L"Z:" + std::wstring(unixPath.begin(), unixPath.end());
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::wstring Text(HWND window, int id) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(window, id, text, 256);
  return text;
}

void Save(HWND window, bool client, const std::wstring& name) {
  kvgui::Image image;
  if (kvgui::Capture(window, client, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name + L".png");
}

// Whether a rectangle of the strip's client area shows a page's picture: mostly paper, with
// some ink (an empty picture area is all white; a window off the screen reads all black).
bool ShowsPicture(const kvgui::Image& image, RECT r) {
  int ink = 0, paper = 0, all = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(image.height, int(r.bottom)); ++y)
    for (int x = std::max(0, int(r.left)); x < std::min(image.width, int(r.right)); ++x, ++all)
      if (image.At(x, y) == 0xFFFFFF)
        ++paper;
      else
        ++ink;
  return all > 0 && paper > all / 3 && ink > all / 500;
}

// The picture area of a cell on the strip's screen (the scroll position subtracted).
RECT Picture(int page, int columns, int scrollY = 0) {
  const int row = (page - 1) / columns, column = (page - 1) % columns;
  return RECT{column * kCell + 5 + 20, row * kRow + 5 + 20 - scrollY, column * kCell + kCell - 5 - 20,
              row * kRow + kRow - 25 - 20 - scrollY};
}

// Whether the marked page's label is inverted: black under the label's middle.
bool Marked(const kvgui::Image& image, int page, int columns, int scrollY = 0) {
  const int row = (page - 1) / columns, column = (page - 1) % columns;
  const int x = column * kCell + kCell / 2, y = row * kRow + kRow - 25 + 5 + 2 - scrollY;
  int dark = 0;
  for (int dx = -6; dx <= 6; ++dx)
    if ((image.At(x + dx, y) & 0xFF) < 60) ++dark;
  return dark >= 6;
}

// Whether a page's cell carries the selection frame (grey 200 XOR white, 3 in from the cell).
bool Framed(const kvgui::Image& image, int page, int columns) {
  const int row = (page - 1) / columns, column = (page - 1) % columns;
  const uint32_t c = image.At(column * kCell + 3, row * kRow + kRow / 2);
  return (c & 0xFF) < 100;
}

struct Thumbs : kaviroscreen::Viewer {
  HWND panel = nullptr;
  HWND strip = nullptr;
  explicit Thumbs(const std::string& file) : Viewer(Forget(WindowsPath(file)), L"thumbs") {}
  // A start without the panel's saved placement.
  static std::wstring Forget(const std::wstring& file) {
    apptest::reg(
        L"delete \"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\TavroReader-resizable-dialog-positions\" "
        L"/v CPageThumbnailView-Saved-Position /f");
    return file;
  }
  bool OpenPanel() {
    kvgui::PostCommand(frame, kPageView);
    panel = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Page", 20000);
    if (!panel) return false;
    strip = ::FindWindowExW(panel, nullptr, nullptr, L"Tavro_TumbnailList");
    return strip != nullptr;
  }
  // Three columns and three rows of cells.
  void Widen() {
    RECT f;
    ::GetWindowRect(frame, &f);
    RECT outer, client;
    ::GetWindowRect(panel, &outer);
    ::GetClientRect(strip, &client);
    const int extraW = (outer.right - outer.left) - client.right,
              extraH = (outer.bottom - outer.top) - client.bottom;
    const int w = 3 * kCell + extraW + 2, h = 3 * kRow + extraH;
    // Inside the screen, whatever the frame's size.
    const int right = std::min(int(f.right), ::GetSystemMetrics(SM_CXSCREEN));
    ::SetWindowPos(panel, HWND_TOP, right - w, std::max(0, int(f.top)) + 20, w, h,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::Sleep(500);
  }
  kvgui::Image Strip() {
    // Under Wine a frame that takes the focus back may come over its own popups.
    ::SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::RedrawWindow(strip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::Sleep(300);
    kvgui::Image image;
    kvgui::Capture(strip, true, image);
    return image;
  }
  // Waits until every picture of the pages shows ink.
  bool WaitForPictures(const std::vector<int>& pages, int columns, int scrollY, kvgui::Image* last) {
    return kvgui::WaitFor(
        [&] {
          *last = Strip();
          for (int page : pages)
            if (!ShowsPicture(*last, Picture(page, columns, scrollY))) return false;
          return true;
        },
        60000, 500);
  }
  void Click(int page, WPARAM keys = 0, int columns = 3) {
    const int row = (page - 1) / columns, column = (page - 1) % columns;
    const LPARAM at = MAKELPARAM(column * kCell + kCell / 2, row * kRow + kRow / 2);
    ::PostMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    ::PostMessageW(strip, WM_LBUTTONUP, keys, at);
    ::Sleep(700);
  }
  HWND WaitForPrintDialog() {
    HWND dialog = nullptr;
    kvgui::WaitFor(
        [&] {
          dialog = apptest::findDialog(program.Id(), panel);
          return dialog && ::GetDlgItem(dialog, kPagesText) && ::IsWindowVisible(dialog);
        },
        30000, 100);
    return dialog && ::GetDlgItem(dialog, kPagesText) ? dialog : nullptr;
  }
};

class ThumbnailsGui : public ::testing::Test {
protected:
  void SetUp() override {
    file = CorpusFile("gnuplot--gnuplot.pdf");
    if (::GetFileAttributesW(WindowsPath(file).c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "no corpus file " << file;
  }
  std::string file;
};

TEST_F(ThumbnailsGui, PageViewShowsTheStripItsPicturesAndFollowsClicks) {
  Thumbs v(file);
  ASSERT_NE(v.frame, nullptr);
  ASSERT_TRUE(v.OpenPanel());
  RECT f, p;
  ::GetWindowRect(v.frame, &f);
  ::GetWindowRect(v.panel, &p);
  // Against the frame's right edge, its top at the frame's middle.
  EXPECT_EQ(p.right, f.right);
  EXPECT_EQ(p.top, f.top + (f.bottom - f.top) / 2);
  ::Sleep(1000);
  Save(v.panel, false, L"thumbs-page-view-first");
  v.Widen();
  kvgui::Image image;
  EXPECT_TRUE(v.WaitForPictures({1, 2, 3, 4, 5, 6}, 3, 0, &image));
  Save(v.panel, false, L"thumbs-page-view");
#ifdef KAVIRO_THUMBS_PRINTED
  // The pictures, kept for kv_app_thumbs_strip_check (mutool's drawing of each page).
  {
    const std::string folder = KAVIRO_THUMBS_PRINTED;
    kvgui::SavePng(image, printedsheets::Wide(folder + "/strip-top.png"));
    FILE* list = _wfopen(printedsheets::Wide(folder + "/strip.txt").c_str(), L"wb");
    ASSERT_NE(list, nullptr);
    for (int page = 1; page <= 6; ++page)
      fprintf(list, "strip-top.png\tZ:%s\t%d\t%d\t%d\t160\n", file.c_str(), page, (page - 1) % 3 * kCell,
              (page - 1) / 3 * kRow);
    fclose(list);
  }
#endif
  // The strip's end: the last screen fills in too.
  ::SendMessageW(v.strip, WM_VSCROLL, SB_BOTTOM, 0);
  ::Sleep(500);
  RECT client;
  ::GetClientRect(v.strip, &client);
  const int end = (311 + 2) / 3 * kRow - client.bottom;  // the last row at the bottom
  EXPECT_TRUE(v.WaitForPictures({310, 311}, 3, end, &image));
  Save(v.panel, false, L"thumbs-page-view-end");
#ifdef KAVIRO_THUMBS_PRINTED
  {
    const std::string folder = KAVIRO_THUMBS_PRINTED;
    kvgui::SavePng(image, printedsheets::Wide(folder + "/strip-end.png"));
    FILE* list = _wfopen(printedsheets::Wide(folder + "/strip.txt").c_str(), L"ab");
    ASSERT_NE(list, nullptr);
    for (int page = 307; page <= 311; ++page)
      fprintf(list, "strip-end.png\tZ:%s\t%d\t%d\t%d\t160\n", file.c_str(), page, (page - 1) % 3 * kCell,
              (page - 1) / 3 * kRow - end);
    fclose(list);
  }
#endif
  ::SendMessageW(v.strip, WM_VSCROLL, SB_TOP, 0);
  ::Sleep(500);

  // A click goes to the page and marks its label; Ctrl adds without going; Shift adds the run.
  const kvgui::Image before = v.Shot(L"view-before-click");
  v.Click(5);
  image = v.Strip();
  EXPECT_TRUE(Marked(image, 5, 3));
  EXPECT_FALSE(Marked(image, 1, 3));
  const kvgui::Image after = v.Shot(L"view-after-click");
  EXPECT_NE(before.pixels, after.pixels) << "the view did not turn to page 5";
  v.Click(7, MK_CONTROL);
  image = v.Strip();
  EXPECT_TRUE(Marked(image, 5, 3));
  EXPECT_FALSE(Marked(image, 7, 3));
  v.Click(2, MK_SHIFT);
  image = v.Strip();
  for (int page : {2, 3, 4, 5, 7}) EXPECT_TRUE(Framed(image, page, 3)) << page;
  for (int page : {1, 6, 8, 9}) EXPECT_FALSE(Framed(image, page, 3)) << page;
  Save(v.panel, false, L"thumbs-page-view-selected");
}

TEST_F(ThumbnailsGui, PrintSelectedPagesOpensTheDialogWithThemAndPrintsThem) {
  HDC dc = ::CreateDCW(L"WINSPOOL", kPrinter, nullptr, nullptr);
  if (!dc) GTEST_SKIP() << "no test printer in this prefix";
  ::DeleteDC(dc);
  ASSERT_TRUE(::SetDefaultPrinterW(kPrinter));
  ::DeleteFileW(kPrinterFile);
  Thumbs v(file);
  ASSERT_NE(v.frame, nullptr);
  ASSERT_TRUE(v.OpenPanel());
  v.Widen();
  v.Click(9);
  v.Click(3, MK_CONTROL);
  v.Click(4, MK_CONTROL);
  Save(v.panel, false, L"thumbs-chosen-9-3-4");
  ::PostMessageW(v.panel, WM_COMMAND, kPrintSelected, 0);
  HWND dialog = v.WaitForPrintDialog();
  ASSERT_NE(dialog, nullptr);
  ::Sleep(1500);
  EXPECT_EQ(Text(dialog, kPagesText), L"3-4,9");
  EXPECT_EQ(int(::SendDlgItemMessageW(dialog, kSlider, TBM_GETRANGEMAX, 0, 0)), 3);
  EXPECT_EQ(Text(dialog, kPositionText).rfind(L"1/3", 0), 0u) << Text(dialog, kPositionText);
  Save(dialog, false, L"thumbs-print-dialog-chosen");
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(dialog); }, 30000));
  // The printer's file is complete once the viewer lets it go.
  EXPECT_TRUE(kvgui::WaitFor(
      [&] {
        HANDLE h = ::CreateFileW(kPrinterFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const DWORD size = ::GetFileSize(h, nullptr);
        ::CloseHandle(h);
        return size > 1000;
      },
      120000, 500));
  ::Sleep(1000);
#ifdef KAVIRO_THUMBS_PRINTED
  const std::string pdf = "Z:" + file;
  EXPECT_EQ(
      printedsheets::Record(KAVIRO_THUMBS_PRINTED, kPrinterFile, "kaviro-selected-3-4-9.ps", pdf, {3, 4, 9}),
      3);
#endif
}

TEST_F(ThumbnailsGui, FilePrintAndCtrlPOpenTheDialogWhichFollowsTheRangeTyped) {
  Thumbs v(file);
  ASSERT_NE(v.frame, nullptr);
  const bool system = std::getenv("KAVIRO_WINDOWS_VERSION") != nullptr;
  const std::wstring mode = system ? L"system" : L"own";
  for (int road = 0; road < 2; ++road) {
    if (road == 0) {
      kvgui::PostCommand(v.frame, kFilePrint);
    } else {
      ::SetForegroundWindow(v.frame);
      ::Sleep(300);
      kvgui::KeyChord('P', false, true, false);
    }
    HWND dialog = v.WaitForPrintDialog();
    ASSERT_NE(dialog, nullptr) << road;
    ::Sleep(1500);
    Save(dialog, false, L"thumbs-print-dialog-" + mode + (road ? L"-ctrl-p" : L"-file-print"));
    // A typed range: the page texts, the slider and the preview follow.
    ::SetDlgItemTextW(dialog, kPagesText, L"2~4");
    ::Sleep(800);
    EXPECT_EQ(int(::SendDlgItemMessageW(dialog, kSlider, TBM_GETRANGEMAX, 0, 0)), 3) << road;
    EXPECT_EQ(Text(dialog, kPositionText).rfind(L"1/3", 0), 0u) << Text(dialog, kPositionText);
    Save(dialog, false, L"thumbs-print-dialog-" + mode + L"-2-4");
    // An invalid range: the message, and the dialog stays.
    ::SetDlgItemTextW(dialog, kPagesText, L"abc");
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND box = nullptr;
    kvgui::WaitFor(
        [&] {
          box = apptest::findDialog(v.program.Id(), dialog);
          return box && box != dialog && !::GetDlgItem(box, kPagesText) && box != v.panel;
        },
        20000, 100);
    ASSERT_NE(box, nullptr) << road;
    EXPECT_EQ(Text(box, 0xFFFF), L"Invalid page range.");
    Save(box, false, L"thumbs-print-invalid-" + mode);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ::Sleep(800);
    EXPECT_TRUE(::IsWindow(dialog) && ::IsWindowVisible(dialog)) << road;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(dialog); }, 20000));
  }
}

#if defined(KAVIRO_THUMBS_PAGES) && defined(KAVIRO_THUMBS_COPIES)
// Deleting pages 2 and 3 of twelve through the panel while page 5 is current goes to page 3; Save
// a Copy writes the pages that remain (kv_app_thumbs_copies_check reads it with qpdf and mutool).
TEST(ThumbnailsGuiEdit, DeleteThroughThePanelAndSaveACopy) {
  const std::string copies = KAVIRO_THUMBS_COPIES;
  ::DeleteFileW(printedsheets::Wide(copies + "/expected.txt").c_str());
  Thumbs v(std::string(KAVIRO_THUMBS_PAGES) + "/twelve.pdf");
  ASSERT_NE(v.frame, nullptr);
  ASSERT_TRUE(v.OpenPanel());
  v.Widen();
  v.Click(5);
  v.Click(5, MK_CONTROL);
  v.Click(2, MK_CONTROL);
  v.Click(3, MK_CONTROL);
  Save(v.panel, false, L"thumbs-delete-chosen");
  ::PostMessageW(v.panel, WM_COMMAND, 33342, 0);
  ::Sleep(1500);
  // The panel stays over the frame after the change.
  RECT s;
  ::GetWindowRect(v.strip, &s);
  EXPECT_EQ(::WindowFromPoint(POINT{(s.left + s.right) / 2, (s.top + s.bottom) / 2}), v.strip);
  kvgui::Image image = v.Strip();
  EXPECT_TRUE(Marked(image, 3, 3)) << "the book did not go to page 3";
  Save(v.panel, false, L"thumbs-deleted-2-3");
  std::wstring copy = printedsheets::Wide(copies + "/kaviro-deleted.pdf");
  for (wchar_t& c : copy)
    if (c == L'/') c = L'\\';
  ::DeleteFileW(copy.c_str());
  // Save a Copy through its dialog (the panel is a dialog of the program too).
  kvgui::PostCommand(v.frame, kaviroscreen::kSaveCopy);
  HWND dialog = nullptr;
  kvgui::WaitFor([&] { return (dialog = apptest::findDialog(v.program.Id(), v.panel)) != nullptr; }, 20000,
                 100);
  ASSERT_NE(dialog, nullptr);
  HWND edit = apptest::firstVisibleEdit(dialog);
  ASSERT_NE(edit, nullptr);
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(
      kvgui::WaitFor([&] { return ::GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  ::Sleep(1000);
  FILE* list = _wfopen(printedsheets::Wide(copies + "/expected.txt").c_str(), L"wb");
  ASSERT_NE(list, nullptr);
  fputs("kaviro-deleted.pdf 210,240,250,260,270,280,290,300,310,320 0,0,0,0,0,0,0,0,0,0\n", list);
  fclose(list);
}
#endif

}  // namespace thumbsgui

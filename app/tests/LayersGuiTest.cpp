// Kaviro.exe's layers panel driven from outside over a document made here: View > Layers shows
// the display order with its ticks, space on the parent switches its layer off (the sublayers
// grey, the page loses the parent's red square) and on again, and the close box leaves the panel.
// Screenshots of each step go to the screenshot folder (look at them).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "app/tests/ReaderGuiSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

const UINT kLayersCommand = 33327;
const int kLayersTree = 1028;

std::wstring LayersWindowsPath(const std::string& unixPath) {
  std::string path = unixPath.size() > 1 && unixPath[1] == ':' ? unixPath : "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return std::wstring(path.begin(), path.end());
}

// Parent (red square) with Child A (green) and Child B (blue, off by default), a label "Notes"
// over Extra, and Top.
std::string LayeredDocument() {
  PdfFixture pdf;
  pdf.object(
      1,
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] /D << "
      "/Order [10 0 R [11 0 R 12 0 R] [(Notes) 13 0 R] 14 0 R] /OFF [12 0 R] >> >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
             "/Resources << /Properties << /P 10 0 R /A 11 0 R /B 12 0 R >> >> >>");
  pdf.stream(4, "",
             "/OC /P BDC 1 0 0 rg 20 150 80 80 re f /OC /A BDC 0 1 0 rg 110 150 80 80 re f EMC EMC "
             "/OC /B BDC 0 0 1 rg 200 150 80 80 re f EMC");
  const char* names[] = {"Parent", "Child A", "Child B", "Extra", "Top"};
  for (int i = 0; i < 5; ++i) pdf.object(10 + i, std::string("<< /Type /OCG /Name (") + names[i] + ") >>");
  return pdf.finishClassic("/Root 1 0 R");
}

int StateImage(HWND tree, HTREEITEM item) {
  return int(
      (::SendMessageW(tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >>
      12);
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, how, LPARAM(item)));
}

int CountNear(const kvgui::Image& image, int r, int g, int b) {
  int n = 0;
  for (int y = 0; y < image.height; y += 2)
    for (int x = 0; x < image.width; x += 2) {
      const uint32_t p = image.At(x, y);
      n += std::abs(int((p >> 16) & 0xFF) - r) < 40 && std::abs(int((p >> 8) & 0xFF) - g) < 40 &&
           std::abs(int(p & 0xFF) - b) < 40;
    }
  return n;
}

}  // namespace

TEST(LayersGui, ViewLayersTogglesTheParentAndThePageFollows) {
  TestTempDir dir;
  const std::string file = dir.write("layers.pdf", LayeredDocument());
  kvgui::Program program;
  program.Start(apptest::kaviroPath(), L"\"" + LayersWindowsPath(file) + L"\"");
  HWND frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
  ASSERT_NE(frame, nullptr);
  ::Sleep(2000);
  kvgui::Image before;
  kvgui::Capture(frame, true, before);
  EXPECT_GT(CountNear(before, 255, 0, 0), 50);
  EXPECT_EQ(CountNear(before, 0, 0, 255), 0);

  kvgui::PostCommand(frame, kLayersCommand);
  HWND panel = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Layers", 20000);
  ASSERT_NE(panel, nullptr);
  HWND tree = ::GetDlgItem(panel, kLayersTree);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(6, int(::SendMessageW(tree, TVM_GETCOUNT, 0, 0)));
  HTREEITEM parent = Next(tree, nullptr, TVGN_ROOT);
  HTREEITEM childA = Next(tree, parent, TVGN_CHILD);
  HTREEITEM childB = Next(tree, childA, TVGN_NEXT);
  EXPECT_EQ(2, StateImage(tree, parent));
  EXPECT_EQ(2, StateImage(tree, childA));
  EXPECT_EQ(1, StateImage(tree, childB));
  ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(parent));
  ::Sleep(500);
  kvgui::Image shot;
  if (kvgui::Capture(panel, false, shot))
    kvgui::SavePng(shot, kvgui::ScreenshotFolder() + L"\\layers-panel-open.png");

  // Space on the parent: its layer goes off, the sublayers grey with their ticks kept.
  ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(parent));
  ::PostMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_TRUE(kvgui::WaitFor([&] { return StateImage(tree, parent) == 1; }, 5000, 50));
  EXPECT_EQ(4, StateImage(tree, childA));
  EXPECT_EQ(3, StateImage(tree, childB));
  ::Sleep(1500);
  kvgui::Image off;
  kvgui::Capture(frame, true, off);
  kvgui::SavePng(off, kvgui::ScreenshotFolder() + L"\\layers-parent-off-page.png");
  if (kvgui::Capture(panel, false, shot))
    kvgui::SavePng(shot, kvgui::ScreenshotFolder() + L"\\layers-parent-off.png");
  EXPECT_EQ(CountNear(off, 255, 0, 0), 0);
  EXPECT_EQ(CountNear(off, 0, 255, 0), 0);

  // On again: the earlier ticks and the squares come back.
  ::PostMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_TRUE(kvgui::WaitFor([&] { return StateImage(tree, parent) == 2; }, 5000, 50));
  EXPECT_EQ(2, StateImage(tree, childA));
  EXPECT_EQ(1, StateImage(tree, childB));
  ::Sleep(1500);
  kvgui::Image on;
  kvgui::Capture(frame, true, on);
  EXPECT_GT(CountNear(on, 255, 0, 0), 50);

  // The close box leaves the panel where it is.
  ::PostMessageW(panel, WM_CLOSE, 0, 0);
  ::Sleep(500);
  EXPECT_TRUE(::IsWindowVisible(panel));
  // The View command hides it.
  kvgui::PostCommand(frame, kLayersCommand);
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindowVisible(panel); }, 5000, 50));
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  program.WaitForExit(30000);
}

namespace {

// Eleven pages labelled 10 to 20.
std::string LabelledLesson() {
  PdfFixture pdf;
  std::string kids;
  for (int i = 0; i < 11; ++i) kids += std::to_string(10 + i) + " 0 R ";
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D /St 10 >>] >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count 11 >>");
  for (int i = 0; i < 11; ++i) pdf.object(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  return pdf.finishClassic("/Root 1 0 R");
}

}  // namespace

TEST(LayersGui, TheFullScreenReadersContentsShowTheTextbooksChapters) {
  TestTempDir dir;
  const std::string file = dir.write("Lesson.PDF", LabelledLesson());
  dir.write(
      "config.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dorvan><subject>Science</subject>"
      "<toc_list filename=\"lesson.pdf\"><toc label=\"1. Matter\" page=\"10\">"
      "<toc label=\"1.1 Atoms\" page=\"12\" isSample=\"TRUE\"><toc label=\"1.1.1 Nuclei\" page=\"13\"/></toc>"
      "</toc><toc label=\"2. Energy\" page=\"16\"/></toc_list>"
      "<toc_list filename=\"LESSON.PDF\"><toc label=\"not this one\"/></toc_list></dorvan>");
  ::CreateDirectoryW(LayersWindowsPath(dir.path("ch1")).c_str(), nullptr);
  kvgui::Program program;
  program.Start(apptest::kaviroPath(), L"\"" + LayersWindowsPath(file) + L"\"");
  HWND frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
  ASSERT_NE(frame, nullptr);
  ::Sleep(1500);
  kvgui::PostCommand(frame, 32800);  // F11
  HWND reader = nullptr;
  ASSERT_TRUE(kvgui::WaitFor(
      [&] {
        for (HWND w : readergui::WindowsOf(program.Id()))
          if (w != frame && ::GetWindow(w, GW_CHILD)) reader = w;
        return reader != nullptr;
      },
      20000, 100));
  ::Sleep(1500);
  // The page window's contents command (the reader's tool 914 asks it for 41001).
  HWND dialog = nullptr;
  for (HWND page = ::GetWindow(reader, GW_CHILD); page && !dialog; page = ::GetWindow(page, GW_HWNDNEXT)) {
    ::PostMessageW(page, WM_COMMAND, 914, 0);
    ::Sleep(300);
    dialog = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Dialog", 700);
  }
  ASSERT_NE(dialog, nullptr);
  HWND tree = ::GetDlgItem(dialog, 6053);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(4, int(::SendMessageW(tree, TVM_GETCOUNT, 0, 0)));
  ::Sleep(700);
  kvgui::Image shot;
  if (kvgui::Capture(dialog, false, shot))
    kvgui::SavePng(shot, kvgui::ScreenshotFolder() + L"\\reader-contents.png");
  if (kvgui::Capture(reader, false, shot))
    kvgui::SavePng(shot, kvgui::ScreenshotFolder() + L"\\reader-contents-screen.png");
  // The close box destroys the popup; the reader stays. (Closing the reader opened by F11 and
  // then the frame ends Kaviro.exe on a fault under Wine whether or not the contents were open:
  // the program is ended by the harness instead.)
  ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(dialog); }, 5000, 50));
  EXPECT_TRUE(::IsWindowVisible(reader));
}

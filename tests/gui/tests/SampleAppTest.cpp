// Drives the sample program under the GUI harness: commands routed to its view and
// document, an idle-time update that disables a command, a modal dialog with data
// exchange, and the view's painting checked pixel by pixel; screenshots of the window
// and the dialog go to the screenshot folder.
#include "GuiHarness.h"

#include "../sample/SampleIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::wstring SamplePath() {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  dir.erase(dir.find_last_of(L"\\/") + 1);
  return dir + L"SampleApp.exe";
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

const uint32_t kWhite = kvgui::Rgb(255, 255, 255);
const uint32_t kRed = kvgui::Rgb(255, 0, 0);
const uint32_t kBlue = kvgui::Rgb(0, 0, 255);
const uint32_t kGreen = kvgui::Rgb(0, 160, 0);

// The view's picture for a person style and a count, as the program promises it.
void ExpectPicture(HWND view, bool bold, int count, const wchar_t* shotName) {
  kvgui::Image image;
  // The view repaints after the command; give it the moment it needs.
  bool matched = kvgui::WaitFor(
      [&] {
        if (!kvgui::Capture(view, true, image)) return false;
        const uint32_t box = bold ? kRed : kBlue;
        if (kvgui::MismatchShare(image, RECT{10, 10, 110, 60}, box) > 0.001) return false;
        for (int i = 0; i < 20; ++i) {
          RECT square = {10 + 20 * i, 80, 25 + 20 * i, 95};
          if (kvgui::MismatchShare(image, square, i < count ? kGreen : kWhite) > 0.001) return false;
        }
        return kvgui::MismatchShare(image, RECT{120, 10, 200, 60}, kWhite) < 0.001;
      },
      5000);
  if (!image.pixels.empty()) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/" + shotName);
  EXPECT_TRUE(matched) << "the view's pixels differ from the expected picture (bold " << bold << ", count "
                       << count << "); see " << Narrow(shotName);
}

}  // namespace

TEST(SampleApp, CommandsIdleUpdatesDialogAndPainting) {
  kvgui::Program program;
  ASSERT_TRUE(program.Start(SamplePath())) << "cannot start " << Narrow(SamplePath());
  HWND frame = kvgui::WaitForTopWindow(program.Id(), nullptr, L"Untitled - Sample", 30000);
  DWORD exitCode = STILL_ACTIVE;
  ::GetExitCodeProcess(program.Handle(), &exitCode);
  ASSERT_NE(frame, nullptr) << "no window titled \"Untitled - Sample\"; the program "
                            << (exitCode == STILL_ACTIVE ? std::string("still runs")
                                                         : "ended with " + std::to_string(exitCode));
  HWND view = ::GetDlgItem(frame, 0xE900);  // the first pane
  HWND bar = ::GetDlgItem(frame, IDC_BAR);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(bar, nullptr);
  HWND resetButton = ::GetDlgItem(bar, ID_EDIT_RESET);
  HWND countButton = ::GetDlgItem(bar, ID_VIEW_COUNT);
  ASSERT_NE(resetButton, nullptr);
  ASSERT_NE(countButton, nullptr);

  // At idle the document disables Reset (nothing to reset) and Count stays enabled.
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindowEnabled(resetButton); }, 5000));
  EXPECT_TRUE(::IsWindowEnabled(countButton));
  ExpectPicture(view, false, 0, L"sample-start.png");

  // Count goes to the view: two squares, and Reset comes alive at the next idle.
  ASSERT_TRUE(kvgui::PostCommand(frame, ID_VIEW_COUNT));
  ASSERT_TRUE(kvgui::PostCommand(frame, ID_VIEW_COUNT));
  EXPECT_TRUE(kvgui::WaitFor([&] { return ::IsWindowEnabled(resetButton); }, 5000));
  ExpectPicture(view, false, 2, L"sample-count.png");

  // A click on the bar's Count button, as a user makes it, takes the same route.
  ASSERT_TRUE(kvgui::Click(countButton, POINT{10, 10}));
  ExpectPicture(view, false, 3, L"sample-click.png");

  // Person goes to the document, which shows a modal dialog.
  ASSERT_TRUE(kvgui::PostCommand(frame, ID_EDIT_PERSON));
  HWND dialog = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Person", 10000);
  ASSERT_NE(dialog, nullptr) << "no Person dialog";
  EXPECT_FALSE(::IsWindowEnabled(frame));  // the owner waits for the modal dialog
  HWND name = ::GetDlgItem(dialog, IDC_NAME);
  HWND boldBox = ::GetDlgItem(dialog, IDC_BOLD);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(boldBox, nullptr);
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Ada"));
  ::SendMessageW(boldBox, BM_CLICK, 0, 0);
  EXPECT_EQ(::SendMessageW(boldBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  kvgui::Image dialogShot;
  if (kvgui::Capture(dialog, false, dialogShot))
    kvgui::SavePng(dialogShot, kvgui::ScreenshotFolder() + L"/sample-dialog.png");
  ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);

  // The document took the dialog's data: its title and the view's red box.
  EXPECT_TRUE(kvgui::WaitFor([&] { return kvgui::WindowText(frame) == L"Ada - Sample"; }, 5000))
      << Narrow(kvgui::WindowText(frame));
  EXPECT_TRUE(::IsWindowEnabled(frame));
  ExpectPicture(view, true, 3, L"sample-after-dialog.png");

  // Reset through the document brings the count back and disables itself at idle.
  ASSERT_TRUE(kvgui::PostCommand(frame, ID_EDIT_RESET));
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindowEnabled(resetButton); }, 5000));
  ExpectPicture(view, true, 0, L"sample-reset.png");
  // A disabled command posted anyway does nothing.
  ASSERT_TRUE(kvgui::PostCommand(frame, ID_EDIT_RESET));

  kvgui::Image frameShot;
  if (kvgui::Capture(frame, false, frameShot))
    kvgui::SavePng(frameShot, kvgui::ScreenshotFolder() + L"/sample-window.png");

  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  DWORD code = 1234;
  ASSERT_TRUE(program.WaitForExit(30000, &code));
  EXPECT_EQ(code, 0u);
}

TEST(GuiHarness, PngFilesAreWrittenWhole) {
  kvgui::Image image;
  image.width = 3;
  image.height = 2;
  image.pixels = {kRed, kGreen, kBlue, kWhite, 0, kvgui::Rgb(1, 2, 3)};
  std::wstring path = kvgui::ScreenshotFolder() + L"/harness-selftest.png";
  ASSERT_TRUE(kvgui::SavePng(image, path));
  FILE* f = _wfopen(path.c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[16] = {};
  ASSERT_EQ(fread(head, 1, 16, f), 16u);
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fclose(f);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(memcmp(head, signature, 8), 0);
  EXPECT_EQ(memcmp(head + 12, "IHDR", 4), 0);
  EXPECT_GT(size, 8 + 25 + 12 + 12);
  ::DeleteFileW(path.c_str());
}

// Kaviro.exe's File > Document Properties driven from outside on a corpus book that an owner
// password restricts: the menu opens the dialog over the view, the Security tab shows that
// page, Close ends it. Screenshots of both pages go to the screenshot folder (look at them).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GuiHarness.h"
#include "tests/support/AppTestSupport.h"

namespace docinfogui {

std::wstring CorpusBook(const char* name) {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  std::string path =
      std::string("Z:") + (corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev") + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return std::wstring(path.begin(), path.end());
}

void Shot(HWND window, const std::wstring& name) {
  kvgui::Image image;
  if (kvgui::Capture(window, false, image)) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
}

TEST(DocInfoGui, FileMenuOpensTheDocumentPropertiesAndTheSecurityTabShowsTheRestrictions) {
  kvgui::Program program;
  ASSERT_TRUE(program.Start(apptest::kaviroPath(),
                            L"\"" + CorpusBook("gen-enc-r3-ownerpw-restricted-a.pdf") + L"\""));
  const HWND frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
  ASSERT_TRUE(frame);
  ::Sleep(2000);
  ::SetForegroundWindow(frame);
  ::Sleep(300);
  // Alt+F opens File; D reaches "Document Properties..." first, Enter runs it.
  kvgui::KeyChord('F', false, false, true);
  ::Sleep(300);
  kvgui::PressKey('D');
  ::Sleep(200);
  kvgui::PressKey(VK_RETURN);
  const HWND dialog = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Document Properties", 20000);
  ASSERT_TRUE(dialog);
  ::Sleep(500);
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), frame) << "modal over the main window";
  const HWND tabs = ::GetDlgItem(dialog, 1102);
  const HWND grid = ::GetDlgItem(dialog, 1100);
  ASSERT_TRUE(tabs && grid);
  EXPECT_EQ(kvgui::ClassName(tabs), L"Solvane-TabWindow");
  EXPECT_EQ(kvgui::ClassName(grid), L"Solvane-PropertyGridCtrl");
  Shot(dialog, L"docinfo-gui-description.png");

  kvgui::Image before;
  ASSERT_TRUE(kvgui::Capture(grid, true, before));
  RECT strip;
  ::GetClientRect(tabs, &strip);
  kvgui::Click(tabs, POINT{95, (strip.bottom - strip.top) / 2});
  ::Sleep(500);
  kvgui::Image after;
  ASSERT_TRUE(kvgui::Capture(grid, true, after));
  EXPECT_NE(before.pixels, after.pixels) << "the grid shows the other page";
  Shot(dialog, L"docinfo-gui-security.png");

  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(dialog); }, 10000));
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.WaitForExit(30000));
}

}  // namespace docinfogui

// Kaviro.exe opening a page whose annotations have no appearance streams (every subtype made by
// mutool, the streams taken out by qpdf): the page as shown is kept for the host, a copy is saved
// (57611), and closing asks nothing, as the appearances the load made are no change of the
// reader's. annot_view_check.py then compares the page shown with mutool's drawing of the copy,
// and each annotation's ink on the screen with mutool's drawing of the source.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/AnnotViewFolder.h"
#include "app/tests/KaviroOnScreen.h"

TEST(NoAppearanceGui, EachAnnotationIsShownAndTheCopyCarriesWhatTheScreenShows) {
  const std::wstring source = AnnotViewFile("annotations-no-ap.pdf"), copy = AnnotViewFile("no-ap-copy.pdf");
  if (!AnnotViewFileMade(source)) GTEST_SKIP() << "no page made by mutool and qpdf";
  ::DeleteFileW(copy.c_str());
  kaviroscreen::Viewer v(source, L"no-appearances");
  ASSERT_TRUE(v.frame && v.view);
  const kvgui::Image shown = v.Shot(L"shown");
  ASSERT_TRUE(kvgui::SavePng(shown, AnnotViewFile("no-ap-screen.png")));
  ASSERT_TRUE(v.SaveCopy(copy));

  ::PostMessageW(v.frame, WM_CLOSE, 0, 0);
  bool asked = false;
  for (int i = 0; i < 200 && !v.program.WaitForExit(100); ++i)
    if (HWND question = apptest::findDialog(v.program.Id())) {
      asked = true;
      ::PostMessageW(question, WM_COMMAND, IDNO, 0);
    }
  v.frame = nullptr;
  EXPECT_FALSE(asked) << "closing asked to save a book the reader did not change";
}

// Kaviro.exe on a page whose two links hide and show a square annotation, driven from outside as a
// person would with the hand tool: a click on the first link takes the square off the screen, one
// on the second brings it back; hidden again, the page is saved as a copy (57611), which a new
// Kaviro.exe shows without the square. The page is made by qpdf beforehand and the copy read by
// qpdf and mutool afterwards (app/tests/screens/annot_view_check.py). Screenshots go to the
// screenshot folder. The clicks reach the links through the view's link layer.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/KaviroOnScreen.h"
#include "app/tests/AnnotViewFolder.h"

using kaviroscreen::Blob;
using kaviroscreen::Find;
using kaviroscreen::Viewer;

namespace {

// The square's appearance is red; the page draws a green box under the link that hides it and
// a blue one under the link that shows it.
const uint32_t kRed = kvgui::Rgb(255, 0, 0), kGreen = kvgui::Rgb(0, 204, 0), kBlue = kvgui::Rgb(0, 0, 255);

// A click on a blob with the hand tool: the pointer rests over the link first, as a person's
// would, then presses and lets go.
void ClickOn(Viewer& v, const Blob& blob) {
  kvgui::MoveTo(v.view, blob.centre);
  ::Sleep(300);
  kvgui::Click(v.view, blob.centre);
  ::Sleep(500);
  kvgui::WaitUntilSettled(v.program, v.frame);
}

}  // namespace

TEST(HideLinksGui, TheLinksHideAndShowTheSquareAndTheCopyKeepsItHidden) {
  const std::wstring source = AnnotViewFile("hide-links.pdf"), copy = AnnotViewFile("hide-links-copy.pdf");
  if (!AnnotViewFileMade(source)) GTEST_SKIP() << "no page made by qpdf (annot_view_check.py --make)";
  ::DeleteFileW(copy.c_str());
  {
    Viewer v(source, L"hide-links");
    ASSERT_TRUE(v.frame && v.view);
    const kvgui::Image start = v.Shot(L"start");
    const Blob square = Find(start, kRed), hide = Find(start, kGreen), show = Find(start, kBlue);
    ASSERT_GT(square.count, 200) << "the square is not on the screen";
    ASSERT_GT(hide.count, 200) << "the hiding link's box is not on the screen";
    ASSERT_GT(show.count, 200) << "the showing link's box is not on the screen";

    ClickOn(v, hide);
    EXPECT_EQ(Find(v.Shot(L"hidden"), kRed).count, 0) << "the square is still on the screen";
    ClickOn(v, show);
    EXPECT_GT(Find(v.Shot(L"shown-again"), kRed).count, square.count * 9 / 10)
        << "the square did not come back";
    ClickOn(v, hide);
    const kvgui::Image hiddenAgain = v.Shot(L"hidden-again");
    EXPECT_EQ(Find(hiddenAgain, kRed).count, 0);
    EXPECT_GT(Find(hiddenAgain, kGreen).count, 200) << "the page itself went";
    ASSERT_TRUE(v.SaveCopy(copy));
  }
  Viewer again(copy, L"hide-links-copy");
  ASSERT_TRUE(again.frame && again.view);
  const kvgui::Image shown = again.Shot(L"opened");
  EXPECT_EQ(Find(shown, kRed).count, 0) << "the copy shows the square";
  EXPECT_GT(Find(shown, kGreen).count, 200);
  EXPECT_GT(Find(shown, kBlue).count, 200);
}

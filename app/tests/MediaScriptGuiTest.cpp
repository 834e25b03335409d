// Kaviro.exe's page scripts and clips driven from outside as a person would: a link whose named
// action is tavro_goto_page(5) shows page 5; a link with tavro_play_annot(0,'ANI1') starts the
// animation clip of the annotation named ANI1 on the shown page (its player's frame is drawn
// around it while it plays), the media menu's Stop ends it, and a click on the clip plays it. Screenshots go
// to the screenshot folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/KaviroOnScreen.h"
#include "tests/support/PdfFixture.h"

using kaviroscreen::Blob;
using kaviroscreen::Find;
using kaviroscreen::Viewer;

namespace {

const uint32_t kGreen = kvgui::Rgb(0, 204, 0), kYellow = kvgui::Rgb(255, 204, 0),
               kBlue = kvgui::Rgb(0, 0, 255), kRed = kvgui::Rgb(255, 0, 0), kPurple = kvgui::Rgb(128, 0, 128);

// Five pages of 300 x 300 points. Page 1: a green box under a link running tavro_goto_page(5),
// a yellow one under a link running tavro_play_annot(0,'ANI1'), and the Screen annotation ANI1
// (an animation with a blue border of 4 points) in 100 150 260 250. Page 5 is marked by a large
// red box, pages 2 to 4 by nothing.
std::string ScriptBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R 40 0 R 50 0 R] /Count 5 >>");
  f.object(
      10,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 11 0 R /Annots [5 0 R 6 0 R 7 0 R] >>");
  f.stream(11, "", "0 0.8 0 rg 20 20 60 60 re f 1 0.8 0 rg 120 20 60 60 re f");
  for (int p = 20; p <= 40; p += 10) f.object(p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.object(50, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 51 0 R >>");
  f.stream(51, "", "1 0 0 rg 50 50 200 200 re f");
  f.object(5,
           "<< /Type /Annot /Subtype /Link /Rect [20 20 80 80] /P 10 0 R /Border [0 0 0] "
           "/A << /S /Named /N /tavro_goto_page#285#29 >> >>");
  f.object(6,
           "<< /Type /Annot /Subtype /Link /Rect [120 20 180 80] /P 10 0 R /Border [0 0 0] "
           "/A << /S /Named /N /tavro_play_annot#280,'ANI1'#29 >> >>");
  f.object(7,
           "<< /Type /Annot /Subtype /Screen /Rect [100 150 260 250] /P 10 0 R /NM (ANI1) /AP << /N 8 0 R >> "
           "/Border [0 0 4] /MK << /BC [0 0 1] >> /A << /S /Rendition /OP 0 /AN 7 0 R /R << /S /MR "
           "/C << /S /MCD /CT (image/gif) /D << /F (a.gif) >> >> >> >> >>");
  // Its own appearance, its poster: a purple box.
  f.stream(8, "/Type /XObject /Subtype /Form /BBox [0 0 160 100]", "0.5 0 0.5 rg 20 20 120 60 re f");
  return f.finishClassic("/Root 1 0 R");
}

POINT OnScreen(HWND view, POINT client) {
  ::ClientToScreen(view, &client);
  return client;
}

void Click(Viewer& v, POINT client) {
  const POINT at = OnScreen(v.view, client);
  kvgui::PointerAt(at);
  ::Sleep(300);
  kvgui::PointerAt(at, MOUSEEVENTF_LEFTDOWN);
  ::Sleep(100);
  kvgui::PointerAt(at, MOUSEEVENTF_LEFTUP);
  ::Sleep(800);
  kvgui::WaitUntilSettled(v.program, v.frame);
}

TEST(MediaScriptGui, AGoToPageScriptShowsPageFive) {
  const std::wstring file = kaviroscreen::HereFile(L"media-script-goto.pdf");
  ASSERT_TRUE(kaviroscreen::WriteFile(file, ScriptBook()));
  Viewer v(file, L"script-goto");
  ASSERT_TRUE(v.frame && v.view);
  const Blob green = Find(v.Shot(L"start"), kGreen);
  ASSERT_GT(green.count, 500) << "the link's box is not on the screen";
  Click(v, green.centre);
  EXPECT_GT(Find(v.Shot(L"page-5"), kRed).count, 20000) << "page 5 is not shown";
}

TEST(MediaScriptGui, APlayAnnotScriptStartsTheNamedAnimationAndStopEndsIt) {
  const std::wstring file = kaviroscreen::HereFile(L"media-script-play.pdf");
  ASSERT_TRUE(kaviroscreen::WriteFile(file, ScriptBook()));
  Viewer v(file, L"script-play");
  ASSERT_TRUE(v.frame && v.view);
  kvgui::MoveTo(v.view, POINT{5, 5});
  const kvgui::Image start = v.Shot(L"start");
  const Blob yellow = Find(start, kYellow);
  ASSERT_GT(yellow.count, 500) << "the link's box is not on the screen";
  const int blueBefore = Find(start, kBlue).count;
  Click(v, yellow.centre);
  kvgui::MoveTo(v.view, POINT{5, 5});
  ::Sleep(500);
  const kvgui::Image playing = v.Shot(L"playing");
  const Blob ring = Find(playing, kBlue);
  // The player's frame: a blue ring around the Screen's 160 x 100 points.
  const double scale = double(yellow.box.right - yellow.box.left) / 60.0;
  EXPECT_GT(ring.count, blueBefore + int(2 * (160 + 100) * scale * 2)) << "no player's frame around ANI1";
  EXPECT_NEAR(ring.box.right - ring.box.left, 160 * scale, 14 * scale);
  // The media menu of the clip: Play, Pause, Stop.
  const POINT media = {yellow.box.left + LONG((180 - 120) * scale),
                       yellow.box.bottom - LONG((200 - 20) * scale)};
  kvgui::ClickButton(v.view, media, kvgui::Button::Right);
  ::Sleep(800);
  v.Shot(L"menu");
  for (int i = 0; i < 3; ++i) {
    kvgui::PressKey(VK_DOWN);
    ::Sleep(100);
  }
  kvgui::PressKey(VK_RETURN);
  ::Sleep(800);
  kvgui::MoveTo(v.view, POINT{5, 5});
  ::Sleep(500);
  const kvgui::Image stopped = v.Shot(L"stopped");
  EXPECT_LE(Find(stopped, kBlue).count, blueBefore + 50) << "the player's frame stayed";
  // The annotation's own appearance is there as before.
  EXPECT_EQ(Find(stopped, kPurple).count, Find(start, kPurple).count);
  EXPECT_GT(Find(stopped, kPurple).count, 1000);
  // A click on the clip itself plays it again.
  Click(v, media);
  kvgui::MoveTo(v.view, POINT{5, 5});
  ::Sleep(500);
  EXPECT_GT(Find(v.Shot(L"clicked"), kBlue).count, blueBefore + int(2 * (160 + 100) * scale * 2))
      << "a click on the clip did not play it";
}

}  // namespace

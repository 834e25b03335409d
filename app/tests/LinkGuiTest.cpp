// Kaviro.exe's link layer driven from outside as a person would: a push-mode link pressed and
// released on it (the pushed look while the button is down, the linked page after), released
// elsewhere (only its mouse-down action), and Advanced > Auto Play over a book without audio
// (one page after the other about a second apart, then stopped), the mouse-over highlight of a
// media annotation, and the media menu of a right press (on a media annotation, not on a link).
// Screenshots go to the screenshot folder.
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
               kBlue = kvgui::Rgb(0, 0, 255), kRed = kvgui::Rgb(255, 0, 0);
const UINT kAutoPlay = 39903;  // Advanced > Auto Play

// Three pages of 300 x 300 points. Page 1 draws a green box under a push-mode link to page 3
// and a yellow one under a push-mode link to page 3 whose mouse-down action goes to page 2;
// page 2 is marked by a large blue box, page 3 by a large red one.
std::string LinkBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R] /Count 3 >>");
  f.object(10,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 11 0 R /Annots [5 0 R 6 0 R] >>");
  // The green box has stripes, so that a shift of its content shows.
  f.stream(11, "",
           "0 0.8 0 rg 40 180 100 80 re f 1 1 1 rg 40 200 100 6 re f 40 230 100 6 re f "
           "1 0.8 0 rg 160 40 100 80 re f");
  f.object(20, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 21 0 R >>");
  f.stream(21, "", "0 0 1 rg 50 50 200 200 re f");
  f.object(30, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 31 0 R >>");
  f.stream(31, "", "1 0 0 rg 50 50 200 200 re f");
  f.object(5,
           "<< /Type /Annot /Subtype /Link /Rect [40 180 140 260] /P 10 0 R /Border [0 0 0] /H /P "
           "/Dest [30 0 R /Fit] >>");
  f.object(6,
           "<< /Type /Annot /Subtype /Link /Rect [160 40 260 120] /P 10 0 R /Border [0 0 0] /H /P "
           "/Dest [30 0 R /Fit] /AA << /D << /S /GoTo /D [20 0 R /Fit] >> >> >>");
  return f.finishClassic("/Root 1 0 R");
}

// Three empty pages, each with a mark of its own colour.
std::string PlainBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R] /Count 3 >>");
  const char* colours[3] = {"0 0.8 0", "0 0 1", "1 0 0"};
  for (int i = 0; i < 3; ++i) {
    const int page = 10 * (i + 1);
    f.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " +
                       std::to_string(page + 1) + " 0 R >>");
    f.stream(page + 1, "", std::string(colours[i]) + " rg 50 50 200 200 re f");
  }
  return f.finishClassic("/Root 1 0 R");
}

POINT OnScreen(HWND view, POINT client) {
  ::ClientToScreen(view, &client);
  return client;
}

int Shown(const kvgui::Image& image) {
  if (Find(image, kRed).count > 20000) return 3;
  if (Find(image, kBlue).count > 20000) return 2;
  return 1;
}

TEST(LinkGui, APushModeLinkShowsItsPushedLookAndTurnsToItsPage) {
  const std::wstring file = kaviroscreen::HereFile(L"link-gui-push.pdf");
  ASSERT_TRUE(kaviroscreen::WriteFile(file, LinkBook()));
  Viewer v(file, L"link-push");
  ASSERT_TRUE(v.frame && v.view);
  const kvgui::Image start = v.Shot(L"start");
  const Blob green = Find(start, kGreen), yellow = Find(start, kYellow);
  ASSERT_GT(green.count, 500) << "the first link's box is not on the screen";
  ASSERT_GT(yellow.count, 500) << "the second link's box is not on the screen";

  // Pressed on the green link: its content moves 2 pixels right and down, with a dark top-left
  // edge; nothing turns yet.
  const POINT at = OnScreen(v.view, green.centre);
  kvgui::PointerAt(at);
  ::Sleep(300);
  kvgui::PointerAt(at, MOUSEEVENTF_LEFTDOWN);
  const kvgui::Image pressed = v.Shot(L"pressed");
  const RECT box = green.box;
  int shifted = 0, compared = 0;
  for (int y = box.top + 6; y < box.bottom - 6; ++y) {
    const int x = (box.left + box.right) / 2;
    ++compared;
    if (pressed.At(x, y) == start.At(x, y - 2)) ++shifted;
  }
  EXPECT_GT(shifted, compared * 9 / 10) << "the link's content did not move down";
  EXPECT_NE(pressed.At((box.left + box.right) / 2, box.top + 1),
            start.At((box.left + box.right) / 2, box.top + 1));
  EXPECT_EQ(Shown(pressed), 1);
  kvgui::PointerAt(at, MOUSEEVENTF_LEFTUP);
  ::Sleep(800);
  kvgui::WaitUntilSettled(v.program, v.frame);
  EXPECT_EQ(Shown(v.Shot(L"released")), 3) << "the link did not turn to page 3";
}

TEST(LinkGui, AReleaseOutsideTheLinkRunsOnlyItsMouseDownAction) {
  const std::wstring file = kaviroscreen::HereFile(L"link-gui-outside.pdf");
  ASSERT_TRUE(kaviroscreen::WriteFile(file, LinkBook()));
  Viewer v(file, L"link-outside");
  ASSERT_TRUE(v.frame && v.view);
  const Blob yellow = Find(v.Shot(L"start"), kYellow);
  ASSERT_GT(yellow.count, 500);
  const POINT at = OnScreen(v.view, yellow.centre);
  const POINT away = OnScreen(v.view, POINT{yellow.box.right + 60, yellow.box.top - 60});
  kvgui::PointerAt(at);
  ::Sleep(300);
  kvgui::PointerAt(at, MOUSEEVENTF_LEFTDOWN);
  ::Sleep(500);
  kvgui::PointerAt(away, MOUSEEVENTF_MOVE);
  ::Sleep(300);
  kvgui::PointerAt(away, MOUSEEVENTF_LEFTUP);
  ::Sleep(800);
  kvgui::WaitUntilSettled(v.program, v.frame);
  EXPECT_EQ(Shown(v.Shot(L"released-outside")), 2) << "the mouse-down action alone shows page 2";
}

TEST(LinkGui, AutoPlayTurnsThePagesOfABookWithoutAudioAndStops) {
  const std::wstring file = kaviroscreen::HereFile(L"link-gui-autoplay.pdf");
  ASSERT_TRUE(kaviroscreen::WriteFile(file, PlainBook()));
  Viewer v(file, L"link-autoplay");
  ASSERT_TRUE(v.frame && v.view);
  ASSERT_EQ(Shown(v.Shot(L"start")), 1);
  kvgui::PostCommand(v.frame, kAutoPlay);
  // Page 2 about a second later, then page 3.
  DWORD start = ::GetTickCount(), turned[2] = {0, 0};
  for (int want = 2; want <= 3; ++want) {
    while (::GetTickCount() - start < 8000) {
      kvgui::Image image;
      kvgui::Capture(v.view, true, image);
      if (Shown(image) == want) break;
      ::Sleep(50);
    }
    turned[want - 2] = ::GetTickCount() - start;
    v.Shot(want == 2 ? L"page-2" : L"page-3");
  }
  EXPECT_GE(turned[0], 700u);
  EXPECT_LE(turned[0], 4000u);
  EXPECT_GE(turned[1] - turned[0], 600u);
  // Past the last page's wait it stops there (the menu's check mark is read in process by the
  // layer's tests: another process cannot read this one's menus under Wine).
  ::Sleep(2500);
  EXPECT_EQ(Shown(v.Shot(L"stopped")), 3);
}

// Page 1: a Screen annotation with a rendition that highlights under the pointer (a thin black
// frame drawn around its place) and a link beside it.
std::string MediaBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [10 0 R 20 0 R] /Count 2 >>");
  f.object(
      10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 11 0 R /Annots [40 0 R 41 0 R] >>");
  f.stream(11, "", "0 0.8 0 rg 20 20 60 60 re f");
  f.object(20, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.object(40,
           "<< /Type /Annot /Subtype /Screen /Rect [100 150 260 250] /P 10 0 R "
           "/TAVRO_SCREEN_MOUSEOVER_HIGHLIGHT true /A << /S /Rendition /OP 0 /AN 40 0 R /R << /S /MR "
           "/C << /S /MCD /CT (audio/mp3) /D << /F (a.mp3) >> >> >> >> >>");
  f.object(41,
           "<< /Type /Annot /Subtype /Link /Rect [20 20 80 80] /P 10 0 R /Border [0 0 0] "
           "/Dest [20 0 R /Fit] >>");
  return f.finishClassic("/Root 1 0 R");
}

const uint32_t kLit = kvgui::Rgb(211, 255, 51);

// Visible top-level windows of the process other than its frame (a menu, a message box).
int OtherWindows(const kvgui::Program& program, HWND frame) {
  struct Search {
    DWORD pid;
    HWND frame;
    int count;
  } search = {program.Id(), frame, 0};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == s->pid && w != s->frame && ::IsWindowVisible(w)) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

TEST(LinkGui, HoveringAMediaAnnotationHighlightsItAndARightPressShowsItsMenu) {
  const std::wstring file = kaviroscreen::HereFile(L"link-gui-media.pdf");
  ASSERT_TRUE(kaviroscreen::WriteFile(file, MediaBook()));
  Viewer v(file, L"link-media");
  ASSERT_TRUE(v.frame && v.view);
  // The pointer starts in a corner of the view, off the page's annotations.
  kvgui::MoveTo(v.view, POINT{5, 5});
  ::Sleep(500);
  const kvgui::Image start = v.Shot(L"start");
  const Blob green = Find(start, kGreen);
  ASSERT_GT(green.count, 500) << "the link's box is not on the screen";
  ASSERT_EQ(Find(start, kLit).count, 0);
  // The Screen lies right of and above the green box: from 100 to 260 points across, 150 to
  // 250 up, where the box is 20 to 80 both ways.
  const double scale = double(green.box.right - green.box.left) / 60.0;
  const POINT media = {green.box.left + LONG((180 - 20) * scale),
                       green.box.bottom - LONG((200 - 20) * scale)};
  kvgui::MoveTo(v.view, media);
  ::Sleep(500);
  const kvgui::Image lit = v.Shot(L"hovered");
  const Blob highlight = Find(lit, kLit);
  EXPECT_GT(highlight.count, int(100 * scale * 140 * scale * 0.8)) << "no highlight over the media";
  const POINT away = {green.box.right + 10, green.box.bottom - 5};
  kvgui::MoveTo(v.view, away);
  ::Sleep(500);
  EXPECT_EQ(Find(v.Shot(L"left"), kLit).count, 0) << "the highlight stayed";

  // A right press on the link: no menu.
  const int before = OtherWindows(v.program, v.frame);
  kvgui::ClickButton(v.view, green.centre, kvgui::Button::Right);
  ::Sleep(800);
  EXPECT_EQ(OtherWindows(v.program, v.frame), before) << "a menu over a link";
  // On the media: the Play, Pause, Stop menu.
  kvgui::ClickButton(v.view, media, kvgui::Button::Right);
  EXPECT_TRUE(kvgui::WaitFor([&] { return OtherWindows(v.program, v.frame) > before; }, 3000))
      << "no media menu";
  v.Shot(L"menu");
  kvgui::PressKey(VK_ESCAPE);
  ::Sleep(300);
}

}  // namespace

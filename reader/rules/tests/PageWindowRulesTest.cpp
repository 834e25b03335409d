/*
 * Checks the page window's decisions as plain calculations on numbers and strings, with no window
 * created: scroll limits, settings applied on opening, zoom and step commands, overlay buttons,
 * chapter folders, links, notifications and the slide show. The tests share no state and can run
 * in any order. One rule ties several of them together: a layout scrolls in a direction only when
 * it is larger than the client there, and clamping, step commands and button hiding must agree on
 * it, the equal size included.
 */
#include "reader/rules/PageWindowRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace kv::reader;

TEST(PageWindowScroll, RequestsEndWithinTheLayout) {
  // The limits list the layout's width and height, the client's width and height, then FreeZoom,
  // vertical scrolling and the presence of a scroll bar. The largest position is layout less
  // client, 5000 - 1024 = 3976, and one less with a scroll bar. A layout of 1025 with a bar
  // therefore leaves 1025 - 1024 - 1 = 0, no scrolling at all.
  const struct {
    const char* what;
    ScrollLimits limits;
    int x, y;
    ScrollPoint expected;
  } cases[] = {
      {"smaller than the client: always the origin",
       {800, 600, 1280, 1024, true, true, false},
       300,
       200,
       {0, 0}},
      {"smaller, negative request", {800, 600, 1280, 1024, true, true, false}, -50, -50, {0, 0}},
      {"larger: within 0 .. layout - client",
       {3000, 5000, 1280, 1024, true, true, false},
       9999,
       9999,
       {1720, 3976}},
      {"larger, negative request", {3000, 5000, 1280, 1024, true, true, false}, -10, -10, {0, 0}},
      {"a scroll bar takes one pixel off the height",
       {3000, 5000, 1280, 1024, true, true, true},
       0,
       9999,
       {0, 3975}},
      {"without FreeZoom x stays 0", {3000, 5000, 1280, 1024, false, true, false}, 500, 500, {0, 500}},
      {"without FreeZoom or vertical scrolling y too",
       {3000, 5000, 1280, 1024, false, false, false},
       500,
       500,
       {0, 0}},
      {"FreeZoom alone scrolls vertically", {3000, 5000, 1280, 1024, true, false, false}, 0, 500, {0, 500}},
      {"layout equal to the client", {1280, 1024, 1280, 1024, true, true, false}, 5, 5, {0, 0}},
      {"layout one pixel higher with a scroll bar", {1280, 1025, 1280, 1024, true, true, true}, 0, 5, {0, 0}},
      // One column taller than 16 bits can hold.
      {"tall column", {1000, 2000000, 1280, 1024, true, true, true}, 0, 1500000, {0, 1500000}},
      {"extreme request", {INT_MAX, INT_MAX, 1, 1, true, true, false}, INT_MAX, INT_MIN, {INT_MAX - 1, 0}},
  };
  for (const auto& c : cases) {
    // The extreme row allows INT_MAX - 1 across, so the limit must be formed by subtraction;
    // adding the client size to the request would overflow.
    const ScrollPoint p = ClampPageWindowScroll(c.limits, c.x, c.y);
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
  }
}

TEST(PageWindowScroll, PackedPositionKeepsSixteenBitsEach) {
  // x fills the low half and y the high half.
  EXPECT_EQ(PackScrollPosition(0x1234, 0x5678), 0x56781234u);
  // A position past 65,535 is cut: callers that need it read 2049 and 2050.
  EXPECT_EQ(PackScrollPosition(3, 70000), (uint32_t(70000 & 0xFFFF) << 16) | 3u);
  // A negative x keeps only its low 16 bits; without the cut its sign bits would spill over into
  // the half that belongs to y.
  EXPECT_EQ(PackScrollPosition(-1, 0), 0x0000FFFFu);
}

TEST(PageWindowAttach, DocumentSettingsAndInitialFit) {
  // -1 stands for a document without a usable fit and is the value the fit table below passes for
  // such a document.
  for (int unset : {0, 5, -3, INT_MIN}) EXPECT_EQ(ReaderViewerFit(unset), -1) << unset;
  EXPECT_EQ(ReaderViewerFit(2), 2);

  // The first number becomes the lowest byte, so the list reads in the reverse order of the hex
  // digits.
  EXPECT_EQ(ReaderBackgroundSetting({0x11, 0x22, 0x33}), 0x332211u);
  EXPECT_EQ(ReaderBackgroundSetting({0x1FF, -1, 0x80}), 0x80FFFFu);  // each keeps its low byte
  // Only a list of exactly three numbers makes a colour. Any other length gives no value, so the
  // caller can tell a missing setting from black.
  for (const std::vector<int>& other : {std::vector<int>{}, std::vector<int>{0x11, 0x22},
                                        std::vector<int>{1, 2, 3, 4}, std::vector<int>(10000, 7)})
    EXPECT_EQ(ReaderBackgroundSetting(other), std::nullopt) << other.size();

  // Odd view modes read the single-page preference and even ones the two-page preference. A small
  // value such as 2 or 4 is itself a fit mode, while 150 is a percentage and gives fit mode 0 with
  // that zoom. 0 and 7 are neither, so the view mode decides: mode 3 gets fit 2 and mode 2 gets
  // fit 1.
  const struct {
    int viewerFit, viewMode, single, twoPage, fitMode, zoom;
  } fits[] = {
      {3, 1, 150, 150, 3, 0},   // the document's fit wins over the preferences
      {-1, 1, 150, 1, 0, 150},  // a zoom percent: fit mode 0 at 150 %
      {-1, 2, 150, 2, 2, 0},    // even modes read the two-page preference
      {-1, 3, 0, 1, 2, 0},      // nothing usable: continuous modes fit the width
      {-1, 2, 0, 7, 1, 0},      // and page modes the page
      {0, 4, 0, 4, 4, 0},       // an unset document fit falls to the preference
  };
  for (const auto& f : fits) {
    const kv::book::InitialFit fit = ReaderInitialFit(f.viewerFit, f.viewMode, f.single, f.twoPage);
    EXPECT_EQ(fit.fitMode, f.fitMode) << f.viewerFit << " " << f.viewMode;
    EXPECT_EQ(fit.zoom, f.zoom) << f.viewerFit << " " << f.viewMode;
  }
}

TEST(PageWindowZoom, RelativeZoomIsAShareOfFitPage) {
  // Fit page is the smaller of the two fits, and the command's percentage is taken of it: with
  // fits of 120 and 80, "200%" gives 80 x 200 / 100 = 160. A result equal to the fit width or
  // height turns into that fit, as 125 % of 80 does with a fit width of 100. The row with fits of
  // 1,000,000,000 has to end at the largest int.
  const struct {
    int id, fitWidth, fitHeight;
    ZoomAction action;
    int zoom;
  } cases[] = {
      {32775, 120, 80, ZoomAction::kFitPage, 80},                        // "100%" on a page that fits at 80 %
      {32778, 120, 80, ZoomAction::kZoomTo, 160},                        // "200%": twice fit page
      {32776, 100, 80, ZoomAction::kFitWidth, 100},                      // "125%" lands on fit width
      {32777, 80, 120, ZoomAction::kFitHeight, 120},                     // "150%" lands on fit height
      {32773, 121, 80, ZoomAction::kZoomTo, 20},                         // integer arithmetic
      {32785, 1000000000, 1000000000, ZoomAction::kZoomTo, 2147483647},  // no overflow
  };
  for (const auto& c : cases) {
    const RelativeZoom z = RelativeZoomTo(ReaderZoomPresetOfCommand(c.id), c.fitWidth, c.fitHeight);
    EXPECT_EQ(z.action, c.action) << c.id;
    EXPECT_EQ(z.zoom, c.zoom) << c.id;
  }
  EXPECT_EQ(ReaderZoomPresetOfCommand(32774), 50);
  // An id that is no preset gives 0.
  EXPECT_EQ(ReaderZoomPresetOfCommand(32779), 0);
}

TEST(PageWindowScroll, StepScrollFallsBackToPageTurns) {
  // A move and a page turn exclude each other: the direction scrolls if the layout is larger than
  // the client there, otherwise the page changes. Right and up then go forward, left and down
  // back. A width of 1280 equals the client's and so already turns the page.
  const struct {
    const char* what;
    int id, layoutWidth, layoutHeight;
    int dx, dy, pageStep;
  } cases[] = {
      {"right on a wide layout", 32781, 2000, 500, 20, 0, 0},
      {"right on a narrow layout: next page", 32781, 800, 500, 0, 0, 1},
      {"left on a narrow layout: previous page", 32780, 800, 500, 0, 0, -1},
      {"left on a wide layout", 32780, 2000, 500, -20, 0, 0},
      {"up on a high layout", 32782, 800, 3000, 0, -20, 0},
      {"up on a layout that fits: next page", 32782, 800, 500, 0, 0, 1},
      {"down on a layout that fits: previous page", 32783, 800, 500, 0, 0, -1},
      {"down on a high layout", 32783, 800, 3000, 0, 20, 0},
      {"exactly the client's width is no scroll", 32781, 1280, 500, 0, 0, 1},
      {"not a step command", 32786, 2000, 3000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const StepScroll m = StepScrollMove(c.id, 20, c.layoutWidth, c.layoutHeight, 1280, 1024);
    EXPECT_EQ(m.dx, c.dx) << c.what;
    EXPECT_EQ(m.dy, c.dy) << c.what;
    EXPECT_EQ(m.pageStep, c.pageStep) << c.what;
  }
  EXPECT_EQ(StepScrollSize(20), 20);
  // A step of 0 would leave the scroll commands without effect and a negative one would reverse
  // them, so both are replaced by 10.
  EXPECT_EQ(StepScrollSize(0), 10);
  EXPECT_EQ(StepScrollSize(-4), 10);
}

TEST(PageWindowButtons, AnchorsPlaceAndLayoutHides) {
  // The rectangle holds left, top, right and bottom, not a width and height.
  const SkinRect client{100, 50, 1380, 1074};  // 1280 x 1024 on the screen
  // The button is 40 x 30, so the right and bottom anchors subtract its size from the client's
  // edge. Centred, it stands at 100 + (1280 - 40) / 2 = 720 and 50 + (1024 - 30) / 2 = 547.
  const struct {
    wchar_t h, v;
    int x, y;
  } anchors[] = {
      {L'R', L'T', 1380 - 40, 50},  {L'L', L'B', 100, 1074 - 30}, {L'C', L'M', 100 + 620, 50 + 497},
      {L'C', L'U', 100 + 620, 170}, {L'X', L'Z', 0, 0},  // unknown letters: the screen's origin
  };
  for (const auto& a : anchors) {
    const ScrollPoint p = OverlayButtonOrigin(a.h, a.v, client, 40, 30);
    EXPECT_EQ(p.x, a.x) << char(a.h) << char(a.v);
    EXPECT_EQ(p.y, a.y) << char(a.h) << char(a.v);
  }
  // A "Pos" missing from the skin places the button at the top-right corner.
  const SkinPosition missing = ParseSkinPosition(L"");
  const ScrollPoint corner = OverlayButtonOrigin(missing.horizontal, missing.vertical, client, 40, 30);
  EXPECT_EQ(corner.x, 1340);
  EXPECT_EQ(corner.y, 50);

  // The pairs around the limit show the rule for the scroll buttons: 32781 appears at a width of
  // 1281 but 32780 not at 1280, and 32783 at a height of 1025 but 32782 not at 1024. The first
  // three rows depend on the view mode instead: 32772 is hidden in mode 4 and shown in mode 2. The
  // last two commands stay visible on the smallest layout.
  const struct {
    int command, viewMode, layoutWidth, layoutHeight;
    bool hidden;
  } layouts[] = {
      {32771, 3, 800, 5000, true},  {32772, 4, 800, 5000, true},  {32772, 2, 800, 500, false},
      {32780, 1, 1280, 500, true},  {32781, 1, 1281, 500, false}, {32782, 1, 800, 1024, true},
      {32783, 1, 800, 1025, false}, {40207, 3, 100, 100, false},  {32786, 1, 100, 100, false},
  };
  for (const auto& l : layouts)
    EXPECT_EQ(OverlayButtonHiddenByLayout(l.command, l.viewMode, 1280, 1024, l.layoutWidth, l.layoutHeight),
              l.hidden)
        << l.command << " in mode " << l.viewMode;
}

TEST(PageWindowChapters, TheLastRangeAtOrBelowThePageDecides) {
  // (1, 20) with its folder ch1, (21, 40) whose folder ch2 is missing.
  const std::vector<uint32_t> ranges = {PackChapterRange(1, 20), PackChapterRange(21, 40)};
  // The callback receives the range's position counted from 1, so only the first range has its
  // folder.
  const auto folders = [](int position) { return position == 1; };
  // Page 30 falls to the range starting at 21, whose folder is missing. Page 41 lies past that
  // range's end and page 0 before the first start; no range covers them, and such pages count as
  // available.
  const struct {
    int page;
    bool available;
  } pages[] = {{1, true},   {20, true}, {21, false}, {30, false},
               {40, false}, {41, true}, {50, true},  {0, true}};
  for (const auto& p : pages) EXPECT_EQ(IsChapterAvailable(ranges, p.page, folders), p.available) << p.page;
  // An open range (last page 0) runs to the end of the book.
  EXPECT_FALSE(IsChapterAvailable({PackChapterRange(5, 0)}, 900, [](int) { return false; }));
  // Without ranges no folder is needed, so every page is available.
  EXPECT_TRUE(IsChapterAvailable({}, 10, folders));
  // Without a callback a covered page counts as missing; the function must not call the empty
  // callback.
  EXPECT_FALSE(IsChapterAvailable(ranges, 25, nullptr));

  // The first page is in the low half, 21 = 0x15, and the last in the high half, 40 = 0x28.
  EXPECT_EQ(PackChapterRange(21, 40), 0x00280015u);
  EXPECT_EQ(PackChapterRange(70000, -1), (0xFFFFu << 16) | (70000 & 0xFFFF));
  const struct {
    const wchar_t* text;
    int value;
  } numbers[] = {
      {L"12", 12}, {L" 7", 7}, {L"12a", 12}, {L"iv", 0}, {L"", 0}, {L"-3", -3}, {L"99999999999", INT_MAX},
      {L"+4", 4}};
  // Leading spaces and a sign are accepted, reading stops at the first other character, text
  // without digits gives 0, and a number too large is held at INT_MAX.
  for (const auto& n : numbers) EXPECT_EQ(ReadBase10Prefix(n.text), n.value);
  // The cut comes before the reading: all 14 digits would end at INT_MAX, while the first ten
  // still fit an int.
  EXPECT_EQ(PageLabelNumber(L"12345678901234"), 1234567890);  // only the first 10 characters count
  EXPECT_EQ(PageLabelNumber(L"xii"), 0);
  EXPECT_EQ(PageLabelNumber(L"34"), 34);
}

TEST(PageWindowLinks, RefusedTypesAndShowCommands) {
  // The extension is compared without regard to case and after dropping trailing dots and spaces.
  // Windows drops them too when it opens a file, so "tricky.exe . ." would start tricky.exe.
  for (const wchar_t* refused : {L"C:\\a\\setup.exe",
                                 L"x.COM",
                                 L"run.Bat",
                                 L"a.cmd",
                                 L"s.scr",
                                 L"p.pif",
                                 L"i.msi",
                                 L"j.js",
                                 L"j.jse",
                                 L"v.vbs",
                                 L"v.vbe",
                                 L"w.wsf",
                                 L"w.wsh",
                                 L"h.hta",
                                 L"l.lnk",
                                 L"c.cpl",
                                 L"r.reg",
                                 L"p.ps1",
                                 L"tricky.exe.",
                                 L"tricky.exe . ."})
    EXPECT_TRUE(IsRefusedLaunchType(refused)) << refused;
  // Only the file name's own extension counts, so the folder "exe.d" does no harm, and it must
  // match as a whole, which "x.exef" does not.
  for (const wchar_t* kept : {L"a.pdf", L"page.html", L"pack.zip", L"notes.txt", L"C:\\exe.d\\file", L"noext",
                              L"movie.mp4", L"x.exef"})
    EXPECT_FALSE(IsRefusedLaunchType(kept)) << kept;

  EXPECT_TRUE(IsZipPath(L"C:\\a\\B.ZIP"));
  EXPECT_FALSE(IsZipPath(L"C:\\a.zip\\b.pdf"));
  // Only the longer spelling, in any case, gets show command 3, which is maximised on Windows;
  // "htm" gets the normal 1.
  EXPECT_EQ(LaunchShowCommand(L"a\\Page.HTML"), 3);
  EXPECT_EQ(LaunchShowCommand(L"a\\page.htm"), 1);
}

TEST(PageWindowNotifications, NamedActionsAndWhatGoesOnToTheFrame) {
  // Names must match exactly, capitals included; anything else gives kNone, as does the standard
  // PDF action NextPage.
  const struct {
    const char* name;
    NamedAction action;
  } actions[] = {{"tavro_close_doc", NamedAction::kCloseDocument},
                 {"tavro_reset_page", NamedAction::kResetPage},
                 {"tavro_ktap_open_all", NamedAction::kKTapOpenAll},
                 {"tavro_ktap_close_all", NamedAction::kKTapCloseAll},
                 {"tavro_check_answers", NamedAction::kCheckAnswers},
                 {"tavro_clear_answers", NamedAction::kClearAnswers},
                 {"NextPage", NamedAction::kNone},
                 {"TAVRO_CLOSE_DOC", NamedAction::kNone},
                 {"", NamedAction::kNone}};
  for (const auto& a : actions) EXPECT_EQ(NamedActionOf(a.name), a.action) << a.name;

  for (int kept : {10, 23, 512, 514, 2048, 2049, 2050, 2051})
    EXPECT_FALSE(PassesNotificationOn(kept, 0)) << kept;
  for (int passed : {1, 4, 8, 9, 13, 14, 16, 37, 197, 198, 199, 200, 1793})
    EXPECT_TRUE(PassesNotificationOn(passed, 0));
  // The same code passes with 100 and is held back with 41001, so the second argument takes part
  // in the decision.
  EXPECT_TRUE(PassesNotificationOn(100, 100));
  EXPECT_FALSE(PassesNotificationOn(100, 41001));
}

TEST(PageWindowSlideShow, NextStepAndInterval) {
  // The first argument says whether a next page exists, the second whether the show repeats; the
  // second matters only when the pages have run out.
  EXPECT_EQ(SlideShowStep(true, false), SlideStep::kNext);
  EXPECT_EQ(SlideShowStep(false, false), SlideStep::kStop);
  EXPECT_EQ(SlideShowStep(false, true), SlideStep::kFirst);
  EXPECT_EQ(SlideShowInterval(1000), 1000);
  // Zero and negative intervals fall back to 5000, so a missing setting cannot make the pages
  // race.
  EXPECT_EQ(SlideShowInterval(0), 5000);
  EXPECT_EQ(SlideShowInterval(-1), 5000);
}

}  // namespace

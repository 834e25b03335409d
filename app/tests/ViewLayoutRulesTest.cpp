/*
 * Table-driven checks of rules that turn plain numbers and strings into view and window decisions.
 * The view cases cover a background colour, the zoom that fits a rectangle, a destination's zoom
 * factor and whether a place differs enough from the last one to be recorded. The frame cases
 * cover window size limits and the file names taken from DDE open commands. Input that gives no
 * usable answer is expected as nullopt or an empty list, while zooms out of range are expected at
 * the nearest bound.
 */
#include "app/ViewLayoutRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/FrameRules.h"

using namespace kv::app;

TEST(ViewLayoutRules, DocumentBackground) {
  EXPECT_EQ(documentBackgroundSetting({10, 20}), std::nullopt);  // two numbers: the defaults
  EXPECT_EQ(documentBackgroundSetting({}), std::nullopt);
  // The first number lands in the low byte and the third in the high byte, as in a COLORREF.
  EXPECT_EQ(documentBackgroundSetting({0x11, 0x22, 0x33}), 0x332211u);
  // 300 is held at FF and -5 at 00, and the fourth number has no effect.
  EXPECT_EQ(documentBackgroundSetting({300, -5, 0x33, 9}), 0x3300FFu);  // channels kept to a byte
}

TEST(ViewLayoutRules, FitRectZoom) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The tighter direction decides: in the first row 600/300 is 2 and 800/200 is 4, so 100 becomes
  // 200. In the 0.001 row the product is 6400 * 600000 = 3,840,000,000, more than a 32-bit int
  // holds, so the limit has to be applied before the conversion.
  const struct {
    int zoom;
    double pageW, pageH, rectW, rectH;
    std::optional<int> expected;
  } cases[] = {
      {100, 600, 800, 300, 200, 200},  // width is the tighter direction
      {100, 600, 800, 100, 400, 200},  // height is
      {100, 600, 800, 600, 800, 100},  // the whole page
      {133, 600, 800, 599, 800, 133},  // truncated: 133.22
      {100, 600, 800, 1, 1, 6400},     // clamped in double before it is an integer
      {6400, 600, 800, 0.001, 0.001, 6400},
      {100, 600, 800, 60000, 80000, 10},
      {100, 600, 800, 0, 200, std::nullopt},  // empty rectangles are shown as Fit
      {100, 600, 800, 300, 0, std::nullopt},
      {100, 600, 800, -300, 200, std::nullopt},
      {100, 600, 800, nan, 200, std::nullopt},
      {100, 0, 800, 300, 200, std::nullopt},
      {100, inf, 800, 300, 200, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitRectZoom(c.zoom, c.pageW, c.pageH, c.rectW, c.rectH, 10, 6400), c.expected)
        << c.rectW << " x " << c.rectH;
}

TEST(ViewLayoutRules, DestinationZoomPercent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 0.57 * 100 is slightly below 57 in binary floating point, so plain truncation would give 56.
  // Infinity ends at the upper bound, but NaN gives no zoom.
  const struct {
    double factor;
    std::optional<int> expected;
  } cases[] = {
      {1.5, 150},          {0.57, 57},    {0, std::nullopt}, {-2, std::nullopt},
      {nan, std::nullopt}, {1e300, 6400}, {0.0001, 10},      {std::numeric_limits<double>::infinity(), 6400}};
  for (const auto& c : cases) EXPECT_EQ(destinationZoomPercent(c.factor, 10, 6400), c.expected) << c.factor;
}

TEST(ViewLayoutRules, HistoryComparison) {
  const ViewPlace last{3, 5, kFitNone, 0, 100, 0, 1000};
  // Copies the last place and applies one change, so each row tests a single field.
  auto with = [&](auto change) {
    ViewPlace p = last;
    change(p);
    return p;
  };
  const struct {
    const char* what;
    ViewPlace now;
    bool recorded;
  } cases[] = {
      {"same place", last, false},
      {"scroll below half the height", with([](ViewPlace& p) { p.scrollY += 399; }), false},
      {"scroll by half the height", with([](ViewPlace& p) { p.scrollY += 400; }), true},
      {"scroll back by half the width", with([](ViewPlace& p) { p.scrollX -= 600; }), true},
      {"zoom", with([](ViewPlace& p) { p.zoom = 125; }), true},
      {"page", with([](ViewPlace& p) { p.page = 6; }), true},
      {"view mode", with([](ViewPlace& p) { p.viewMode = 4; }), true},
      {"rotation", with([](ViewPlace& p) { p.rotation = 90; }), true},
      {"fit", with([](ViewPlace& p) { p.fitMode = kFitWidth; }), true},
  };
  // With a 1200 x 800 view the scroll thresholds are 600 across and 400 down, in either direction;
  // 399 is still the same place.
  for (const auto& c : cases) EXPECT_EQ(viewPlaceIsNew(&last, c.now, 1200, 800), c.recorded) << c.what;
  // Without an earlier place, the current one counts as new.
  EXPECT_TRUE(viewPlaceIsNew(nullptr, last, 1200, 800));
  // With a fit mode neither scrolling nor zoom counts.
  ViewPlace fitted = last;
  fitted.fitMode = kFitWidth;
  ViewPlace moved = fitted;
  moved.scrollY += 5000;
  moved.zoom = 300;
  EXPECT_FALSE(viewPlaceIsNew(&fitted, moved, 1200, 800));
}

TEST(FrameRules, SizeLimits) {
  // The border is added on both sides: 1280 + 2 * 3 = 1286 and 994 + 2 * 3 = 1000, with the origin
  // moved out to -3.
  const FrameSizeLimits limits = frameSizeLimits(1280, 994, 3, 3);
  EXPECT_EQ(limits.maxPositionX, -3);
  EXPECT_EQ(limits.maxPositionY, -3);
  EXPECT_EQ(limits.maxWidth, 1286);
  EXPECT_EQ(limits.maxHeight, 1000);
  EXPECT_EQ(limits.minTrackWidth, 400);
  EXPECT_EQ(limits.minTrackHeight, 600);
}

TEST(FrameRules, DdeOpenFiles) {
  const struct {
    // Command names match in either case, spaces around the parts are skipped, and a doubled quote
    // stands for one quote inside the name. Commands other than open are passed over without
    // stopping the ones after them.
    const wchar_t* commands;
    std::vector<std::wstring> files;
  } cases[] = {
      {L"[open(\"C:\\books\\a b.pdf\")]", {L"C:\\books\\a b.pdf"}},
      {L"[OPEN(\"x.pdf\")][open(\"y.pdf\")]", {L"x.pdf", L"y.pdf"}},
      {L"[ open ( \"q\"\"uote.pdf\" ) ]", {L"q\"uote.pdf"}},
      {L"[open(bare.pdf)]", {L"bare.pdf"}},
      {L"[print(\"x.pdf\")][open(\"y.pdf\")]", {L"y.pdf"}},
      {L"[open(\"unclosed.pdf)]", {}},
      {L"[open(\"\")]", {}},
      {L"[open", {}},
      {L"no brackets", {}},
      {L"", {}},
  };
  // A failing row is identified by the length of its command string.
  for (const auto& c : cases)
    EXPECT_EQ(kv::app::ddeOpenFiles(c.commands), c.files) << std::wstring(c.commands).size();
  std::wstring many;
  for (int i = 0; i < 100; ++i) many += L"[open(\"f.pdf\")]";
  // One string yields at most 64 files, so the remaining 36 are dropped.
  EXPECT_EQ(kv::app::ddeOpenFiles(many).size(), 64u);
}

#include "book/layout/HostViewRules.h"

#include <gtest/gtest.h>

using namespace kv::book;

TEST(HostViewRules, InitialFit) {
  const struct {
    int viewMode, single, twoPage, fitMode, zoom;
  } cases[] = {
      {1, 150, 1, kFitNone, 150},  // a zoom percent opens at that zoom
      {3, 2, 1, kFitWidth, 0},     // odd modes take the single-page setting
      {4, 1, 0, kFitWidth, 0},     // nothing set: continuous modes fit the width
      {2, 1, 0, kFitPage, 0},      // and page modes the page
      {2, 1, 3, kFitHeight, 0},   {1, 4, 0, kFitSpreadPage, 0},
      {1, 5, 0, kFitPage, 0},  // 5 to 10 are neither fits nor zooms
      {3, 10, 0, kFitWidth, 0},   {3, -7, 0, kFitWidth, 0},
      {1, 11, 0, kFitNone, 11},
  };
  for (const auto& c : cases) {
    const InitialFit fit = chooseInitialFit(c.viewMode, c.single, c.twoPage);
    EXPECT_EQ(fit.fitMode, c.fitMode) << c.viewMode << " " << c.single << " " << c.twoPage;
    EXPECT_EQ(fit.zoom, c.zoom) << c.viewMode << " " << c.single << " " << c.twoPage;
  }
}

TEST(HostViewRules, DocumentFitSetting) {
  for (int unset : {0, 5, -3}) EXPECT_EQ(documentFitSetting(unset), std::nullopt) << unset;
  EXPECT_EQ(documentFitSetting(std::nullopt), std::nullopt);
  EXPECT_EQ(documentFitSetting(3), 3);
  EXPECT_EQ(documentFitSetting(1), 1);
  EXPECT_EQ(documentFitSetting(4), 4);
}

TEST(HostViewRules, FitToggleAndZoomSteps) {
  // The second Fit Width only clears the mode; the zoom is not touched.
  EXPECT_EQ(toggleFit(2, 2).fitMode, 0);
  EXPECT_FALSE(toggleFit(2, 2).refit);
  EXPECT_EQ(toggleFit(0, 2).fitMode, 2);
  EXPECT_TRUE(toggleFit(0, 2).refit);
  EXPECT_EQ(toggleFit(1, 3).fitMode, 3);

  const struct {
    int zoom, width, height, fit;
  } steps[] = {
      {80, 120, 80, 1},   // the smaller fit is fit page
      {120, 120, 80, 2},  // the larger one of width
      {120, 80, 120, 3},  // or of height
      {100, 100, 100, 1}, {150, 120, 80, 0},
  };
  for (const auto& s : steps) EXPECT_EQ(fitModeAfterZoomStep(s.zoom, s.width, s.height), s.fit) << s.zoom;
}

TEST(HostViewRules, ScrollAxisToShow) {
  // Visible span 1000 wide at 2000, document 10000 wide.
  const struct {
    int start, end, visibleStart, visibleSize, documentSize;
    std::optional<int> expected;
  } cases[] = {
      {2100, 2500, 2000, 1000, 10000, std::nullopt},              // inside: no change
      {5000, 5400, 2000, 1000, 10000, 4700},                      // narrower: centred
      {5000, 7000, 2000, 1000, 10000, 5000},                      // wider: aligned at its start
      {1900, 2100, 2000, 1000, 10000, 1500},                      // reaches out on the near side
      {1500, 3500, 2000, 1000, 10000, 1500},                      // wider, covering the span both ways
      {100, 300, 2000, 1000, 10000, 0},                           // would go below 0
      {700, 1100, 0, 1000, 900, std::nullopt},                    // document narrower: x stays 0
      {1200, 1400, 300, 1000, 900, 0},                            // and goes back to 0
      {2147483000, 2147483600, 0, 1000, 2147483647, 2147482800},  // no overflow near the top
  };
  for (const auto& c : cases)
    EXPECT_EQ(scrollAxisToShow(c.start, c.end, c.visibleStart, c.visibleSize, c.documentSize), c.expected)
        << c.start << ".." << c.end << " in " << c.visibleStart << "+" << c.visibleSize;
}

TEST(HostViewRules, ZoomPercent) {
  EXPECT_EQ(zoomPercentOf(96, 96), 100);
  EXPECT_EQ(zoomPercentOf(72, 96), 75);
  EXPECT_EQ(zoomPercentOf(96.48, 96), 101);  // 100.5 rounds up
  EXPECT_EQ(zoomPercentOf(0, 96), 0);
  EXPECT_EQ(zoomPercentOf(96, 0), 0);
}

// The link layer's settings, page triggers and reset rules.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layers/link/LinkLayerRules.h"

namespace {

// In-memory settings for the tests. The reader's callbacks hold a pointer to this object, so it
// must outlive every reader it hands out.
struct FakeSettings {
  std::map<std::string, int> ints;
  std::map<std::string, std::vector<int>> arrays;
  PlayerSettingReader Reader() {
    PlayerSettingReader r;
    r.getInt = [this](const char* key, int def) {
      auto it = ints.find(key);
      return it == ints.end() ? def : it->second;
    };
    // Copies at most three values and returns how many were written, 0 for a missing key, so a
    // caller can tell a short list from a full one.
    r.getIntArray = [this](const char* key, int* values) {
      auto it = arrays.find(key);
      if (it == arrays.end()) return 0;
      int n = 0;
      for (size_t i = 0; i < it->second.size() && i < 3; ++i) values[n++] = it->second[i];
      return n;
    };
    return r;
  }
};

TEST(LinkLayerRulesTest, SettingsKeepTheirDefaultsOutOfRange) {
  FakeSettings none;
  LinkLayerSettings d = ReadLinkLayerSettings(none.Reader());
  EXPECT_EQ(d.highlightAlpha, 80);
  EXPECT_EQ(d.highlightColor, 0xFFC8u);
  EXPECT_EQ(d.rateSlow, 80);
  EXPECT_EQ(d.rateNormal, 100);
  EXPECT_EQ(d.rateFast, 120);

  // Both ends of 0 to 100 are valid; a value outside falls back to 80 and is not clamped, so 101
  // gives 80, not 100.
  struct Row {
    int alpha;
    int expected;
  } alphas[] = {{101, 80}, {-1, 80}, {0, 0}, {100, 100}, {35, 35}};
  for (const Row& r : alphas) {
    FakeSettings s;
    s.ints["Subtitle.Highlight.Alpha"] = r.alpha;
    EXPECT_EQ(ReadLinkLayerSettings(s.Reader()).highlightAlpha, r.expected) << r.alpha;
  }
  // Two components are no colour: the default stays whole instead of being partly overwritten.
  FakeSettings two;
  two.arrays["Subtitle.Highlight.Color"] = {10, 20};
  EXPECT_EQ(ReadLinkLayerSettings(two.Reader()).highlightColor, 0xFFC8u);
  FakeSettings three;
  three.arrays["Subtitle.Highlight.Color"] = {0x10A, 20, 30};  // each its low byte
  three.ints["Media.Rate.Fast"] = 150;
  LinkLayerSettings s = ReadLinkLayerSettings(three.Reader());
  // The first component lands in the lowest byte: 0x0A, 20 = 0x14 and 30 = 0x1E give 0x1E140A.
  EXPECT_EQ(s.highlightColor, 0x1E140Au);
  EXPECT_EQ(s.rateFast, 150);
}

std::string Fired(const std::vector<PageTrigger>& triggers) {
  std::string out;
  for (const PageTrigger& t : triggers)
    out += std::string(out.empty() ? "" : " ") + t.name + std::to_string(t.page);
  return out;
}

TEST(LinkLayerRulesTest, TriggersOfSpreadAndVisibleChanges) {
  EXPECT_EQ(Fired(SpreadTriggers({2, 3}, {4, 5})), "PC2 PC3 PO4 PO5");
  // Page 3 is in both spreads, so it neither closes nor opens.
  EXPECT_EQ(Fired(SpreadTriggers({2, 3}, {3, 4})), "PC2 PO4");
  EXPECT_EQ(Fired(SpreadTriggers({0, 0}, {1, 1})), "PO1");  // the first spread
  EXPECT_EQ(Fired(SpreadTriggers({4, 5}, {4, 5})), "");
  EXPECT_EQ(Fired(VisibleTriggers({1, 3}, {3, 6})), "PI1 PI2 PV4 PV5 PV6");
  EXPECT_EQ(Fired(VisibleTriggers({3, 4}, {0, 0})), "PI3 PI4");  // a reset forgets the range
}

TEST(LinkLayerRulesTest, ResetForgetsOnlyTheRangesMarks) {
  std::map<int, int> playedOnce = {{10, 2}, {11, 3}, {12, 5}};
  // The values are pages: 2 and 3 lie in the inclusive range, 5 does not.
  ForgetPlayedOnce(&playedOnce, {2, 3});
  EXPECT_EQ(playedOnce, (std::map<int, int>{{12, 5}}));
  // Here the page is the value divided by 1000: 2080 is page 2 with rate 80, so only 5120, on page
  // 5, survives.
  std::map<int, int> rates = {{10, 2080}, {11, 5120}, {12, 3100}};
  ForgetMediaRates(&rates, {2, 3});
  EXPECT_EQ(rates, (std::map<int, int>{{11, 5120}}));
}

}  // namespace

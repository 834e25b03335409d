/*
 * Checks the 80 percent limit from both sides and the boxes for which no share can be worked out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "book/interaction/LinkCoverage.h"

namespace {

TEST(LinkCoverage, AnAddressGetsALinkBelowEightyPercentCoverage) {
  // The box is 100 wide and 10 high, so a link over its full height covers one percent per unit of
  // width.
  LinkRect address = {100, 100, 200, 110};
  struct Case {
    LinkRect link;
    bool covered;
  } cases[] = {
      {{100, 100, 180, 110}, true},   // 80 %
      {{100, 100, 179, 110}, false},  // 79 %
      {{20, 100, 179, 110}, false},   // from the left, 79 %
      {{121, 90, 220, 120}, false},   // from the right, 79 %
      {{0, 0, 500, 500}, true},       // all of it
      {{200, 110, 300, 300}, false},  // touches a corner
      {{300, 300, 400, 400}, false},  // elsewhere
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddressCoveredByLink(address, {c.link}), c.covered) << c.link.x0 << " " << c.link.x1;
  // One link of several is enough; partial covers do not add up.
  EXPECT_TRUE(AddressCoveredByLink(address, {{300, 300, 400, 400}, {100, 100, 200, 110}}));
  // Two halves of 50 percent each fail, as links are tested singly.
  EXPECT_FALSE(AddressCoveredByLink(address, {{100, 100, 150, 110}, {150, 100, 200, 110}}));
}

TEST(LinkCoverage, AnAddressBoxWithoutAreaGetsNoLink) {
  // No height, no width, an infinite area and a NaN edge.
  double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  LinkRect boxes[] = {{100, 100, 200, 100}, {100, 100, 100, 110}, {0, 0, inf, 10}, {nan, 0, 1, 1}};
  for (const LinkRect& box : boxes) {
    EXPECT_TRUE(AddressCoveredByLink(box, {})) << box.x0 << " " << box.x1;
    // The share is 0 for the same boxes that count as covered above.
    EXPECT_EQ(CoveredShare(box, {0, 0, 500, 500}), 0);
  }
}

}  // namespace

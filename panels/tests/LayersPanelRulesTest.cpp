#include "panels/LayersPanelRules.h"

#include <gtest/gtest.h>

#include <map>

namespace kv::panels {
namespace {

// Parent (group 1) with sublayers A (2) and B (3, off by default), then a label node holding
// group 4 with its own child 5, then group 6 at the top.
struct Fixture {
  std::vector<LayerItem> items;
  std::map<uintptr_t, bool> states{{1, true}, {2, true}, {3, false}, {4, true}, {5, true}, {6, false}};
  std::function<bool(uintptr_t)> on = [this](uintptr_t g) { return states.at(g); };
  Fixture() {
    const size_t parent = BeginLayerItem(items, -1, 1);
    EndLayerItem(items, BeginLayerItem(items, int(parent), 2));
    EndLayerItem(items, BeginLayerItem(items, int(parent), 3));
    EndLayerItem(items, parent);
    const size_t label = BeginLayerItem(items, -1, 0);
    const size_t g4 = BeginLayerItem(items, int(label), 4);
    EndLayerItem(items, BeginLayerItem(items, int(g4), 5));
    EndLayerItem(items, g4);
    EndLayerItem(items, label);
    EndLayerItem(items, BeginLayerItem(items, -1, 6));
  }
  std::vector<int> Images() const {
    std::vector<int> out;
    for (const LayerItem& item : items) out.push_back(item.image);
    return out;
  }
};

TEST(LayersPanelRules, TicksGreyBelowAnOffGroupAndComeBackWithTheirOwnTicks) {
  Fixture f;
  RefreshLayerTicks(f.items, f.on);
  EXPECT_EQ((std::vector<int>{2, 2, 1, 0, 2, 2, 1}), f.Images());

  // Unticking the parent greys the sublayers with their ticks kept.
  LayerToggle t = ToggleLayerItem(f.items, 0, f.on);
  EXPECT_TRUE(t.changed && t.setLayer && !t.on);
  f.states[1] = false;
  EXPECT_EQ((std::vector<int>{1, 4, 3, 0, 2, 2, 1}), f.Images());
  // A greyed sublayer does not change.
  t = ToggleLayerItem(f.items, 1, f.on);
  EXPECT_FALSE(t.changed || t.setLayer);
  EXPECT_EQ((std::vector<int>{1, 4, 3, 0, 2, 2, 1}), f.Images());
  // The refresh from the states agrees with what the toggle showed.
  RefreshLayerTicks(f.items, f.on);
  EXPECT_EQ((std::vector<int>{1, 4, 3, 0, 2, 2, 1}), f.Images());
  // Ticking it again shows the earlier ticks.
  t = ToggleLayerItem(f.items, 0, f.on);
  EXPECT_TRUE(t.changed && t.setLayer && t.on);
  f.states[1] = true;
  EXPECT_EQ((std::vector<int>{2, 2, 1, 0, 2, 2, 1}), f.Images());

  // A tick that matches the state already asks no layer change.
  f.states[6] = true;
  t = ToggleLayerItem(f.items, 6, f.on);
  EXPECT_TRUE(t.changed && t.on && !t.setLayer);
}

TEST(LayersPanelRules, ALabelNodeTicksItsBoxAndChangesNoLayer) {
  Fixture f;
  RefreshLayerTicks(f.items, f.on);
  const LayerToggle t = ToggleLayerItem(f.items, 3, f.on);
  EXPECT_TRUE(t.changed);
  EXPECT_FALSE(t.setLayer);
  EXPECT_EQ((std::vector<int>{2, 2, 1, 2, 2, 2, 1}), f.Images());
  // The refresh leaves the label's own image alone.
  RefreshLayerTicks(f.items, f.on);
  EXPECT_EQ(2, f.items[3].image);
  EXPECT_FALSE(ToggleLayerItem(f.items, 99, f.on).changed);

  // A group switched off under a label greys its children, the label counts as on.
  f.states[4] = false;
  RefreshLayerTicks(f.items, f.on);
  EXPECT_EQ((std::vector<int>{2, 2, 1, 2, 1, 4, 1}), f.Images());
}

TEST(LayersPanelRules, ExpandAllReachesEveryParentBelowBeforeTheStart) {
  Fixture f;
  EXPECT_EQ((std::vector<size_t>{0}), ExpandAllOrder(f.items, 0));
  EXPECT_EQ((std::vector<size_t>{4, 3}), ExpandAllOrder(f.items, 3));
  EXPECT_EQ((std::vector<size_t>{6}), ExpandAllOrder(f.items, 6));
  EXPECT_TRUE(ExpandAllOrder(f.items, 7).empty());

  // A chain 5,000 deep is walked without recursion, deepest first.
  std::vector<LayerItem> chain;
  for (int i = 0; i < 5000; ++i) BeginLayerItem(chain, i - 1, uintptr_t(i + 1));
  for (int i = 4999; i >= 0; --i) EndLayerItem(chain, size_t(i));
  const auto order = ExpandAllOrder(chain, 0);
  ASSERT_EQ(4999u, order.size());
  EXPECT_EQ(4998u, order.front());
  EXPECT_EQ(0u, order.back());
  std::map<uintptr_t, bool> states;
  RefreshLayerTicks(chain, [](uintptr_t g) { return g != 2; });
  EXPECT_EQ(2, chain[0].image);
  EXPECT_EQ(1, chain[1].image);
  EXPECT_EQ(4, chain[4999].image);
}

}  // namespace
}  // namespace kv::panels

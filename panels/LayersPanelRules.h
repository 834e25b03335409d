// The layers panel's plain rules, built and tested in both builds, over the panel's items in tree
// order: the ticks from the groups' states (greyed below a group that is off), a toggle and what
// it does to the items below, and the order in which expand and collapse all reach the items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv::panels {

// State images: 0 none, 1 clear, 2 ticked, 3 clear and greyed, 4 ticked and greyed.
struct LayerItem {
  int parent;       // index of the parent item, -1 at the top
  size_t end;       // one past the item's last descendant
  uintptr_t group;  // 0 for a node that is only a label
  int image = 0;
  bool HasChildren(size_t self) const { return end > self + 1; }
};

// Appends an item under parent (the items stay in tree order when every item's children are
// added before the next item at its level); answers its index. Close it with EndLayerItem
// after its children.
size_t BeginLayerItem(std::vector<LayerItem>& items, int parent, uintptr_t group);
void EndLayerItem(std::vector<LayerItem>& items, size_t index);

// Ticks every item with a group from its state: 2 or 1 while every group above it is on, else
// 4 or 3; label nodes keep their image and count as on.
void RefreshLayerTicks(std::vector<LayerItem>& items, const std::function<bool(uintptr_t)>& groupOn);

struct LayerToggle {
  bool changed = false;   // false for a greyed item
  bool setLayer = false;  // the group's state is to change to on
  bool on = false;
};
// A click on the item's tick box or space on it: a greyed item stays; else its tick flips and,
// for a group, the items below follow (greyed under a clear one, their own ticks kept); setLayer
// says whether the group's state differs from the new tick.
LayerToggle ToggleLayerItem(std::vector<LayerItem>& items, size_t index,
                            const std::function<bool(uintptr_t)>& groupOn);

// The items that expand or collapse all reach from start (the selected item, else the first
// item): every item below start with children, depth first, then start itself.
std::vector<size_t> ExpandAllOrder(const std::vector<LayerItem>& items, size_t start);

}  // namespace kv::panels

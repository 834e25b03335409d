#include "panels/LayersPanelRules.h"

namespace kv::panels {

size_t BeginLayerItem(std::vector<LayerItem>& items, int parent, uintptr_t group) {
  items.push_back(LayerItem{parent, 0, group});
  return items.size() - 1;
}

void EndLayerItem(std::vector<LayerItem>& items, size_t index) { items[index].end = items.size(); }

namespace {
bool Ticked(int image) { return image == 0 || image == 2 || image == 4; }
}  // namespace

void RefreshLayerTicks(std::vector<LayerItem>& items, const std::function<bool(uintptr_t)>& groupOn) {
  // on[i]: every group from the top down to item i is on (a parent precedes its children).
  std::vector<char> on(items.size(), 1);
  for (size_t i = 0; i < items.size(); ++i) {
    LayerItem& item = items[i];
    const bool parentOn = item.parent < 0 || on[static_cast<size_t>(item.parent)];
    const bool self = item.group ? groupOn(item.group) : true;
    if (item.group) item.image = parentOn ? (self ? 2 : 1) : (self ? 4 : 3);
    on[i] = parentOn && self;
  }
}

LayerToggle ToggleLayerItem(std::vector<LayerItem>& items, size_t index,
                            const std::function<bool(uintptr_t)>& groupOn) {
  LayerToggle result;
  if (index >= items.size()) return result;
  LayerItem& item = items[index];
  if (item.image == 3 || item.image == 4) return result;
  item.image = item.image == 2 ? 1 : 2;
  result.changed = true;
  if (!item.group) return result;
  result.on = item.image == 2;
  result.setLayer = result.on != groupOn(item.group);
  // The items below: on[i] is whether the items under item i are shown ungreyed.
  std::vector<char> on(item.end - index, 0);
  on[0] = result.on;
  for (size_t i = index + 1; i < item.end; ++i) {
    LayerItem& child = items[i];
    const bool parentOn = on[static_cast<size_t>(child.parent) - index];
    const bool ticked = Ticked(child.image);
    child.image = parentOn ? (ticked ? 2 : 1) : (ticked ? 4 : 3);
    on[i - index] = parentOn && ticked;
  }
  return result;
}

std::vector<size_t> ExpandAllOrder(const std::vector<LayerItem>& items, size_t start) {
  std::vector<size_t> order;
  if (start >= items.size()) return order;
  // Post-order of the subtree: an item follows all of its descendants.
  struct Frame {
    size_t item;
    size_t next;  // the next child to visit
  };
  std::vector<Frame> stack{{start, start + 1}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < items[top.item].end) {
      const size_t child = top.next;
      top.next = items[child].end;
      if (items[child].HasChildren(child)) stack.push_back({child, child + 1});
      continue;
    }
    order.push_back(top.item);
    stack.pop_back();
  }
  return order;
}

}  // namespace kv::panels

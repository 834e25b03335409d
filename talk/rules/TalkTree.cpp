#include "talk/rules/TalkTree.h"

#include <unordered_map>

namespace kv::talk {

TalkForest BuildTalkForest(const std::vector<TalkLink>& talks) {
  const int count = static_cast<int>(talks.size());
  std::unordered_map<std::wstring, int> byId;
  byId.reserve(talks.size());
  for (int i = 0; i < count; ++i) byId.emplace(talks[i].id, i);  // the first of a repeated id

  // The talk each one names as its parent, -1 for none or a missing one.
  std::vector<int> target(count, -1);
  for (int i = 0; i < count; ++i) {
    if (talks[i].upperId.empty()) continue;
    auto found = byId.find(talks[i].upperId);
    if (found != byId.end()) target[i] = found->second;
  }
  return BuildTalkForestFromTargets(target);
}

TalkForest BuildTalkForestFromTargets(const std::vector<int>& named) {
  const int count = static_cast<int>(named.size());
  std::vector<int> target(named);
  for (int& t : target)
    if (t < 0 || t >= count) t = -1;

  // Every talk has at most one parent, so each chain either ends or runs into a cycle. Walk
  // each chain once, marking the talks on the current path; meeting a marked talk again means
  // the path from that talk on is a cycle.
  enum : char { kNew, kOnPath, kDone };
  std::vector<char> state(count, kNew);
  std::vector<char> onCycle(count, 0);
  std::vector<int> path;
  for (int start = 0; start < count; ++start) {
    if (state[start] != kNew) continue;
    path.clear();
    int at = start;
    while (at >= 0 && state[at] == kNew) {
      state[at] = kOnPath;
      path.push_back(at);
      at = target[at];
    }
    if (at >= 0 && state[at] == kOnPath) {
      for (int k = static_cast<int>(path.size()) - 1; k >= 0; --k) {
        onCycle[path[k]] = 1;
        if (path[k] == at) break;
      }
    }
    for (int node : path) state[node] = kDone;
  }

  TalkForest forest;
  forest.parent.assign(count, -1);
  forest.replyStart.assign(count + 1, 0);
  for (int i = 0; i < count; ++i) {
    const int parent = onCycle[i] ? -1 : target[i];
    forest.parent[i] = parent;
    if (parent < 0)
      forest.topLevel.push_back(i);
    else
      ++forest.replyStart[parent + 1];
  }
  for (int i = 0; i < count; ++i) forest.replyStart[i + 1] += forest.replyStart[i];
  forest.replyList.resize(forest.replyStart[count]);
  std::vector<int> fill(forest.replyStart.begin(), forest.replyStart.end() - 1);
  for (int i = 0; i < count; ++i)
    if (forest.parent[i] >= 0) forest.replyList[fill[forest.parent[i]]++] = i;
  return forest;
}

std::vector<int> DepthFirstOrder(const TalkForest& forest) {
  std::vector<int> order;
  order.reserve(forest.parent.size());
  struct Step {
    int node;
    size_t next;
  };
  std::vector<Step> stack;
  for (int root : forest.topLevel) {
    order.push_back(root);
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Step& top = stack.back();
      const IndexRange replies = forest.replies(top.node);
      if (top.next >= replies.size()) {
        stack.pop_back();
        continue;
      }
      const int reply = replies[top.next++];
      order.push_back(reply);
      stack.push_back({reply, 0});
    }
  }
  return order;
}

}  // namespace kv::talk

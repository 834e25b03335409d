// The talk tree over arbitrary (id, parent id) lists: repeated and empty ids, missing parents
// and cycles of every length. The rebuild must put every talk into the tree once, give each
// reply the parent its upperId names, keep the tree free of cycles, and leave top-level only
// talks without a parent, with a missing one, or on a cycle; the depth-first order must list
// each talk once with every reply after its parent. The bytes left over become a value, which
// the contents text must carry cut and without "]]>".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "fuzz/FuzzByteReader.h"
#include "talk/rules/TalkTree.h"
#include "talk/rules/TalkValues.h"

namespace {

std::wstring Name(FuzzByteReader& in, int pool) {
  const int pick = in.below(pool + 1);
  if (pick == pool) return std::wstring();
  return L"t" + std::to_wstring(pick);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  const int count = in.below(300);
  const int pool = 1 + in.below(count + 4);  // fewer names than talks repeats ids
  std::vector<kv::talk::TalkLink> links(count);
  for (int i = 0; i < count; ++i) links[i].id = Name(in, pool);
  for (int i = 0; i < count; ++i) {
    switch (in.byte() % 4) {
      case 0:
        break;  // top-level
      case 1:
        links[i].upperId = links[in.below(count)].id;  // an existing talk, itself included
        break;
      default:
        links[i].upperId = Name(in, pool + 2);  // maybe missing
        break;
    }
  }

  const kv::talk::TalkForest forest = kv::talk::BuildTalkForest(links);
  if ((int)forest.parent.size() != count || (int)forest.replyStart.size() != count + 1) std::abort();
  std::unordered_map<std::wstring, int> first;
  for (int i = 0; i < count; ++i) first.emplace(links[i].id, i);
  // The talk an upperId names, as the rebuild must resolve it.
  auto named = [&](int i) {
    if (links[i].upperId.empty()) return -1;
    auto found = first.find(links[i].upperId);
    return found == first.end() ? -1 : found->second;
  };
  std::vector<int> lastTop(1, -1);
  for (int i = 0; i < count; ++i) {
    const int parent = forest.parent[i];
    if (parent >= 0) {
      if (parent != named(i)) std::abort();
      // The chain above every talk ends within count steps: no cycle is left.
      int at = parent, steps = 0;
      while (at >= 0) {
        if (++steps > count) std::abort();
        at = forest.parent[at];
      }
    } else if (named(i) >= 0) {
      // Top-level although its parent exists: only a talk on a cycle may be.
      int at = named(i), steps = 0;
      while (at != i) {
        if (at < 0 || ++steps > count) std::abort();
        at = named(at);
      }
    }
  }
  std::vector<int> position(count, -1);
  const std::vector<int> order = kv::talk::DepthFirstOrder(forest);
  if ((int)order.size() != count) std::abort();
  for (int k = 0; k < count; ++k) {
    if (order[k] < 0 || order[k] >= count || position[order[k]] >= 0) std::abort();
    position[order[k]] = k;
  }
  for (int i = 0; i < count; ++i) {
    if (forest.parent[i] >= 0 && position[forest.parent[i]] >= position[i]) std::abort();
    for (int reply : forest.replies(i)) {
      if (forest.parent[reply] != i) std::abort();
    }
  }
  int previous = -1;
  for (int top : forest.topLevel) {
    if (top <= previous || forest.parent[top] != -1) std::abort();
    previous = top;
  }

  const int limit = in.below(64) - 8;
  std::wstring value;
  while (in.more()) value += static_cast<wchar_t>(in.byte() | (in.byte() << 8));
  const std::wstring cut = kv::talk::CutToSize(value, limit);
  if (limit > 0 && cut.size() > static_cast<size_t>(limit)) std::abort();
  if (value.compare(0, cut.size(), cut) != 0) std::abort();
  if (kv::talk::ContentsValueText(value, limit).find(L"]]>") != std::wstring::npos) std::abort();
  return 0;
}

// Every talk of a store by its talkId (exact keys), in the order the ids entered: the tree
// rebuilt from it lists talks and replies in that order, which for a loaded text is the
// text's order. Lookups, additions and removals take constant time, whatever the number of
// talks. Owns nothing.
#pragma once

#include <iterator>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

class CTalk;

class TalkIdMap {
public:
  using Entry = std::pair<std::wstring, CTalk*>;

  CTalk* Lookup(const std::wstring& id) const {
    auto found = index.find(id);
    return found == index.end() ? nullptr : found->second->second;
  }
  // A held id keeps its place and takes the new talk.
  void SetAt(const std::wstring& id, CTalk* talk) {
    auto found = index.find(id);
    if (found != index.end()) {
      found->second->second = talk;
      return;
    }
    order.emplace_back(id, talk);
    index.emplace(id, std::prev(order.end()));
  }
  // Removes the entry only while it is this talk's.
  bool Remove(const std::wstring& id, const CTalk* talk) {
    auto found = index.find(id);
    if (found == index.end() || found->second->second != talk) return false;
    order.erase(found->second);
    index.erase(found);
    return true;
  }
  void Clear() {
    index.clear();
    order.clear();
  }
  size_t Count() const { return order.size(); }
  std::list<Entry>::const_iterator begin() const { return order.begin(); }
  std::list<Entry>::const_iterator end() const { return order.end(); }

private:
  std::list<Entry> order;
  std::unordered_map<std::wstring, std::list<Entry>::iterator> index;
};

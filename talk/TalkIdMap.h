// Every talk of a store by its talkId (exact keys), in the order the ids entered: the tree
// rebuilt from it lists talks and replies in that order, which for a loaded text is the
// text's order. Lookups, additions and removals take constant time, whatever the number of
// talks, and a lookup copies no text. Owns nothing.
#pragma once

#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class CTalk;

class TalkIdMap {
public:
  struct Entry {
    std::wstring id;
    CTalk* talk;
    int slot;  // scratch for the tree rebuild: the entry's position
  };

  Entry* Find(std::wstring_view id) {
    auto found = index.find(id);
    return found == index.end() ? nullptr : &*found->second;
  }
  CTalk* Lookup(std::wstring_view id) {
    Entry* entry = Find(id);
    return entry ? entry->talk : nullptr;
  }
  // A held id keeps its place and takes the new talk.
  void SetAt(std::wstring_view id, CTalk* talk) {
    if (Entry* entry = Find(id)) {
      entry->talk = talk;
      return;
    }
    order.push_back(Entry{std::wstring(id), talk, -1});
    auto last = std::prev(order.end());
    // The key views the entry's own text, which stays where it is while the entry lives.
    index.emplace(std::wstring_view(last->id), last);
  }
  // Removes the entry only while it is this talk's.
  bool Remove(std::wstring_view id, const CTalk* talk) {
    auto found = index.find(id);
    if (found == index.end() || found->second->talk != talk) return false;
    auto entry = found->second;
    index.erase(found);
    order.erase(entry);
    return true;
  }
  void Clear() {
    index.clear();
    order.clear();
  }
  size_t Count() const { return order.size(); }
  std::list<Entry>::iterator begin() { return order.begin(); }
  std::list<Entry>::iterator end() { return order.end(); }

private:
  std::list<Entry> order;
  std::unordered_map<std::wstring_view, std::list<Entry>::iterator> index;
};

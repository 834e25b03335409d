// The ordered list of sinks hooked to one window and the walk that passes a message along
// it. Handlers run during the walk may add or remove sinks (themselves included) and delete
// them; the walk visits only sinks that were on the list when the message arrived and are
// still on it when their turn comes, so it never reaches a sink that has left or been
// deleted. Each insertion gets its own serial number, so a sink deleted and a new one made
// at the same address are not taken for each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::toolkit {

template <class Sink>
class HookSinkList {
public:
  int GetSize() const { return int(m_entries.size()); }
  Sink* GetAt(int i) const { return m_entries[size_t(i)].sink; }

  // Index 0 sees each message first; -1 when the sink is not on the list.
  int Find(const Sink* sink) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
      if (m_entries[i].sink == sink) return int(i);
    return -1;
  }

  // False (and no change) when the sink is on the list already.
  bool Add(Sink* sink, bool atHead) {
    if (Find(sink) >= 0) return false;
    const Entry e{sink, m_nextSerial++};
    if (atHead)
      m_entries.insert(m_entries.begin(), e);
    else
      m_entries.push_back(e);
    return true;
  }

  bool Remove(const Sink* sink) {
    const int i = Find(sink);
    if (i < 0) return false;
    m_entries.erase(m_entries.begin() + i);
    return true;
  }

  void RemoveAll() { m_entries.clear(); }

  // Calls visit(sink) first to last; answers true as soon as a visit does (the message is
  // consumed), false when every sink has passed it on.
  template <class Visit>
  bool Walk(Visit visit) const {
    const std::vector<Entry> arrived = m_entries;
    for (const Entry& e : arrived) {
      if (!stillPresent(e)) continue;
      if (visit(e.sink)) return true;
    }
    return false;
  }

private:
  struct Entry {
    Sink* sink;
    uint64_t serial;
  };

  bool stillPresent(const Entry& e) const {
    for (const Entry& now : m_entries)
      if (now.serial == e.serial) return true;
    return false;
  }

  std::vector<Entry> m_entries;
  uint64_t m_nextSerial = 1;
};

}  // namespace kv::toolkit

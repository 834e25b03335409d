#pragma once
#include <functional>
#include <type_traits>

// Guards for walks that follow references through untrusted data (objects that name
// themselves, usecmap chains, forms drawn inside themselves, files that include each other).
//
// A walk keeps what it has open on its current path in a LoopPath: a local, a member, or a
// thread_local where the recursion passes through code that cannot carry it. Each level enters
// its key with a ScopedLoopGuard, which takes the key out again when the level returns. A key
// already on the path is a loop; a full path is too deep. Walks that have nothing to compare
// (a chain of files) count their depth in an int instead.
//
// The guard refuses silently: the caller reports, in its own words, and returns.
template <class Key, int Capacity, class Same = std::equal_to<Key>>
class LoopPath {
public:
  static constexpr int capacity = Capacity;

  int depth() const { return count; }
  bool contains(const Key& key) const {
    for (int i = 0; i < count; ++i) {
      if (Same()(keys[i], key)) return true;
    }
    return false;
  }

private:
  // Initialised so that a thread_local path needs no construction on the thread.
  Key keys[Capacity] = {};
  int count = 0;

  friend class ScopedLoopGuard;
};

class ScopedLoopGuard {
public:
  // Not entered yet: enter() decides, for walks with more to check first.
  ScopedLoopGuard() = default;
  template <class Key, int Capacity, class Same>
  ScopedLoopGuard(LoopPath<Key, Capacity, Same>& path, const std::type_identity_t<Key>& key) {
    enter(path, key);
  }
  ScopedLoopGuard(int& depth, int maxDepth) { enter(depth, maxDepth); }
  ~ScopedLoopGuard() {
    if (open) --*open;
  }
  ScopedLoopGuard(const ScopedLoopGuard&) = delete;
  ScopedLoopGuard& operator=(const ScopedLoopGuard&) = delete;

  // Puts key on the path until this guard ends; false when the path is full, or when the key
  // is on it already (looped() says so).
  template <class Key, int Capacity, class Same>
  bool enter(LoopPath<Key, Capacity, Same>& path, const std::type_identity_t<Key>& key) {
    if (open || path.count >= Capacity) return false;
    if (path.contains(key)) {
      loop = true;
      return false;
    }
    path.keys[path.count++] = key;
    open = &path.count;
    return true;
  }

  // One level deeper until this guard ends; false when depth has reached maxDepth.
  bool enter(int& depth, int maxDepth) {
    if (open || depth >= maxDepth) return false;
    ++depth;
    open = &depth;
    return true;
  }

  bool entered() const { return open != nullptr; }
  // Refused because the key was on the path (not for depth).
  bool looped() const { return loop; }

private:
  int* open = nullptr;  // the depth to step back on return; null when not entered
  bool loop = false;
};

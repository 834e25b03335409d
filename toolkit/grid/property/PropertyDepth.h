// A bound on how deep the property operations that walk a tree by recursion may go: an
// application's tree is a handful of levels, and deeper ones stop there instead of running the
// stack out.
#pragma once

namespace kv::toolkit {

constexpr int kPropertyMaxDepth = 256;

// Counts the nesting of one walk on this thread; Ok() is false past the bound.
class PropertyDepthGuard {
public:
  PropertyDepthGuard() { ++Depth(); }
  ~PropertyDepthGuard() { --Depth(); }
  PropertyDepthGuard(const PropertyDepthGuard&) = delete;
  PropertyDepthGuard& operator=(const PropertyDepthGuard&) = delete;
  bool Ok() const { return Depth() <= kPropertyMaxDepth; }

private:
  static int& Depth() {
    static thread_local int depth = 0;
    return depth;
  }
};

}  // namespace kv::toolkit

#pragma once

// The bytes that one page's drawing may hold at once beside its page bitmap: the bitmaps of
// the transparency groups open, the soft masks of every saved state, the scanners of the clip
// paths, and the crossings of the path being filled. Whoever charges pays back when the
// memory goes, so a page of deeply nested states holds at most the budget however its levels
// share what they hold. Beyond it, the object that would pass it is dropped; the page reports
// that once. Used by one drawing thread.
class RasterPageBudget {
public:
  explicit RasterPageBudget(long long limitA) : limit(limitA) {}
  RasterPageBudget(const RasterPageBudget&) = delete;
  RasterPageBudget& operator=(const RasterPageBudget&) = delete;

  // False, with nothing charged, when bytes would pass the limit.
  bool charge(long long bytes) {
    if (bytes < 0 || bytes > available()) return false;
    used += bytes;
    return true;
  }
  void release(long long bytes) { used -= bytes; }
  long long available() const { return limit > used ? limit - used : 0; }
  long long held() const { return used; }

  // What is dropped, each reported once per page (a page of thousands of such fills would
  // otherwise drown the log).
  enum Drop { dropPath = 1, dropClip = 2, dropSoftMask = 4 };
  // True the first time this page drops one of the kind.
  bool firstDrop(Drop kind) {
    bool first = !(dropsReported & kind);
    dropsReported |= kind;
    return first;
  }
  // A new page: its own limit and reports; what earlier pages still hold stays charged.
  void startPage(long long limitA) {
    limit = limitA;
    dropsReported = 0;
  }
  void setLimit(long long limitA) { limit = limitA; }

private:
  long long limit;
  long long used = 0;
  int dropsReported = 0;
};

#pragma once
#include <vector>

class OCVisibilityExpr;
class OptionalContentGroup;

// The optional-content membership of drawn content or of an annotation: one group, or a
// membership dictionary with a policy over its groups or a visibility expression. It reads the
// group states at each call, so a changed state shows on the next run or replay.
// Reference-counted under the engine's reference-count lock.
class OCMembership {
public:
  enum Policy { allOn = 0, anyOn = 1, anyOff = 2, allOff = 3 };

  OCMembership(int refNum, int refGen);
  OCMembership(const OCMembership&) = delete;
  OCMembership& operator=(const OCMembership&) = delete;

  bool isVisible() const;
  void incRef();
  // The last reference deletes the membership (not its groups).
  void decRef();
  int getRefCount() const { return refCount; }

  int refNum, refGen;  // -1/-1 for a direct dictionary
  // Not owned; without groups (hasGroups false) the content is visible.
  std::vector<OptionalContentGroup*> groups;
  bool hasGroups;
  int policy;
  OCVisibilityExpr* expr;  // owned, may be null

private:
  ~OCMembership();
  int refCount;
};

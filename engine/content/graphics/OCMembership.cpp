/*
 * Decides whether content is visible from the current group states, and manages the membership's
 * lifetime by reference count. A visibility expression takes precedence over the policy and
 * groups.
 */
#include "engine/content/graphics/OCMembership.h"

#include "engine/content/graphics/OCVisibilityExpr.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/core/base/RefCountLock.h"

OCMembership::OCMembership(int refNumA, int refGenA)
    : refNum(refNumA), refGen(refGenA), hasGroups(false), policy(anyOn), expr(nullptr), refCount(1) {}

OCMembership::~OCMembership() { delete expr; }

bool OCMembership::isVisible() const {
  if (expr) return expr->evaluate();
  // With no known group the content shows, whatever the policy; otherwise anyOn over an empty list
  // would hide it.
  if (!hasGroups || groups.empty()) return true;
  switch (policy) {
    case allOn:
      for (OptionalContentGroup* group : groups)
        if (!group->state) return false;
      return true;
    case anyOff:
      for (OptionalContentGroup* group : groups)
        if (!group->state) return true;
      return false;
    case allOff:
      for (OptionalContentGroup* group : groups)
        if (group->state) return false;
      return true;
    default:  // AnyOn
      for (OptionalContentGroup* group : groups)
        if (group->state) return true;
      return false;
  }
}

void OCMembership::incRef() {
  RefCountLockGuard guard;
  ++refCount;
}

void OCMembership::decRef() {
  bool last;
  {
    RefCountLockGuard guard;
    last = --refCount == 0;
  }
  // Deletion waits until the inner block has released the reference-count lock, so the destructor
  // runs outside it.
  if (last) delete this;
}

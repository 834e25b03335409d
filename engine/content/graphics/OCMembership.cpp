#include "engine/content/graphics/OCMembership.h"

#include "engine/core/base/RefCountLock.h"

OCMembership::OCMembership() : refCount(1) {}

OCMembership::~OCMembership() {}

bool OCMembership::isVisible() const { return true; }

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
  if (last) delete this;
}

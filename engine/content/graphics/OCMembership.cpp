#include "engine/document/OCMembership.h"

#include "engine/core/RefCountLock.h"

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

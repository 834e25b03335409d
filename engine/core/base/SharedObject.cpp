/*
 * Changes reference counts inside the engine-wide count lock; the object functions skip null and
 * build on the two plain counter functions.
 */
#include "engine/core/base/SharedObject.h"

#include "engine/core/base/RefCountLock.h"

void sharedCountRaise(int* count) {
  refCountLockEnter();
  ++*count;
  refCountLockLeave();
}

bool sharedCountDrop(int* count) {
  refCountLockEnter();
  // The zero test stays inside the lock, so only one of several dropping threads sees 0.
  bool last = --*count == 0;
  refCountLockLeave();
  return last;
}

void sharedIncRef(SharedObject* object) {
  if (object) sharedCountRaise(&object->refCount);
}

void sharedDecRef(SharedObject* object) {
  if (object && sharedCountDrop(&object->refCount)) delete object;
}

void sharedIncRefThird(SharedObject* object) { sharedIncRef(object); }

void ReleaseSharedObject(SharedObject* object) { sharedDecRef(object); }

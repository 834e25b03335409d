/*
 * Holds one lock shared by the whole process; createRefCountLock has to run before the first
 * enter, which otherwise ends the process, and each leave needs an enter before it.
 */
#include "engine/core/base/RefCountLock.h"

#include "engine/core/base/Memory.h"
#include "platform/os/Lock.h"

OsLock* refCountLock = nullptr;

void createRefCountLock() {
  if (!refCountLock) refCountLock = new OsLock();
}

void freeRefCountLock() {
  delete refCountLock;
  refCountLock = nullptr;
}

void refCountLockEnter() {
  OsLock* lock = refCountLock;
  if (!lock) fatalError("refCountLock used before createRefCountLock");
  lock->enter();
}

void refCountLockLeave() { refCountLock->leave(); }

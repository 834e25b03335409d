#pragma once

class OsLock;

// The engine-wide lock under which the reference counts of shared graphics objects, fonts,
// functions, operator lists and paths change (and the evaluation caches of PDF functions).
// The engine settings create it first and free it last. It is always the innermost lock:
// hold it around single count changes only, and delete objects after leaving it.
extern OsLock* refCountLock;

// Makes the lock if it does not exist yet.
void createRefCountLock();
// Frees the lock; no engine object may change a count afterwards.
void freeRefCountLock();

// Enter and leave; using the lock before createRefCountLock is a fatal internal error.
void refCountLockEnter();
void refCountLockLeave();

class RefCountLockGuard {
public:
  RefCountLockGuard() { refCountLockEnter(); }
  ~RefCountLockGuard() { refCountLockLeave(); }
  RefCountLockGuard(const RefCountLockGuard&) = delete;
  RefCountLockGuard& operator=(const RefCountLockGuard&) = delete;
};

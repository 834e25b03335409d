#pragma once

// A lock: a critical section on Windows, a recursive mutex on POSIX systems. Both may be
// entered again by the thread that holds them (the book's document lock is held around engine
// calls that take it again); each enter needs its leave.
class OsLock {
public:
  OsLock();
  ~OsLock();
  OsLock(const OsLock&) = delete;
  OsLock& operator=(const OsLock&) = delete;

  void enter();
  void leave();

private:
  struct Impl;
  Impl* impl;
};

// Holds an OsLock for the lifetime of a scope.
class OsLockGuard {
public:
  explicit OsLockGuard(OsLock* lock) : lock(lock) { lock->enter(); }
  ~OsLockGuard() { lock->leave(); }
  OsLockGuard(const OsLockGuard&) = delete;
  OsLockGuard& operator=(const OsLockGuard&) = delete;

private:
  OsLock* lock;
};

#pragma once

// A lock: a critical section on Windows, a mutex on POSIX systems. Never enter it twice on
// one thread: a critical section would allow that, a mutex would deadlock.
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

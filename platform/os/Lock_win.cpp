/*
 * Backs the lock with a critical section held on the heap, which keeps the Windows types out of
 * the header.
 */
#include "platform/os/Lock.h"

#include <windows.h>

struct OsLock::Impl {
  CRITICAL_SECTION section;
};

OsLock::OsLock() : impl(new Impl) { InitializeCriticalSection(&impl->section); }

OsLock::~OsLock() {
  DeleteCriticalSection(&impl->section);
  delete impl;
}

void OsLock::enter() { EnterCriticalSection(&impl->section); }

void OsLock::leave() { LeaveCriticalSection(&impl->section); }

/*
 * Backs the lock with a pthread mutex held on the heap, which keeps pthread types out of the
 * header.
 */
#include "platform/os/Lock.h"

#include <pthread.h>

struct OsLock::Impl {
  pthread_mutex_t mutex;
};

OsLock::OsLock() : impl(new Impl) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // A default mutex may deadlock when its holder locks it again.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&impl->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

OsLock::~OsLock() {
  pthread_mutex_destroy(&impl->mutex);
  delete impl;
}

void OsLock::enter() { pthread_mutex_lock(&impl->mutex); }

void OsLock::leave() { pthread_mutex_unlock(&impl->mutex); }

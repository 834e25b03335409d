#include "platform/os/Lock.h"

#include <pthread.h>

struct OsLock::Impl {
  pthread_mutex_t mutex;
};

OsLock::OsLock() : impl(new Impl) {
  pthread_mutex_init(&impl->mutex, nullptr);
}

OsLock::~OsLock() {
  pthread_mutex_destroy(&impl->mutex);
  delete impl;
}

void OsLock::enter() {
  pthread_mutex_lock(&impl->mutex);
}

void OsLock::leave() {
  pthread_mutex_unlock(&impl->mutex);
}

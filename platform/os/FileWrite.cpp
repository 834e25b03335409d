/*
 * Keeps the write check in an atomic pointer, so it can be swapped while other threads write, and
 * asks it before each fwrite.
 */
#include <atomic>

#include "platform/os/File.h"

namespace {
std::atomic<OsWriteCheck> writeCheck{nullptr};
}

OsWriteCheck osSetWriteCheck(OsWriteCheck check) { return writeCheck.exchange(check); }

bool osWriteAllowed() {
  // Loaded once, so the pointer tested is also the one called.
  OsWriteCheck check = writeCheck.load(std::memory_order_relaxed);
  return !check || check();
}

size_t osWriteFile(FILE* file, const void* bytes, size_t count) {
  if (!osWriteAllowed()) return 0;
  return fwrite(bytes, 1, count, file);
}

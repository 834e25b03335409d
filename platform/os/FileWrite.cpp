#include <atomic>

#include "platform/os/File.h"

namespace {
std::atomic<int> writesUntilFailure{0};
}

bool osWriteHookFires() {
  int left = writesUntilFailure.load(std::memory_order_relaxed);
  if (left > 0) {
    writesUntilFailure.store(left - 1, std::memory_order_relaxed);
    if (left == 1) return true;
  }
  return false;
}

size_t osWriteFile(FILE* file, const void* bytes, size_t count) {
  if (osWriteHookFires()) return 0;
  return fwrite(bytes, 1, count, file);
}

void osFailNthWrite(int n) { writesUntilFailure.store(n > 0 ? n : 0, std::memory_order_relaxed); }

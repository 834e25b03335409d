#include "tests/support/FailingWrites.h"

#include <atomic>

#include "platform/os/File.h"

namespace {

std::atomic<int> writesUntilFailure{0};

// Consumes one write of the count; false for the write that is to fail.
bool countWriteDown() {
  int left = writesUntilFailure.load(std::memory_order_relaxed);
  if (left > 0) {
    writesUntilFailure.store(left - 1, std::memory_order_relaxed);
    if (left == 1) return false;
  }
  return true;
}

}  // namespace

void failNthWrite(int n) {
  writesUntilFailure.store(n > 0 ? n : 0, std::memory_order_relaxed);
  osSetWriteCheck(n > 0 ? &countWriteDown : nullptr);
}

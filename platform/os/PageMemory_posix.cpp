#include "platform/os/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

size_t osPageSize() {
  static const size_t size = (size_t)sysconf(_SC_PAGESIZE);
  return size;
}

void* osAllocPages(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void osFreePages(void* block, size_t bytes) {
  if (block) munmap(block, bytes == 0 ? 1 : bytes);
}

void osDiscardPages(void* start, size_t bytes) {
  const uintptr_t page = osPageSize();
  const uintptr_t from = ((uintptr_t)start + page - 1) & ~(page - 1);
  const uintptr_t to = ((uintptr_t)start + bytes) & ~(page - 1);
  // Private anonymous pages dropped this way come back as zero pages.
  if (to > from) madvise((void*)from, to - from, MADV_DONTNEED);
}

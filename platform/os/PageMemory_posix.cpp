#include "platform/os/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// The C library's allocator here: glibc maps large blocks on its own and keeps its arenas
// apart per thread, and the sanitizer builds watch malloc's blocks, so a write past a bitmap's
// row is still caught in the tests.
void* osAllocPages(size_t size) { return malloc(size); }

void osFreePages(void* block, size_t) { free(block); }

// The whole pages inside a block's stretch are the block's own whatever the allocator keeps
// around it, and private anonymous pages dropped this way come back as zero pages.
void osDiscardPages(void* start, size_t bytes) {
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  const uintptr_t from = ((uintptr_t)start + page - 1) & ~(page - 1);
  const uintptr_t to = ((uintptr_t)start + bytes) & ~(page - 1);
  if (to > from) madvise((void*)from, to - from, MADV_DONTNEED);
}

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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_PAGES_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KV_PAGES_FROM_MALLOC 1
#endif
#endif

namespace {
// Transparent huge pages of x86-64 and most arm64 kernels; a kernel without them ignores the
// advice and the block takes small pages.
const size_t largePage = (size_t)2 << 20;

size_t pageRound(size_t size) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  return (size + page - 1) & ~(page - 1);
}

// Blocks below two large pages stay with malloc: their one whole large page, if any, would
// not pay for the mapping calls.
bool denseFromMap(size_t size) {
#ifdef KV_PAGES_FROM_MALLOC
  (void)size;
  return false;
#else
  return size >= 2 * largePage;
#endif
}
}  // namespace

void* osAllocDensePages(size_t size) {
  if (!denseFromMap(size)) return malloc(size);
  const size_t length = pageRound(size);
  if (length < size || length + largePage < length) return nullptr;
  // Mapped a large page longer, then cut down to the length from the first large-page
  // boundary on.
  void* mapped =
      mmap(nullptr, length + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t at = (uintptr_t)mapped;
  const uintptr_t start = (at + largePage - 1) & ~(uintptr_t)(largePage - 1);
  if (start > at) munmap(mapped, start - at);
  const uintptr_t end = at + length + largePage;
  if (end > start + length) munmap((void*)(start + length), end - (start + length));
  return (void*)start;
}

void osExpectWholeWrites(void* start, size_t bytes) {
#ifdef KV_PAGES_FROM_MALLOC
  (void)start;
  (void)bytes;
#else
  const uintptr_t from = ((uintptr_t)start + largePage - 1) & ~(uintptr_t)(largePage - 1);
  const uintptr_t to = ((uintptr_t)start + bytes) & ~(uintptr_t)(largePage - 1);
  if (to > from) madvise((void*)from, to - from, MADV_HUGEPAGE);
#endif
}

void osFreeDensePages(void* block, size_t size) {
  if (!denseFromMap(size)) {
    free(block);
    return;
  }
  if (block) munmap(block, pageRound(size));
}

// The whole pages inside a block's stretch are the block's own whatever the allocator keeps
// around it, and private anonymous pages dropped this way come back as zero pages.
void osDiscardPages(void* start, size_t bytes) {
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  const uintptr_t from = ((uintptr_t)start + page - 1) & ~(page - 1);
  const uintptr_t to = ((uintptr_t)start + bytes) & ~(page - 1);
  if (to > from) madvise((void*)from, to - from, MADV_DONTNEED);
}

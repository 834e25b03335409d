#include "platform/os/PageMemory.h"

#include <windows.h>

#include <cstdint>

void* osAllocPages(size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void osFreePages(void* block, size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

// Large pages on Windows need the lock-pages privilege, which a reader's user does not hold:
// dense blocks take ordinary pages.
void* osAllocDensePages(size_t size) { return osAllocPages(size); }

void osFreeDensePages(void* block, size_t size) { osFreePages(block, size); }

void osExpectWholeWrites(void*, size_t) {}

void osDiscardPages(void* start, size_t bytes) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const uintptr_t page = info.dwPageSize;
  const uintptr_t from = ((uintptr_t)start + page - 1) & ~(page - 1);
  const uintptr_t to = ((uintptr_t)start + bytes) & ~(page - 1);
  if (to <= from) return;
  // Decommitted pages leave the working set; committed again they read as zero and take
  // memory only when written. The commit of pages committed a moment ago fails only when the
  // system has no commit charge left, and then the block is beyond saving anyway.
  VirtualFree((void*)from, to - from, MEM_DECOMMIT);
  VirtualAlloc((void*)from, to - from, MEM_COMMIT, PAGE_READWRITE);
}

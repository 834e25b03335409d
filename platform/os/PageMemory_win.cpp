#include "platform/os/PageMemory.h"

#include <windows.h>

#include <cstdint>

size_t osPageSize() {
  static const size_t size = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return (size_t)info.dwPageSize;
  }();
  return size;
}

void* osAllocPages(size_t bytes) {
  if (bytes == 0) bytes = 1;
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void osFreePages(void* block, size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

void osDiscardPages(void* start, size_t bytes) {
  const uintptr_t page = osPageSize();
  const uintptr_t from = ((uintptr_t)start + page - 1) & ~(page - 1);
  const uintptr_t to = ((uintptr_t)start + bytes) & ~(page - 1);
  if (to <= from) return;
  // Decommitted pages leave the working set; committed again they read as zero and take
  // memory only when written. The commit cannot fail where the pages were committed a moment
  // ago, short of the system running out of commit charge, in which case the block is beyond
  // saving anyway.
  VirtualFree((void*)from, to - from, MEM_DECOMMIT);
  VirtualAlloc((void*)from, to - from, MEM_COMMIT, PAGE_READWRITE);
}

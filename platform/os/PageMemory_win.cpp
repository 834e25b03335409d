#include "platform/os/PageMemory.h"

#include <windows.h>

void* osAllocPages(size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void osFreePages(void* block, size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

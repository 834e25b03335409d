#include "platform/os/PageMemory.h"

#include <cstdlib>

// The C library's allocator here: glibc maps large blocks on its own and keeps its arenas
// apart per thread, and the sanitizer builds watch malloc's blocks, so a write past a bitmap's
// row is still caught in the tests.
void* osAllocPages(size_t size) { return malloc(size); }

void osFreePages(void* block, size_t) { free(block); }

#include "engine/document/PageArena.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/base/Memory.h"

PageArena::~PageArena() {
  for (char* block : blocks) free(block);
}

void* PageArena::allocate(size_t size, size_t align) {
  // Blocks come from malloc, aligned for any object; inside them each object is placed at the
  // next multiple of its own alignment.
  size_t pad = (align - (size_t)(uintptr_t)next % align) % align;
  if (!next || pad + size > left) {
    // An object larger than a block (none of those kept here is) gets a block of its own.
    size_t bytes = size > blockSize ? size : blockSize;
    char* block = (char*)memAlloc((int)bytes);
    blocks.push_back(block);
    next = block;
    left = bytes;
    pad = 0;
  }
  void* at = next + pad;
  next += pad + size;
  left -= pad + size;
  return at;
}

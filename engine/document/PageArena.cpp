#include "engine/document/PageArena.h"

#include <cstdlib>

#include "engine/core/base/Memory.h"

PageArena::~PageArena() {
  for (char* block : blocks) free(block);
}

void* PageArena::allocate(size_t size) {
  const size_t align = alignof(std::max_align_t);
  size = (size + align - 1) / align * align;
  if (size > left) {
    // An object larger than a block (none of those kept here is) gets a block of its own.
    size_t bytes = size > blockSize ? size : blockSize;
    char* block = (char*)memAlloc((int)bytes);
    blocks.push_back(block);
    next = block;
    left = bytes;
  }
  void* at = next;
  next += size;
  left -= size;
  return at;
}

/*
 * Wraps the C heap and the system's page allocator so that callers never have to test for failure:
 * a bad size or exhausted memory ends in fatalError, which does not return. Null comes back only
 * for a size or count of zero. Large blocks carry a header in front that records how they were
 * obtained, and memFreeLarge reads it to choose the matching release.
 */
#include "engine/core/base/Memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "platform/os/PageMemory.h"

namespace {
// Set by the first fatal error; a report that itself runs out of memory must not recurse.
std::atomic<bool> fatalInProgress{false};
}  // namespace

void fatalError(const char* text) {
  if (!text) text = "";
  if (!fatalInProgress.exchange(true)) {
    reportError(errInternalError, -1, "{0:s}", text);
  }
  fprintf(stderr, "%s\n", text);
  fflush(stderr);
  exit(1);
}

void* memAlloc(int size) {
  if (size < 0) fatalError("Invalid memory allocation size");
  if (size == 0) return nullptr;
  void* block = malloc((size_t)size);
  if (!block) fatalError("Out of memory");
  return block;
}

void* memRealloc(void* block, int size) {
  if (size < 0) fatalError("Invalid memory allocation size");
  // Handled here because realloc with size 0 differs between C libraries; the old block is gone
  // and null is the proper answer, not a failure.
  if (size == 0) {
    free(block);
    return nullptr;
  }
  void* result = block ? realloc(block, (size_t)size) : malloc((size_t)size);
  if (!result) fatalError("Out of memory");
  return result;
}

void* memAllocArray(int count, int size) {
  if (count == 0) return nullptr;
  // Dividing keeps the test itself from overflowing. With size 8 the quotient is 268435455, so
  // 268435454 elements are the most that pass.
  if (count < 0 || size <= 0 || count >= 0x7FFFFFFF / size) fatalError("Bogus memory allocation size");
  return memAlloc(count * size);
}

void* memReallocArray(void* block, int count, int size) {
  if (count == 0) {
    free(block);
    return nullptr;
  }
  if (count < 0 || size <= 0 || count >= 0x7FFFFFFF / size) fatalError("Bogus memory allocation size");
  return memRealloc(block, count * size);
}

void* memGrowArray(void* block, const void* inlineStore, int used, int count, int size) {
  // A block that is not the inline store must come from malloc or be null, as it goes to realloc.
  // On the copying path count must be at least used, or the copy runs past the new block.
  if (block != inlineStore) return memReallocArray(block, count, size);
  void* grown = memAllocArray(count, size);
  memcpy(grown, block, (size_t)used * (size_t)size);
  return grown;
}

namespace {
// In front of every large block: its size and where it came from. 16 bytes keep the block as
// aligned as malloc's.
struct LargeHeader {
  size_t size;
  size_t fromPages;  // 0 from malloc, 1 from osAllocPages, 2 from osAllocDensePages
};
static_assert(sizeof(LargeHeader) == 16, "the header keeps malloc's alignment");

LargeHeader* largeHeader(void* block) { return static_cast<LargeHeader*>(block) - 1; }

void* allocLarge(size_t size, bool dense) {
  if (size == 0) return nullptr;
  if (size > 0x7FFFFFFF) fatalError("Bogus memory allocation size");
  const size_t total = size + sizeof(LargeHeader);
  // The requested size decides, without the header: 16383 bytes come from malloc, 16384 from
  // pages.
  const size_t from = size < memLargeMinSize ? 0 : dense ? 2 : 1;
  void* block = from == 0 ? malloc(total) : from == 1 ? osAllocPages(total) : osAllocDensePages(total);
  auto* header = static_cast<LargeHeader*>(block);
  if (!header) fatalError("Out of memory");
  header->size = size;
  header->fromPages = from;
  return header + 1;
}

void* allocLargeArray(int count, int size, bool dense) {
  if (count == 0) return nullptr;
  if (count < 0 || size <= 0 || count >= 0x7FFFFFFF / size) fatalError("Bogus memory allocation size");
  return allocLarge((size_t)count * (size_t)size, dense);
}
}  // namespace

void* memAllocLarge(size_t size) { return allocLarge(size, false); }

void* memAllocLargeArray(int count, int size) { return allocLargeArray(count, size, false); }

void* memAllocLargeDenseArray(int count, int size) { return allocLargeArray(count, size, true); }

void memFreeLarge(void* block) {
  if (!block) return;
  LargeHeader* header = largeHeader(block);
  if (header->fromPages == 2) {
    // The page functions need the full length again, so the header's own bytes are added just as
    // they were when allocating.
    osFreeDensePages(header, header->size + sizeof(LargeHeader));
  } else if (header->fromPages) {
    osFreePages(header, header->size + sizeof(LargeHeader));
  } else {
    free(header);
  }
}

char* dupCString(const char* text) {
  size_t length = text ? strlen(text) : 0;
  // Leaves room for the terminator: length + 1 still fits an int.
  if (length >= 0x7FFFFFFF) fatalError("Bogus memory allocation size");
  char* copy = (char*)memAlloc((int)length + 1);
  if (length) memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

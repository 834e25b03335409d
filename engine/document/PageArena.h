#pragma once
#include <cstddef>
#include <vector>

// Storage for the pages and page attributes read with the whole page tree: they live as long
// as the catalog, so they are carved one after the other out of large blocks instead of being
// allocated one by one. Their destructors still run (the catalog calls them); their memory
// goes back with the arena's blocks. Used by one thread at a time (the catalog's reader).
class PageArena {
public:
  PageArena() = default;
  ~PageArena();
  PageArena(const PageArena&) = delete;
  PageArena& operator=(const PageArena&) = delete;

  // Room for an object of the given size and alignment (a power of two).
  void* allocate(size_t size, size_t align);

private:
  static const size_t blockSize = 64 * 1024;
  std::vector<char*> blocks;
  char* next = nullptr;
  size_t left = 0;
};

#pragma once

#include <cstddef>

// Memory taken straight from the system in whole pages, for large planes whose pages can be
// given back one stretch at a time while the rest is still in use (a heap block can only go
// back whole, and the heap may keep it).

// The system's page size in bytes.
size_t osPageSize();

// A block of at least bytes, reading as zero (its pages hold no memory until first written),
// or null when the system has no room for it.
void* osAllocPages(size_t bytes);

// Releases a block from osAllocPages with the size it was asked for.
void osFreePages(void* block, size_t bytes);

// Gives back the memory of the whole pages inside bytes from start (a stretch of an
// osAllocPages block): they stay usable and read as zero until written again. Parts of pages
// at either end are left alone.
void osDiscardPages(void* start, size_t bytes);

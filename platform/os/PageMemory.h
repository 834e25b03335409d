#pragma once

#include <cstddef>

// Blocks taken straight from the system's virtual memory, apart from the C run-time heap, and
// given back to it when freed. For large working buffers that come and go with each piece of
// work (see memAllocLarge): left in a heap that keeps freed blocks of that size in its arenas,
// they leave holes between the small blocks that stay, and the heap grows with every page
// drawn. Null when the system has no memory left; size is more than 0.
void* osAllocPages(size_t size);
// Gives back a block of osAllocPages with the size it was asked for.
void osFreePages(void* block, size_t size);
// Gives back the memory of the whole pages inside bytes from start, a stretch of a block of
// osAllocPages that stays in use: they stay usable and read as zero until written again.
// Parts of pages at either end are left alone.
void osDiscardPages(void* start, size_t bytes);
// osAllocPages for a block whose every byte is written in the end (a page's colours): it starts
// on a large-page boundary where the system has large pages, so that osExpectWholeWrites can
// have its untouched stretches come in a large page at a time. Given back with
// osFreeDensePages and the same size; osDiscardPages works on it as on any block.
void* osAllocDensePages(size_t size);
void osFreeDensePages(void* block, size_t size);
// Says that the bytes from start are about to be written whole (a page flattened onto its paper):
// where the system gives large pages to any process, each whole large page of the stretch that
// nothing has touched yet comes in at its first write, one fault instead of 512. Pages touched
// before keep their small pages, so nothing is held earlier than it is written. No effect
// elsewhere.
void osExpectWholeWrites(void* start, size_t bytes);

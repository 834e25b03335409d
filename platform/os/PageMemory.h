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
// osAllocPages for a block whose every byte is written soon after it is taken (a page's
// colours, filled with the paper first). Where the system gives large pages to any process,
// the block's whole large pages are asked for as such, so that its first writes cost one fault
// a large page rather than one a page: for a page drawn at 150 dpi some 1,500 faults fewer.
// Its memory is the same (only whole large pages inside the block are large). Given back with
// osFreeDensePages and the same size; osDiscardPages works on it as on any block.
void* osAllocDensePages(size_t size);
void osFreeDensePages(void* block, size_t size);

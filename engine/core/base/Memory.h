#pragma once
// Checked raw memory of the engine. Blocks from these functions are released with free(), but
// for the large blocks below.
// An impossible size or exhausted memory ends the process through fatalError: the engine
// has no way to go on without the block. Sizes taken from untrusted input must be bounded
// by the caller before they get here.

#include <cstddef>

void* memAlloc(int size);
void* memRealloc(void* block, int size);
void* memAllocArray(int count, int size);
void* memReallocArray(void* block, int count, int size);
// memReallocArray for a block that may be the owner's own storage (inlineStore): its first
// used elements are then copied to a new block, and that storage is left as it is.
void* memGrowArray(void* block, const void* inlineStore, int used, int count, int size);

// Large working buffers that live as long as one piece of work (a page's bitmaps and pending
// rows, a stream's windows, a path's curve buffers). Blocks of memLargeMinSize bytes and more
// come from the system's pages and go back to it when freed, so that they never leave holes in
// the C run-time heap between the small blocks that outlive them; smaller ones come from
// malloc. Release them with memFreeLarge (never free()); a null block is ignored. Checked like
// memAlloc; a size of 0 gives null.
const size_t memLargeMinSize = 16384;
void* memAllocLarge(size_t size);
void* memAllocLargeArray(int count, int size);
// The same for a block whose every byte is written in the end (a page's colours): the system is
// asked for it as a dense block (osAllocDensePages), whose whole writes can take fewer faults.
void* memAllocLargeDenseArray(int count, int size);
void memFreeLarge(void* block);

// malloc'ed copy of a NUL-terminated text; a null text gives an empty text.
char* dupCString(const char* text);

// Reports the text as an internal error, prints it to stderr and ends the process (exit code 1).
[[noreturn]] void fatalError(const char* text);

#pragma once
// Checked raw memory of the engine. Blocks from these functions are released with free().
// An impossible size or exhausted memory ends the process through fatalError: the engine
// has no way to go on without the block. Sizes taken from untrusted input must be bounded
// by the caller before they get here.

void* memAlloc(int size);
void* memRealloc(void* block, int size);
void* memAllocArray(int count, int size);
void* memReallocArray(void* block, int count, int size);
// memReallocArray for a block that may be the owner's own storage (inlineStore): its first
// used elements are then copied to a new block, and that storage is left as it is.
void* memGrowArray(void* block, const void* inlineStore, int used, int count, int size);

// malloc'ed copy of a NUL-terminated text; a null text gives an empty text.
char* dupCString(const char* text);

// Reports the text as an internal error, prints it to stderr and ends the process (exit code 1).
[[noreturn]] void fatalError(const char* text);

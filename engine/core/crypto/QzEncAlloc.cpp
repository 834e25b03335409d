#include "engine/core/crypto/QzEncLib.h"

#include "engine/core/base/Memory.h"

// The engine's checked allocator: the same sizes are invalid and the same failures fatal.
void* QzEncAlloc(int size) { return memAlloc(size); }

#pragma once

// Lowers the calling thread to the lowest scheduling priority, so that background work (the
// book-wide text search) leaves the reader and the renderers responsive. Best effort: false
// when the system refused.
bool osLowerThreadPriority();

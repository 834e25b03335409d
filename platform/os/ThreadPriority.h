#pragma once

// Lowers the calling thread to the lowest scheduling priority, so that background work (the
// book-wide text search) leaves the reader and the renderers responsive. Best effort: false
// when the system refused.
bool osLowerThreadPriority();

// The processor time the calling thread has used, in milliseconds. Unlike the wall clock it
// does not count the time the thread waited for a processor on a loaded machine.
double osThreadCpuMs();

/*
 * Holds one process-wide factory pointer, null until set and never deleted here.
 */
#include "book/BookManagers.h"

namespace {
BookManagerFactory* gFactory = nullptr;
}  // namespace

void SetBookManagerFactory(BookManagerFactory* factory) { gFactory = factory; }

BookManagerFactory* GetBookManagerFactory() { return gFactory; }

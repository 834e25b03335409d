// What the program gives every book: the managers whose subsystems exist so far. The book sees
// them through the factory of book/BookManagers.h; today that is the progress windows and the
// skin's files, and the managers still to come answer null, which the book runs without.
#pragma once

#include "book/BookManagers.h"

class ReaderBookManagerFactory : public BookManagerFactory {
public:
  BookUiServices* GetUiServices() override;
};

// The program's factory (one per process); the application installs it before its first book.
ReaderBookManagerFactory* GetReaderBookManagerFactory();

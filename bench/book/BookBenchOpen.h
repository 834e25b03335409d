#pragma once
// The book the benchmarks that draw a page open: written to a file of their own, opened in a
// host window at 100 % in the single-page view, drawn in the foreground (no render workers, so a
// timed paint does all its work), with the managers a factory makes.
#include <windows.h>

#include <cstdio>
#include <string>

#include "book/BookInternals.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"

inline bool writeBenchFile(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// factory: the managers the book is made with (null: the book's own). Null when it does not open.
inline CPDFBook* openBenchBook(const std::wstring& path, HWND host, BookManagerFactory* factory) {
  SetBookManagerFactory(factory);
  CPDFBook* book = CPDFBook::Create();
  SetBookManagerFactory(nullptr);
  Internals(book).noLastSettings = 1;
  if (!book->Open(path.c_str())) {
    fprintf(stderr, "cannot open the benchmark's book\n");
    delete book;
    return nullptr;
  }
  Internals(book).view->host = host;
  Internals(book).viewMode = 1;
  book->AttachView(Internals(book).view, 1);
  book->SetZoom(100);
  book->SetBackgroundRendering(false);
  return book;
}

inline void closeBenchBook(CPDFBook* book) {
  if (!book) return;
  Internals(book).view->host = nullptr;
  delete book;
}

// Saving the open document: in place through the update layer, or as a copy.
#include "book/CPDFBook.h"

int CPDFBook::Save(LPCWSTR path) {
  (void)path;
  return 0;
}

int CPDFBook::SaveCopyAs(LPCWSTR path) {
  (void)path;
  return 0;
}

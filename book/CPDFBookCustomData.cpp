// The reader-data blocks that a book file carries after its last cross-reference section.
#include "book/CPDFBook.h"

void CPDFBook::LoadCustomData(LPCWSTR path) { (void)path; }

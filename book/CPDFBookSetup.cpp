// The setup that follows an open and the writer set-up; the opens call them where they must.
#include "book/CPDFBook.h"

void CPDFBook::OnDocumentOpened() {}

void CPDFBook::InitWriter(int loadAnnots) { (void)loadAnnots; }

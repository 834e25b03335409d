// The page a page text of the panels and reader bars names: a page label, perhaps followed by a
// parenthesised page number or by "/" and the page count.
#pragma once

#include "platform/mfc/base/CString.h"

class CPDFBook;

// -1 without an open document; with page labels the page whose label the text names, else 0;
// without labels the number the text starts with.
int GoToPageByText(const CString& text, CPDFBook* book);

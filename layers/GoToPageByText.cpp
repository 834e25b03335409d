/*
 * Reduces the text to its label key, then has the book find that key's page.
 */
#include "layers/GoToPageByText.h"

#include <string>

#include "book/CPDFBook.h"
#include "layers/rules/ToolRules.h"

int GoToPageByText(const CString& text, CPDFBook* book) {
  if (!book) return -1;
  const std::wstring key = kv::layers::PageLabelKey(std::wstring(text.GetString(), text.GetLength()));
  return book->FindPageByLabel(key.c_str());
}

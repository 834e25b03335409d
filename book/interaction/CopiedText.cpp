/*
 * Builds the notice part of a copied text in one pass over its characters.
 */
#include "book/interaction/CopiedText.h"

const char16_t kPageTextSeparator[] = u"\r\n\r\n";

std::u16string DecodeNoticeLineBreaks(const std::u16string& notice) {
  std::u16string out;
  out.reserve(notice.size());
  for (size_t i = 0; i < notice.size(); ++i) {
    // A backslash at the very end has no partner and is copied as it is.
    if (notice[i] == u'\\' && i + 1 < notice.size() && notice[i + 1] == u'n') {
      out += u"\r\n";
      ++i;
    } else {
      out += notice[i];
    }
  }
  return out;
}

void AppendCopyNotice(std::u16string* text, const std::u16string& notice) {
  *text += u"\r\n";
  *text += DecodeNoticeLineBreaks(notice);
}

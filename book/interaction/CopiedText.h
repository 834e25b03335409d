// The text that a copy puts on the clipboard: the pages' texts joined by an empty line, and the
// document's notice after it.
#pragma once

#include <string>

// Between two pages' texts.
extern const char16_t kPageTextSeparator[];  // CR LF CR LF

// The notice as the document writes it turns the two characters backslash and n into CR LF.
std::u16string DecodeNoticeLineBreaks(const std::u16string& notice);
// Appends CR LF and the decoded notice.
void AppendCopyNotice(std::u16string* text, const std::u16string& notice);

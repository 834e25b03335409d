#pragma once
#include <string>

class PageText;

// A page's words in content order, one per line: the text (UTF-8), the box, the direction, the
// font size and the flags; then the recorded image boxes. The form kvtool words prints.
std::string FormatPageWords(const PageText* text);

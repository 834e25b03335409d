#pragma once
// Text in the process's ANSI code page, for names that documents store as byte strings.
#include <string>
#include <string_view>

// The text in the ANSI code page; false when some character has no exact form there (a best
// fit or a default character would make two different names one). The POSIX build has no
// such code page and converts plain ASCII only.
bool osWideToAnsiExact(std::wstring_view text, std::string& out);

// Bytes in the thread's ANSI code page as UTF-16 units (one per wchar_t). The POSIX build
// reads plain ASCII; every other byte becomes U+FFFD.
std::wstring osAnsiToWide(std::string_view bytes);

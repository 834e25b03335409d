// The printf engine behind CStringT::Format. It follows the Windows C library's rules
// for string and character widths (%s is the string's own width, %S the other one)
// and never writes through %n.
#pragma once

#include <cstdarg>
#include <string>

template <typename XCHAR> class StringFormatter
{
public:
    // Appends the formatted text to out.
    static void Append(std::basic_string<XCHAR>& out, const XCHAR* pszFormat, va_list args);
};

extern template class StringFormatter<wchar_t>;
extern template class StringFormatter<char>;

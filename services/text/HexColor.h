// "#RRGGBB" colour texts, read the same way by the application's windows and by the
// annotation exchange files, so that one text always means one colour.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv::services {

// 0-15 for 0-9, A-F, a-f; -1 for anything else.
int hexDigitValue(wchar_t c);

// The COLORREF (red in the low byte) of a seven-character "#RRGGBB" text, 0 for any other
// length. The first character is not looked at; a character that is no hexadecimal digit is
// skipped within its byte.
uint32_t parseHexColor(std::wstring_view text);

}  // namespace kv::services

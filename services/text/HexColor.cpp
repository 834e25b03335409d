/*
 * Sums hexadecimal digit values into a packed colour, so bad text yields some number rather than
 * an error.
 */
#include "services/text/HexColor.h"

namespace kv::services {

int hexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

uint32_t parseHexColor(std::wstring_view text)
{
    if (text.size() != 7)
        return 0;
    uint32_t color = 0;
    for (int component = 0; component < 3; ++component) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            const int d = hexDigitValue(text[1 + component * 2 + k]);
            if (d >= 0)
                value = value * 16 + d;
        }
        // The first pair lands in the low byte: "#FF8000" adds 0xFF, then 0x80 << 8, then 0,
        // giving 0x0080FF.
        color |= static_cast<uint32_t>(value) << (8 * component);
    }
    return color;
}

}  // namespace kv::services

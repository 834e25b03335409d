#include "toolkit/foundation/rules/NamedColors.h"

namespace kv::toolkit {

// Two greys carry string ids out of sequence with their neighbours, and "Pale green " keeps
// its trailing blank: the string resources hold the same names.
const NamedColor kNamedColors[kNamedColorCount] = {
    {30302, 0x000000, L"Black"},
    {30303, 0x002AA5, L"Brown"},
    {30304, 0x404000, L"Dark Olive Green"},
    {30305, 0x005500, L"Dark Green"},
    {30306, 0x5E0000, L"Dark Teal"},
    {30307, 0x8B0000, L"Dark blue"},
    {30308, 0x82004B, L"Indigo"},
    {30309, 0x282828, L"Dark grey"},
    {30310, 0x00008B, L"Dark red"},
    {30311, 0x2068FF, L"Orange"},
    {30312, 0x008B8B, L"Dark yellow"},
    {30313, 0x009300, L"Green"},
    {30314, 0x8E8E38, L"Teal"},
    {30315, 0xFF0000, L"Blue"},
    {30316, 0xC07B7B, L"Blue-grey"},
    {30325, 0x666666, L"Grey - 50"},
    {30318, 0x0000FF, L"Red"},
    {30319, 0x5BADFF, L"Light orange"},
    {30320, 0x32CD32, L"Lime"},
    {30321, 0x71B33C, L"Sea green"},
    {30322, 0xD4FF7F, L"Aqua"},
    {30323, 0xC09E7D, L"Light blue"},
    {30324, 0x800080, L"Violet"},
    {30317, 0x7F7F7F, L"Grey - 40"},
    {30326, 0xCBC0FF, L"Pink"},
    {30327, 0x00D7FF, L"Gold"},
    {30328, 0x00FFFF, L"Yellow"},
    {30329, 0x00FF00, L"Bright green"},
    {30330, 0xD0E040, L"Turquoise"},
    {30331, 0xFFFFC0, L"Skyblue"},
    {30332, 0x480048, L"Plum"},
    {30333, 0xC0C0C0, L"Light grey"},
    {30334, 0xE1E4FF, L"Rose"},
    {30335, 0x8CB4D2, L"Tan"},
    {30336, 0xE0FFFF, L"Light yellow"},
    {30337, 0x98FB98, L"Pale green "},
    {30338, 0xEEEEAF, L"Pale turquoise"},
    {30339, 0x8B8368, L"Pale blue"},
    {30340, 0xFAE6E6, L"Lavender"},
    {30341, 0xFFFFFF, L"White"},
};

}  // namespace kv::toolkit

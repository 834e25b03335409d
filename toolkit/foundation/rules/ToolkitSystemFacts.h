// What the paint-manager holder concludes from the system: the OS flag bytes and name from
// the version record, and the XP colour scheme from the visual-styles theme's names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::toolkit {

struct OsFacts {
  uint8_t flags1 = 0;  // bit 0 Win32s, 1 the 95 family, 2 95 itself, 3 98, 4 98 or later, 5 NT family,
                       // 6 NT 4, 7 Windows 2000
  uint8_t flags2 = 0;  // bit 0 XP, 1 NT 4 or later, 2 Windows 2000 or later, 3 later than 2000,
                       // 4 task-band colours valid (set by the theme reader, not here)
  std::wstring name;
};

OsFacts DecodeOsVersion(uint32_t platformId, uint32_t major, uint32_t minor);

// "%s v.%lu.%lu (build %lu) %s".
std::wstring FormatOsText(const std::wstring& name, uint32_t major, uint32_t minor, uint32_t build,
                          std::wstring_view servicePack);

// 1 "normalcolor", 2 "homestead", 3 "metallic" of a "luna.msstyles" theme (letter case
// ignored); 0 otherwise.
int XpColorScheme(std::wstring_view themeFile, std::wstring_view colorName);

}  // namespace kv::toolkit

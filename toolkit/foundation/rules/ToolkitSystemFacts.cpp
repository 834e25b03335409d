/*
 * Turns raw system values into the facts the toolkit decides by: version numbers into flag bytes
 * and a name, and theme names into a small scheme number. The functions keep no state and work
 * only on their arguments.
 */
#include "toolkit/foundation/rules/ToolkitSystemFacts.h"

#include <cwchar>

namespace kv::toolkit {

namespace {

// Changes A to Z only, so the result does not depend on the locale.
std::wstring lowerAscii(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out)
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
  return out;
}

}  // namespace

// An unknown platform id gives no flags and an empty name. Platform 2 with 5.1 gives flags1 0x20,
// flags2 0x0F and "Windows XP".
OsFacts DecodeOsVersion(uint32_t platformId, uint32_t major, uint32_t minor) {
  OsFacts f;
  switch (platformId) {
    case 0:
      f.flags1 |= 0x01;
      f.name = L"Win32s";
      break;
    case 1: {
      f.flags1 |= 0x02;
      if (major == 4 && minor == 0) f.flags1 |= 0x04;
      // Also set for 98 itself: 4.10 ends with flags1 0x1A, that is 0x02, 0x10 and 0x08.
      if (major > 4 || (major == 4 && minor > 0)) f.flags1 |= 0x10;
      f.name = L"Windows ";
      if (!(f.flags1 & 0x10)) {
        f.name += L"95";
      } else if (major == 4 && minor > 0) {
        f.flags1 |= 0x08;
        f.name += L"98";
      } else {
        f.name += L"98 or later";
      }
      break;
    }
    case 2:
      f.flags1 |= 0x20;
      if (major == 5 && minor == 0) {
        f.flags1 |= 0x80;
        f.name = L"Windows 2000";
      } else if (major == 5 && minor == 1) {
        f.flags2 |= 0x01;
        f.name = L"Windows XP";
      } else if (major == 5) {
        // other 5.x versions go unnamed
      } else if (major == 4) {
        f.flags1 |= 0x40;
        f.name = L"Windows NT";
      } else {
        f.name = L"Windows NT";
      }
      // These bits add up with the version, independently of the name chosen above.
      if (major >= 4) f.flags2 |= 0x02;
      if (major >= 5) f.flags2 |= 0x04;
      if (major >= 5 && !(major == 5 && minor == 0)) f.flags2 |= 0x08;
      break;
    default:
      break;
  }
  return f;
}

std::wstring FormatOsText(const std::wstring& name, uint32_t major, uint32_t minor, uint32_t build,
                          std::wstring_view servicePack) {
  // Three 10-digit numbers and the fixed text take 44 characters, so 96 suffice; the service pack
  // is appended outside the buffer and may have any length.
  wchar_t numbers[96];
  std::swprintf(numbers, sizeof numbers / sizeof numbers[0], L" v.%lu.%lu (build %lu) ", (unsigned long)major,
                (unsigned long)minor, (unsigned long)build);
  return name + numbers + std::wstring(servicePack);
}

int XpColorScheme(std::wstring_view themeFile, std::wstring_view colorName) {
  // A search, not a comparison, so a full path to the theme file matches too.
  if (lowerAscii(themeFile).find(L"luna.msstyles") == std::wstring::npos) return 0;
  const std::wstring color = lowerAscii(colorName);
  if (color == L"normalcolor") return 1;
  if (color == L"homestead") return 2;
  if (color == L"metallic") return 3;
  return 0;
}

}  // namespace kv::toolkit

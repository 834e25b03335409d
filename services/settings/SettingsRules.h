// The platform-free rules of the settings stores: registry access masks, registry path
// walking, property-map keys and the integer reading shared by the property map and
// the INI file. The Windows classes call these; the native tests check them directly.
#pragma once

#include <string>
#include <string_view>

namespace kv::settings {

// Flag bits of a registry key wrapper.
constexpr unsigned kRegistryRead = 1;
constexpr unsigned kRegistryWrite = 2;

// The access mask for the flags: read KEY_READ (0x20019), write 0x20026, both the union.
unsigned registryAccessMask(unsigned flags);

// The path one level up from `current`, never above `base`. Returns false (and leaves
// `out` alone) when there is nothing to climb: current equals base, current has no
// backslash, or cutting it would leave a path that is not below base.
bool registryParentPath(std::wstring_view current, std::wstring_view base, std::wstring& out);

// A property-map key: letters A to Z become a to z, everything else is kept.
std::wstring propertyKey(std::wstring_view key);

// A text read as a base-10 integer the way the C library reads it: leading blanks and a
// sign are allowed, reading stops at the first non-digit, a text that does not start
// with a number gives 0, values beyond the 32-bit range give the nearest 32-bit limit.
int readDecimalInt(std::wstring_view text);

}  // namespace kv::settings

/*
 * Pure functions over flags and text, with no shared state and no Windows calls. Two serve
 * registry keys, giving the access mask and the parent path; the other two lower-case a lookup key
 * and read an integer from text.
 */
#include "services/settings/SettingsRules.h"

#include <climits>
#include <cstdint>

namespace kv::settings {

unsigned registryAccessMask(unsigned flags)
{
    // Flags with neither bit set give 0; both bits give 0x2003F.
    unsigned mask = 0;
    if (flags & kRegistryRead)
        mask |= 0x20019u;
    if (flags & kRegistryWrite)
        mask |= 0x20026u;
    return mask;
}

bool registryParentPath(std::wstring_view current, std::wstring_view base, std::wstring& out)
{
    if (current == base)
        return false;
    const size_t cut = current.rfind(L'\\');
    if (cut == std::wstring_view::npos)
        return false;
    std::wstring_view parent = current.substr(0, cut);
    // Climbing must stay at or below the base path: the parent is the base itself or
    // lies inside it.
    if (parent.size() < base.size() || parent.substr(0, base.size()) != base)
        return false;
    // A matching prefix is not enough: with base A\B, the parent A\BC starts with the base but is
    // a sibling, so it is refused.
    if (parent.size() > base.size() && parent[base.size()] != L'\\')
        return false;
    out.assign(parent);
    return true;
}

std::wstring propertyKey(std::wstring_view key)
{
    std::wstring lowered(key);
    // Only ASCII letters change, so the result does not depend on the locale.
    for (wchar_t& c : lowered)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return lowered;
}

static bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

int readDecimalInt(std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    int64_t value = 0;
    // The negative limit is one larger, so -2147483648 is reached exactly. Capping after each
    // digit keeps the 64-bit product from overflowing on long input.
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > limit)
            value = limit;  // saturated; keep consuming digits
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace kv::settings

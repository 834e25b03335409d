/*
 * Checks the pure rules behind the settings classes, with no registry or file involved: access
 * masks, parent paths, key folding and integer parsing.
 */
#include "services/settings/SettingsRules.h"

#include <gtest/gtest.h>

using namespace kv::settings;

TEST(SettingsRules, AccessMaskPerFlags)
{
    EXPECT_EQ(registryAccessMask(0), 0u);
    EXPECT_EQ(registryAccessMask(1), 0x20019u);
    EXPECT_EQ(registryAccessMask(2), 0x20026u);
    // Flags combine bit by bit: 0x20019 | 0x20026 = 0x2003F.
    EXPECT_EQ(registryAccessMask(3), 0x2003Fu);
}

TEST(SettingsRules, ParentPathClimbsNoHigherThanTheBase)
{
    std::wstring out = L"untouched";
    EXPECT_TRUE(registryParentPath(L"Software\\K\\A\\B", L"Software\\K", out));
    EXPECT_EQ(out, L"Software\\K\\A");
    EXPECT_TRUE(registryParentPath(L"Software\\K\\A", L"Software\\K", out));
    EXPECT_EQ(out, L"Software\\K");
    // Refilled because the calls above overwrote it; the refusals that follow must leave the
    // output as it was.
    out = L"untouched";
    EXPECT_FALSE(registryParentPath(L"Software\\K", L"Software\\K", out));
    EXPECT_FALSE(registryParentPath(L"NoBackslash", L"", out));
    // A path beside the base (same prefix, other name) is not below it.
    EXPECT_FALSE(registryParentPath(L"Software\\KX\\A", L"Software\\K", out));
    EXPECT_EQ(out, L"untouched");
}

TEST(SettingsRules, PropertyKeysFoldOnlyAsciiCapitals)
{
    EXPECT_EQ(propertyKey(L"ZADIRIDIZ_ORODAR"), L"zadiridiz_orodar");
    EXPECT_EQ(propertyKey(L"Tavro_Player_BGM_Play"), L"tavro_player_bgm_play");
    EXPECT_EQ(propertyKey(L"\u00C4x1-"), L"\u00C4x1-");  // non-ASCII capital stays
}

TEST(SettingsRules, DecimalIntegersReadLikeTheCLibrary)
{
    struct Case
    {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"", 0},
        {L"abc", 0},
        {L"-7", -7},
        {L"  +42x", 42},
        {L"\t-0", 0},
        {L"12 34", 12},
        {L"- 5", 0},
        {L"2147483647", 2147483647},
        {L"2147483648", 2147483647},
        {L"-2147483648", -2147483647 - 1},
        {L"-99999999999999999999", -2147483647 - 1},
        {L"99999999999999999999", 2147483647},
    };
    // Parsing skips leading blanks, takes one sign and stops at the first non-digit, so "  +42x"
    // gives 42 and "- 5" gives 0. Values beyond the int range stop at its ends instead of
    // wrapping: 2147483648 reads as 2147483647.
    for (const Case& c : cases)
        EXPECT_EQ(readDecimalInt(c.text), c.value) << "text \"" << std::wstring(c.text).size() << "\" chars";
}

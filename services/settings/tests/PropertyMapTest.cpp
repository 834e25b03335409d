/*
 * Exercises the in-memory property map through its typed setters and getters. A value set as a
 * flag or integer can be read back as text, so one entry answers GetString, GetInt and GetBool
 * alike. Keys match without regard to ASCII case, and an absent key gives an empty, zero or false
 * answer.
 */
#include "services/settings/CPropertyMap.h"

#include <gtest/gtest.h>

TEST(PropertyMap, KeysIgnoreTheCaseOfAsciiLetters)
{
    CPropertyMap map;
    map.SetBool(L"ZADIRIDIZ_ORODAR", true);
    EXPECT_EQ(map.GetString(L"zadiridiz_orodar"), L"YES");
    map.SetInt(L"Tavro_Player_Autoplay_Idx", 5);
    EXPECT_EQ(map.GetInt(L"TAVRO_PLAYER_AUTOPLAY_IDX"), 5);
    // The entry was set as the integer 5, not as "YES", and still reads as true.
    EXPECT_TRUE(map.GetBool(L"tavro_player_autoplay_idx"));
}

TEST(PropertyMap, AbsentKeysAndIntegers)
{
    CPropertyMap map;
    EXPECT_EQ(map.GetInt(L"EnableAnnotation"), 0);
    EXPECT_EQ(map.GetString(L"EnableAnnotation"), L"");
    EXPECT_FALSE(map.GetBool(L"EnableAnnotation"));
    CString text = L"kept";
    EXPECT_FALSE(map.Lookup(L"EnableAnnotation", text));
    // A failed Lookup leaves the caller's string alone, so a default can be placed there
    // beforehand.
    EXPECT_EQ(text, L"kept");

    map.SetInt(L"tavro_player_autoplay_subtitle", -1);
    EXPECT_EQ(map.GetString(L"tavro_player_autoplay_subtitle"), L"-1");
    EXPECT_EQ(map.GetInt(L"tavro_player_autoplay_subtitle"), -1);
    EXPECT_TRUE(map.Lookup(L"TAVRO_player_autoplay_subtitle", text));
    EXPECT_EQ(text, L"-1");
    // A text that does not start with a number reads as 0.
    map.SetBool(L"Layers", true);
    EXPECT_EQ(map.GetInt(L"layers"), 0);
}

TEST(PropertyMap, AFalseFlagReadsFalse)
{
    CPropertyMap map;
    map.SetBool(L"CONTENT_READER", true);
    ASSERT_TRUE(map.GetBool(L"content_reader"));
    map.SetBool(L"CONTENT_READER", false);
    EXPECT_FALSE(map.GetBool(L"content_reader"));
    // Only "not YES" is required here; the exact text kept for a false flag is left open.
    EXPECT_NE(map.GetString(L"content_reader"), L"YES");
    map.SetBool(L"never_set", false);
    EXPECT_FALSE(map.GetBool(L"never_set"));
}

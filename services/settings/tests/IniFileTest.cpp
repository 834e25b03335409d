#include "services/settings/CIniFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t dir[MAX_PATH];
        ASSERT_NE(::GetTempPathW(MAX_PATH, dir), 0u);
        m_path.Format(L"%skv_ini_%lu.ini", dir, ::GetCurrentProcessId());
    }
    void TearDown() override { ::DeleteFileW(m_path); }

    void Write(const char* text)
    {
        FILE* f = _wfopen(m_path, L"wb");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    }

    CString m_path;
};

}  // namespace

TEST_F(IniFileTest, IntegersFallBackToTheDefaultOnlyWhenEmpty)
{
    Write("[Preferences]\r\nEmpty=\r\nLetters=abc\r\nNegative=-7\r\nHuge=99999999999\r\nPadded=  12 \r\n");
    CIniFile ini(m_path);
    EXPECT_EQ(ini.GetInt(L"Preferences", L"Missing", 100), 100);
    EXPECT_EQ(ini.GetInt(L"Preferences", L"Empty", 100), 100);
    EXPECT_EQ(ini.GetInt(L"Preferences", L"Letters", 100), 0);
    EXPECT_EQ(ini.GetInt(L"Preferences", L"Negative", 100), -7);
    EXPECT_EQ(ini.GetInt(L"Preferences", L"Huge", 100), 2147483647);
    EXPECT_EQ(ini.GetInt(L"Preferences", L"Padded", 100), 12);
    EXPECT_EQ(ini.GetInt(L"NoSection", L"Negative", 100), 100);
}

TEST_F(IniFileTest, StringsAndAMissingFile)
{
    Write("[Print]\r\nEmpty=\r\nMargins=LT,2,2\r\n");
    CIniFile ini(m_path);
    EXPECT_EQ(ini.GetString(L"Print", L"Missing", L"RT,4,4"), L"RT,4,4");
    EXPECT_EQ(ini.GetString(L"Print", L"Empty", L"RT,4,4"), L"");
    EXPECT_EQ(ini.GetString(L"Print", L"Margins", L"RT,4,4"), L"LT,2,2");

    CIniFile missing(m_path + L".none");
    EXPECT_EQ(missing.GetString(L"Print", L"Margins", L"RT,4,4"), L"RT,4,4");
    EXPECT_EQ(missing.GetInt(L"Print", L"Margins", 3), 3);
    CIniFile null(nullptr);
    EXPECT_EQ(null.GetPath(), L"");
}

TEST_F(IniFileTest, EveryCallReadsTheFileAgainAndLongValuesAreCut)
{
    Write("[S]\r\nK=1\r\n");
    CIniFile ini(m_path);
    EXPECT_EQ(ini.GetInt(L"S", L"K", 0), 1);
    std::string text = "[S]\r\nK=2\r\nLong=" + std::string(5000, 'x') + "\r\n";
    Write(text.c_str());
    EXPECT_EQ(ini.GetInt(L"S", L"K", 0), 2);
    EXPECT_EQ(ini.GetString(L"S", L"Long", L"").GetLength(), 4095);
}

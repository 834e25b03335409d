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

TEST_F(IniFileTest, ASectionAnswersAsTheFileWhateverKeysItHolds)
{
    // Each file is read through CIniSection and CIniFile: the answers agree for keys present,
    // absent, in other case, padded, repeated and empty.
    const std::string longNames = [] {
        std::string text = "[Many]\r\n";
        for (int i = 0; i < 3000; ++i)
            text += "SomeRatherLongKeyName" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
        return text + "Wanted=7\r\n";
    }();
    const struct
    {
        const char* file;
        const wchar_t* section;
    } kFiles[] = {
        {"[Preferences]\r\nPageMargin=12\r\n  scrollsize = 40 \r\nEmpty=\r\nPageMargin=99\r\nText=abc\r\n",
         L"Preferences"},
        // the section twice, a comment, a name without a value, blanks around the section name
        {"[Preferences]\r\nText=1\r\n;Empty=4\r\nScrollSize\r\n[Other]\r\nWanted=3\r\n[ preferences ]\r\n"
         "PageMargin=5\r\nEmpty=6\r\n",
         L"Preferences"},
        {"[Other]\r\nPageMargin=1\r\n", L"Preferences"},  // no such section
        {"[Preferences]\r\n", L"Preferences"},            // an empty one
        {longNames.c_str(), L"Many"},                     // names beyond the list's buffer
    };
    const wchar_t* const kKeys[] = {
        L"PageMargin", L"PAGEMARGIN", L"ScrollSize", L"Empty",
        L"Text",       L"Missing",    L"Wanted",     L"SomeRatherLongKeyName2999"};
    for (const auto& c : kFiles) {
        Write(c.file);
        const CIniFile ini(m_path);
        const CIniSection section(ini, c.section);
        for (const wchar_t* key : kKeys) {
            SCOPED_TRACE(testing::Message() << c.file << " / " << CStringA(key).GetString());
            EXPECT_EQ(section.GetInt(key, -5), ini.GetInt(c.section, key, -5));
            EXPECT_EQ(section.GetString(key, L"def"), ini.GetString(c.section, key, L"def"));
        }
    }
    Write(longNames.c_str());
    EXPECT_EQ(CIniSection(CIniFile(m_path), L"Many").GetInt(L"Wanted", 0), 7);
}

TEST_F(IniFileTest, ASectionReadsOnlyTheKeysItHolds)
{
    // Listed once: a key written after the listing is not looked for, one that was there is read
    // again.
    Write("[S]\r\nK=1\r\n");
    const CIniFile ini(m_path);
    const CIniSection section(ini, L"S");
    Write("[S]\r\nK=2\r\nNew=3\r\n");
    EXPECT_EQ(section.GetInt(L"k", 0), 2);
    EXPECT_EQ(section.GetInt(L"New", 0), 0);
    EXPECT_EQ(ini.GetInt(L"S", L"New", 0), 3);
}

TEST_F(IniFileTest, ASectionWithNamesBeyondAsciiReadsEveryKey)
{
    // U+212A (Kelvin sign) may be a capital K to the system's name comparison: whatever it
    // answers for "Key", the section answers the same, and the name itself is found.
    const std::wstring kelvinKey = std::wstring(1, wchar_t(0x212A)) + L"ey";
    const std::wstring text = L"\xFEFF[S]\r\n" + kelvinKey + L"=5\r\n";
    FILE* f = _wfopen(m_path, L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), sizeof(wchar_t), text.size(), f);
    fclose(f);
    const CIniFile ini(m_path);
    const CIniSection section(ini, L"S");
    EXPECT_EQ(section.GetInt(L"Key", 0), ini.GetInt(L"S", L"Key", 0));
    EXPECT_EQ(section.GetInt(kelvinKey.c_str(), 0), 5);
}

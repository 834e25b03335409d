/*
 * Runs the load, ini override and save functions end to end on the global preference record, with
 * a real registry key and a real ini file. The fixture points the global key path at a per-process
 * test key and resets the record, since both are shared by all calls. Registry input is planted
 * with reg add, and saved values are read back with reg query and reduced to a plain "type data"
 * text for comparison.
 */
#include "services/settings/ViewerPreferences.h"

#include "services/settings/CIniFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The values are written and read back with the system's own reg tool, not with the
// code under test.
class ViewerPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to happen before any load or save: those functions take their key from this global,
        // and the test key keeps them away from the user's own settings.
        g_strViewerSettingsKey.Format(L"Software\\KaviroTests\\Viewer%lu", ::GetCurrentProcessId());
        ::RegDeleteTreeW(HKEY_CURRENT_USER, g_strViewerSettingsKey);
        // The record is global and keeps its values between tests, so each test starts again from
        // the defaults.
        g_viewerPreferences = kv::settings::ViewerPreferenceRecord();
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, g_strViewerSettingsKey); }

    // Name and type go in unquoted and must not contain blanks; only the data is quoted. The /f
    // switch overwrites an existing value without a prompt, which would otherwise leave the test
    // waiting. A failed assertion leaves only this helper, and the test body carries on.
    void RegAdd(LPCWSTR name, LPCWSTR type, LPCWSTR data)
    {
        CString command;
        command.Format(L"reg add \"HKCU\\%s\" /v %s /t %s /d \"%s\" /f >NUL 2>&1",
                       static_cast<LPCWSTR>(g_strViewerSettingsKey), name, type, data);
        ASSERT_EQ(_wsystem(command), 0) << "reg add " << CStringA(name).GetString();
    }

    // The value's type and data as reg query prints them, or "" when it is missing. A reg process
    // started under a heavily loaded Wine now and then hands back no output at all: a value is
    // taken as missing only when three queries agree.
    std::string RegQuery(LPCWSTR name)
    {
        std::string value;
        // Stops at the first answer that is not empty, so only a value that looks missing costs
        // three processes.
        for (int attempt = 0; attempt < 3 && value.empty(); ++attempt)
            value = RegQueryOnce(name);
        return value;
    }

    std::string RegQueryOnce(LPCWSTR name)
    {
        CString command;
        command.Format(L"reg query \"HKCU\\%s\" /v %s 2>NUL", static_cast<LPCWSTR>(g_strViewerSettingsKey),
                       name);
        FILE* pipe = _wpopen(command, L"r");
        if (!pipe)
            return "";
        std::string out;
        char line[512];
        // The blank added after the name in the search below keeps a longer name that begins with
        // the same letters from matching.
        const std::string wanted = CStringA(name).GetString();
        while (fgets(line, sizeof line, pipe)) {
            std::string text(line);
            const size_t at = text.find(wanted + " ");
            if (at == std::string::npos)
                continue;
            text = text.substr(at + wanted.size());
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            const size_t start = text.find_first_not_of(" \t");
            out = start == std::string::npos ? "" : text.substr(start);
            // Tabs become blanks and runs of blanks shrink to one, so the column spacing of the
            // tool's output does not matter: "REG_DWORD    0x60" ends as "REG_DWORD 0x60".
            for (size_t i; (i = out.find_first_of("\t")) != std::string::npos;)
                out[i] = ' ';
            while (out.find("  ") != std::string::npos)
                out.erase(out.find("  "), 1);
        }
        _pclose(pipe);
        return out;
    }
};

}  // namespace

TEST_F(ViewerPreferencesTest, RegistryValuesLoadWithTheirClampsAndDefaults)
{
    RegAdd(L"SlideShowInterval", L"REG_DWORD", L"500");
    RegAdd(L"PageMargin", L"REG_DWORD", L"150");
    RegAdd(L"BKColorR", L"REG_DWORD", L"255");
    RegAdd(L"BKColorG", L"REG_DWORD", L"300");
    RegAdd(L"BKColorB", L"REG_DWORD", L"0");
    RegAdd(L"DefaultViewMode", L"REG_DWORD", L"0");
    RegAdd(L"ReadingOrder", L"REG_DWORD", L"1");
    RegAdd(L"DeviceResolution", L"REG_DWORD", L"20");
    RegAdd(L"TileWidth", L"REG_DWORD", L"2000");
    RegAdd(L"MaxPageImageSizeMB", L"REG_DWORD", L"0");
    RegAdd(L"ScrollSize", L"REG_SZ", L"33");  // wrong type: ignored
    RegAdd(L"BoldSmallGlyph", L"REG_DWORD", L"1");
    RegAdd(L"BoldGlyph_1", L"REG_SZ", L"9,150");
    RegAdd(L"BoldGlyph_3", L"REG_SZ", L"12");

    LoadViewerPreferences();
    const auto& p = g_viewerPreferences;
    EXPECT_EQ(p.SlideShowInterval, 1000);
    EXPECT_EQ(p.PageMargin, 100);
    // Green 300 is out of range and becomes 40; red and blue keep their stored values.
    EXPECT_EQ(p.BKColor, static_cast<uint32_t>(RGB(255, 40, 0)));
    EXPECT_EQ(p.DefaultViewMode, 5);
    EXPECT_EQ(p.ReadingOrder, 1);
    EXPECT_EQ(p.DeviceResolution, 36.0f);
    EXPECT_EQ(p.TileWidth, 600);
    EXPECT_EQ(p.MaxPageImageSizeMB, 5);
    // The default, because the value was stored as a string.
    EXPECT_EQ(p.ScrollSize, 20);
    EXPECT_EQ(p.BoldGlyphTable[0].sizeLimit, 9);
    EXPECT_EQ(p.BoldGlyphTable[0].gainPercent, 150);
    // The valid BoldGlyph_1 keeps the default entries out, and "12" in BoldGlyph_3 has no second
    // number, so indexes 1 and 2 are both empty.
    EXPECT_EQ(p.BoldGlyphTable[1].sizeLimit, 0);
    EXPECT_EQ(p.BoldGlyphTable[2].sizeLimit, 0);
    // Size of the wide OSVERSIONINFO structure: five DWORDs and 128 wide characters, 20 + 256 =
    // 276 bytes. The load must have filled the global for this to hold.
    EXPECT_EQ(g_osVersionInfo.dwOSVersionInfoSize, 276u);
    EXPECT_GE(g_osVersionInfo.dwMajorVersion, 5u);
    EXPECT_EQ(p.FullScreenScroller, 1);

    // Switches to the screen's own resolution, so the stored 20 no longer counts. The expected
    // number is worked out from the current screen and held between 36 and 360, which lets the
    // test pass on any display.
    RegAdd(L"DeviceResolutionType", L"REG_DWORD", L"0");
    LoadViewerPreferences();
    HDC dc = ::GetDC(nullptr);
    const float screen = static_cast<float>(::GetDeviceCaps(dc, LOGPIXELSX));
    ::ReleaseDC(nullptr, dc);
    EXPECT_EQ(g_viewerPreferences.DeviceResolution, screen < 36 ? 36.0f : screen > 360 ? 360.0f : screen);
}

TEST_F(ViewerPreferencesTest, SkinIniOverridesApplyOnlyInRange)
{
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    CString path;
    path.Format(L"%skv_skin_%lu.ini", dir, ::GetCurrentProcessId());
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    fputs("[Preferences]\r\nSlideShowInterval=40000\r\nPageMargin=150\r\nBKColorR=255\r\nBKColorG=300\r\n"
          "BKColorB=0\r\nScrollDelay=250\r\nDrawVolumeEffect=0\r\nDefaultViewMode=2\r\n",
          f);
    fclose(f);
    // Entries out of range are skipped, not clamped: 40000 leaves the interval at 5000 and 150
    // leaves the margin at 4. Green 300 discards all three colour channels, so the background
    // stays at 40, 40, 40.
    ApplyIniPreferences(path);
    const auto& p = g_viewerPreferences;
    EXPECT_EQ(p.SlideShowInterval, 5000);
    EXPECT_EQ(p.PageMargin, 4);
    EXPECT_EQ(p.BKColor, static_cast<uint32_t>(RGB(40, 40, 40)));
    EXPECT_EQ(p.ScrollDelay, 250);
    EXPECT_EQ(p.DrawVolumeEffect, 0);
    EXPECT_EQ(p.DefaultViewMode, 2);
    ::DeleteFileW(path);

    ApplyIniPreferences(path);  // gone: nothing changes
    EXPECT_EQ(g_viewerPreferences.ScrollDelay, 250);
    // A null path has nothing to check afterwards; the test only needs the call to return.
    ApplyIniPreferences(static_cast<LPCWSTR>(nullptr));
}

TEST_F(ViewerPreferencesTest, SaveWritesExactlyTheListedValues)
{
    g_viewerPreferences.DeviceResolution = 96.7f;
    g_viewerPreferences.StartAtLeft = 1;
    g_viewerPreferences.BKColor = RGB(1, 2, 3);
    SaveViewerPreferences();
    // Saving also cuts the record in memory to the whole number that goes into the registry; 96 is
    // the 0x60 below.
    EXPECT_EQ(g_viewerPreferences.DeviceResolution, 96.0f);
    EXPECT_EQ(RegQuery(L"DeviceResolution"), "REG_DWORD 0x60");
    EXPECT_EQ(RegQuery(L"DefaultStartAtLeft"), "REG_DWORD 0x1");
    EXPECT_EQ(RegQuery(L"BKColorB"), "REG_DWORD 0x3");
    // A signed -1 stored as a DWORD.
    EXPECT_EQ(RegQuery(L"LastViewFit"), "REG_DWORD 0xffffffff");
    // These names must not appear after a save, even though the load reads some of them.
    for (LPCWSTR absent : {L"StartAtLeft", L"ReadingOrder", L"ScrollSize", L"TileWidth", L"CenterShadowSize"})
        EXPECT_EQ(RegQuery(absent), "") << CStringA(absent).GetString();

    // Exactly 22 values.
    HKEY h = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, g_strViewerSettingsKey, 0, KEY_READ, &h), ERROR_SUCCESS);
    DWORD count = 0;
    ::RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                       nullptr, nullptr);
    ::RegCloseKey(h);
    // The checks by name cannot notice an unexpected extra value; the total does.
    EXPECT_EQ(count, 22u);

    // The load keeps reading "StartAtLeft".
    LoadViewerPreferences();
    // The load finds no "StartAtLeft" and leaves the field alone, so the 1 is still the one set in
    // memory. After the reset below the same load gives the default 2.
    EXPECT_EQ(g_viewerPreferences.StartAtLeft, 1);
    g_viewerPreferences = kv::settings::ViewerPreferenceRecord();
    LoadViewerPreferences();
    EXPECT_EQ(g_viewerPreferences.StartAtLeft, 2);
    // The colour does come back after the reset, put together again from its three saved channels.
    EXPECT_EQ(g_viewerPreferences.BKColor, static_cast<uint32_t>(RGB(1, 2, 3)));
}

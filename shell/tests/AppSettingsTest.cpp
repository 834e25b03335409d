// The settings key round trip through Wine's reg.exe: values put there before are read with the
// defaults and clamps, and what the application writes is what reg.exe reads back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/AppGlobals.h"
#include "shell/AppSettings.h"
#include "tests/support/AppTestSupport.h"

namespace {

// Points gSettingsKey at a scratch key for the length of one test, so that the user's real
// settings are neither read nor changed. The process ID in the key's name keeps parallel runs
// apart, and the key is deleted before as well as after a test, in case an earlier run stopped
// half-way.
class AppSettings : public ::testing::Test {
protected:
  void SetUp() override {
    saved = gSettingsKey;
    gSettingsKey.Format(L"Software\\KaviroTests\\AppSettings%lu", GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, gSettingsKey);
    // reg.exe needs the root in the key's name, while gSettingsKey is relative to
    // HKEY_CURRENT_USER.
    key = std::wstring(L"HKCU\\") + gSettingsKey.GetString();
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, gSettingsKey);
    gSettingsKey = saved;
  }
  // A failed ASSERT_EQ returns only from this helper; the test that called it runs on.
  void add(const wchar_t* name, const wchar_t* type, const std::wstring& data) {
    int code = 0;
    apptest::reg(L"add \"" + key + L"\" /v " + name + L" /t " + type + L" /d \"" + data + L"\" /f", &code);
    ASSERT_EQ(code, 0) << "reg add failed";
  }
  std::string query(const wchar_t* name) { return apptest::reg(L"query \"" + key + L"\" /v " + name); }

  CString saved;
  std::wstring key;
};

}  // namespace

// The globals are seeded before loading, so an unchanged seed shows that a stored value was not
// taken. ScrollSize 0 turns the seed 20 into 10, while SlideShowInterval -1 leaves 5000.
TEST_F(AppSettings, LoadGivesClampsAndKeepsDefaults) {
  add(L"ScrollSize", L"REG_DWORD", L"0");
  add(L"ScrollDelay", L"REG_DWORD", L"0");
  add(L"SlideShowInterval", L"REG_DWORD", L"4294967295");  // -1
  add(L"BKColorG", L"REG_DWORD", L"7");
  add(L"BKColorB", L"REG_DWORD", L"300");  // out of range: the component stays
  add(L"ShowSplash", L"REG_SZ", L"0");     // a text where a number belongs
  add(L"ApplySkin", L"REG_DWORD", L"5");
  add(L"InitialFitDouble", L"REG_DWORD", L"3");
  gScrollSize = 20;
  gScrollDelay = 100;
  gSlideShowInterval = 5000;
  gShowSplash = 1;
  gApplySkin = 0;
  gInitialFitSingle = 0;
  gInitialFitDouble = 0;
  gFullScreenToolBar = 1;
  // BKColorR is not stored and 300 does not fit a byte, so only green changes: RGB(40, 40, 40)
  // becomes RGB(40, 7, 40).
  gBackgroundColor = RGB(40, 40, 40);
  LoadAppSettings();
  EXPECT_EQ(gScrollSize, 10);
  EXPECT_EQ(gScrollDelay, 100);
  EXPECT_EQ(gSlideShowInterval, 5000);
  EXPECT_EQ(gBackgroundColor, static_cast<uint32_t>(RGB(40, 7, 40)));
  EXPECT_EQ(gShowSplash, 1);
  EXPECT_EQ(gApplySkin, 1);  // booleans are stored as not 0
  EXPECT_EQ(gInitialFitDouble, 3);
  EXPECT_EQ(gInitialFitSingle, 0);
  EXPECT_EQ(gFullScreenToolBar, 1);
  EXPECT_GE(gOsVersion.dwMajorVersion, 5u);

  // The return value tells only that the value exists. With a REG_SZ the number is left alone, so
  // a caller must set its default before the call.
  DWORD value = 77;
  EXPECT_TRUE(ReadRegistryDWord(L"ShowSplash", value));  // present, of another type
  EXPECT_EQ(value, 77u);
  EXPECT_FALSE(ReadRegistryDWord(L"Missing", value));
}

// A colour is stored as three numbers with R, G and B added to the name: 200, 0 and 17 read back
// as 0xc8, 0x0 and 0x11.
TEST_F(AppSettings, WritesReadBackThroughRegExe) {
  WriteColorSetting(L"BKColor", RGB(200, 0, 17));
  WriteRegistryDWord(L"DefaultViewMode", 3);
  WriteLanguageSetting(L"jpn");
  EXPECT_NE(query(L"BKColorR").find("REG_DWORD    0xc8"), std::string::npos) << query(L"BKColorR");
  EXPECT_NE(query(L"BKColorG").find("REG_DWORD    0x0"), std::string::npos);
  EXPECT_NE(query(L"BKColorB").find("REG_DWORD    0x11"), std::string::npos);
  EXPECT_NE(query(L"DefaultViewMode").find("REG_DWORD    0x3"), std::string::npos);
  EXPECT_NE(query(L"Lang").find("REG_SZ    jpn"), std::string::npos) << query(L"Lang");
}

TEST_F(AppSettings, LanguageTextIsCutToItsBuffer) {
  add(L"Lang", L"REG_SZ", L"abcdefghijkl");
  wchar_t lang[10];
  // The filler makes a missing terminator visible: of the twelve stored letters nine fit, and the
  // tenth place must hold the zero.
  wmemset(lang, L'#', 10);
  ASSERT_TRUE(ReadRegistryString(L"Lang", lang, 10));
  EXPECT_EQ(std::wstring(lang), L"abcdefghi");
  EXPECT_FALSE(ReadRegistryString(L"Skin", lang, 10));
  // A text where a number belongs gives the caller's default, 42. The default of GetRegistryBool
  // comes back as it is, -1 and not 1.
  EXPECT_EQ(GetRegistryInt(L"Lang", 42), 42);
  EXPECT_EQ(GetRegistryBool(L"Missing", -1), -1);
}

// A plain TEST, because the fixture would replace the key that is checked here.
TEST(AppSettingsDefaults, KeyBeforeStartUp) {
  EXPECT_STREQ(gSettingsKey.GetString(), L"SOFTWARE\\BRENNIX\\TavroReader3.0\\Settings");
}

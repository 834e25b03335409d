/*
 * Checks the rules behind the engine's set-up by passing literal values to functions of kv::app
 * and comparing what they return, so no engine, registry or window is needed. The first tests
 * cover the configuration text, its file name and the wording of engine reports. The later ones
 * cover the decoding of byte strings to UTF-16, the profile name made from a version, and the
 * choice of language. Tables hold the cases where many inputs go through one function, and a new
 * rule there needs just another row.
 */
#include "shell/EngineSetupRules.h"

#include <gtest/gtest.h>

using namespace kv::app;

// "/Resource/CMap" is added to the base folder, so a base that itself ends in Resource shows the
// name twice. The CMap paths get forward slashes throughout; the font path keeps the base's
// backslashes and only its last separator is "/".
TEST(EngineSetupRules, ConfigurationTextForABaseFolder) {
  EXPECT_EQ(engineConfigurationText("C:\\Users\\u\\AppData\\Roaming\\P\\Resource"),
            "toUnicodeDir\t\"C:/Users/u/AppData/Roaming/P/Resource/Resource/CMap\"\n"
            "cMapDir\tAdobe-Korea1\t\"C:/Users/u/AppData/Roaming/P/Resource/Resource/CMap\"\n"
            "cMapDir\tAdobe-Japan1\t\"C:/Users/u/AppData/Roaming/P/Resource/Resource/CMap\"\n"
            "cMapDir\tBrennix-HWP2002\t\"C:/Users/u/AppData/Roaming/P/Resource/Resource/CMap\"\n"
            "cMapDir\tAdobe-CNS1\t\"C:/Users/u/AppData/Roaming/P/Resource/Resource/CMap\"\n"
            "cMapDir\tAdobe-GB1\t\"C:/Users/u/AppData/Roaming/P/Resource/Resource/CMap\"\n"
            "minLineWidth\t0.5\n"
            "displayCIDFontTT\tAdobe-Korea1\t\"C:\\Users\\u\\AppData\\Roaming\\P\\Resource/"
            "KOPUBDOTUMMEDIUM.TTF\"\n");
  // UTF-8 folder names pass through byte for byte.
  const std::string hangul = "C:\\\xED\x95\x9C";  // U+D55C
  // No byte of a multi-byte UTF-8 character equals a backslash, so the change of slashes leaves
  // the Hangul bytes whole.
  EXPECT_NE(engineConfigurationText(hangul).find("\"C:/\xED\x95\x9C/Resource/CMap\""), std::string::npos);
}

// The number is written in lower-case hexadecimal with at least four digits: 0x1A2 is padded to
// 01a2, and 0x12345 keeps its five digits.
TEST(EngineSetupRules, ConfigurationFileName) {
  EXPECT_EQ(engineConfigurationFileName(L"C:\\T", 0x1A2), L"C:\\T\\tavro-01a2.cfg");
  EXPECT_EQ(engineConfigurationFileName(L"C:\\T", 0x12345), L"C:\\T\\tavro-12345.cfg");
}

// A position of -1 is left out of the text, while 0 is a real position and is printed. Of the
// categories 0 to 7 only 7 is shown.
TEST(EngineSetupRules, ReportTexts) {
  EXPECT_EQ(engineReportText(1, 1234, "x"), "Syntax Error (1234): x\n");
  EXPECT_EQ(engineReportText(7, -1, "bad"), "Internal Error: bad\n");
  EXPECT_EQ(engineReportText(0, 0, "w"), "Syntax Warning (0): w\n");
  for (int category = 0; category < 7; ++category) EXPECT_FALSE(engineReportIsShown(category));
  EXPECT_TRUE(engineReportIsShown(7));
}

TEST(EngineSetupRules, ByteStrings) {
  // Entries with a zero byte give their length, because a std::string made from a bare literal
  // would end at the first zero. Without a byte-order mark the bytes are PDFDocEncoding, where
  // 0x80 is the bullet U+2022 and the undefined 0xAD gives a zero character. CR LF and a lone CR
  // both become one LF.
  const struct {
    std::string bytes;
    std::wstring expected;
  } cases[] = {
      {std::string("\xFE\xFF\x00\x41", 4), L"A"},
      {std::string("\xFE\xFF\x00\x41\x00", 5), L"A"},  // a trailing odd byte is ignored
      {std::string("\xFF\xFE\x41\x00", 4), L"A"},
      {"\xEF\xBB\xBF\x41", L"A"},
      {"\xEF\xBB\xBF", L""},
      {"\xEF\xBB", L"\xEF\xBB"},  // two bytes: no mark, PDFDocEncoding
      {"\xEF\xBB\xBF\xED\x95\x9C", L"\xD55C"},
      {std::string("\xEF\xBB\xBF\x41\x00\x42", 6), L"A"},  // UTF-8 up to the first zero
      {"A\r\nB", L"A\nB"},
      {"A\rB\tC\n", L"A\nB\tC\n"},
      {"\xAD", std::wstring(1, L'\0')},
      {"\x80", L"\x2022"},
      {"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byteStringToUtf16(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              c.expected);
  }
  // A null pointer gives an empty text even with a length of 4.
  EXPECT_EQ(byteStringToUtf16(nullptr, 4), L"");
  // U+1F600 lies above 0xFFFF and needs two UTF-16 units: 0x1F600 - 0x10000 = 0xF600, whose upper
  // and lower ten bits give D83D and DE00.
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80!"), L"\xD83D\xDE00!");
  // Three replacement characters: C0 can start no character, 80 is a stray continuation byte, and
  // E0 lacks the bytes that should follow it.
  EXPECT_EQ(utf8ToUtf16("\xC0\x80\xE0"), L"\xFFFD\xFFFD\xFFFD");
  EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80x"), L"\xFFFDx");  // an encoded surrogate is no character
}

// Commas become dots and the blanks after them vanish. An empty version still gives a name, with
// two hyphens in a row.
TEST(EngineSetupRules, CommandProfileName) {
  EXPECT_EQ(commandProfileName(L"1,2,3,4"), L"TavroPlayer-1.2.3.4-B-A");
  EXPECT_EQ(commandProfileName(L"1, 0, 7, 0"), L"TavroPlayer-1.0.7.0-B-A");
  EXPECT_EQ(commandProfileName(L""), L"TavroPlayer--B-A");
}

// The override beats the registry, and the language keeps the spelling it was given although it is
// matched ignoring case. The library does not simply follow Korean: KOR from the registry on a
// Korean system gives false, while kor on an English system gives true.
TEST(EngineSetupRules, LanguageChoice) {
  const uint16_t korean = 0x0412, japanese = 0x0411, english = 0x0409, german = 0x0407;
  const struct {
    const char* what;
    const wchar_t *registry, *override;
    uint16_t system;
    const wchar_t* language;
    bool useSystem;
    const wchar_t* locale;
    bool library;
  } cases[] = {
      {"nothing set on a Korean system", L"", L"", korean, L"kor", true, L"", true},
      {"nothing set on a German system", L"", L"", german, L"eng", true, L"", false},
      {"eng on a Korean system", L"eng", L"", korean, L"eng", false, L"en-us", false},
      {"KOR from the registry on a Korean system", L"KOR", L"", korean, L"KOR", true, L"", false},
      {"/lang:kor beats the registry", L"eng", L"kor", english, L"kor", false, L"ko-kr", true},
      {"jpn on an English system", L"jpn", L"", english, L"jpn", false, L"ja-jp", false},
      {"chn", L"chn", L"", korean, L"chn", false, L"zh-cn", false},
      {"something else", L"xyz", L"", korean, L"xyz", false, L"en-us", false},
      {"eng on Japanese", L"Eng", L"", japanese, L"Eng", false, L"en-us", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag goes in as true for every row, so each false in the useSystem column shows that an
    // explicit language replaced it.
    const LanguageChoice choice = chooseLanguage(c.registry, c.override, c.system, true);
    EXPECT_EQ(choice.language, c.language);
    EXPECT_EQ(choice.useSystemLanguage, c.useSystem);
    EXPECT_EQ(choice.localeName, c.locale);
    EXPECT_EQ(choice.loadKoreanLibrary, c.library);
  }
  // With no language set the flag keeps what it was.
  EXPECT_FALSE(chooseLanguage(L"", L"", korean, false).useSystemLanguage);
}

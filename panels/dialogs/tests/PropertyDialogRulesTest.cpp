// The property dialogs' plain rules: the document's figures as texts, the security rows from
// the permissions, the preferences' list mappings and value paths.
#include <gtest/gtest.h>

#include <string>

#include "panels/dialogs/PropertyDialogRules.h"

using namespace kv::panels;

// Page sizes come in points, 72 to the inch: 612 / 72 = 8.50 in, times 25.4 = 215.9 mm.
TEST(PropertyDialogRules, DocumentFigures) {
  EXPECT_EQ(pdfPageSizeText(0, 0, 612, 792), L"215.9 x 279.4 mm (8.50 x 11.00 in)");
  EXPECT_EQ(pdfPageSizeText(10, 20, 10, 20), L"0.0 x 0.0 mm (0.00 x 0.00 in)");
  // The unit is chosen by the length before rounding: 1,048,575 bytes is still below the limit for
  // MB, so it shows as 1024.00 KB. A negative length counts as 0.
  struct Case {
    long long length;
    const wchar_t* shown;
  } cases[] = {
      {0, L"0.00 KB (0 bytes)"},
      {999, L"0.98 KB (999 bytes)"},
      {1536, L"1.50 KB (1,536 bytes)"},
      {1048575, L"1024.00 KB (1,048,575 bytes)"},
      {1048576, L"1.00 MB (1,048,576 bytes)"},
      {123456789, L"117.74 MB (123,456,789 bytes)"},
      {-5, L"0.00 KB (0 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(pdfFileSizeText(c.length), c.shown) << c.length;
  EXPECT_EQ(pdfFileSizeText(2048, L"Bytes"), L"2.00 KB (2,048 Bytes)");
  EXPECT_EQ(pdfVersionText(0), L"0.0");
  EXPECT_EQ(pdfVersionText(1.7), L"1.7");
}

// A default DocSecurity is an unencrypted document with everything allowed, yet rows 4, 5, 7 and 8
// are off for it as well.
TEST(PropertyDialogRules, SecurityFollowsTheHandler) {
  DocSecurity plain;
  EXPECT_EQ(securityMethodStringId(plain), 3042);
  EXPECT_EQ(securityDescriptionStringId(plain), 3011);
  EXPECT_EQ(restrictionRows(plain),
            (std::array<bool, 9>{true, true, true, true, false, false, true, false, false}));

  DocSecurity rc4;
  rc4.encrypted = true;
  // The length is in bytes: 5 gives 40 bits and 16 gives 128, which is also the upper limit.
  rc4.keyLength = 5;
  EXPECT_EQ(securityMethodStringId(rc4), kIdsSecurityRc4);
  EXPECT_EQ(securityKeyBits(rc4), 40);
  EXPECT_EQ(securityDescriptionStringId(rc4), kIdsEncrypted);
  rc4.keyLength = 16;
  EXPECT_EQ(securityKeyBits(rc4), 128);
  rc4.keyLength = 99;  // a handler's odd length still names a real key size
  EXPECT_EQ(securityKeyBits(rc4), 128);

  // Keeps the odd length of 99, yet the bits are 0: each AES method has its own string, so no
  // number has to be filled in.
  DocSecurity aes = rc4;
  aes.algorithm = 1;
  EXPECT_EQ(securityMethodStringId(aes), kIdsSecurityAes128);
  EXPECT_EQ(securityKeyBits(aes), 0);
  aes.algorithm = 2;
  EXPECT_EQ(securityMethodStringId(aes), kIdsSecurityAes256);

  // Each permission turns off its own row and no other.
  bool DocSecurity::*flags[] = {&DocSecurity::print, &DocSecurity::copy, &DocSecurity::annotate,
                                &DocSecurity::assemble, &DocSecurity::modify};
  // The row of each flag, in the order of the pointers above.
  const int rows[] = {0, 1, 2, 3, 6};
  for (int i = 0; i < 5; ++i) {
    // A fresh copy each time, so that flags switched off earlier don't add up.
    DocSecurity restricted = rc4;
    restricted.*flags[i] = false;
    std::array<bool, 9> expected = restrictionRows(plain);
    expected[rows[i]] = false;
    EXPECT_EQ(restrictionRows(restricted), expected) << i;
  }
  // Bit 11 from revision 3 on; the modify bit for revision 2; the owner password overrides.
  EXPECT_TRUE(assemblyAllowed(-4, 3, false));
  // -4 sets all bits but the lowest two. Without 0x400, revision 4 refuses assembly, while
  // revision 2 ignores that bit and looks at 0x8.
  EXPECT_FALSE(assemblyAllowed(-4 & ~0x400, 4, false));
  EXPECT_TRUE(assemblyAllowed(-4 & ~0x400, 2, false));
  EXPECT_FALSE(assemblyAllowed(-4 & ~0x8, 2, false));
  EXPECT_TRUE(assemblyAllowed(0, 6, true));
}

// Empty pieces are dropped when a list is split, so the doubled and the final bar add no entries.
TEST(PropertyDialogRules, PreferenceLists) {
  EXPECT_EQ(splitListText(L"From Document|Show||Don't Show|"),
            (std::vector<std::wstring>{L"From Document", L"Show", L"Don't Show"}));
  // An absent value gives the same entries as 0. The last two rows are the same -1, once signed
  // and once as an unsigned 32-bit value, and must agree.
  struct Case {
    bool present;
    long long value;
    int reading, viewMode, startAtLeft;
  } cases[] = {
      {false, 0, 0, 0, 1}, {true, 0, 0, 0, 1},  {true, 1, 1, 1, 2},
      {true, 2, 2, 2, 0},  {true, 4, 2, 4, 0},  {true, 5, 2, 0, 0},
      {true, 7, 2, 0, 0},  {true, -1, 2, 0, 0}, {true, 0xFFFFFFFFLL, 2, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readingOrderIndex(c.present, c.value), c.reading) << c.value;
    EXPECT_EQ(defaultViewModeIndex(c.present, c.value), c.viewMode) << c.value;
    EXPECT_EQ(startAtLeftIndex(c.present, c.value), c.startAtLeft) << c.value;
  }
  // Undoes startAtLeftIndex: the values 0, 1 and 2 select entries 1, 2 and 0, and these write 0, 1
  // and 2 again.
  EXPECT_EQ(startAtLeftValue(0), 2);
  EXPECT_EQ(startAtLeftValue(1), 0);
  EXPECT_EQ(startAtLeftValue(2), 1);

  // Each piece is a name and a code parted by a semicolon; one without a code stands for the
  // system's language. The Japanese piece is not taken up, so three entries remain and "jpn"
  // selects entry 0.
  const auto languages = languageEntries(L"Same as the OS|English;eng|Korean;kor|Japanese;jpn");
  ASSERT_EQ(languages.size(), 3u);
  EXPECT_EQ(languages[0].first, L"Same as the OS");
  EXPECT_EQ(languages[2].first, L"Korean");
  EXPECT_EQ(languageIndex(languages, L"kor"), 2);
  EXPECT_EQ(languageIndex(languages, L"eng"), 1);
  EXPECT_EQ(languageIndex(languages, L"jpn"), 0);
  EXPECT_EQ(languageIndex(languages, L"KOR"), 0);
  EXPECT_EQ(languageIndex(languages, L""), 0);
  // The bounded read gives at most nine characters: a longer code never matches.
  EXPECT_EQ(languageIndex({{L"OS", L""}, {L"Long", L"abcdefghij"}}, L"abcdefghij"), 0);
  EXPECT_EQ(languageIndex({{L"OS", L""}, {L"Long", L"abcdefghi"}}, L"abcdefghi"), 1);
  EXPECT_EQ(languageCode(languages, 1), L"eng");
  EXPECT_EQ(languageCode(languages, 2), L"kor");
  EXPECT_EQ(languageCode(languages, 0), L"");
  // An index past the end or below 0 gives an empty code, the same as entry 0.
  EXPECT_EQ(languageCode(languages, 3), L"");
  EXPECT_EQ(languageCode(languages, -1), L"");

  // Whole seconds only: 4500 / 1000 gives 4. On the way back a negative number becomes 0, and a
  // huge one stops at 2147483000, the last full second that fits a signed 32-bit value.
  EXPECT_EQ(slideShowSeconds(4500), 4);
  EXPECT_EQ(slideShowMilliseconds(4), 4000);
  EXPECT_EQ(slideShowMilliseconds(-3), 0);
  EXPECT_EQ(slideShowMilliseconds(5000000000LL), 2147483000);
  // The pair is the type and the resolution. With the system's resolution on, the type is 0 and
  // the second argument is used, raised to at least 72; otherwise the type is 1 and the third is
  // used.
  EXPECT_EQ(deviceResolutionValues(true, 96, 300), (std::pair<int, int>{0, 96}));
  EXPECT_EQ(deviceResolutionValues(true, 36, 300), (std::pair<int, int>{0, 72}));
  EXPECT_EQ(deviceResolutionValues(false, 96, 300), (std::pair<int, int>{1, 300}));
  // Valid entries run from 0 to the count less one; -1 means that nothing is selected.
  EXPECT_EQ(listSelection(2, 3), 2);
  EXPECT_EQ(listSelection(3, 3), -1);
  EXPECT_EQ(listSelection(-1, 3), -1);
}

// Unlike splitListText, splitting a path keeps empty parts: two backslashes in a row give an empty
// middle part, and an empty path gives one empty part. When building, an empty second name adds no
// backslash.
TEST(PropertyDialogRules, Paths) {
  EXPECT_EQ(buildPropertyPath(L"Screen Display", L"Background"), L"Screen Display\\Background");
  EXPECT_EQ(buildPropertyPath(L"Slide Show", L""), L"Slide Show");
  EXPECT_EQ(splitPropertyPath(L"Screen Display\\Background"),
            (std::vector<std::wstring>{L"Screen Display", L"Background"}));
  EXPECT_EQ(splitPropertyPath(L"a\\\\b"), (std::vector<std::wstring>{L"a", L"", L"b"}));
  EXPECT_EQ(splitPropertyPath(L""), (std::vector<std::wstring>{L""}));
}

#include "engine/core/base/Utf8.h"

#include <gtest/gtest.h>

TEST(Utf8Test, EncodesEveryLengthAndRefusesBeyondTheLastCodePoint) {
  struct Case {
    unsigned u;
    std::string bytes;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD55C, "\xED\x95\x9C"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, ""},
      {0xFFFFFFFF, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    appendUtf8(out, c.u);
    EXPECT_EQ(out, c.bytes) << std::hex << c.u;
    char buffer[utf8MaxBytes];
    EXPECT_EQ(encodeUtf8(c.u, buffer), (int)c.bytes.size()) << std::hex << c.u;
  }
}

// Wide text as either build holds it: a surrogate pair is one code point, a lone half or a value
// beyond U+10FFFF is U+FFFD, and a code point held whole (natively) is written as it is.
TEST(Utf8Test, WideTextPairsSurrogatesAndReplacesWhatIsNoCodePoint) {
  struct Case {
    std::wstring text;
    std::string bytes;
  };
  const Case cases[] = {
      {L"", ""},
      {L"A\u00e9\ud55c", "A\xC3\xA9\xED\x95\x9C"},
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
      {std::wstring{wchar_t(0xD83D), L'x'}, "\xEF\xBF\xBDx"},
      {std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::wstring{L'a', wchar_t(0xD83D)}, "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8OfWide(c.text), c.bytes);
  if (sizeof(wchar_t) == 4) {
    EXPECT_EQ(utf8OfWide(std::wstring{wchar_t(0x1F600)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8OfWide(std::wstring{wchar_t(0x110000)}), "\xEF\xBF\xBD");
  }
}

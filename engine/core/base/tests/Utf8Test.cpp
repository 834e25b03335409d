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

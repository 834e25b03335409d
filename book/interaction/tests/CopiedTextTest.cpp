/*
 * Checks the separator and the notice appended to a short text.
 */
#include <gtest/gtest.h>

#include "book/interaction/CopiedText.h"

namespace {

TEST(CopiedText, TheNoticeFollowsOnItsOwnLineWithItsBreaksDecoded) {
  // In the fourth row the first of two backslashes stays and the second forms the break with the
  // n. An empty notice still adds CR LF.
  struct Case {
    std::u16string notice, expected;
  } cases[] = {
      {u"(c) Press\\nAll rights", u"text\r\n(c) Press\r\nAll rights"},
      {u"plain", u"text\r\nplain"},
      {u"ends \\", u"text\r\nends \\"},
      {u"\\\\n", u"text\r\n\\\r\n"},
      {u"", u"text\r\n"},
  };
  for (const Case& c : cases) {
    std::u16string text = u"text";
    AppendCopyNotice(&text, c.notice);
    EXPECT_TRUE(text == c.expected);
  }
  EXPECT_TRUE(std::u16string(kPageTextSeparator) == u"\r\n\r\n");
}

}  // namespace

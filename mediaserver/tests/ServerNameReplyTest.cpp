/*
 * Checks the text both sides must agree on: the pipe's name, its full path, the process id inside
 * the name, and the reply bytes.
 */
#include <gtest/gtest.h>

#include "mediaserver/ServerName.h"
#include "mediaserver/ServerReply.h"

namespace kv::mediaserver {
namespace {

TEST(ServerName, TakesThePipeNameAfterItsSwitch) {
  EXPECT_EQ(pipeNameFromArguments({u"-pipe", u"_tavroplayer_1a2b_"}), u"_tavroplayer_1a2b_");
  // The switch need not come first; the name is the argument right after it.
  EXPECT_EQ(pipeNameFromArguments({u"-x", u"-pipe", u"n"}), u"n");
  EXPECT_FALSE(pipeNameFromArguments({u"-pipe"}));
  EXPECT_FALSE(pipeNameFromArguments({u"-pipe", u""}));
  EXPECT_FALSE(pipeNameFromArguments({u"_tavroplayer_1a2b_"}));
}

TEST(ServerName, MakesThePipePathAsTheClientsDo) {
  EXPECT_EQ(fullPipePath(u"_tavroplayer_1a2b_"), u"\\\\.\\pipe\\_tavroplayer_1a2b_");
  const std::u16string path = fullPipePath(std::u16string(300, u'n'));
  // The prefix takes 9 of the 254 characters, so 245 of the 300 remain.
  EXPECT_EQ(path.size(), 254u);
  EXPECT_EQ(path.substr(0, 9), u"\\\\.\\pipe\\");
}

TEST(ServerName, ReadsTheClientsProcessIdFromTheirNames) {
  // Hexadecimal: 4096 + 10 * 256 + 2 * 16 + 11 = 6699.
  EXPECT_EQ(clientProcessIdFromPipeName(u"_tavroplayer_1a2b_"), 6699u);
  EXPECT_EQ(clientProcessIdFromPipeName(u"_tavroplayer_ffffffff_"), 0xffffffffu);
  // Refused in turn: no digits, capital digits, no closing underscore, nine digits, another
  // prefix, and a letter that is no hex digit.
  for (const char16_t* other : {u"_tavroplayer__", u"_tavroplayer_1A2B_", u"_tavroplayer_1a2b",
                                u"_tavroplayer_123456789_", u"test_pipe", u"_tavroplayer_1g_"}) {
    EXPECT_FALSE(clientProcessIdFromPipeName(other));
  }
}

TEST(ServerReply, RepliesFitTheClientsReadWithTheirNul) {
  EXPECT_EQ(replyBytes(numberReply(-2)), std::string("-2\0", 3));
  EXPECT_EQ(pingReply("\\\\.\\pipe\\_tavroplayer_1a2b_"), "\\\\.\\pipe\\_tavroplayer_1a2b_");
  // A path longer than the read is cut before a whole character.
  std::string hangul;
  for (int i = 0; i < 400; ++i) hangul += "\xED\x95\x9C";
  const std::string cut = pingReply(hangul);
  // The added 1 leaves room for the NUL.
  EXPECT_LE(cut.size() + 1, kMaxReplyBytes);
  // Each character is three bytes, so a remainder would mean one was split.
  EXPECT_EQ(cut.size() % 3, 0u);
  EXPECT_EQ(replyBytes(std::string(5000, 'x')).size(), kMaxReplyBytes);
  EXPECT_EQ(utf16ToUtf8(u"\\\\.\\pipe\\\uD55C"), "\\\\.\\pipe\\\xED\x95\x9C");
}

}  // namespace
}  // namespace kv::mediaserver

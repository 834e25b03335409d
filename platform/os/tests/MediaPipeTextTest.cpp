/*
 * Checks the text side of talking to the media server, without opening a pipe: the names made from
 * a process id, the command line, the number in a reply and the gathering of reply bytes.
 * ReplyReader takes its input in pieces, and Feed answers how many bytes it used for the current
 * reply. The tests lead it through a reply split in two, one that just fits, one that is too long
 * and one that never ends.
 */
#include "platform/os/MediaPipeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace kv::os;

TEST(MediaPipeNames, ComeFromTheProcessIdInLowerCaseHexadecimal) {
  EXPECT_EQ(ServerShortPipeName(0x1A2), L"_tavroplayer_1a2_");
  // 6699 is 0x1A2B.
  EXPECT_EQ(ServerShortPipeName(6699), L"_tavroplayer_1a2b_");
  EXPECT_EQ(ServerShortPipeName(0), L"_tavroplayer_0_");
  EXPECT_EQ(ServerShortPipeName(0xFFFFFFFFu), L"_tavroplayer_ffffffff_");
  EXPECT_EQ(ServerFullPipeName(L"_tavroplayer_1a2_"), L"\\\\.\\pipe\\_tavroplayer_1a2_");
  // A name that does not fit keeps its first 254 units, the pipe's prefix among them.
  std::wstring cut = ServerFullPipeName(std::wstring(400, L'x'));
  EXPECT_EQ(cut.size(), kMaxPipeNameUnits);
  EXPECT_EQ(cut, L"\\\\.\\pipe\\" + std::wstring(kMaxPipeNameUnits - 9, L'x'));
  // Nine units of prefix and 245 of name make 254, the longest name that passes uncut.
  EXPECT_EQ(ServerFullPipeName(std::wstring(245, L'y')).size(), 254u);
}

TEST(MediaPipeNames, CommandLineQuotesTheServerPathAndNamesTheShortPipe) {
  EXPECT_EQ(ServerCommandLine(L"C:\\교과서 book\\Qiro_S.exe", L"_tavroplayer_1a2_"),
            L"\"C:\\교과서 book\\Qiro_S.exe\" -pipe _tavroplayer_1a2_");
}

TEST(MediaPipeReplies, ReadAsNumbersTheWayTheSystemReadsThem) {
  struct Case {
    const char* reply;
    long number;
  };
  // Numbers outside the 32-bit range stop at its nearer end. The lowest one is written as a
  // subtraction because 2147483648 does not fit a 32-bit long before the minus applies.
  const Case cases[] = {
      {"3", 3},
      {"  42", 42},
      {" +5", 5},
      {"\t-2", -2},
      {"-7", -7},
      {"+5x", 5},
      {"", 0},
      {"ab", 0},
      {"garbage", 0},
      {"-", 0},
      {"12ab", 12},
      {"2147483647", 2147483647L},
      {"2147483648", 2147483647L},
      {"99999999999999999999", 2147483647L},
      {"-2147483648", -2147483647L - 1},
      {"-99999999999999999999", -2147483647L - 1},
      {"\\\\.\\pipe\\x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplyNumber(c.reply), c.number) << c.reply;
}

TEST(MediaPipeReplies, AreGatheredToTheirNulAcrossPieces) {
  ReplyReader reader;
  EXPECT_EQ(reader.Feed("12", 2), 2u);
  EXPECT_FALSE(reader.Complete());
  // The array has eight bytes with its closing NUL. Seven are fed, and Feed stops after the third,
  // the NUL in the middle.
  const char rest[] = "34\0PING";
  EXPECT_EQ(reader.Feed(rest, sizeof rest - 1), 3u);  // the next reply's bytes are not this one's
  EXPECT_TRUE(reader.Complete());
  EXPECT_EQ(reader.Text(), "1234");
  EXPECT_FALSE(reader.Cut());
}

TEST(MediaPipeReplies, OfTheWholeBufferAreKeptWhole) {
  // 1023 bytes of text and the NUL fill the buffer exactly: nothing is lost.
  std::string reply(kReplyBufferBytes - 1, '1');
  reply.push_back('\0');
  ReplyReader reader;
  EXPECT_EQ(reader.Feed(reply.data(), reply.size()), reply.size());
  EXPECT_TRUE(reader.Complete());
  EXPECT_FALSE(reader.Cut());
  EXPECT_EQ(reader.Text().size(), kReplyBufferBytes - 1);
}

TEST(MediaPipeReplies, LongerThanTheBufferAreReadToTheirNulAndCut) {
  // Left in the pipe, the rest of a long reply would be taken as the next command's reply.
  ReplyReader reader;
  std::string longReply(3000, '7');
  longReply.push_back('\0');
  size_t used = 0;
  // The 3001 bytes arrive as pieces of 1024, 1024 and 953. They are all used up, although only the
  // first 1023 are kept as text.
  for (size_t at = 0; at < longReply.size(); at += 1024)
    used += reader.Feed(longReply.data() + at, std::min<size_t>(1024, longReply.size() - at));
  EXPECT_EQ(used, longReply.size());
  EXPECT_TRUE(reader.Complete());
  EXPECT_TRUE(reader.Cut());
  EXPECT_EQ(reader.Text().size(), kReplyBufferBytes - 1);
}

TEST(MediaPipeReplies, WithoutANulForeverAreGivenUp) {
  ReplyReader reader;
  std::string block(4096, 'x');
  // The limit of 100 blocks, 409600 bytes, ends the loop even if Overrun never turns true.
  for (int i = 0; i < 100 && !reader.Overrun(); ++i) reader.Feed(block.data(), block.size());
  EXPECT_TRUE(reader.Overrun());
  EXPECT_FALSE(reader.Complete());
  // Once the reply is given up, even a NUL is not taken any more.
  EXPECT_EQ(reader.Feed("\0", 1), 0u);
}

}  // namespace

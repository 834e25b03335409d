#include "media/MediaServerProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kv::media;

TEST(MediaServerNames, ComeFromTheProcessIdInLowerCaseHexadecimal) {
  EXPECT_EQ(ServerShortPipeName(6699), L"_tavroplayer_1a2b_");
  EXPECT_EQ(ServerShortPipeName(0), L"_tavroplayer_0_");
  EXPECT_EQ(ServerShortPipeName(0xFFFFFFFFu), L"_tavroplayer_ffffffff_");
  EXPECT_EQ(ServerFullPipeName(L"_tavroplayer_1a2b_"), L"\\\\.\\pipe\\_tavroplayer_1a2b_");
  EXPECT_EQ(ServerFullPipeName(std::wstring(400, L'x')).size(), kMaxPipeNameUnits);
}

TEST(MediaServerNames, CommandLineQuotesTheServerPath) {
  std::wstring path = ServerProgramPath(L"C:\\교과서 book\\");
  EXPECT_EQ(path, L"C:\\교과서 book\\resources\\FFmpeg\\Qiro_S.exe");
  EXPECT_EQ(ServerCommandLine(path, L"_tavroplayer_1a2b_"),
            L"\"C:\\교과서 book\\resources\\FFmpeg\\Qiro_S.exe\" -pipe _tavroplayer_1a2b_");
}

TEST(MediaServerCommands, CarryTheirFieldsInTheProtocolsForms) {
  // PLAY for rate 1.0, volume 100 and stretch (keep aspect 0... the last field is 1 when the
  // stretch flag is 0): the fields after the window and the path are 0, 0, 100, 100, 1.
  EXPECT_EQ(PlayCommand(0x1234, "Z:\\clip.mp4", 0, 0, 100, 100, true),
            "PLAY|4660|Z:\\clip.mp4|0|0|100|100|1");
  EXPECT_EQ(PlayCommand(WindowField(0xFFFFFFFF80001234ull), "a", 0, 0, 50, 0, false),
            "PLAY|2147488308|a|0|0|50|0|0");
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {PingCommand(), "PING"},
      {QuitCommand(), "QUIT"},
      {ResumeCommand(7), "RESUME|7"},
      {PauseCommand(7), "PAUSE|7|"},
      {StopCommand(7), "STOP|7"},
      {SeekCommand(7, 10000), "SEEK|7|10000"},
      {PositionQuery(7), "SEEK|7"},
      {VolumeCommand(7, 200), "VOLUME|7|200"},
      {RateCommand(7, 50), "RATE|7|50"},
      {StretchCommand(7, true), "STRETCH|7|1"},
      {StretchCommand(7, false), "STRETCH|7|0"},
      {ResizeCommand(7, 640, 360), "RESIZE|7|640|360"},
      {RefreshCommand(7), "REFRESH|7"},
      {PausedRefreshCommand(4294967295u), "REFRESH|4294967295|"},
      {MuteCommand(7, true), "MUTE|7|1"},
      {MuteCommand(7, false), "MUTE|7|0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(MediaServerReplies, MayTakeAsLongAsTheServersOwnWait) {
  for (const std::string& command :
       {PlayCommand(1, "a", 0, 0, 100, 100, true), PauseCommand(1), ResumeCommand(1), SeekCommand(1, 5),
        PositionQuery(1), RefreshCommand(1), ResizeCommand(1, 2, 3), StopCommand(1), VolumeCommand(1, 5)})
    EXPECT_EQ(ReplyWaitOf(command), ReplyWait::kPlayer) << command;
  EXPECT_EQ(ReplyWaitOf(PingCommand()), ReplyWait::kAtOnce);
}

TEST(MediaServerReplies, ReadAsNumbersTheWayTheSystemReadsThem) {
  struct Case {
    const char* reply;
    long number;
  };
  const Case cases[] = {
      {"3", 3},
      {"  42", 42},
      {"\t-2", -2},
      {"+5x", 5},
      {"", 0},
      {"garbage", 0},
      {"-", 0},
      {"12abc", 12},
      {"2147483647", 2147483647L},
      {"99999999999999999999", 2147483647L},
      {"-99999999999999999999", -2147483647L - 1},
      {"\\\\.\\pipe\\x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplyNumber(c.reply), c.number) << c.reply;
}

TEST(MediaServerReplies, AreGatheredToTheirNulAcrossPieces) {
  ReplyReader reader;
  EXPECT_EQ(reader.Feed("12", 2), 2u);
  EXPECT_FALSE(reader.Complete());
  const char rest[] = "34\0PING";
  EXPECT_EQ(reader.Feed(rest, sizeof rest - 1), 3u);  // the next reply's bytes are not this one's
  EXPECT_TRUE(reader.Complete());
  EXPECT_EQ(reader.Text(), "1234");
  EXPECT_FALSE(reader.Cut());
}

TEST(MediaServerReplies, LongerThanTheBufferAreReadToTheirNulAndCut) {
  // Left in the pipe, the rest of a long reply would be taken as the next command's reply.
  ReplyReader reader;
  std::string longReply(3000, '7');
  longReply.push_back('\0');
  size_t used = 0;
  for (size_t at = 0; at < longReply.size(); at += 1024)
    used += reader.Feed(longReply.data() + at, std::min<size_t>(1024, longReply.size() - at));
  EXPECT_EQ(used, longReply.size());
  EXPECT_TRUE(reader.Complete());
  EXPECT_TRUE(reader.Cut());
  EXPECT_EQ(reader.Text().size(), kReplyBufferBytes - 1);
}

TEST(MediaServerReplies, WithoutANulForeverAreGivenUp) {
  ReplyReader reader;
  std::string block(4096, 'x');
  for (int i = 0; i < 100 && !reader.Overrun(); ++i) reader.Feed(block.data(), block.size());
  EXPECT_TRUE(reader.Overrun());
  EXPECT_FALSE(reader.Complete());
  EXPECT_EQ(reader.Feed("\0", 1), 0u);
}

}  // namespace

/*
 * Pins the exact text of the commands sent to the media server, along with the program's path and
 * how long a reply may take. The functions only build or classify strings, so no server runs here.
 * A changed bar or field order fails in this place first.
 */
#include "media/MediaServerProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kv::media;

TEST(MediaServerNames, TheServerLiesInTheContentFolder) {
  std::wstring path = ServerProgramPath(L"C:\\교과서 book\\");
  EXPECT_EQ(path, L"C:\\교과서 book\\resources\\FFmpeg\\Qiro_S.exe");
}

TEST(MediaServerCommands, CarryTheirFieldsInTheProtocolsForms) {
  // PLAY for rate 1.0, volume 100 and stretch (keep aspect 0... the last field is 1 when the
  // stretch flag is 0): the fields after the window and the path are 0, 0, 100, 100, 1.
  EXPECT_EQ(PlayCommand(0x1234, "Z:\\clip.mp4", 0, 0, 100, 100, true),
            "PLAY|4660|Z:\\clip.mp4|0|0|100|100|1");
  // Only the low 32 bits of the handle are kept, and as an unsigned number: 0x80001234 gives
  // 2147488308, not a negative value.
  EXPECT_EQ(PlayCommand(WindowField(0xFFFFFFFF80001234ull), "a", 0, 0, 50, 0, false),
            "PLAY|2147488308|a|0|0|50|0|0");
  struct Case {
    std::string text, expected;
  };
  // The trailing bar matters: it is part of a pause, and it alone tells a paused refresh from a
  // plain one. A seek without a value is the position query.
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
  // A ping has no player to wait for, so it gets the short wait.
  EXPECT_EQ(ReplyWaitOf(PingCommand()), ReplyWait::kAtOnce);
}

}  // namespace

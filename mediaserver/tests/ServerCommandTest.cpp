/*
 * Checks the request parser against tables of accepted and refused texts. Accepted requests are
 * compared field by field, while refused ones need only come back as Invalid. The last test covers
 * the UTF-8 decoder by itself, with the malformed sequences it must turn down.
 */
#include "mediaserver/ServerCommand.h"

#include <gtest/gtest.h>

namespace kv::mediaserver {
namespace {

// One request and the fields expected from it; id and value are 0 where the request carries none.
struct Form {
  const char* text;
  CommandKind kind;
  int32_t id;
  bool hasValue;
  int value;
};

// Every form either client writes (the viewer's unsigned handles and trailing bars, the player
// program's signed handles and RESIZE's repeated id).
TEST(ServerCommand, ParsesEveryFormOfBothClients) {
  // hasValue tells a missing value from a zero: "SEEK|7" has none, while "VOLUME|7|0" has one that
  // is 0.
  const Form forms[] = {
      {"PING", CommandKind::Ping, 0, false, 0},
      {"QUIT", CommandKind::Quit, 0, false, 0},
      {"RESUME|7", CommandKind::Resume, 7, false, 0},
      {"PAUSE|7|", CommandKind::Pause, 7, false, 0},
      {"PAUSE|7", CommandKind::Pause, 7, false, 0},
      {"STOP|7", CommandKind::Stop, 7, false, 0},
      {"SEEK|7", CommandKind::Seek, 7, false, 0},
      {"SEEK|7|2500", CommandKind::Seek, 7, true, 2500},
      {"VOLUME|7|200", CommandKind::Volume, 7, true, 200},
      {"VOLUME|7|0", CommandKind::Volume, 7, true, 0},
      {"RATE|7|50", CommandKind::Rate, 7, true, 50},
      {"STRETCH|7|1", CommandKind::Stretch, 7, true, 1},
      {"REFRESH|7", CommandKind::Refresh, 7, false, 0},
      {"REFRESH|7|", CommandKind::Refresh, 7, false, 0},
      {"MUTE|7|1", CommandKind::Mute, 7, true, 1},
      {"MUTE|7|0", CommandKind::Mute, 7, true, 0},
      {"SEEK|-3", CommandKind::Seek, -3, false, 0},  // parsed; the dispatcher finds no player
  };
  for (const Form& form : forms) {
    // The checks below print only the differing fields, so the trace adds which request failed.
    SCOPED_TRACE(form.text);
    const ServerCommand command = parseServerCommand(form.text);
    EXPECT_EQ(command.kind, form.kind);
    EXPECT_EQ(command.playerId, form.id);
    EXPECT_EQ(command.hasValue, form.hasValue);
    EXPECT_EQ(command.value, form.value);
  }
}

TEST(ServerCommand, ResizeTakesTheRepeatedIdOnlyWhenItMatches) {
  for (const char* text : {"RESIZE|4|640|360", "RESIZE|4|640|360|4"}) {
    const ServerCommand command = parseServerCommand(text);
    EXPECT_EQ(command.kind, CommandKind::Resize) << text;
    EXPECT_EQ(command.playerId, 4);
    EXPECT_EQ(command.width, 640);
    EXPECT_EQ(command.height, 360);
  }
  // The fifth field must equal the id: 5 is not 4, so the whole request is refused rather than the
  // field ignored.
  EXPECT_EQ(parseServerCommand("RESIZE|4|640|360|5").kind, CommandKind::Invalid);
  EXPECT_EQ(parseServerCommand("RESIZE|4|640|40000").kind, CommandKind::Invalid);
}

TEST(ServerCommand, PlayCarriesItsFieldsAndWidensTheHandleAsWindowsDoes) {
  // 4294901762 is 2^32 - 65534, the same 32 bits as -65534; the parser must sign-extend them, not
  // keep the large positive number.
  const ServerCommand viewer = parseServerCommand("PLAY|4294901762|C:\\clips\\a.mp4|0|0|100|100|1");
  ASSERT_EQ(viewer.kind, CommandKind::Play);
  // The viewer's "%u" of a handle with the top bit set and the player program's "%d" of it name
  // the same window.
  EXPECT_EQ(viewer.play.window, -65534);
  EXPECT_EQ(parseServerCommand("PLAY|-65534|C:\\clips\\a.mp4|0|0|100|100|1").play.window, -65534);
  EXPECT_EQ(viewer.play.path, "C:\\clips\\a.mp4");
  EXPECT_EQ(viewer.play.ratePercent, 100);
  EXPECT_EQ(viewer.play.volume, 100);
  EXPECT_TRUE(viewer.play.keepAspect);

  // Every number differs from the usual 0, 0, 100, 100, 1, so fields read in the wrong order would
  // show.
  const ServerCommand range = parseServerCommand("PLAY|131330|a.wav|1500|4000|200|50|0");
  ASSERT_EQ(range.kind, CommandKind::Play);
  EXPECT_EQ(range.play.window, 131330);
  EXPECT_EQ(range.play.startMs, 1500);
  EXPECT_EQ(range.play.endMs, 4000);
  EXPECT_EQ(range.play.ratePercent, 200);
  EXPECT_FALSE(range.play.keepAspect);
  // An end not after the start plays to the clip's end.
  EXPECT_EQ(parseServerCommand("PLAY|1|a.wav|1500|1000|100|100|1").play.endMs, 0);

  // Path bytes above 0x7F must pass when they form whole UTF-8 characters.
  const std::string hangul =
      "PLAY|1|C:\\\xEC\x88\x98\xED\x95\x99\\\xEB\x85\xB8\xEB\x9E\x98.mp3|0|0|100|100|1";
  EXPECT_EQ(parseServerCommand(hangul).kind, CommandKind::Play);
}

// Each is answered non-positive and changes nothing.
TEST(ServerCommand, RefusesWhatIsNoFormOfTheProtocol) {
  // One unit over the bound; each 'a' is a single unit, so nothing else about the path is wrong.
  const std::string longPath(kMaxPathUnits + 1, 'a');
  // Most entries break one rule each. A trailing bar is refused here for PING, RESUME and STOP,
  // though PAUSE and REFRESH may have one. Numbers take no blank, plus sign or trailing letter,
  // and must fit: 99999999999 overflows 32 bits. Window handles run from the lowest signed to the
  // highest unsigned 32-bit value, so 4294967296 and -2147483649 are each one step outside.
  const std::string cases[] = {
      "",
      "ping",
      "PING|",
      "PING|1",
      "QUIT|now",
      "HELLO|1",
      "RESUME",
      "RESUME|",
      "RESUME|1|",
      "RESUME|x",
      "RESUME| 1",
      "RESUME|+1",
      "RESUME|1x",
      "RESUME|99999999999",
      "PAUSE|1|2",
      "STOP|1|",
      "SEEK|1|-5",
      "SEEK|1|2|3",
      "VOLUME|1|201",
      "VOLUME|1|-1",
      "VOLUME|1",
      "RATE|1|0",
      "RATE|1|9",
      "RATE|1|401",
      "MUTE|1",
      "STRETCH|1|",
      "RESIZE|1|-5|10",
      "PLAY|1|C:\\a|b.mp4|0|0|100|100|1",  // a path holding '|'
      "PLAY|1||0|0|100|100|1",
      "PLAY|1|a.mp4|0|0|100|100",
      "PLAY|1|a.mp4|-1|0|100|100|1",
      "PLAY|1|a.mp4|0|0|100|201|1",
      "PLAY|1|a.mp4|0|0|0|100|1",
      "PLAY|4294967296|a.mp4|0|0|100|100|1",
      "PLAY|-2147483649|a.mp4|0|0|100|100|1",
      "PLAY|1|\xC0\xAF.mp4|0|0|100|100|1",      // an overlong '/'
      "PLAY|1|\xED\xA0\x80.mp4|0|0|100|100|1",  // a surrogate
      "PLAY|1|" + longPath + "|0|0|100|100|1",
      std::string(100000, '|'),
  };
  for (const std::string& text : cases) {
    // The cut keeps the 100000 bars out of a failure's message.
    EXPECT_EQ(parseServerCommand(text).kind, CommandKind::Invalid) << text.substr(0, 60);
  }
}

TEST(ServerCommand, DecodesUtf8StrictlyToUtf16) {
  std::u16string out;
  ASSERT_TRUE(decodeUtf8("\xED\x95\x9C\xEA\xB8\x80 a", &out));
  EXPECT_EQ(out, u"\uD55C\uAE00 a");
  // A character above U+FFFF becomes two UTF-16 units, D83C and DFB5 here.
  ASSERT_TRUE(decodeUtf8("\xF0\x9F\x8E\xB5", &out));
  EXPECT_EQ(out, u"\U0001F3B5");
  // In order: a continuation byte with no lead, an overlong '/', a value past U+10FFFF, a
  // character cut after two of three bytes, and a byte UTF-8 never uses.
  for (const char* bad : {"\x80", "\xE0\x80\xAF", "\xF4\x90\x80\x80", "\xED\x95", "\xFF"}) {
    EXPECT_FALSE(decodeUtf8(bad, &out)) << bad;
  }
}

}  // namespace
}  // namespace kv::mediaserver

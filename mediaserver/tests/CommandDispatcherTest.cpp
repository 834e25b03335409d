/*
 * Sends request text straight into a CommandDispatcher, with no pipe and no real media, and checks
 * both the reply and what reached the players. RecordingFactory hands the dispatcher players that
 * append their calls to one shared log, so a test can tell which player was called and which was
 * left alone. The fixture's play() opens a clip through a PLAY request, and its reply is the id
 * that later requests name. Liveness is a flag in the factory's map, which a test can flip while
 * the player is open.
 */
#include "mediaserver/CommandDispatcher.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kv::mediaserver {
namespace {

// A player that writes what it is asked into the test's log, as "id:call".
class RecordingPlayer : public ServerPlayer {
public:
  // The log and the flag are held by reference, so both must outlive the player.
  RecordingPlayer(std::vector<std::string>& log, std::string name, bool& alive)
      : log_(log), name_(std::move(name)), alive_(alive) {}
  ~RecordingPlayer() override { note("destroyed"); }

  // alive() and position() write nothing to the log, so the dispatcher may query them without
  // upsetting the exact log comparisons.
  bool alive() const override { return alive_; }
  bool pause() override { return note("pause"); }
  bool resume() override { return note("resume"); }
  // Keeps the target so that position() reports it afterwards, as a real player would after
  // seeking.
  bool seek(int ms) override {
    position_ = ms;
    return note("seek " + std::to_string(ms));
  }
  int position() override { return position_; }
  bool setVolume(int volume) override { return note("volume " + std::to_string(volume)); }
  bool setRate(int percent) override { return note("rate " + std::to_string(percent)); }
  bool setStretch(bool stretch) override { return note(stretch ? "stretch" : "keep aspect"); }
  bool resize(int width, int height) override {
    return note("resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  bool refresh() override { return note("refresh"); }
  bool setMute(bool mute) override { return note(mute ? "mute" : "unmute"); }

  int position_ = 0;

private:
  // Returns true in every case, so a logged call counts as done; a player that failed is played
  // through alive_ instead.
  bool note(const std::string& call) {
    log_.push_back(name_ + ":" + call);
    return true;
  }
  std::vector<std::string>& log_;
  std::string name_;
  bool& alive_;
};

class RecordingFactory : public PlayerFactory {
public:
  // The request is recorded even when the open fails. A path containing "broken" stands for a clip
  // that cannot be opened. Indexing alive inserts false for an unknown path, so the flag has to be
  // set before PLAY for the player to start alive.
  std::unique_ptr<ServerPlayer> open(const PlayRequest& request) override {
    opened.push_back(request);
    if (request.path.find("broken") != std::string::npos) return nullptr;
    return std::make_unique<RecordingPlayer>(log, request.path, alive[request.path]);
  }
  std::vector<PlayRequest> opened;
  std::vector<std::string> log;
  // A std::map keeps references to its values valid while entries are added, which the open
  // players depend on.
  std::map<std::string, bool> alive;
};

class CommandDispatcherTest : public ::testing::Test {
protected:
  std::string play(const std::string& path) {
    factory.alive[path] = true;
    return dispatcher.handle("PLAY|66|" + path + "|0|0|100|100|1");
  }
  // Declared before the dispatcher and so destroyed after it: players still open at the end log
  // their destruction here.
  RecordingFactory factory;
  CommandDispatcher dispatcher{"\\\\.\\pipe\\_tavroplayer_1a2b_", factory};
};

TEST_F(CommandDispatcherTest, PingAnswersThePipePathAndQuitEndsTheServer) {
  EXPECT_EQ(dispatcher.handle("PING"), "\\\\.\\pipe\\_tavroplayer_1a2b_");
  EXPECT_FALSE(dispatcher.quitRequested());
  EXPECT_EQ(dispatcher.handle("QUIT"), "1");
  EXPECT_TRUE(dispatcher.quitRequested());
}

TEST_F(CommandDispatcherTest, EachCommandActsOnItsIdOnly) {
  ASSERT_EQ(play("a.wav"), "1");
  ASSERT_EQ(play("b.mp3"), "2");
  EXPECT_EQ(factory.opened[0].window, 66);
  // Each row expects exactly one log entry, which also proves that the other player was not
  // called. Some commands appear with and without a trailing separator, and RESIZE with and
  // without a fourth field.
  const struct {
    const char* request;
    const char* reply;
    const char* call;
  } steps[] = {
      {"PAUSE|2|", "1", "b.mp3:pause"},
      {"RESUME|2", "1", "b.mp3:resume"},
      {"SEEK|1|1500", "1500", "a.wav:seek 1500"},
      {"SEEK|1|0", "1", "a.wav:seek 0"},  // the start answers a positive position
      {"VOLUME|2|50", "1", "b.mp3:volume 50"},
      {"RATE|1|200", "1", "a.wav:rate 200"},
      {"MUTE|2|1", "1", "b.mp3:mute"},
      {"STRETCH|1|1", "1", "a.wav:stretch"},
      {"STRETCH|1|0", "1", "a.wav:keep aspect"},
      {"RESIZE|2|320|240|2", "1", "b.mp3:resize 320x240"},
      {"RESIZE|1|640|480", "1", "a.wav:resize 640x480"},
      {"REFRESH|1|", "1", "a.wav:refresh"},
      {"REFRESH|2", "1", "b.mp3:refresh"},
  };
  for (const auto& step : steps) {
    factory.log.clear();
    EXPECT_EQ(dispatcher.handle(step.request), step.reply) << step.request;
    EXPECT_EQ(factory.log, std::vector<std::string>{step.call}) << step.request;
  }
  factory.log.clear();
  // Without a position SEEK only asks. The last seek went to 0, so the answer is "0", whereas the
  // seek to 0 itself answered "1".
  EXPECT_EQ(dispatcher.handle("SEEK|1"), "0");
  EXPECT_TRUE(factory.log.empty());
}

TEST_F(CommandDispatcherTest, UnknownCommandsAndBadIdsChangeNothing) {
  ASSERT_EQ(play("a.wav"), "1");
  factory.log.clear();
  // Only id 1 exists. The list mixes ids not in the table, an unknown command, a stray field and
  // out-of-range values.
  for (const char* request : {"PAUSE|2|", "PAUSE|0|", "RESUME|-1", "STOP|9", "SEEK|2", "VOLUME|1|300",
                              "JUMP|1", "PAUSE|1|x", "RATE|1|1000"}) {
    const int reply = std::stoi(dispatcher.handle(request));
    EXPECT_LE(reply, 0) << request;
  }
  EXPECT_TRUE(factory.log.empty());
  EXPECT_EQ(dispatcher.players().size(), 1u);
  EXPECT_EQ(std::stoi(dispatcher.refuse(RequestFrame::Status::MissingNul)), 0);
}

TEST_F(CommandDispatcherTest, StopEndsThePlayerAndItsIdIsNeverGivenAgain) {
  ASSERT_EQ(play("a.wav"), "1");
  EXPECT_EQ(dispatcher.handle("STOP|1"), "1");
  // The player must be gone by the time STOP has answered, not at some later cleanup.
  EXPECT_EQ(factory.log.back(), "a.wav:destroyed");
  EXPECT_EQ(dispatcher.handle("RESUME|1"), "-1");
  EXPECT_EQ(play("b.wav"), "2");
  // A clip that cannot be opened gets no id and leaves the others alone.
  EXPECT_EQ(dispatcher.handle("PLAY|66|broken.mp4|0|0|100|100|1"), "-2");
  // Id 3 follows directly on 2, so the failed open used up no id. Players 2 and 3 remain.
  EXPECT_EQ(play("c.wav"), "3");
  EXPECT_EQ(dispatcher.players().size(), 2u);
}

TEST_F(CommandDispatcherTest, APlayerThatGaveUpAnswersNonPositiveFromThenOn) {
  ASSERT_EQ(play("hangs.mp4"), "1");
  factory.alive["hangs.mp4"] = false;
  factory.log.clear();
  EXPECT_EQ(dispatcher.handle("PAUSE|1|"), "-1");
  // The only entry is the destruction: the pause never reached the dead player, and the request
  // that found it dead removed it.
  EXPECT_EQ(factory.log, std::vector<std::string>{"hangs.mp4:destroyed"});
  EXPECT_EQ(dispatcher.handle("RESUME|1"), "-1");
}

TEST_F(CommandDispatcherTest, TheTableIsBoundedAndIdsStartOverPastTheLast) {
  for (size_t i = 0; i < PlayerTable::kMaxPlayers; ++i)
    ASSERT_GT(std::stoi(play("p" + std::to_string(i))), 0);
  // Refused because of the full table alone, since this path would open.
  EXPECT_EQ(play("one-too-many"), "-2");
  EXPECT_EQ(dispatcher.handle("STOP|1"), "1");

  // The players write into the log as the table destroys them: it outlives the table.
  bool alive = true;
  std::vector<std::string> log;
  PlayerTable table;
  // Starting at the largest id, the next one must wrap to 1 rather than overflow. Set back to 1
  // while "first" still holds it, the table must skip to 2.
  table.setNextIdForTest(INT32_MAX);
  EXPECT_EQ(table.add(std::make_unique<RecordingPlayer>(log, "last", alive)), INT32_MAX);
  EXPECT_EQ(table.add(std::make_unique<RecordingPlayer>(log, "first", alive)), 1);
  table.setNextIdForTest(1);
  EXPECT_EQ(table.add(std::make_unique<RecordingPlayer>(log, "skips", alive)), 2);
}

}  // namespace
}  // namespace kv::mediaserver

// The auto-play prompt's state table.
#include <gtest/gtest.h>

#include <vector>

#include "panels/dialogs/PlayerAutoRules.h"

using namespace kv::panels;

namespace {
struct PromptTarget {
  std::vector<unsigned> sent;
  bool startOnPlay = true;
  bool started = false;
  AutoPlayPromptState::Send send() {
    return [this](unsigned c) {
      sent.push_back(c);
      if (c == kAutoPlayCommand) started = startOnPlay;
      if (c == kAutoStopCommand) started = false;
    };
  }
  AutoPlayPromptState::Started flag() {
    return [this] { return started; };
  }
};
}  // namespace

TEST(PlayerAutoRules, ThePromptFollowsItsStateTable) {
  {  // play from 0 when the owner starts nothing: stays 0, picture untouched
    PromptTarget t;
    t.startOnPlay = false;
    AutoPlayPromptState p;
    auto e = p.playPause(t.send(), t.flag());
    EXPECT_EQ(t.sent, std::vector<unsigned>{kAutoPlayCommand});
    EXPECT_EQ(p.state(), 0);
    EXPECT_EQ(e.picture, 0u);
  }
  {  // play, pause, play again (39903, not a resume), stop
    PromptTarget t;
    AutoPlayPromptState p;
    EXPECT_EQ(p.playPause(t.send(), t.flag()).picture, kPausePicture);
    EXPECT_EQ(p.state(), 1);
    EXPECT_EQ(p.playPause(t.send(), t.flag()).picture, kPlayPicture);
    EXPECT_EQ(p.state(), 2);
    EXPECT_EQ(p.playPause(t.send(), t.flag()).picture, kPausePicture);
    EXPECT_EQ(p.state(), 1);
    auto e = p.stop(t.send());
    EXPECT_EQ(e.picture, kPlayPicture);
    EXPECT_TRUE(e.redraw);
    EXPECT_EQ(p.state(), 0);
    EXPECT_EQ(t.sent, (std::vector<unsigned>{kAutoPlayCommand, kAutoPauseCommand, kAutoPlayCommand,
                                             kAutoStopCommand}));
  }
  {  // stop in state 0: nothing sent, no redraw
    PromptTarget t;
    AutoPlayPromptState p;
    auto e = p.stop(t.send());
    EXPECT_TRUE(t.sent.empty());
    EXPECT_FALSE(e.redraw);
    EXPECT_EQ(e.picture, 0u);
  }
  {  // SetState: 1 shows pause, anything else play; both redraw
    AutoPlayPromptState p;
    auto e = p.setState(2);
    EXPECT_EQ(e.picture, kPlayPicture);
    EXPECT_TRUE(e.redraw);
    EXPECT_EQ(p.state(), 2);
    EXPECT_EQ(p.setState(1).picture, kPausePicture);
    PromptTarget t;
    p.stop(t.send());  // a paused or playing sequence is stopped
    EXPECT_EQ(t.sent, std::vector<unsigned>{kAutoStopCommand});
  }
}

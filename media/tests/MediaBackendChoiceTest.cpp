#include "media/MediaBackendChoice.h"

#include <gtest/gtest.h>

namespace {

using namespace kv::media;

struct Probe {
  bool vlc = false;
  int wmp = 0;
  int vlcAsked = 0;
  int wmpAsked = 0;
  BackendChoice Choose(const BackendChoiceInputs& in) {
    return ChooseMediaBackend(
        in, [this] { return ++vlcAsked, vlc; }, [this] { return ++wmpAsked, wmp; });
  }
};

TEST(BackendChoice, FollowsTheTable) {
  const auto S = MediaBackend::kServer, D = MediaBackend::kDirectShow, V = MediaBackend::kVlc,
             C = MediaBackend::kControl, N = MediaBackend::kNone;
  struct Case {
    bool server, directShow;
    int useWmp;
    bool vlc;
    int wmp;
    int windowType, kind;
    bool controls;
    MediaBackend backend;
    bool flag;
    int vlcAsked, wmpAsked;
  };
  const Case cases[] = {
      // The media server usable, UseWMP 0: libvlc and the control are never asked.
      {true, true, 0, true, 120, 3, 1, false, S, true, 0, 0},
      {true, true, 0, true, 120, 2, 6, false, D, false, 0, 0},   // hidden MP3 without controls
      {true, true, 0, true, 120, 2, 6, true, S, false, 0, 0},    // with controls: the server
      {true, false, 0, true, 120, 2, 6, false, S, false, 0, 0},  // DirectShow not usable
      {true, true, 0, true, 120, 0, 6, false, S, false, 0, 0},   // floating: never DirectShow
      {true, true, 0, true, 120, 1, 6, false, S, false, 0, 0},
      {true, true, 1, true, 120, 3, 1, false, S, true, 0, 1},  // UseWMP asks the version all the same
      // No server: libvlc, loaded once asked.
      {false, false, 0, true, 120, 3, 1, false, V, true, 1, 0},
      {false, false, 0, true, 120, 0, 1, false, V, false, 1, 0},
      {false, false, 0, true, 0, 2, 1, false, V, false, 1, 0},    // hidden, version not asked (0)
      {false, false, 1, true, 120, 2, 1, false, C, false, 1, 1},  // hidden, the control answered
      // Neither: the control from version 12 on.
      {false, false, 0, false, 120, 3, 1, false, C, true, 1, 1},
      {false, false, 0, false, 120, 1, 1, false, C, false, 1, 1},
      {false, false, 0, false, 110, 3, 1, false, N, false, 1, 1},  // 11.x: nothing plays
      {false, true, 0, false, 0, 2, 6, false, N, false, 1, 1},     // DirectShow alone: nothing
  };
  for (const Case& c : cases) {
    Probe probe{c.vlc, c.wmp};
    BackendChoiceInputs in{c.server, c.directShow, c.useWmp, c.windowType, c.kind, c.controls};
    BackendChoice choice = probe.Choose(in);
    SCOPED_TRACE(testing::Message() << "server " << c.server << " type " << c.windowType << " kind "
                                    << c.kind);
    EXPECT_EQ(choice.backend, c.backend);
    EXPECT_EQ(choice.flag, c.flag);
    EXPECT_EQ(probe.vlcAsked, c.vlcAsked);
    EXPECT_EQ(probe.wmpAsked, c.wmpAsked);
  }
}

TEST(BackendChoice, CutsTheClipToTheSingleSegmentOfARendition) {
  EXPECT_TRUE(CutsClipToSegment(MediaBackend::kDirectShow, 2, 0, -1, 6));
  EXPECT_TRUE(CutsClipToSegment(MediaBackend::kVlc, 3, 3, -1, 6));
  EXPECT_FALSE(CutsClipToSegment(MediaBackend::kVlc, 3, 3, 8, 6));      // more segments follow
  EXPECT_FALSE(CutsClipToSegment(MediaBackend::kVlc, 3, -1, -1, 6));    // no current segment
  EXPECT_FALSE(CutsClipToSegment(MediaBackend::kVlc, 3, 0, -1, 5));     // not a rendition
  EXPECT_FALSE(CutsClipToSegment(MediaBackend::kServer, 3, 0, -1, 6));  // the server plays it whole
  EXPECT_FALSE(CutsClipToSegment(MediaBackend::kVlc, 0, 0, -1, 6));
}

TEST(EndOfMedia, ClosesAfterTheLastRepetitionOnly) {
  int plays = 0;
  EXPECT_TRUE(EndOfMediaCloses(1, &plays));  // repeat 1: 206 then 251 with 0
  EXPECT_EQ(plays, 1);
  plays = 0;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(EndOfMediaCloses(0, &plays));  // repeat 0: 206 only
  plays = 0;
  EXPECT_FALSE(EndOfMediaCloses(2, &plays));
  EXPECT_TRUE(EndOfMediaCloses(2, &plays));
}

}  // namespace

// MP3Object over Wine's DirectShow with the build's clips: what it reports to its frame, the
// duration, a segment range, and files that do not play.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "MediaTestSupport.h"
#include "media/MP3Object.h"

namespace {

using namespace kv::media::test;
using Codes = std::vector<std::pair<int, LPARAM>>;

class MP3ObjectTest : public testing::Test {
protected:
  void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override { ::CoUninitialize(); }
  RecordingHost host;
  RECT rect = {0, 0, 0, 0};
};

TEST_F(MP3ObjectTest, PlaysTheClipAndReportsItsEnd) {
  MP3Object clip(host.hwnd(), 0, 0);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 5));
  EXPECT_FALSE(clip.IsVisible());
  ASSERT_TRUE(clip.SetFile(CString(ClipPath(L"tone.mp3").c_str())));
  EXPECT_EQ(clip.GetState(), kMediaStateReady);
  double duration = 0;
  ASSERT_TRUE(clip.GetDuration(&duration));
  EXPECT_NEAR(duration, 2.0, 0.05);
  clip.Play();
  EXPECT_EQ(clip.GetState(), kMediaStatePlaying);
  clip.Pause();
  EXPECT_EQ(clip.GetState(), kMediaStatePaused);
  clip.Play();
  EXPECT_EQ(host.codes, (Codes{{kMediaOpened, 5}, {kMediaPaused, 5}, {kMediaPlaying, 5}}));
  host.codes.clear();
  ASSERT_TRUE(host.WaitFor(kMediaClose, 20000));
  EXPECT_EQ(host.codes, (Codes{{kMediaEnded, 5}, {kMediaClose, 0}}));
}

TEST_F(MP3ObjectTest, ASegmentRangeEndsAfterItsOwnLength) {
  // 20 s of tone, of which the range plays one second.
  MP3Object clip(host.hwnd(), 1000, 2000);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 6));
  ASSERT_TRUE(clip.SetFile(CString(ClipPath(L"long.mp3").c_str())));
  clip.SetRepeatCount(0);
  DWORD begin = ::GetTickCount();
  clip.Play();
  ASSERT_TRUE(host.WaitFor(kMediaEnded, 15000));
  DWORD took = ::GetTickCount() - begin;
  EXPECT_GE(took, 700u);
  EXPECT_LT(took, 6000u);
  Pump(100);
  EXPECT_EQ(host.CodeList(), (std::vector<int>{kMediaOpened, kMediaEnded}));  // endless: no close
}

TEST_F(MP3ObjectTest, AHangulPathPlays) {
  MP3Object clip(host.hwnd(), 0, 0);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 8));
  ASSERT_TRUE(clip.SetFile(CString(ClipPath(L"\ub178\ub798 \uc18c\ub9ac.wav").c_str())));
  clip.SetMute(true);
  EXPECT_TRUE(clip.IsMuted());
  clip.Play();
  EXPECT_TRUE(host.WaitFor(kMediaEnded, 20000));
}

// A render that does not end (here one whose file is a pipe that never delivers a byte) fails
// the clip once its bound has passed, without holding its caller longer; other clips play
// meanwhile, and the given-up thread ends, releasing its graph, once the render returns.
TEST_F(MP3ObjectTest, ARenderThatDoesNotEndIsGivenUp) {
  struct Bounds {
    DirectShowBounds saved = g_directShowBounds;
    ~Bounds() { g_directShowBounds = saved; }
  } restore;
  const int before = MP3ObjectGraphThreads();
  SilentPipe pipe;
  ASSERT_TRUE(pipe.Open());
  {
    MP3Object clip(host.hwnd(), 0, 0);
    ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 4));
    g_directShowBounds.renderMs = 1500;
    const DWORD began = ::GetTickCount();
    EXPECT_FALSE(clip.SetFile(CString(pipe.Path().c_str())));
    const DWORD took = ::GetTickCount() - began;
    EXPECT_GE(took, 1400u);  // it was still rendering
    EXPECT_LT(took, 4000u);
    EXPECT_GT(MP3ObjectGraphThreads(), before);
    EXPECT_EQ(clip.Play(), 0);
    clip.SetVolume(50);
    EXPECT_EQ(clip.GetState(), kMediaStateClosed);
    const DWORD closing = ::GetTickCount();
    clip.Close();
    EXPECT_LT(::GetTickCount() - closing, 500u);
  }
  g_directShowBounds = restore.saved;  // a clip that plays may take its time under load
  {
    MP3Object clip(host.hwnd(), 0, 0);
    ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 5));
    ASSERT_TRUE(clip.SetFile(CString(ClipPath(L"tone.mp3").c_str())));
    clip.SetMute(true);
    EXPECT_EQ(clip.Play(), 1);
  }
  pipe.Close();
  EXPECT_TRUE(PumpUntil([&] { return MP3ObjectGraphThreads() <= before; }, 10000));
  Pump(100);
  EXPECT_EQ(host.CodeList(), (std::vector<int>{kMediaOpened}));  // the tone's, none from the pipe's
}

TEST_F(MP3ObjectTest, FilesThatDoNotPlayFailClearly) {
  struct Case {
    const wchar_t* name;
    const char* error;  // the clip's error; null: the media framework refused it
  };
  // The MP4s are walked before the framework sees them: the cut one (its movie box runs past the
  // end) no longer reaches a render that could wait for it for ever. Text named as an MP4 is no
  // MP4 to walk: the framework refuses it.
  const Case cases[] = {{L"cut.mp4", "a box runs past the end of the file (the box \"moov\" at 32)"},
                        {L"text.mp4", nullptr},
                        {L"empty.mp4", "the file is empty"},
                        {L"missing.mp4", "the file could not be opened"},
                        {L"missing.mp3", nullptr}};
  const int before = MP3ObjectGraphThreads();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Utf8(c.name));
    MP3Object clip(host.hwnd(), 0, 0);
    ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 9));
    const DWORD began = ::GetTickCount();
    EXPECT_FALSE(clip.SetFile(CString(ClipPath(c.name).c_str())));
    const DWORD took = ::GetTickCount() - began;
    if (c.error) {
      EXPECT_EQ(clip.FileError(), c.error);
      EXPECT_LT(took, 1000u);
    } else {
      EXPECT_EQ(clip.FileError(), "the file did not render");
    }
    EXPECT_EQ(clip.Play(), 0);
    clip.Seek(1.0, false);
    clip.SetVolume(50);
    EXPECT_EQ(clip.GetState(), kMediaStateClosed);
    EXPECT_EQ(clip.GetPosition(), 0.0);
    double duration = 0;
    EXPECT_FALSE(clip.GetDuration(&duration));
    EXPECT_DOUBLE_EQ(clip.GetRate(), 1.0);
  }
  // No graph thread was given up: each ended with its clip.
  EXPECT_TRUE(PumpUntil([&] { return MP3ObjectGraphThreads() <= before; }, 5000));
  Pump(100);
  EXPECT_TRUE(host.codes.empty());
}

TEST_F(MP3ObjectTest, VolumesAreKeptOnTheirScale) {
  MP3Object clip(host.hwnd(), 50, 50);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 3));
  clip.SetVolume(250);
  EXPECT_EQ(clip.GetVolume(), 100);
  clip.SetVolume(0);
  EXPECT_TRUE(clip.IsMuted());
  EXPECT_EQ(clip.GetMaxVolume(), 100);
}

}  // namespace

// FFmpegObject with the project's own media server, Qiro_S.exe, under Wine: the clips of the
// server's tests open, pause, resume and end with the codes the frame expects.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "MediaTestSupport.h"
#include "media/FFmpegObject.h"
#include "media/MediaServer.h"

namespace {

using namespace kv::media::test;
using Codes = std::vector<std::pair<int, LPARAM>>;

class FFmpegObjectPlay : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // A local static is made once and lasts to the process's end, so the folder outlives this
    // function and serves all the tests here.
    static ServerFolder folder(L"qiro", QiroServerPath());
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
};

TEST_F(FFmpegObjectPlay, PlaysASoundToItsEnd) {
  // Declared before the clip, so the window is destroyed after the clip that reports to it.
  RecordingHost host;
  RECT rect = {0, 0, 0, 0};
  FFmpegObject clip(host.hwnd(), 0, 0, false);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 11));
  clip.SetFile(CString(ClipPath(L"tone.mp3").c_str()));
  clip.Play();
  ASSERT_NE(clip.PlayerId(), 0u);
  LPARAM id = 0;
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 15000, &id));  // the server's 205, forwarded
  EXPECT_EQ(id, 11);
  double duration = 0;
  ASSERT_TRUE(clip.GetDuration(&duration));
  EXPECT_NEAR(duration, 2.0, 0.05);
  clip.Pause();
  EXPECT_EQ(clip.GetState(), kMediaStatePaused);
  // Dropping the earlier codes lets the exact comparisons below see just what follows the resume.
  host.codes.clear();
  clip.Play();
  // Nothing is pumped in between, so the playing code must reach the host within Play itself.
  EXPECT_EQ(host.codes, (Codes{{kMediaPlaying, 11}}));
  ASSERT_TRUE(host.WaitFor(kMediaClose, 15000));
  // The closing code carries 0, unlike the two before it, which carry the clip's id.
  EXPECT_EQ(host.codes, (Codes{{kMediaPlaying, 11}, {kMediaEnded, 11}, {kMediaClose, 0}}));
}

TEST_F(FFmpegObjectPlay, ShowsAVideoInItsWindowAndSeeks) {
  RecordingHost host(480, 360);
  RECT rect = {20, 20, 340, 260};
  FFmpegObject clip(host.hwnd(), 0, 0, true);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 12));
  clip.Refresh(true);
  clip.SetFile(CString(ClipPath(L"bars.mp4").c_str()));
  clip.SetVolume(0);
  clip.Play();
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 15000));
  double duration = 0;
  ASSERT_TRUE(clip.GetDuration(&duration));
  EXPECT_NEAR(duration, 8.0, 0.1);
  clip.Seek(5.0, false);
  // Repeated after the steps below, this check shows which one lost the connection.
  EXPECT_TRUE(MediaServerConnected());
  EXPECT_NEAR(clip.GetPosition(), 5.0, 0.5);
  // The server answers in milliseconds, GetPosition in seconds; the server's answer is given the
  // wider tolerance.
  EXPECT_NEAR(clip.QueryServerPosition() / 1000.0, 5.0, 1.0);
  EXPECT_TRUE(MediaServerConnected());
  clip.Stop();
  EXPECT_TRUE(MediaServerConnected());
  EXPECT_EQ(clip.GetState(), kMediaStateStopped);
  // Stopping also rewinds: the server's position is back near 0 after the seek to 5 s.
  EXPECT_NEAR(clip.QueryServerPosition() / 1000.0, 0.0, 0.5);
  EXPECT_TRUE(MediaServerConnected());
  clip.Close();
  EXPECT_TRUE(MediaServerConnected());
}

TEST_F(FFmpegObjectPlay, AFileThatIsNoClipIsRefusedWithoutAPlayer) {
  RecordingHost host;
  RECT rect = {0, 0, 0, 0};
  for (const wchar_t* name : {L"text.mp4", L"cut.mp4", L"empty.mp4", L"missing.mp4"}) {
    // A new clip for each name keeps one refusal from affecting the next.
    FFmpegObject clip(host.hwnd(), 0, 0, false);
    ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 13));
    clip.SetFile(CString(ClipPath(name).c_str()));
    clip.Play();
    Pump(200);
    double duration = 0;
    // Refusal is read from the duration, which must still be unavailable 200 ms after Play.
    EXPECT_FALSE(clip.GetDuration(&duration)) << Utf8(name);
  }
}

}  // namespace

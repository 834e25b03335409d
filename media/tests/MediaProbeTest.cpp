// The start-up probe under Wine: the content's media settings, the media server started and
// pinged, DirectShow marked usable without its test clip, libvlc left alone while the server
// answers, and the media control asked only when wanted or when nothing else plays, with COM
// initialised on the probe's thread.
#include "media/MediaProbe.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "MediaTestSupport.h"
#include "media/MediaServer.h"

namespace {

using namespace kv::media::test;

int g_vlcAsked = 0, g_wmpAsked = 0;
bool g_vlcAnswer = false;
HRESULT g_comOnProbeThread = E_FAIL;
bool LoadVlc() { return ++g_vlcAsked, g_vlcAnswer; }
int WmpVersion(HWND) {
  ++g_wmpAsked;
  // S_FALSE: COM was already initialised on this thread.
  g_comOnProbeThread = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(g_comOnProbeThread)) ::CoUninitialize();
  return 0;
}

// A resources folder with the given config.ini text (null: none) and probe clips.
std::wstring Resources(const std::wstring& name, const char* config, bool clips) {
  const std::wstring folder = RunFolder() + L"\\" + name;
  ::CreateDirectoryW(folder.c_str(), nullptr);
  if (config) {
    FILE* f = _wfopen((folder + L"\\config.ini").c_str(), L"wb");
    std::fputs(config, f);
    std::fclose(f);
  }
  if (clips) {
    ::CopyFileW(ClipPath(L"tone.mp3").c_str(), (folder + L"\\ppyok.mp3").c_str(), FALSE);
    ::CopyFileW(ClipPath(L"bars.mp4").c_str(), (folder + L"\\ppyok.mp4").c_str(), FALSE);
  }
  return folder;
}

// The probe on a thread of its own, as at start-up.
bool Probe(const std::wstring& folder, int wmp, int directShow, int ffmpeg) {
  bool result = false;
  std::thread([&] { result = ProbeMediaBackends(CString(folder.c_str()), wmp, directShow, ffmpeg); }).join();
  return result;
}

class MediaProbeTest : public testing::Test {
protected:
  void SetUp() override {
    g_mediaBackendFlags = {0, 0, 0};
    g_vlcAsked = g_wmpAsked = 0;
    g_vlcAnswer = false;
    g_comOnProbeThread = E_FAIL;
    MediaProbeHooks hooks;
    hooks.loadVlc = LoadVlc;
    hooks.wmpVersion = WmpVersion;
    SetMediaProbeHooks(hooks);
  }
  void TearDown() override { SetMediaProbeHooks(MediaProbeHooks()); }
};

}  // namespace

TEST_F(MediaProbeTest, SettingsComeFromConfigIniOrAreZero) {
  struct Case {
    const char* config;
    int wmp, directShow, ffmpeg;
  };
  const Case cases[] = {
      {nullptr, 0, 0, 0},
      {"[MediaPlayer]\nUseFFmpeg=1\nUseDirectShow=1\n", 0, 1, 1},
      {"[MediaPlayer]\nUseWMP=7\nUseFFmpeg=\nUseDirectShow=x\n", 7, 0, 0},
      {"[Other]\nUseWMP=1\n", 0, 0, 0},
      {"\x01\x02garbage[[[=\n\xff\xfe=]\n", 0, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring folder = Resources(L"settings" + std::to_wstring(n++), c.config, false);
    int wmp = -1, directShow = -1, ffmpeg = -1;
    ReadMediaSettings(CString(folder.c_str()), &wmp, &directShow, &ffmpeg);
    EXPECT_EQ(wmp, c.wmp) << (c.config ? c.config : "(none)");
    EXPECT_EQ(directShow, c.directShow);
    EXPECT_EQ(ffmpeg, c.ffmpeg);
  }
}

TEST_F(MediaProbeTest, TheServerWinsAndTheControlIsAskedOnlyWhenWanted) {
  ServerFolder server(L"probe-server", StandInPath());
  const std::wstring folder = Resources(L"probe-server\\resources", nullptr, true);
  EXPECT_TRUE(Probe(folder, 0, 0, 1));
  EXPECT_EQ(g_mediaBackendFlags.serverUsable, 1);
  EXPECT_EQ(g_mediaBackendFlags.directShowUsable, 0);
  EXPECT_EQ(g_vlcAsked, 0);
  EXPECT_EQ(g_wmpAsked, 0);
  const std::vector<std::string> log = server.LogLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "PING");

  EXPECT_TRUE(Probe(folder, 5, 0, 1));
  EXPECT_EQ(g_mediaBackendFlags.useWmp, 5);
  EXPECT_EQ(g_wmpAsked, 1);
  EXPECT_EQ(g_comOnProbeThread, S_FALSE);
  EndServer();
}

TEST_F(MediaProbeTest, DirectShowWithoutItsClipAndNothingElse) {
  const std::wstring bare = Resources(L"probe-bare", nullptr, false);
  // DirectShow is usable without ppyok.mp3; with no server, libvlc or control nothing plays.
  EXPECT_FALSE(Probe(bare, 0, 1, 0));
  EXPECT_EQ(g_mediaBackendFlags.directShowUsable, 1);
  EXPECT_EQ(g_mediaBackendFlags.serverUsable, 0);
  EXPECT_EQ(g_vlcAsked, 1);
  EXPECT_EQ(g_wmpAsked, 1);  // nothing else was available
  // libvlc loaded: the control is not asked.
  g_vlcAnswer = true;
  g_wmpAsked = 0;
  EXPECT_TRUE(Probe(bare, 0, 0, 0));
  EXPECT_EQ(g_wmpAsked, 0);
  // With the clip, DirectShow plays it muted for a moment and is still usable.
  g_mediaBackendFlags = {0, 0, 0};
  EXPECT_TRUE(Probe(Resources(L"probe-clips", nullptr, true), 0, 1, 0));
  EXPECT_EQ(g_mediaBackendFlags.directShowUsable, 1);
}

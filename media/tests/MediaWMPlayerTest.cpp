// The audio and video player under Wine with a recording host: a hidden MP3 through DirectShow,
// a clip in the page through the stand-in media server, the floating frame's place, the seek
// script, the load settings, hiding, and the media control when nothing else can play.
#include "media/MediaWMPlayer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "MediaTestSupport.h"
#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaObject.h"
#include "media/MediaPlayerRules.h"
#include "media/MediaPlayers.h"
#include "media/MediaProbe.h"
#include "media/WMObject.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"

namespace {

using namespace kv::media::test;

// The screen's pixels over an area, as 0x00RRGGBB.
std::vector<uint32_t> Capture(const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  std::vector<uint32_t> pixels((size_t)w * h);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
  ::GdiFlush();
  std::memcpy(pixels.data(), bits, pixels.size() * 4);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// Saves the pixels as a 32-bit BMP for a person to look at.
void SaveBmp(const std::vector<uint32_t>& pixels, int w, int h, const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return;
  const uint32_t bytes = (uint32_t)pixels.size() * 4;
  BITMAPFILEHEADER header{0x4D42, 54 + bytes, 0, 0, 54};
  BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, bytes, 0, 0, 0, 0};
  std::fwrite(&header, sizeof header, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  std::fwrite(pixels.data(), 4, pixels.size(), f);
  std::fclose(f);
  std::printf("[screen] %ls\n", path.c_str());
}

// How many of the seven bars' colours cover at least 2 % of the upper half.
int BarColours(const std::vector<uint32_t>& pixels, int w, int h) {
  const uint32_t bars[] = {0xBFBFBF, 0xBFBF00, 0x00BFBF, 0x00BF00, 0xBF00BF, 0xBF0000, 0x0000BF};
  int counts[7] = {}, total = 0;
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w; ++x, ++total) {
      const uint32_t c = pixels[(size_t)y * w + x];
      for (int k = 0; k < 7; ++k) {
        bool alike = true;
        for (int shift : {0, 8, 16})
          alike = alike && std::abs((int)((c >> shift) & 0xFF) - (int)((bars[k] >> shift) & 0xFF)) < 48;
        counts[k] += alike;
      }
    }
  int found = 0;
  for (int count : counts) found += total > 0 && count * 50 >= total;
  return found;
}

class RecordingApp : public CWinApp {
public:
  RecordingApp() : CWinApp(L"Media Player Tests") {}
  int DoMessageBox(LPCWSTR prompt, UINT, UINT) override {
    prompts.push_back(prompt);
    return IDOK;
  }
  std::vector<std::wstring> prompts;
};
RecordingApp theApp;

class MediaWMPlayerTest : public testing::Test {
protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_mediaBackendFlags = {0, 0, 0};
    theApp.prompts.clear();
    params.annotNum = 42;
  }
  void TearDown() override {
    g_mediaBackendFlags = {0, 0, 0};
    ::CoUninitialize();
  }
  CWnd* Host() { return CWnd::FromHandle(host.hwnd()); }
  RecordingHost host{640, 480};
  MediaPlayParams params{nullptr};
};

}  // namespace

TEST_F(MediaWMPlayerTest, AHiddenMp3PlaysThroughDirectShow) {
  g_mediaBackendFlags.directShowUsable = 1;
  g_mediaBackendFlags.serverUsable = 1;  // DirectShow still wins for a hidden MP3 without controls
  params.windowType = 2;
  params.mediaType = 6;
  params.filePath = Utf8(ClipPath(L"tone.mp3"));
  params.volume = 150;
  RECT rect = {10, 10, 200, 100};
  std::unique_ptr<IMediaPlayer> player(NewMediaWMPlayer(&params, Host(), &rect));
  ASSERT_NE(player, nullptr);
  auto* wm = static_cast<MediaWMPlayer*>(player.get());
  ASSERT_NE(wm->Backend(), nullptr);
  EXPECT_NE(dynamic_cast<CWnd*>(wm->Backend()), nullptr);
  EXPECT_EQ(wm->GetMediaState(), kMediaStateClosed);
  ASSERT_TRUE(player->Load());
  EXPECT_EQ(wm->Backend()->GetVolume(), 100);  // 150 is not passed on
  RECT frame;
  player->GetHostWindow()->GetWindowRect(&frame);
  EXPECT_TRUE(::IsRectEmpty(&frame));
  EXPECT_FALSE(player->GetHostWindow()->IsWindowVisible());
  player->Play();
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_TRUE(host.WaitFor(kMediaOpened, 2000));

  // Paused, the seek script seeks without starting the clip; its notice is the frame's (a clip
  // without segments does nothing with it) and does not reach the host.
  player->Pause();
  EXPECT_TRUE(player->IsPaused());
  host.codes.clear();
  EXPECT_TRUE(player->RunScript(L"tavro_media_seek(1500,0)"));
  EXPECT_TRUE(player->IsPaused());
  EXPECT_NEAR(player->GetPosition(), 1.5, 0.05);
  Pump(200);
  const std::vector<int> heard = host.CodeList();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), kMediaBeforeSegment), 0);
  EXPECT_FALSE(player->RunScript(L"other(1)"));

  // Hidden without keeping it playing: the clip is unloaded.
  player->Show(false, false);
  EXPECT_TRUE(wm->Backend()->GetFile().IsEmpty());
}

TEST_F(MediaWMPlayerTest, AClipInThePagePlaysThroughTheMediaServer) {
  ServerFolder server(L"player-server", StandInPath());
  g_mediaBackendFlags.serverUsable = 1;
  params.windowType = 3;
  params.mediaType = 7;
  params.filePath = Utf8(ClipPath(L"bars.mp4"));
  params.repeatCount = 2.7;
  RECT rect = {20, 30, 620, 450};
  std::unique_ptr<IMediaPlayer> player(NewMediaWMPlayer(&params, Host(), &rect));
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Load());
  player->Show(true, false);
  player->Play();
  EXPECT_TRUE(host.WaitFor(kMediaOpened, 3000));
  EXPECT_TRUE(PumpUntil([&] { return player->GetHostWindow()->IsWindowVisible() != FALSE; }, 2000));
  RECT frame;
  player->GetHostWindow()->GetWindowRect(&frame);
  ::MapWindowPoints(nullptr, host.hwnd(), reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_TRUE(::EqualRect(&frame, &rect));
  const std::vector<std::string> log = server.LogLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                          [](const std::string& l) { return l.compare(0, 5, "PLAY|") == 0; }));
  player.reset();
  EndServer();
}

// The build's media server draws the clip's bars in a page-sized frame at the given rectangle.
TEST_F(MediaWMPlayerTest, APageSizedClipShowsItsBarsThroughTheMediaServer) {
  ServerFolder server(L"player-qiro", QiroServerPath());
  g_mediaBackendFlags.serverUsable = 1;
  params.windowType = 3;
  params.mediaType = 7;
  params.filePath = Utf8(ClipPath(L"bars.mp4"));
  RECT rect = {20, 20, 620, 460};
  std::unique_ptr<IMediaPlayer> player(NewMediaWMPlayer(&params, Host(), &rect));
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Load());
  player->Show(true, false);
  player->Play();
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 8000));
  RECT area;
  player->GetHostWindow()->GetWindowRect(&area);
  RECT inHost = area;
  ::MapWindowPoints(nullptr, host.hwnd(), reinterpret_cast<POINT*>(&inHost), 2);
  EXPECT_TRUE(::EqualRect(&inHost, &rect));
  const int w = area.right - area.left, h = area.bottom - area.top;
  // The first pictures take their time on a loaded machine: looked for every half second, up to
  // 15 s (reading the screen much more often keeps the renderer from drawing under Wine).
  std::vector<uint32_t> shot;
  for (int tries = 0; tries < 30; ++tries) {
    Pump(500);
    shot = Capture(area);
    if (BarColours(shot, w, h) >= 5) break;
  }
  SaveBmp(shot, w, h, RunFolder() + L"\\page-clip.bmp");
  // On failure: which window shows at the picture's upper middle.
  const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 4};
  HWND shown = ::WindowFromPoint(middle);
  wchar_t name[64] = L"none";
  DWORD process = 0;
  if (shown) ::GetClassNameW(shown, name, 64), ::GetWindowThreadProcessId(shown, &process);
  RECT shownRect = {0, 0, 0, 0};
  if (shown) ::GetWindowRect(shown, &shownRect);
  EXPECT_GE(BarColours(shot, w, h), 5)
      << "the window there is of class " << Utf8(name)
      << (process == ::GetCurrentProcessId() ? " (ours)" : " (another process's)") << " at " << shownRect.left
      << "," << shownRect.top << "-" << shownRect.right << "," << shownRect.bottom << "; the frame at "
      << area.left << "," << area.top;
  player.reset();
  EndServer();
}

TEST_F(MediaWMPlayerTest, AFloatingFrameStandsWhereItsPositionSays) {
  g_mediaBackendFlags.directShowUsable = 1;
  g_mediaBackendFlags.serverUsable = 1;
  ServerFolder server(L"player-floating", StandInPath());
  params.windowType = 0;
  params.winX2 = 200;
  params.winY2 = 100;
  RECT parent;
  ::GetClientRect(host.hwnd(), &parent);
  ::MapWindowPoints(host.hwnd(), nullptr, reinterpret_cast<POINT*>(&parent), 2);
  for (int position : {0, 4, 8, 9}) {
    params.windowPosition = position;
    RECT rect = {0, 0, 200, 100};
    std::unique_ptr<IMediaPlayer> player(NewMediaWMPlayer(&params, Host(), &rect));
    ASSERT_NE(player, nullptr);
    RECT frame;
    player->GetHostWindow()->GetWindowRect(&frame);
    if (position == 9) {
      EXPECT_TRUE(::IsRectEmpty(&frame));
      EXPECT_EQ(frame.left, 0);
      EXPECT_EQ(frame.top, 0);
      continue;
    }
    EXPECT_GT(frame.right - frame.left, 200) << position;  // the client area and the border
    if (position == 0) EXPECT_EQ(frame.left, parent.left);
    if (position == 0) EXPECT_EQ(frame.top, parent.top);
    if (position == 8) EXPECT_EQ(frame.right, parent.right);
    if (position == 8) EXPECT_EQ(frame.bottom, parent.bottom);
    if (position == 4) EXPECT_LE(std::abs((frame.left + frame.right) - (parent.left + parent.right)), 2);
  }
  EndServer();
}

// The page window may go before its players: the player then has no frame and no back end, and
// its end touches neither.
TEST_F(MediaWMPlayerTest, APlayerOutlivesItsPageWindow) {
  g_mediaBackendFlags.directShowUsable = 1;
  g_mediaBackendFlags.serverUsable = 1;
  params.windowType = 2;
  params.mediaType = 6;
  params.filePath = Utf8(ClipPath(L"tone.mp3"));
  std::unique_ptr<RecordingHost> page(new RecordingHost(320, 240));
  RECT rect = {0, 0, 0, 0};
  std::unique_ptr<IMediaPlayer> player(NewMediaWMPlayer(&params, CWnd::FromHandle(page->hwnd()), &rect));
  ASSERT_NE(player, nullptr);
  player->Load();
  player->Play();
  page.reset();
  EXPECT_EQ(player->GetHostWindow(), nullptr);
  EXPECT_EQ(static_cast<MediaWMPlayer*>(player.get())->GetMediaState(), -1);
  EXPECT_FALSE(player->IsPlaying());
  player->Show(false, false);
  EXPECT_TRUE(player->RunScript(L"tavro_media_seek(10)"));
}

// Without the media server and libvlc the system's media control plays the clip, in the frame.
TEST_F(MediaWMPlayerTest, NothingElseToPlayWithLeavesTheClipToTheMediaControl) {
  ::OleInitialize(nullptr);
  params.windowType = 3;
  params.mediaType = 7;
  params.filePath = Utf8(ClipPath(L"bars.mp4"));
  RECT rect = {20, 20, 340, 260};
  {
    std::unique_ptr<IMediaPlayer> player(NewMediaWMPlayer(&params, Host(), &rect));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(theApp.prompts.empty());
    auto* backend = dynamic_cast<WMObject*>(static_cast<MediaWMPlayer*>(player.get())->Backend());
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(::GetParent(backend->m_hWnd), player->GetHostWindow()->GetSafeHwnd());
    ASSERT_TRUE(player->Load());
    player->Play();
    ASSERT_TRUE(host.WaitFor(kMediaOpened, 15000));
    EXPECT_TRUE(player->IsPlaying());
    // The control's picture: Wine's control draws it at the top-level window's client origin
    // rather than inside its own window, so the host's whole client area is looked at.
    RECT area;
    ::GetClientRect(host.hwnd(), &area);
    ::MapWindowPoints(host.hwnd(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    const int w = area.right - area.left, h = area.bottom - area.top;
    std::vector<uint32_t> shot;
    for (int tries = 0; tries < 20 && player->IsPlaying(); ++tries) {
      Pump(500);
      shot = Capture(area);
      if (BarColours(shot, w, h) >= 5) break;
    }
    SaveBmp(shot, w, h, RunFolder() + L"\\control-clip.bmp");
    EXPECT_GE(BarColours(shot, w, h), 5);
    player->Stop();
    EXPECT_TRUE(player->IsStopped());
  }
  ::OleUninitialize();
}

// The libvlc back end over the test libvlc.dll (tests/support/media), which this program finds in
// its own content folder's "resources\vlc": the loading, the calls and their order, and libvlc's
// events from another thread turned into the frame's codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "media/LibVlc.h"
#include "media/VLCObject.h"

namespace {

using namespace kv::media::test;
using Lines = std::vector<std::string>;
using Codes = std::vector<std::pair<int, LPARAM>>;

// Finds the DLL by its base name among the loaded modules and takes no reference, so it is null
// until LoadLibVlc has run in SetUpTestSuite.
HMODULE Library() { return ::GetModuleHandleW(L"libvlc.dll"); }

// F has to be the export's exact function pointer type, since nothing checks it against the DLL.
// The step through void* keeps compilers from warning about a cast between unrelated function
// types.
template <class F>
F Export(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(Library(), name)));
}

// Reading also empties the library's log, so each call returns just the lines logged since the one
// before. The stream copies the text before the clear. Tests also call it for the clearing alone,
// to drop the lines of steps they do not check.
Lines Calls() {
  Lines lines;
  std::istringstream in(Export<const char* (*)()>("kv_test_vlc_calls")());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Export<void (*)()>("kv_test_vlc_clear")();
  return lines;
}

void Fire(int event) { Export<void (*)(int)>("kv_test_vlc_fire")(event); }
void SetLibVlcState(int state) { Export<void (*)(int)>("kv_test_vlc_set_state")(state); }

class VLCObjectTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    wchar_t before[MAX_PATH] = {};
    ::GetDllDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(LoadLibVlc());
    wchar_t after[MAX_PATH] = {};
    ::GetDllDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after);  // loaded by its full path, the DLL path untouched
  }
  // Drops what an earlier test left in the log, such as the calls of its object's destructor.
  void SetUp() override { Calls(); }
  // As a fixture member it is destroyed after the test body's locals, so the window outlives a
  // VLCObject made on the stack.
  RecordingHost host;
};

TEST_F(VLCObjectTest, PlaysThroughTheBoundFunctionsInOrderAndTurnsEventsIntoCodes) {
  RECT rect = {0, 0, 400, 300};
  auto* clip = new VLCObject(host.hwnd(), 0, 0, true);
  ASSERT_TRUE(clip->Create(host.hwnd(), &rect, 4));
  ASSERT_TRUE(clip->SetFile(CString(L"Z:\\\ub178\ub798.mp3")));
  Lines setUp = Calls();
  // The path reaches libvlc as UTF-8: U+B178 becomes the bytes EB 85 B8.
  Lines expected = {"libvlc_media_player_new",
                    "libvlc_media_player_event_manager",
                    "libvlc_event_attach 260",
                    "libvlc_event_attach 261",
                    "libvlc_event_attach 262",
                    "libvlc_event_attach 265",
                    "libvlc_media_player_set_hwnd window",
                    "libvlc_video_set_mouse_input 0",
                    "libvlc_video_set_key_input 0",
                    "libvlc_media_new_path Z:\\\xeb\x85\xb8\xeb\x9e\x98.mp3",
                    "libvlc_media_player_set_media"};
  // The first object of the process also made the shared instance.
  if (!setUp.empty() && setUp[0].compare(0, 10, "libvlc_new") == 0) {
    EXPECT_EQ(setUp[0], "libvlc_new --no-plugins-cache --no-spu --no-sub-autodetect-file");
    setUp.erase(setUp.begin());
  }
  ASSERT_FALSE(setUp.empty());
  // The object holds its own reference to the instance, paired with the libvlc_release that ends
  // the log after the delete below.
  EXPECT_EQ(setUp[0], "libvlc_retain");
  setUp.erase(setUp.begin());
  EXPECT_EQ(setUp, expected);

  clip->Play();  // libvlc's Playing: 205 through the back end's window
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 3000));
  Lines played = Calls();
  EXPECT_EQ(played.front(), "libvlc_media_player_is_playing");
  EXPECT_NE(std::find(played.begin(), played.end(), "libvlc_audio_set_volume 100"), played.end());
  RECT placed;
  // The picture is scaled to the frame's full height: 300 * 640 / 360 gives 533. Centred in 400
  // that leaves (400 - 533) / 2, cut to -66, and the right edge is -66 + 533 = 467.
  clip->GetRect(&placed);  // the picture is 640 x 360: 533 wide from -66
  EXPECT_EQ(placed.left, -66);
  EXPECT_EQ(placed.right, 467);
  clip->Pause();
  ASSERT_TRUE(host.WaitFor(kMediaPaused, 3000));
  // Resuming from a pause is reported as kMediaPlaying, while a play after Stop below gives
  // kMediaOpened again.
  clip->Play();
  ASSERT_TRUE(host.WaitFor(kMediaPlaying, 3000));
  // The end gives two codes: kMediaEnded with the media id 4, then kMediaClose with 0.
  Fire(kVlcEventEndReached);
  ASSERT_TRUE(host.WaitFor(kMediaClose, 3000));
  EXPECT_EQ(
      host.codes,
      (Codes{{kMediaOpened, 4}, {kMediaPaused, 4}, {kMediaPlaying, 4}, {kMediaEnded, 4}, {kMediaClose, 0}}));
  host.codes.clear();
  clip->Stop();  // asked for: no close
  // Codes arrive through messages, so without this wait the empty list would prove nothing.
  Pump(100);
  EXPECT_TRUE(host.codes.empty());
  clip->Play();
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 3000));
  host.codes.clear();
  Fire(kVlcEventStopped);  // not asked for: close with the media id
  ASSERT_TRUE(host.WaitFor(kMediaClose, 3000));
  EXPECT_EQ(host.codes, (Codes{{kMediaClose, 4}}));
  EXPECT_EQ(Utf8(clip->GetFile().GetString()), "file:///Z:\\\xeb\x85\xb8\xeb\x9e\x98.mp3");
  double duration = 0;
  EXPECT_TRUE(clip->GetDuration(&duration));
  EXPECT_DOUBLE_EQ(duration, 2.0);
  Calls();
  delete clip;
  Lines closed = Calls();
  EXPECT_EQ(closed.back(), "libvlc_release");
}

TEST_F(VLCObjectTest, StopAtEndOfAnEndedClipRebuildsThePlayer) {
  RECT rect = {0, 0, 160, 120};
  VLCObject clip(host.hwnd(), 0, 0, false);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 2));
  ASSERT_TRUE(clip.SetFile(CString(L"Z:\\a.mp3")));
  SetLibVlcState(6);
  Calls();
  clip.StopAtEnd();
  // The events are detached before the stop, so that stop cannot come back as a code. The player
  // and media are then made anew from the remembered path, with no libvlc_new or libvlc_retain:
  // the instance is kept.
  EXPECT_EQ(Calls(), (Lines{"libvlc_media_player_get_state", "libvlc_event_detach 260",
                            "libvlc_event_detach 261", "libvlc_event_detach 262", "libvlc_event_detach 265",
                            "libvlc_media_player_stop", "libvlc_media_player_release", "libvlc_media_release",
                            "libvlc_media_player_new", "libvlc_media_player_event_manager",
                            "libvlc_event_attach 260", "libvlc_event_attach 261", "libvlc_event_attach 262",
                            "libvlc_event_attach 265", "libvlc_media_player_set_hwnd window",
                            "libvlc_video_set_mouse_input 0", "libvlc_video_set_key_input 0",
                            "libvlc_media_new_path Z:\\a.mp3", "libvlc_media_player_set_media"}));
}

TEST_F(VLCObjectTest, SeeksInWholeMillisecondsAndASegmentOnlyMovesTheEstimate) {
  RECT rect = {0, 0, 160, 120};
  {
    VLCObject whole(host.hwnd(), 0, 0, false);
    ASSERT_TRUE(whole.Create(host.hwnd(), &rect, 1));
    Calls();
    // 0.05 s is sent as 0, not as 50.
    whole.Seek(0.05, false);
    whole.Seek(2.5, false);
    EXPECT_EQ(Calls(), (Lines{"libvlc_media_player_set_time 0", "libvlc_media_player_set_time 2500"}));
  }
  // Drops the calls of the first object's end, so that the front line below is the segment's own.
  Calls();
  // The bounds are in milliseconds and become instance options in seconds, 1000 turning into
  // 1.000. A segment therefore makes its own instance, even with the shared one already there.
  VLCObject segment(host.hwnd(), 1000, 3000, false);
  EXPECT_EQ(Calls().front(),
            "libvlc_new --no-plugins-cache --no-spu --no-sub-autodetect-file --start-time=1.000 "
            "--stop-time=3.000");
  ASSERT_TRUE(segment.Create(host.hwnd(), &rect, 1));
  Calls();
  segment.Seek(2.0, false);
  EXPECT_TRUE(Calls().empty());
  // The answer is not the 2.0 just sought.
  EXPECT_DOUBLE_EQ(segment.GetPosition(), 1.5);  // not playing: libvlc's time
}

TEST_F(VLCObjectTest, AClipLibvlcCannotOpenLeavesNoMedia) {
  RECT rect = {0, 0, 160, 120};
  VLCObject clip(host.hwnd(), 0, 0, false);
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 1));
  EXPECT_FALSE(clip.SetFile(CString(L"Z:\\missing.mp3")));
  double duration = 0;
  EXPECT_FALSE(clip.GetDuration(&duration));
  EXPECT_EQ(clip.GetFile(), CString());
}

}  // namespace

// The player manager under Wine: the start gate, the registry by view and media id, the families
// by kind and their factories' failure boxes, walks under the re-entrant lock, the temporary
// files and DestroyAll with its trace.
#include "media/MediaPlayerManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaPlayRecord.h"
#include "media/MediaPlayers.h"
#include "media/MediaTrace.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"

namespace {

class RecordingApp : public CWinApp {
public:
  RecordingApp() : CWinApp(L"Media Manager Tests") {}
  int DoMessageBox(LPCWSTR prompt, UINT, UINT) override {
    prompts.push_back(prompt);
    return IDOK;
  }
  std::vector<std::wstring> prompts;
};
RecordingApp theApp;

std::vector<std::string> g_trace;
void RecordTrace(const char* line) { g_trace.push_back(line); }

int g_deleted = 0;

class FakePlayer : public IMediaPlayer {
public:
  using IMediaPlayer::IMediaPlayer;
  ~FakePlayer() override { ++g_deleted; }
  bool Create(CWnd*, int, int, int, int) override { return true; }
  bool Load() override { return true; }
  bool IsReady() override { return true; }
  void SetRect(RECT) override {}
  void Show(bool, bool) override {}
  double GetPosition() override { return 0; }
  bool IsPlaying() override { return playing; }
  void Play() override { playing = true; }
  void Stop() override { playing = false; }
  void Pause() override { playing = false; }
  bool IsVisible() override { return false; }
  bool playing = false;
};

IMediaPlayer* MakeFake(MediaPlayParams* params, CWnd*, const RECT*) { return new FakePlayer(params); }
IMediaPlayer* MakeNothing(MediaPlayParams*, CWnd*, const RECT*) { return nullptr; }

class MediaPlayerManagerTest : public testing::Test {
protected:
  void SetUp() override {
    MediaPlayerManager::ResetForTests();
    MediaPlayerManager::BuiltInFactories fakes;
    fakes.audioVideo = MakeFake;
    MediaPlayerManager::SetBuiltInFactories(fakes);
    SetMediaTraceSink(RecordTrace);
    g_trace.clear();
    g_deleted = 0;
    theApp.prompts.clear();
  }
  void TearDown() override {
    SetMediaTraceSink(nullptr);
    MediaPlayerManager::ResetForTests();
  }
  // A record for the clip of annotation id, of the kind.
  MediaPlayParams* Record(int id, int kind = 6) {
    records.emplace_back(new MediaPlayParams(nullptr));
    records.back()->annotNum = id;
    records.back()->mediaType = kind;
    return records.back().get();
  }
  IMediaPlayer* Get(MediaPlayParams* p, CWnd* view) { return MediaPlayerManager::GetPlayer(p, view, &rect); }

  std::vector<std::unique_ptr<MediaPlayParams>> records;
  RECT rect = {0, 0, 100, 100};
  CWnd* viewA = reinterpret_cast<CWnd*>(0x1000);
  CWnd* viewB = reinterpret_cast<CWnd*>(0x2000);
};

}  // namespace

TEST_F(MediaPlayerManagerTest, TheStartGateOpensWithTheFirstBookAndStaysOpen) {
  MediaPlayParams* clip = Record(7);
  EXPECT_EQ(Get(clip, viewA), nullptr);
  EXPECT_EQ(MediaPlayerManager::StartState(), 1);
  EXPECT_EQ(kv::media::StartMode(*clip), 0);
  MediaPlayerManager::ArmFirstPlay();
  IMediaPlayer* player = Get(clip, viewA);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(MediaPlayerManager::StartState(), 3);
  EXPECT_EQ(g_trace, std::vector<std::string>{"MediaPlayerManager::GetPlayer\n"});
  // Stopped and hidden, the player stays registered and comes back; playing, it is not handed out.
  player->Play();
  EXPECT_EQ(Get(clip, viewA), nullptr);
  player->Stop();
  EXPECT_EQ(Get(clip, viewA), player);
  MediaPlayerManager::ArmFirstPlay();
  EXPECT_EQ(MediaPlayerManager::StartState(), 3);
}

TEST_F(MediaPlayerManagerTest, PlayersByViewKindAndFactory) {
  MediaPlayerManager::ArmFirstPlay();
  MediaPlayParams* clip = Record(7);
  IMediaPlayer* a = Get(clip, viewA);
  IMediaPlayer* b = Get(clip, viewB);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);

  // Kind 20 without the link layer's factory: an animation player, which loads nothing.
  IMediaPlayer* page = Get(Record(8, 20), viewA);
  ASSERT_NE(dynamic_cast<MediaAnimationPlayer*>(page), nullptr);
  EXPECT_TRUE(page->Load());
  EXPECT_FALSE(page->IsPlaying());
  // A registered factory wins; one that answers null lets the built-in family run.
  MediaPlayerManager::RegisterFactory(20, MakeFake);
  EXPECT_NE(dynamic_cast<FakePlayer*>(Get(Record(9, 20), viewA)), nullptr);
  MediaPlayerManager::RegisterFactory(6, MakeNothing);
  EXPECT_NE(dynamic_cast<FakePlayer*>(Get(Record(10, 6), viewA)), nullptr);

  // The Flash and HTML families have no control host in this build: their boxes, no entry.
  EXPECT_EQ(Get(Record(11, 10), viewA), nullptr);
  EXPECT_EQ(Get(Record(12, 18), viewA), nullptr);
  EXPECT_EQ(theApp.prompts, (std::vector<std::wstring>{L"Failed to create Media Player Viewer",
                                                       L"Failed to create HTML Player Viewer"}));
  MediaPlayerManager::LockGuard guard;
  MediaPlayerManager::Lock(guard);
  std::vector<int> ids;
  for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(viewA); p; p = MediaPlayerManager::NextPlayer())
    ids.push_back(p->GetParams()->annotNum);
  EXPECT_EQ(ids, (std::vector<int>{7, 8, 9, 10}));
}

TEST_F(MediaPlayerManagerTest, OnlyTheOutermostHolderWalks) {
  MediaPlayerManager::ArmFirstPlay();
  for (int id : {30, 10, 20}) Get(Record(id), viewA);
  MediaPlayerManager::LockGuard outer;
  MediaPlayerManager::Lock(outer);
  EXPECT_TRUE(outer.outermost);
  IMediaPlayer* first = MediaPlayerManager::FirstPlayer(viewA);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetParams()->annotNum, 10);
  {
    // A walk inside the walk does nothing and leaves the outer cursor where it was.
    MediaPlayerManager::LockGuard inner;
    MediaPlayerManager::Lock(inner);
    EXPECT_FALSE(inner.outermost);
    EXPECT_EQ(MediaPlayerManager::FirstPlayer(viewA), nullptr);
    EXPECT_EQ(MediaPlayerManager::NextPlayer(), nullptr);
    EXPECT_EQ(MediaPlayerManager::RemoveCurrentPlayer(), nullptr);
    // Destroying the view inside waits for the outermost holder.
    MediaPlayerManager::DestroyAll(viewA);
    EXPECT_EQ(g_deleted, 0);
  }
  IMediaPlayer* second = MediaPlayerManager::NextPlayer();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetParams()->annotNum, 20);
  IMediaPlayer* removed = MediaPlayerManager::RemoveCurrentPlayer();
  EXPECT_EQ(removed, second);
  EXPECT_EQ(MediaPlayerManager::NextPlayer(), nullptr);  // the removal ended the walk
  delete removed;
  EXPECT_EQ(g_deleted, 1);

  // Another thread waits for the lock and is then the outermost holder.
  bool otherOutermost = false;
  std::thread other([&] {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    otherOutermost = guard.outermost;
  });
  Sleep(50);
  EXPECT_FALSE(otherOutermost);
  MediaPlayerManager::ScopedUnlock(outer);  // the view's destruction runs now
  other.join();
  EXPECT_TRUE(otherOutermost);
  EXPECT_EQ(g_deleted, 3);
}

TEST_F(MediaPlayerManagerTest, DestroyAllTracesWhatItDoes) {
  MediaPlayerManager::DestroyAll(viewA);  // an empty registry: nothing
  EXPECT_TRUE(g_trace.empty());
  MediaPlayerManager::ArmFirstPlay();
  Get(Record(1), viewA);
  Get(Record(2), viewA);
  g_trace.clear();
  MediaPlayerManager::DestroyAll(viewB);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"MediaPlayerManager::DestroyAll step 1\n",
                                               "MediaPlayerManager::DestroyAll mediaPlayerMap empty\n"}));
  g_trace.clear();
  MediaPlayerManager::DestroyAll(viewA);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"MediaPlayerManager::DestroyAll step 1\n",
                                               "MediaPlayerManager::DestroyAll\n"}));
  EXPECT_EQ(g_deleted, 2);
  MediaPlayerManager::LockGuard guard;
  MediaPlayerManager::Lock(guard);
  EXPECT_EQ(MediaPlayerManager::FirstPlayer(viewA), nullptr);
}

TEST_F(MediaPlayerManagerTest, TemporaryFilesAreRecordedOnceAndDeletedWithTheirView) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring root = std::wstring(base) + L"kv-manager-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(root.c_str(), nullptr);
  const std::wstring file = root + L"\\A1.tmp.mp4", folder = root + L"\\B2.tmp.zip";
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\frames").c_str(), nullptr);
  for (const std::wstring& path : {file, folder + L"\\frames\\1.png"})
    CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  auto utf8 = [](const std::wstring& w) {
    char out[MAX_PATH * 3];
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out, sizeof out, nullptr, nullptr);
    return std::string(out, n > 0 ? n - 1 : 0);
  };
  MediaPlayParams* clip = Record(1);
  clip->filePath = utf8(file);
  kv::media::IsTempFile(*clip) = 1;
  MediaPlayParams* frames = Record(2, 17);
  frames->filePath = utf8(folder);
  kv::media::IsTempFile(*frames) = 1;
  MediaPlayParams* plain = Record(3);
  plain->filePath = utf8(root + L"\\mine.mp3");

  // GetPlayer records a temporary path even when the gate refuses the clip.
  Get(clip, viewA);
  MediaPlayerManager::AddTempFile(clip, viewA);
  MediaPlayerManager::AddTempFile(frames, viewA);
  MediaPlayerManager::AddTempFile(frames, viewA);
  MediaPlayerManager::AddTempFile(plain, viewA);
  MediaPlayerManager::AddTempFile(clip, viewB);
  MediaPlayerManager::DeleteTempFiles(viewA);
  EXPECT_EQ(g_trace, std::vector<std::string>{"tempFileList size = 3\n"});
  EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  // The second view's record of the same file is skipped as missing.
  g_trace.clear();
  MediaPlayerManager::DeleteTempFiles(viewB);
  EXPECT_EQ(g_trace, std::vector<std::string>{"tempFileList size = 1\n"});
  g_trace.clear();
  MediaPlayerManager::DeleteTempFiles(viewB);
  EXPECT_TRUE(g_trace.empty());
  RemoveDirectoryW(root.c_str());
}

// The server over its pipe, as the two clients speak to it, with real clips under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <windows.h>

#include <psapi.h>

#include "MediaServerTestClient.h"

namespace kv::mediaserver::test {
namespace {

std::wstring uniqueName(const wchar_t* what) {
  static int count = 0;
  wchar_t name[96];
  std::swprintf(name, 96, L"kv_mediaserver_%lx_%d_%ls", ::GetCurrentProcessId(), ++count, what);
  return name;
}

std::string play(const NotifyWindow& window, const std::wstring& clip, const char* tail = "|0|0|100|100|1") {
  return "PLAY|" + window.viewerHandle() + "|" + utf8(clip) + tail;
}

class MediaServerTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(client.start(uniqueName(L"t"))); }
  // The position of a playing id, or of a paused one, in ms.
  long position(long id) { return client.number("SEEK|" + std::to_string(id)); }

  TestClient client;
};

TEST_F(MediaServerTest, PingAnswersThePipePathAndASecondServerOfTheNameEndsAtOnce) {
  EXPECT_EQ(client.request("PING"), utf8(client.pipePath()));
  // The same name: the pipe is taken, so the second server ends and the first answers on.
  std::wstring commandLine = L"\"" + serverPath() + L"\" -pipe " + client.pipePath().substr(9);
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
  EXPECT_EQ(::WaitForSingleObject(info.hProcess, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  EXPECT_EQ(code, 1u);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  EXPECT_EQ(client.request("PING"), utf8(client.pipePath()));
}

TEST_F(MediaServerTest, QuitEndsTheServer) {
  ASSERT_TRUE(client.writeRaw(std::string("QUIT", 5)));
  EXPECT_EQ(client.waitForExit(5000), 0u);
}

// Both clients' PLAY: the viewer's unsigned handle and volume on 0..200, the player program's
// signed handle and volume on 0..100.
TEST_F(MediaServerTest, PlayAnswersAnIdAndPostsTheDurationThenPlaying) {
  for (const bool viewer : {true, false}) {
    SCOPED_TRACE(viewer ? "viewer" : "player program");
    NotifyWindow window;
    const std::string handle = viewer ? window.viewerHandle() : window.playerHandle();
    const long id = client.number("PLAY|" + handle + "|" + utf8(clipPath(L"tone.wav")) + "|0|0|100|100|1");
    ASSERT_GT(id, 0);
    LPARAM duration = 0;
    ASSERT_TRUE(window.waitFor(kOpened, 5000, &duration));
    EXPECT_NEAR(static_cast<double>(duration), 2000.0, 50.0);
    ASSERT_TRUE(window.waitFor(kPlaying, 5000));
    EXPECT_EQ(window.received.front().first, kOpened);
    EXPECT_EQ(client.number("STOP|" + std::to_string(id)), 1);
  }
}

TEST_F(MediaServerTest, EachCommandActsOnItsIdOnlyWhileSeveralPlay) {
  NotifyWindow first, second;
  const long a = client.number(play(first, clipPath(L"long.wav")));
  const long b = client.number(play(second, clipPath(L"long.mp3")));
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_NE(a, b);
  ASSERT_TRUE(first.waitFor(kPlaying, 5000));
  ASSERT_TRUE(second.waitFor(kPlaying, 5000));
  const std::string A = std::to_string(a), B = std::to_string(b);

  EXPECT_EQ(client.number("PAUSE|" + A + "|"), 1);
  EXPECT_TRUE(first.waitFor(kPaused, 2000));
  const long pausedAt = position(a);
  const long bFrom = position(b);
  first.pump(400);
  EXPECT_NEAR(position(a), pausedAt, 20);
  EXPECT_GT(position(b), bFrom + 200);
  for (const auto& message : second.received) EXPECT_NE(message.first, kPaused);

  // A seek answers where it went, within 100 ms, and the paused clip stays there.
  EXPECT_NEAR(client.number("SEEK|" + A + "|1000"), 1000, 100);
  EXPECT_NEAR(position(a), 1000, 100);
  for (const char* form : {"VOLUME|%s|50", "RATE|%s|150", "MUTE|%s|1", "MUTE|%s|0", "STRETCH|%s|1",
                           "RESIZE|%s|320|240", "RESIZE|%s|320|240|%s", "REFRESH|%s", "REFRESH|%s|"}) {
    char text[64];
    std::snprintf(text, sizeof text, form, A.c_str(), A.c_str());
    EXPECT_EQ(client.number(text), 1) << text;
  }
  EXPECT_EQ(client.number("RESUME|" + A), 1);
  EXPECT_TRUE(first.waitFor(kPlaying, 2000));

  EXPECT_EQ(client.number("STOP|" + A), 1);
  EXPECT_LE(client.number("PAUSE|" + A + "|"), 0);
  EXPECT_LE(client.number("SEEK|" + A), -1);
  EXPECT_GE(position(b), 0);
  EXPECT_EQ(client.number("STOP|" + B), 1);
}

TEST_F(MediaServerTest, APositionFollowsTheClipWithin100Ms) {
  NotifyWindow window;
  const long id = client.number(play(window, clipPath(L"long.wav")));
  ASSERT_GT(id, 0);
  ASSERT_TRUE(window.waitFor(kPlaying, 5000));
  const std::string I = std::to_string(id);
  ASSERT_NEAR(client.number("SEEK|" + I + "|200"), 200, 100);
  const DWORD from = ::GetTickCount();
  window.pump(700);
  const long expected = 200 + static_cast<long>(::GetTickCount() - from);
  EXPECT_NEAR(position(id), expected, 100);
}

// At a rate the clip's position moves that much faster or slower, whether PLAY gave the rate or
// RATE did while the clip played, or while it was paused (the player program changes the rate
// between a PAUSE and a RESUME).
TEST_F(MediaServerTest, APositionMovesAtTheClipsRate) {
  const struct {
    const char* tail;
    const char* rate;  // RATE after PLAY, or none
    bool whilePaused;
    double factor;
  } cases[] = {
      {"|0|0|200|100|1", nullptr, false, 2.0},
      {"|0|0|100|100|1", "50", false, 0.5},
      {"|0|0|100|100|1", "200", true, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + (c.rate ? c.rate : "") + (c.whilePaused ? " paused" : ""));
    NotifyWindow window;
    const long id = client.number(play(window, clipPath(L"long.wav"), c.tail));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(window.waitFor(kPlaying, 5000));
    const std::string I = std::to_string(id);
    if (c.rate && c.whilePaused) {
      ASSERT_EQ(client.number("PAUSE|" + I), 1);
      EXPECT_EQ(client.number("RATE|" + I + "|" + c.rate), 1);
      ASSERT_EQ(client.number("RESUME|" + I), 1);
    } else if (c.rate) {
      EXPECT_EQ(client.number("RATE|" + I + "|" + c.rate), 1);
    }
    ASSERT_NEAR(client.number("SEEK|" + I + "|2000"), 2000, 100);
    const DWORD from = ::GetTickCount();
    window.pump(800);
    const long expected = 2000 + static_cast<long>((::GetTickCount() - from) * c.factor);
    EXPECT_NEAR(position(id), expected, 100 * (c.factor > 1 ? c.factor : 1));
    EXPECT_EQ(client.number("STOP|" + I), 1);
  }
}

TEST_F(MediaServerTest, TheEndOfAClipPostsEnded) {
  NotifyWindow window;
  // From 1.5 s of the 2 s clip: half a second to its end.
  const long id = client.number(play(window, clipPath(L"tone.wav"), "|1500|0|100|100|1"));
  ASSERT_GT(id, 0);
  const DWORD from = ::GetTickCount();
  ASSERT_TRUE(window.waitFor(kEnded, 5000));
  EXPECT_LT(::GetTickCount() - from, 2000u);
  // Held at its end; RESUME plays it again from its start.
  EXPECT_EQ(client.number("RESUME|" + std::to_string(id)), 1);
  window.received.clear();
  EXPECT_TRUE(window.waitFor(kEnded, 5000));
}

// The video clip (picture and sound) ends too: from a start offset, and after a seek near its end
// while it plays, as the player program's seek bar sends it.
TEST_F(MediaServerTest, TheEndOfAVideoClipPostsEndedAfterAStartOrASeek) {
  for (const bool seekWhilePlaying : {false, true}) {
    NotifyWindow window(40, 40, 320, 240, true);
    const long id = client.number(
        play(window, clipPath(L"bars.mp4"), seekWhilePlaying ? "|0|0|100|100|1" : "|6500|0|100|100|1"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(window.waitFor(kPlaying, 5000));
    const std::string I = std::to_string(id);
    if (seekWhilePlaying) {
      window.pump(500);
      EXPECT_GE(client.number("SEEK|" + I + "|6500"), 6000);
    }
    EXPECT_TRUE(window.waitFor(kEnded, 6000)) << (seekWhilePlaying ? "after a seek" : "from a start offset");
    EXPECT_EQ(client.number("STOP|" + I), 1);
  }
}

TEST_F(MediaServerTest, HangulPathsPlay) {
  NotifyWindow window;
  EXPECT_GT(client.number(play(window, clipPath(L"\uB178\uB798 \uC18C\uB9AC.wav"))), 0);
  EXPECT_TRUE(window.waitFor(kOpened, 5000));
}

// None is a request the server plays: each is answered non-positive, posts nothing, and leaves
// the playing clip and the connection as they were.
TEST_F(MediaServerTest, BadRequestsAndClipsAnswerNonPositiveAndChangeNothing) {
  NotifyWindow playing;
  const long id = client.number(play(playing, clipPath(L"long.wav"), "|0|0|50|100|1"));
  ASSERT_GT(id, 0);
  ASSERT_TRUE(playing.waitFor(kPlaying, 5000));
  const std::string I = std::to_string(id);

  NotifyWindow target;
  const std::wstring longPath = clipPath(L"") + std::wstring(300, L'x') + L".wav";
  const std::string cases[] = {
      play(target, clipPath(L"text.mp4")),
      play(target, clipPath(L"empty.mp4")),
      play(target, clipPath(L"cut.mp4")),
      play(target, clipPath(L"huge.avi")),
      play(target, clipPath(L"missing.wav")),
      play(target, clipPath(L"")),
      play(target, L"http://127.0.0.1:9/clip.mp4"),
      play(target, longPath),
      play(target, clipPath(L"") + std::wstring(40000, L'y')),
      "PLAY|" + target.viewerHandle() + "|C:\\a|b.wav|0|0|100|100|1",
      "PLAY|0|" + utf8(clipPath(L"tone.wav")) + "|0|0|100|100|1",
      "HELLO|" + I,
      "PAUSE|" + std::to_string(id + 1000) + "|",
      "VOLUME|" + I + "|999",
      "STOP|" + I + "|junk",
  };
  for (const std::string& text : cases) {
    EXPECT_LE(client.number(text), 0) << text.substr(0, 120);
    EXPECT_EQ(client.request("PING"), utf8(client.pipePath()));
  }
  // Framing: a request without its NUL, one longer than the pipe's buffer and than any path.
  EXPECT_TRUE(client.writeRaw("PING"));
  EXPECT_EQ(client.readReply(), "0");
  EXPECT_TRUE(client.writeRaw(std::string(200000, 'A') + std::string(1, '\0')));
  EXPECT_EQ(client.readReply(), "0");
  EXPECT_EQ(client.request("PING"), utf8(client.pipePath()));

  target.pump(500);
  EXPECT_TRUE(target.received.empty());
  for (const auto& message : playing.received) EXPECT_NE(message.first, kPaused);
  EXPECT_GT(position(id), 0);
  // Nothing of it asked for more memory than a playing server holds (the huge picture above all).
  PROCESS_MEMORY_COUNTERS memory{sizeof memory};
  ASSERT_TRUE(::GetProcessMemoryInfo(client.process(), &memory, sizeof memory));
  EXPECT_LT(memory.PeakWorkingSetSize, 150u << 20);
}

TEST(MediaServerLifetime, AGraphThatHangsIsGivenUpAfterTheBound) {
  ::SetEnvironmentVariableW(L"QIRO_S_TEST_GRAPH_DELAY_MS", L"8000");
  TestClient client;
  const bool started = client.start(uniqueName(L"hang"));
  ::SetEnvironmentVariableW(L"QIRO_S_TEST_GRAPH_DELAY_MS", nullptr);
  ASSERT_TRUE(started);
  NotifyWindow window;
  const DWORD from = ::GetTickCount();
  EXPECT_LE(client.number(play(window, clipPath(L"tone.wav"))), 0);
  const DWORD took = ::GetTickCount() - from;
  EXPECT_GE(took, 4900u);
  EXPECT_LT(took, 7000u);
  EXPECT_EQ(client.request("PING"), utf8(client.pipePath()));
  window.pump(300);
  EXPECT_TRUE(window.received.empty());
}

// The client's window on a thread of its own, pumping until it is told to destroy the window: a
// destruction that hangs is seen by the test instead of hanging it.
class WindowThread {
public:
  WindowThread() {
    made_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    destroy_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = ::CreateThread(nullptr, 0, &WindowThread::main, this, 0, nullptr);
    ::WaitForSingleObject(made_, 10000);
  }
  ~WindowThread() {
    ::SetEvent(destroy_);
    ::WaitForSingleObject(thread_, INFINITE);
    for (HANDLE handle : {made_, destroy_, thread_}) ::CloseHandle(handle);
  }
  std::string handle() const {
    return std::to_string(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window_)));
  }
  bool received(WPARAM code) const {
    for (int i = 0; i < count_; ++i)
      if (codes_[i] == code) return true;
    return false;
  }
  // Destroys the window; whether its thread came back from that within timeoutMs.
  bool destroy(DWORD timeoutMs) {
    ::SetEvent(destroy_);
    return ::WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
  }

private:
  static DWORD WINAPI main(void* self) {
    auto* me = static_cast<WindowThread*>(self);
    NotifyWindow window(60, 60, 320, 240, true);
    me->window_ = window.hwnd();
    ::SetEvent(me->made_);
    while (::MsgWaitForMultipleObjects(1, &me->destroy_, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      window.pump(0);
      for (size_t i = me->count_; i < window.received.size() && i < 64; ++i)
        me->codes_[i] = window.received[i].first;
      me->count_ = static_cast<int>(std::min<size_t>(window.received.size(), 64));
    }
    return 0;  // the window is destroyed here
  }

  HANDLE made_ = nullptr;
  HANDLE destroy_ = nullptr;
  HANDLE thread_ = nullptr;
  HWND window_ = nullptr;
  WPARAM codes_[64] = {};
  volatile int count_ = 0;
};

// A graph that hangs in Stop is given up; the client may then destroy the window the picture was
// shown over at once, whatever the hung graph's thread does.
TEST(MediaServerLifetime, AGraphThatHangsInStopLeavesTheClientsWindowFree) {
  ::SetEnvironmentVariableW(L"QIRO_S_TEST_STOP_DELAY_MS", L"60000");
  TestClient client;
  const bool started = client.start(uniqueName(L"stophang"));
  ::SetEnvironmentVariableW(L"QIRO_S_TEST_STOP_DELAY_MS", nullptr);
  ASSERT_TRUE(started);
  WindowThread window;
  const long id =
      client.number("PLAY|" + window.handle() + "|" + utf8(clipPath(L"bars.mp4")) + "|0|0|100|100|1");
  ASSERT_GT(id, 0);
  for (int i = 0; i < 100 && !window.received(kPlaying); ++i) ::Sleep(50);
  ::Sleep(500);
  const DWORD from = ::GetTickCount();
  EXPECT_EQ(client.number("STOP|" + std::to_string(id)), 1);
  EXPECT_LT(::GetTickCount() - from, 7000u);
  EXPECT_EQ(client.request("PING"), utf8(client.pipePath()));
  const bool destroyed = window.destroy(5000);
  EXPECT_TRUE(destroyed) << "the client's window thread hung in destroying the window";
  // A hung destruction is released by the server's end, so that the test ends.
  if (!destroyed) ::TerminateProcess(client.process(), 9);
}

TEST(MediaServerLifetime, TheServerEndsWhenItsPipeBreaks) {
  TestClient client;
  ASSERT_TRUE(client.start(uniqueName(L"break")));
  client.disconnect();
  EXPECT_NE(client.waitForExit(5000), STILL_ACTIVE);
}

TEST(MediaServerLifetime, AReconnectWithinTheGraceKeepsTheServer) {
  TestClient client;
  ASSERT_TRUE(client.start(uniqueName(L"again")));
  client.disconnect();
  ASSERT_TRUE(client.connect(2000));
  EXPECT_EQ(client.request("PING"), utf8(client.pipePath()));
}

// A process given the ended client's id gets its pipe name: the old server gives the name up as soon
// as its client has ended, before its clips have stopped (here each takes 3 s to stop), so that the
// new process's own server can make the pipe.
TEST(MediaServerLifetime, AnEndedClientsPipeNameIsFreeAtOnce) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --sleep-ms 60000";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION stand{};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &stand));
  wchar_t name[64];
  std::swprintf(name, 64, L"_tavroplayer_%x_", stand.dwProcessId);
  ::SetEnvironmentVariableW(L"QIRO_S_TEST_STOP_DELAY_MS", L"3000");
  TestClient client;
  const bool started = client.start(name);
  ::SetEnvironmentVariableW(L"QIRO_S_TEST_STOP_DELAY_MS", nullptr);
  NotifyWindow window;
  const bool playing = started && client.number(play(window, clipPath(L"long.wav"))) > 0;
  ::TerminateProcess(stand.hProcess, 3);
  ::CloseHandle(stand.hProcess);
  ::CloseHandle(stand.hThread);
  ASSERT_TRUE(playing);
  client.disconnect();
  const std::wstring path = std::wstring(L"\\\\.\\pipe\\") + name;
  const DWORD from = ::GetTickCount();
  HANDLE pipe = INVALID_HANDLE_VALUE;
  while (pipe == INVALID_HANDLE_VALUE && ::GetTickCount() - from < 6000) {
    pipe =
        ::CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) ::Sleep(50);
  }
  const DWORD took = ::GetTickCount() - from;
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  ::CloseHandle(pipe);
  EXPECT_LT(took, 1500u) << "the pipe's name was given up only after the clip stopped";
  EXPECT_NE(client.waitForExit(10000), STILL_ACTIVE);
}

// A client that dies without QUIT: the server of its name ends with it, even while another
// connection is open.
TEST(MediaServerLifetime, TheServerEndsWithItsClientsProcess) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --sleep-ms 60000";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION stand{};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &stand));
  wchar_t name[64];
  std::swprintf(name, 64, L"_tavroplayer_%x_", stand.dwProcessId);
  TestClient client;
  const bool started = client.start(name);
  ::TerminateProcess(stand.hProcess, 3);
  ::CloseHandle(stand.hProcess);
  ::CloseHandle(stand.hThread);
  ASSERT_TRUE(started);
  EXPECT_NE(client.waitForExit(5000), STILL_ACTIVE);
}

}  // namespace
}  // namespace kv::mediaserver::test

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--sleep-ms") {
    ::Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

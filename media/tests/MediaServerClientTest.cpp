// The media server client and FFmpegObject against the stand-in server: the command line and the
// pipe, one server per process, restarts, the transcript of every command, what replies change,
// and servers that stall, die, ramble or never open their pipe.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "media/FFmpegObject.h"
#include "media/MediaClock.h"
#include "media/MediaServer.h"

namespace {

using namespace kv::media::test;
using Lines = std::vector<std::string>;

// Milliseconds of a clock that moves only when a test sets it, which makes estimated positions
// exact.
long gNow = 1000;
long TestClock() { return gNow; }

std::string Hex(DWORD value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%lx", static_cast<unsigned long>(value));
  return buffer;
}

// The id is this process's own, not the server's, so the pipe keeps its name when a killed server
// is replaced by a new process.
std::string ShortName() { return "_tavroplayer_" + Hex(::GetCurrentProcessId()) + "_"; }

// The commands of the log, without the command line.
Lines Commands(const ServerFolder& folder) {
  // A server writes its command line when it starts; leaving that out lets a test compare commands
  // alone.
  Lines lines;
  for (const std::string& line : folder.LogLines())
    if (line.compare(0, 8, "CMDLINE ") != 0) lines.push_back(line);
  return lines;
}

// Matches by prefix, so "CMDLINE" counts server starts whatever their arguments are.
int Count(const Lines& lines, const std::string& prefix) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.compare(0, prefix.size(), prefix) == 0;
  }));
}

class MediaServerClient : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // One folder serves the whole suite. Its name has Korean letters and a space, so each start
    // also tests the quoting and the UTF-8 conversion of the path.
    folder = new ServerFolder(L"교과서 standin", StandInPath());
    // The time bounds in the stalling and never-opening tests are chosen to fit these limits, so
    // change them together.
    MediaServerSetLimits({1000, 1000, 3000});
  }
  // The old server is ended before its log is cleared, or it could still write into the next
  // test's log. Resetting the clock source takes back a TestClock left by an earlier test.
  void SetUp() override {
    EndServer();
    folder->ClearLog();
    folder->Script("");
    kv::media::SetMediaClockSource(nullptr);
  }
  static ServerFolder* folder;
};
ServerFolder* MediaServerClient::folder = nullptr;

TEST_F(MediaServerClient, StartsTheServerOnItsCommandLineAndPipe) {
  ASSERT_TRUE(MediaServerStart());
  Lines log = folder->LogLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0],
            "CMDLINE \"" + Utf8(folder->Folder()) + "resources\\FFmpeg\\Qiro_S.exe\" -pipe " + ShortName());
  EXPECT_EQ(log[1], "PING");
  EXPECT_EQ(Utf8(MediaServerPipeName().GetString()), "\\\\.\\pipe\\" + ShortName());
  EXPECT_TRUE(MediaServerExists());
}

TEST_F(MediaServerClient, ASecondObjectStartsNoProcessAndAKilledServerStartsAgain) {
  RecordingHost host;
  RECT rect = {0, 0, 320, 240};
  FFmpegObject first(host.hwnd(), 0, 0, false), second(host.hwnd(), 0, 0, false);
  ASSERT_TRUE(first.Create(host.hwnd(), &rect, 1));
  DWORD pid = ::GetProcessId(MediaServerProcess());
  ASSERT_TRUE(second.Create(host.hwnd(), &rect, 2));
  EXPECT_EQ(::GetProcessId(MediaServerProcess()), pid);
  EXPECT_EQ(Count(folder->LogLines(), "CMDLINE"), 1);
  // Each object pings on creation, but only the first one had to start a process.
  EXPECT_EQ(Count(folder->LogLines(), "PING"), 2);

  EndServer();
  FFmpegObject third(host.hwnd(), 0, 0, false);
  ASSERT_TRUE(third.Create(host.hwnd(), &rect, 3));
  EXPECT_NE(::GetProcessId(MediaServerProcess()), pid);
  Lines log = folder->LogLines();
  EXPECT_EQ(Count(log, "CMDLINE"), 2);
  EXPECT_EQ(log.back(), "PING");
  EXPECT_EQ(Utf8(MediaServerPipeName().GetString()), "\\\\.\\pipe\\" + ShortName());
}

TEST_F(MediaServerClient, SendsEveryCommandInItsForm) {
  RecordingHost host;
  RECT rect = {10, 20, 330, 260};
  auto* clip = new FFmpegObject(host.hwnd(), 0, 0, false);
  ASSERT_TRUE(clip->Create(host.hwnd(), &rect, 7));
  folder->ClearLog();
  clip->SetFile(CString(L"Z:\\교과서\\clip.mp4"));
  // The call has to stay ahead of Play: it shows that a seek without an opened clip is dropped and
  // not kept for later.
  clip->Seek(5.0, false);  // before the server reported the clip opened: nothing is sent
  EXPECT_TRUE(Commands(*folder).empty());
  clip->Play();
  // The command carries the window as an unsigned 32-bit number, so the handle is cut to its low
  // half before comparing.
  std::string window = std::to_string(reinterpret_cast<uintptr_t>(clip->GetSafeHwnd()) & 0xFFFFFFFFu);
  EXPECT_EQ(Commands(*folder), (Lines{"PLAY|" + window + "|Z:\\교과서\\clip.mp4|0|0|100|100|1"}));
  EXPECT_EQ(clip->GetState(), kMediaStatePlaying);
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 3000));  // the server's 205 forwarded with the media id
  EXPECT_EQ(host.codes.back().second, 7);
  double duration = 0;
  ASSERT_TRUE(clip->GetDuration(&duration));
  EXPECT_DOUBLE_EQ(duration, 2.0);

  folder->ClearLog();
  kv::media::SetMediaClockSource(TestClock);
  gNow = 1000;
  clip->Seek(10.0, false);
  gNow = 5000;
  EXPECT_DOUBLE_EQ(clip->GetPosition(), 14.0);  // estimated: no query
  gNow = 12000;
  EXPECT_DOUBLE_EQ(clip->GetPosition(), 1.234);  // 11 s on: asked
  clip->SetVolume(250);
  EXPECT_EQ(clip->GetVolume(), 200);
  // Rates travel as whole hundredths: 0.3 is raised to the least, 0.5, and sent as 50, while 1.234
  // is sent as 123 and reads back as 1.23.
  clip->SetRate(0.3);
  EXPECT_DOUBLE_EQ(clip->GetRate(), 0.5);
  clip->SetRate(1.234);
  EXPECT_DOUBLE_EQ(clip->GetRate(), 1.23);
  clip->SetStretch(true);
  RECT moved = {0, 0, 200, 100};
  clip->SetRect(&moved, true);
  clip->Refresh(true);
  clip->Pause();
  EXPECT_EQ(clip->GetState(), kMediaStatePaused);
  ::SendMessageW(clip->GetSafeHwnd(), WM_PAINT, 0, 0);
  host.codes.clear();
  clip->Play();
  // No messages are pumped between Play and this check, so the code must have arrived within the
  // call itself.
  ASSERT_EQ(host.CodeList(), (std::vector<int>{kMediaPlaying}));  // sent at once
  clip->SetMute(true);
  clip->Stop();
  EXPECT_EQ(clip->GetState(), kMediaStateStopped);
  clip->Play();
  EXPECT_EQ(host.CodeList(), (std::vector<int>{kMediaPlaying, kMediaOpened}));  // resumed from stopped
  delete clip;
  // Pause and resume are each followed by a position query, "SEEK|1" without a value. Stop is a
  // pause, its query and a seek to 0; the "STOP|1" at the end comes from the delete, so the log is
  // read after it. The "REFRESH|1|" with a trailing bar is the answer to WM_PAINT while paused.
  EXPECT_EQ(Commands(*folder),
            (Lines{"SEEK|1|10000", "SEEK|1",           "VOLUME|1|200", "RATE|1|50", "RATE|1|123",
                   "STRETCH|1|1",  "RESIZE|1|200|100", "REFRESH|1",    "PAUSE|1|",  "SEEK|1",
                   "REFRESH|1|",   "RESUME|1",         "SEEK|1",       "MUTE|1|1",  "PAUSE|1|",
                   "SEEK|1",       "SEEK|1|0",         "RESUME|1",     "SEEK|1",    "STOP|1"}));
}

TEST_F(MediaServerClient, TheEndOfTheLastRepetitionCloses) {
  RecordingHost host;
  RECT rect = {0, 0, 160, 120};
  FFmpegObject clip(host.hwnd(), 0, 0, true);
  folder->Script(
      "VOLUME|1|5 @post:206:0\nVOLUME|1|6 @post:206:0\nVOLUME|1|7 @post:251:0\nVOLUME|1|8 @post:202:0\n");
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 9));
  clip.SetFile(CString(L"Z:\\a.mp3"));
  clip.SetRepeatCount(2);
  clip.Play();
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 3000));
  host.codes.clear();
  clip.SetVolume(5);  // the first end: 206 only
  ASSERT_TRUE(host.WaitFor(kMediaEnded, 3000));
  // Leaves time for a wrong close to arrive; without the wait, the comparison could pass too
  // early.
  Pump(50);
  EXPECT_EQ(host.codes, (std::vector<std::pair<int, LPARAM>>{{kMediaEnded, 9}}));
  host.codes.clear();
  clip.SetVolume(6);  // the second: 206, then 251 with 0
  ASSERT_TRUE(host.WaitFor(kMediaClose, 3000));
  // A close after the last repetition carries 0, while one caused by a server error carries the
  // media id, here 9. That value is how the host tells them apart.
  EXPECT_EQ(host.codes, (std::vector<std::pair<int, LPARAM>>{{kMediaEnded, 9}, {kMediaClose, 0}}));
  host.codes.clear();
  clip.SetVolume(7);  // the server's error: 251 with the media id
  clip.SetVolume(8);  // the server's own 202 is not forwarded
  ASSERT_TRUE(host.WaitFor(kMediaClose, 3000));
  Pump(100);
  EXPECT_EQ(host.codes, (std::vector<std::pair<int, LPARAM>>{{kMediaClose, 9}}));
}

TEST_F(MediaServerClient, EmptyOrNonPositiveRepliesChangeNoState) {
  RecordingHost host;
  RECT rect = {0, 0, 160, 120};
  FFmpegObject clip(host.hwnd(), 0, 0, false);
  folder->Script("PLAY 0\nPLAY garbage\nPLAY \nPLAY -2\nPAUSE|1| -1\nPAUSE|1| \nSEEK|1|3000 0\n");
  ASSERT_TRUE(clip.Create(host.hwnd(), &rect, 4));
  clip.SetFile(CString(L"Z:\\a.mp3"));
  for (int i = 0; i < 4; ++i) {
    clip.Play();
    EXPECT_EQ(clip.GetState(), kMediaStateClosed);
    EXPECT_EQ(clip.PlayerId(), 0u);
  }
  clip.Play();  // the stand-in's first player
  ASSERT_EQ(clip.PlayerId(), 1u);
  ASSERT_TRUE(host.WaitFor(kMediaOpened, 3000));
  kv::media::SetMediaClockSource(TestClock);
  // With the clock held at 0 the estimate adds nothing, so the position read below is exactly that
  // of the last accepted seek.
  gNow = 0;
  clip.Seek(2.0, false);
  clip.Seek(3.0, false);  // refused: the position stays at 2 s
  EXPECT_DOUBLE_EQ(clip.GetPosition(), 2.0);
  clip.Pause();
  EXPECT_EQ(clip.GetState(), kMediaStatePlaying);
  clip.Pause();
  EXPECT_EQ(clip.GetState(), kMediaStatePlaying);
  clip.Pause();
  EXPECT_EQ(clip.GetState(), kMediaStatePaused);
}

TEST_F(MediaServerClient, ALongReplyIsReadToItsEndAndAReplyTooManyIsDropped) {
  folder->Script("VOLUME|1|1 @long\nVOLUME|1|3 @twice\nVOLUME|1|2 42\nVOLUME|1|4 43\n");
  ASSERT_TRUE(MediaServerStart());
  // A reply with too many digits ends at the largest int. It must be read to its end, or the next
  // request would take the remainder as its own answer.
  EXPECT_EQ(MediaServerRequest(CString(L"VOLUME|1|1")), 2147483647);
  EXPECT_EQ(MediaServerRequest(CString(L"VOLUME|1|2")), 42);  // not the long reply's rest
  EXPECT_EQ(MediaServerRequest(CString(L"VOLUME|1|3")), 5);
  // Gives the surplus reply time to reach the pipe, so the next request really has something to
  // discard.
  Pump(50);
  EXPECT_EQ(MediaServerRequest(CString(L"VOLUME|1|4")), 43);  // not the 9 of the reply too many
  EXPECT_TRUE(MediaServerConnected());
}

TEST_F(MediaServerClient, AStallingServerIsGivenUpWithinTheReplyLimit) {
  folder->Script("VOLUME @stall\n");
  ASSERT_TRUE(MediaServerStart());
  DWORD begin = ::GetTickCount();
  EXPECT_EQ(MediaServerRequest(CString(L"VOLUME|1|5")), 0);
  DWORD took = ::GetTickCount() - begin;
  // The bounds leave room around the 1000 ms limit: a little below for the coarse tick count, more
  // above for a slow machine.
  EXPECT_GE(took, 900u);
  EXPECT_LT(took, 2500u);
  EXPECT_FALSE(MediaServerConnected());  // closed for the next start
  EXPECT_EQ(MediaServerRequest(CString(L"VOLUME|1|6")), 0);
  begin = ::GetTickCount();
  EXPECT_FALSE(MediaServerStart());  // its one pipe is still held: a busy wait of 1 s, then no
  EXPECT_LT(::GetTickCount() - begin, 4000u);
}

TEST_F(MediaServerClient, ADyingServerIsStartedAgain) {
  folder->Script("VOLUME @die\n");
  ASSERT_TRUE(MediaServerStart());
  DWORD pid = ::GetProcessId(MediaServerProcess());
  EXPECT_EQ(MediaServerRequest(CString(L"VOLUME|1|5")), 0);
  ::WaitForSingleObject(MediaServerProcess(), 3000);
  // The wait above lets the process finish dying, so this start finds a dead server and has to
  // launch another.
  ASSERT_TRUE(MediaServerStart());
  EXPECT_NE(::GetProcessId(MediaServerProcess()), pid);
}

TEST_F(MediaServerClient, GarbageForPingIsNoServer) {
  // A ping is accepted only if it returns this process's own pipe name. The line is used up by the
  // first start, so the second gets the true name.
  folder->Script("PING \\\\.\\pipe\\someone_else\n");
  EXPECT_FALSE(MediaServerStart());
  EXPECT_TRUE(MediaServerStart());  // the same server, asked again, answers its name
}

TEST_F(MediaServerClient, AServerThatNeverOpensItsPipeFailsWithinTheConnectLimit) {
  folder->Script("NOPIPE\n");
  DWORD begin = ::GetTickCount();
  EXPECT_FALSE(MediaServerStart());
  DWORD took = ::GetTickCount() - begin;
  EXPECT_LT(took, 4500u);
  RecordingHost host;
  RECT rect = {0, 0, 16, 16};
  FFmpegObject clip(host.hwnd(), 0, 0, false);
  EXPECT_FALSE(clip.Create(host.hwnd(), &rect, 1));
  clip.SetFile(CString(L"Z:\\a.mp3"));
  // Play after a failed Create must be harmless: it returns 0 and the object stays closed.
  EXPECT_EQ(clip.Play(), 0);
  EXPECT_EQ(clip.GetState(), kMediaStateClosed);
}

TEST_F(MediaServerClient, AMissingProgramIsNoServer) {
  // The constructor also points the client at this folder, so the shared folder and its log and
  // script paths are put back at the end for the tests that follow.
  ServerFolder empty(L"empty", L"Z:\\nonexistent\\none.exe");
  ::DeleteFileW((empty.Folder() + L"resources\\FFmpeg\\Qiro_S.exe").c_str());
  EXPECT_FALSE(MediaServerExists());
  EXPECT_FALSE(MediaServerStart());
  MediaServerSetFolder(CString(folder->Folder().c_str()));
  ::SetEnvironmentVariableW(L"KV_STANDIN_LOG", (folder->Folder() + L"log.txt").c_str());
  ::SetEnvironmentVariableW(L"KV_STANDIN_SCRIPT", (folder->Folder() + L"script.txt").c_str());
}

// The process ends: "QUIT" reaches the server. A child run of this program starts the server and
// returns; this test reads the child's server's log.
TEST_F(MediaServerClient, QuitIsSentAtTheProcessEnd) {
  ServerFolder child(L"quit", StandInPath());
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The folder goes without its last backslash, since a backslash before the closing quote would
  // escape that quote; wmain adds it again.
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --start-server-in \"" +
                             child.Folder().substr(0, child.Folder().size() - 1) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  ASSERT_TRUE(::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
  ::WaitForSingleObject(process.hProcess, 20000);
  // Starts as a failure, so an exit code that can't be read does not pass for success.
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  EXPECT_EQ(code, 0u);
  // The server logs "QUIT" in its own process, perhaps after the child has gone, so the log is
  // polled for up to 3 s.
  bool quit = PumpUntil([&] { return !child.LogLines().empty() && child.LogLines().back() == "QUIT"; }, 3000);
  EXPECT_TRUE(quit) << (child.LogLines().empty() ? "" : child.LogLines().back());
  MediaServerSetFolder(CString(folder->Folder().c_str()));
  ::SetEnvironmentVariableW(L"KV_STANDIN_LOG", (folder->Folder() + L"log.txt").c_str());
  ::SetEnvironmentVariableW(L"KV_STANDIN_SCRIPT", (folder->Folder() + L"script.txt").c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The child run for the quit test: it leaves before any test is set up, and returning from here
  // is the process end that must send "QUIT".
  if (argc == 3 && std::wstring(argv[1]) == L"--start-server-in") {
    MediaServerSetFolder(CString(argv[2]) + L"\\");
    return MediaServerStart() ? 0 : 1;
  }
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

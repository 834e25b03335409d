// The media player's pipe client in process against the stand-in server, which lies beside this
// test program as "Qiro_S.exe" as the real server lies beside Qiro.exe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QiroTestSupport.h"
#include "qiro/MediaServerPipe.h"

namespace {

using namespace qiro_test;

class MediaServerPipeTest : public testing::Test {
protected:
  void SetUp() override { EndMediaServer(); }
  void TearDown() override { EndMediaServer(); }
  int Count(const std::string& command) const {
    int n = 0;
    for (const std::string& c : files.Commands()) n += c == command;
    return n;
  }
  StandInFiles files{L"client"};
};

TEST_F(MediaServerPipeTest, StartsTheServerBesideTheProgramOnTheShortPipeName) {
  ASSERT_EQ(StartMediaServer(), 1);
  const std::string shortName = FullPipeName(::GetCurrentProcessId()).substr(9);
  ASSERT_EQ(files.CommandLines().size(), 1u);
  EXPECT_EQ(files.CommandLines()[0], "\"" + Utf8(ProgramFolder()) + "Qiro_S.exe\" -pipe " + shortName);
  EXPECT_EQ(Utf8(std::wstring(g_strMediaPipeName.GetString())), FullPipeName(::GetCurrentProcessId()));
  EXPECT_EQ(files.Commands(), std::vector<std::string>{"PING"});
  EXPECT_NE(g_hMediaPipe, nullptr);
}

TEST_F(MediaServerPipeTest, AStartWhileTheServerAnswersReusesItAndALaterEchoInOtherCaseStartsAnother) {
  // The first server answers its first PING with the path, its second in capitals; the second
  // server reads the same script and answers its first PING rightly.
  const std::string rightly = "PING " + FullPipeName(::GetCurrentProcessId()) + "\n";
  files.Script(rightly + rightly + "PING @wrongcase\n");
  ASSERT_EQ(StartMediaServer(), 1);
  const DWORD firstServer = g_piMediaServer.dwProcessId;
  const DWORD handles = HandleCount();
  ASSERT_EQ(StartMediaServer(), 1) << "a ping answered rightly";
  EXPECT_EQ(files.Launches(), 1);
  EXPECT_EQ(Count("PING"), 2);
  // The third start: the echo in capitals is no answer; a new server comes, the old one's handles
  // go.
  files.Script("");
  ASSERT_EQ(StartMediaServer(), 1);
  EXPECT_NE(g_piMediaServer.dwProcessId, firstServer);
  EXPECT_TRUE(PumpUntil([&] { return files.Launches() == 2; }, 5000));
  EXPECT_EQ(HandleCount(), handles);
  EndProcess(firstServer);
}

TEST_F(MediaServerPipeTest, RestartsKeepNoHandlesOfTheServersBefore) {
  ASSERT_EQ(StartMediaServer(), 1);
  const DWORD handles = HandleCount();
  for (int i = 0; i < 5; ++i) {
    // The server gone and the connection with it: the next start makes a new server.
    EndProcess(g_piMediaServer.dwProcessId);
    ::CloseHandle(g_hMediaPipe);
    g_hMediaPipe = nullptr;
    ASSERT_EQ(StartMediaServer(), 1);
  }
  EXPECT_TRUE(PumpUntil([&] { return files.Launches() == 6; }, 5000));
  EXPECT_EQ(HandleCount(), handles);
}

TEST_F(MediaServerPipeTest, AServerWithoutAPipeGivesNothingAfterTenAttempts) {
  files.Script("NOPIPE\n");
  const DWORD begin = ::GetTickCount();
  EXPECT_EQ(StartMediaServer(), 0);
  const DWORD spent = ::GetTickCount() - begin;
  EXPECT_GE(spent, 1700u);  // ten attempts, 200 ms apart
  EXPECT_LT(spent, 4000u);
  EXPECT_EQ(g_hMediaPipe, nullptr);
  EXPECT_EQ(files.Launches(), 1);
  // Every command is skipped while not connected.
  EXPECT_EQ(TransactMediaServer(L"SEEK|1"), 0);
  EXPECT_EQ(WritePipeCommand(L"SEEK|1"), 0);
  EXPECT_TRUE(ReadPipeReply().IsEmpty());
}

TEST_F(MediaServerPipeTest, RepliesAreReadToTheirNulHoweverTheyCome) {
  std::string whole = std::string(1019, '0') + "4321";  // 1023 bytes and the NUL: the buffer's size
  files.Script("SEEK|1 @split:1234\nSEEK|2 " + whole +
               "\nSEEK|3 @long\nSEEK|4 -7\nSEEK|5  +5\nSEEK|6 12ab\n"
               "SEEK|7 ab\nSEEK|8 \nSEEK|9 99999999999\n");
  ASSERT_EQ(StartMediaServer(), 1);
  struct Case {
    const wchar_t* command;
    int reply;
  };
  const Case cases[] = {{L"SEEK|1", 1234},       {L"SEEK|2", 4321}, {L"SEEK|3", 2147483647}, {L"SEEK|4", -7},
                        {L"SEEK|5", 5},          {L"SEEK|6", 12},   {L"SEEK|7", 0},          {L"SEEK|8", 0},
                        {L"SEEK|9", 2147483647}, {L"RATE|1|50", 1}};
  for (const Case& c : cases) EXPECT_EQ(TransactMediaServer(c.command), c.reply) << Utf8(c.command);
  // None of them left a byte behind for the next command, and the connection stays.
  EXPECT_NE(g_hMediaPipe, nullptr);
  EXPECT_EQ(Count("RATE|1|50"), 1);
}

TEST_F(MediaServerPipeTest, CommandsTravelAsUtf8WithTheirNul) {
  ASSERT_EQ(StartMediaServer(), 1);
  const CString command(L"PLAY|12|C:\\교과서\\소리.mp3|0|0|100|100|1");
  EXPECT_EQ(WritePipeCommand(command), static_cast<int>(WideToUtf8(command).size() + 1));
  EXPECT_EQ(ReadPipeReply(), CString(L"1"));
  EXPECT_TRUE(files.WaitForCommand("PLAY|12|C:\\교과서\\소리.mp3|0|0|100|100|1", 2000, false));
  EXPECT_EQ(Utf8ToWide(WideToUtf8(command)), command);
  EXPECT_TRUE(WideToUtf8(CString()).empty());
  EXPECT_TRUE(Utf8ToWide(std::string()).IsEmpty());
}

TEST_F(MediaServerPipeTest, AStalledOrRamblingServerCostsAtMostTwoSecondsAndIsLeft) {
  for (const char* kind : {"@stall", "@flood"}) {
    EndMediaServer();
    files.Clear();
    files.Script(std::string("SEEK|1 ") + kind + "\n");
    ASSERT_EQ(StartMediaServer(), 1) << kind;
    const DWORD stalled = g_piMediaServer.dwProcessId;
    const DWORD begin = ::GetTickCount();
    EXPECT_EQ(TransactMediaServer(L"SEEK|1"), 0) << kind;
    const DWORD spent = ::GetTickCount() - begin;
    EXPECT_GE(spent, 1900u) << kind;
    EXPECT_LT(spent, 3000u) << kind;
    EXPECT_EQ(g_hMediaPipe, nullptr) << kind;
    // The next start makes a new server under the same name, and it answers.
    files.Script("");
    ASSERT_EQ(StartMediaServer(), 1) << kind;
    EXPECT_EQ(files.Launches(), 2) << kind;
    EXPECT_EQ(TransactMediaServer(L"SEEK|1"), 1234) << kind;
    EndProcess(stalled);
  }
}

TEST_F(MediaServerPipeTest, AServerThatDiesLeavesTheConnectionClosedAndANewStartWorks) {
  files.Script("SEEK|1 @die\n");
  ASSERT_EQ(StartMediaServer(), 1);
  EXPECT_EQ(TransactMediaServer(L"SEEK|1"), 0);
  EXPECT_EQ(TransactMediaServer(L"SEEK|1"), 0);
  EXPECT_EQ(g_hMediaPipe, nullptr);
  files.Script("");
  ASSERT_EQ(StartMediaServer(), 1);
  EXPECT_EQ(TransactMediaServer(L"SEEK|1"), 1234);
}

TEST_F(MediaServerPipeTest, ShutdownSaysQuitOnlyWhenConnected) {
  ASSERT_EQ(StartMediaServer(), 1);
  HANDLE server = g_piMediaServer.hProcess;
  ShutdownMediaServerPipe();
  EXPECT_EQ(g_hMediaPipe, nullptr);
  EXPECT_EQ(::WaitForSingleObject(server, 5000), WAIT_OBJECT_0) << "QUIT ends the server";
  EXPECT_EQ(files.Commands().back(), "QUIT");
  // Without a connection nothing is written, and a later start works again.
  files.Clear();
  ShutdownMediaServerPipe();
  EXPECT_TRUE(files.Commands().empty());
  ASSERT_EQ(StartMediaServer(), 1);
  EXPECT_EQ(Utf8(std::wstring(g_strMediaPipeName.GetString())), FullPipeName(::GetCurrentProcessId()));
}

TEST_F(MediaServerPipeTest, RunProcessWaitsForTheExitCodeWhenAsked) {
  // The stand-in without "-pipe" ends at once with its code 2.
  const CString commandLine((L"\"" + StandInPath() + L"\"").c_str());
  EXPECT_EQ(RunProcess(TRUE, SW_HIDE, commandLine, nullptr), 2u);
  EXPECT_EQ(RunProcess(FALSE, SW_HIDE, CString(L"\"Z:\\no\\such\\program.exe\""), nullptr), 0u);
}

}  // namespace

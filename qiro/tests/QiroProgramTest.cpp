// Qiro.exe as a person runs it: against the stand-in server (its end, QUIT, the about box) and
// against the build's media server with a clip of colour bars, with screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include "GuiHarness.h"
#include "QiroTestSupport.h"
#include "qiro/QiroResource.h"

namespace {

using namespace qiro_test;

// A folder with Qiro.exe and the given server beside it as Qiro_S.exe.
std::wstring ProgramFolderWith(const std::wstring& name, const std::wstring& server) {
  const std::wstring folder = RunFolder() + L"\\" + name + L"\\";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ::CopyFileW(QiroProgramPath().c_str(), (folder + L"Qiro.exe").c_str(), FALSE);
  ::CopyFileW(server.c_str(), (folder + L"Qiro_S.exe").c_str(), FALSE);
  return folder;
}

// The servers a program started (its children named Qiro_S.exe).
std::vector<DWORD> ServersOf(DWORD parent) {
  std::vector<DWORD> servers;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return servers;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, L"Qiro_S.exe") == 0)
      servers.push_back(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return servers;
}

class RunningQiro {
public:
  bool Start(const std::wstring& folder) {
    if (!program_.Start(folder + L"Qiro.exe")) return false;
    window_ = kvgui::WaitForTopWindow(program_.Id(), L"#32770", L"Qiro", 15000);
    if (!window_) return false;
    ::SetWindowPos(window_, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return kvgui::WaitUntilSettled(program_, window_, 10000);
  }
  HWND Window() const { return window_; }
  HWND Item(int id) const { return ::GetDlgItem(window_, id); }
  void ClickItem(int id, POINT at = {-1, -1}) const {
    RECT r;
    ::GetClientRect(Item(id), &r);
    if (at.x < 0) at = POINT{r.right / 2, r.bottom / 2};
    kvgui::Click(Item(id), at);
  }
  void TypePath(const std::wstring& path) const {
    ClickItem(IDC_PATH);
    ::Sleep(150);
    kvgui::TypeText(path);
    kvgui::WaitFor([&] { return kvgui::WindowText(Item(IDC_PATH)) == path; }, 5000);
  }
  HWND Screen() const { return ::FindWindowExW(window_, nullptr, nullptr, L"Tavro Media Player"); }
  int SeekBarPos() const { return static_cast<int>(::SendMessageW(Item(IDC_SEEKBAR), PBM_GETPOS, 0, 0)); }
  kvgui::Program& Process() { return program_; }

private:
  kvgui::Program program_;
  HWND window_ = nullptr;
};

TEST(QiroProgram, EscAndEnterEndTheProgramAndSayQuitToItsServer) {
  StandInFiles files(L"program-end");
  const std::wstring folder = ProgramFolderWith(L"program-end", StandInPath());
  const std::wstring clip = folder + L"clip.mp4";
  ::CopyFileW(StandInPath().c_str(), clip.c_str(), FALSE);  // any file: the stand-in plays anything
  for (WORD key : {WORD(VK_ESCAPE), WORD(VK_RETURN)}) {
    files.Clear();
    RunningQiro qiro;
    ASSERT_TRUE(qiro.Start(folder));
    qiro.TypePath(clip);
    qiro.ClickItem(IDC_PLAY);
    ASSERT_TRUE(kvgui::WaitFor([&] { return FindCommand(files.Commands(), "PLAY|") >= 0; }));
    ::Sleep(500);  // the stand-in's "opened" reaches the player: it plays
    const std::vector<DWORD> servers = ServersOf(qiro.Process().Id());
    ASSERT_EQ(servers.size(), 1u);
    ::SetForegroundWindow(qiro.Window());
    ::SendMessageW(qiro.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(qiro.Item(IDC_PATH)), TRUE);
    kvgui::PressKey(key);
    DWORD code = 0;
    ASSERT_TRUE(qiro.Process().WaitForExit(10000, &code)) << key;
    const std::vector<std::string> commands = files.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "QUIT") << key;
    // The player was playing: it was stopped once before the end (the dialog's destruction finds
    // it stopped).
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "PAUSE|1"), 1) << key;
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "STOP|1"), 1) << key;
    HANDLE server = ::OpenProcess(SYNCHRONIZE, FALSE, servers[0]);
    if (server) {
      EXPECT_EQ(::WaitForSingleObject(server, 5000), WAIT_OBJECT_0);
      ::CloseHandle(server);
    }
  }
}

TEST(QiroProgram, SaysQuitOnlyWhenConnected) {
  StandInFiles files(L"program-noquit");
  const std::wstring folder = ProgramFolderWith(L"program-noquit", StandInPath());
  {
    // Never played: no server, nothing said.
    RunningQiro qiro;
    ASSERT_TRUE(qiro.Start(folder));
    kvgui::PressKey(VK_ESCAPE);
    ASSERT_TRUE(qiro.Process().WaitForExit(10000));
    EXPECT_TRUE(files.Lines().empty());
  }
  {
    // A server that never makes its pipe: started, never connected, never told to quit.
    files.Script("NOPIPE\n");
    const std::wstring clip = folder + L"clip.mp4";
    ::CopyFileW(StandInPath().c_str(), clip.c_str(), FALSE);
    RunningQiro qiro;
    ASSERT_TRUE(qiro.Start(folder));
    qiro.TypePath(clip);
    qiro.ClickItem(IDC_PLAY);
    ASSERT_TRUE(kvgui::WaitFor([&] { return files.Launches() == 1; }));
    ::Sleep(2500);
    ::SetForegroundWindow(qiro.Window());
    kvgui::PressKey(VK_ESCAPE);
    ASSERT_TRUE(qiro.Process().WaitForExit(10000));
    EXPECT_TRUE(files.Commands().empty());
    for (DWORD server : ServersOf(qiro.Process().Id())) EndProcess(server);
  }
}

// The pixels of the text drawn alone in the font on white.
std::vector<uint32_t> Drawn(HFONT font, const std::wstring& text) {
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 48, 48);
  HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
  HGDIOBJ oldFont = ::SelectObject(memory, font);
  RECT all = {0, 0, 48, 48};
  ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::TextOutW(memory, 4, 4, text.c_str(), static_cast<int>(text.size()));
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) pixels.push_back(::GetPixel(memory, x, y));
  ::SelectObject(memory, oldFont);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// Whether the window captions' font draws each letter of the text, not the box of a glyph that no
// linked font has (a character of the private area stands for one).
bool CaptionFontDrawsLetters(const std::wstring& text) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
  HFONT font = ::CreateFontIndirectW(&metrics.lfCaptionFont);
  const std::vector<uint32_t> box = Drawn(font, L"\xE000");
  bool drawn = true;
  for (wchar_t letter : text) drawn = drawn && Drawn(font, std::wstring(1, letter)) != box;
  ::DeleteObject(font);
  return drawn;
}

TEST(QiroProgram, TheSystemMenuOpensTheAboutBoxInKorean) {
  StandInFiles files(L"program-about");
  const std::wstring folder = ProgramFolderWith(L"program-about", StandInPath());
  RunningQiro qiro;
  ASSERT_TRUE(qiro.Start(folder));
  // The system menu's item sends this command (its text and id are checked in process; Wine
  // without a window manager opens no system menu from the keyboard here).
  ::PostMessageW(qiro.Window(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND about = kvgui::WaitForTopWindow(qiro.Process().Id(), L"#32770", L"Qiro 정보", 10000);
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(kvgui::WaitUntilSettled(qiro.Process(), about, 5000));
  EXPECT_EQ(kvgui::WindowText(::GetDlgItem(about, IDOK)), L"확인");
  // The caption is drawn in the (bold) caption font, which has its Hangul letters.
  EXPECT_TRUE(CaptionFontDrawsLetters(L"정보"));
  // Another process's edit tells its text only when asked with the message.
  wchar_t buffer[2048] = {};
  ::SendMessageW(::GetDlgItem(about, IDC_ABOUT_TEXT), WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer));
  const std::wstring text(buffer);
  EXPECT_NE(text.find(L"Media playback\r\n=============="), std::wstring::npos);
  kvgui::Image shot;
  ASSERT_TRUE(kvgui::Capture(about, false, shot));
  EXPECT_TRUE(kvgui::SavePng(shot, kvgui::ScreenshotFolder() + L"\\qiro-about.png"));
  ::PostMessageW(about, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(kvgui::WaitFor([&] { return !::IsWindow(about); }, 5000));
  // (The keys that end the program have their own test.)
  ::PostMessageW(qiro.Window(), WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(qiro.Process().WaitForExit(10000));
}

// How many of the seven bars' colours (75 % white, yellow, cyan, green, magenta, red, blue) cover
// at least 2 % of the area each.
int BarsShown(const kvgui::Image& image, RECT area) {
  const uint32_t bars[] = {kvgui::Rgb(191, 191, 191), kvgui::Rgb(191, 191, 0), kvgui::Rgb(0, 191, 191),
                           kvgui::Rgb(0, 191, 0),     kvgui::Rgb(191, 0, 191), kvgui::Rgb(191, 0, 0),
                           kvgui::Rgb(0, 0, 191)};
  int shown = 0;
  for (uint32_t bar : bars) shown += kvgui::MismatchShare(image, area, bar, 48) <= 0.98;
  return shown;
}

TEST(QiroProgram, PlaysTheBarsClipWithTheBuildsMediaServer) {
  // The build's Qiro.exe with the media server the build put beside it.
  const std::wstring exe = QiroProgramPath();
  const std::wstring folder = exe.substr(0, exe.rfind(L'\\') + 1);
  ASSERT_NE(::GetFileAttributesW((folder + L"Qiro_S.exe").c_str()), INVALID_FILE_ATTRIBUTES);
  RunningQiro qiro;
  ASSERT_TRUE(qiro.Start(folder));
  qiro.TypePath(ClipPath(L"bars.mp4"));
  qiro.ClickItem(IDC_PLAY);
  ASSERT_TRUE(kvgui::WaitFor([&] { return ::IsWindowEnabled(qiro.Item(IDC_SEEKBAR)) != FALSE; }, 30000))
      << "the medium opened";
  const int duration = static_cast<int>(::SendMessageW(qiro.Item(IDC_SEEKBAR), PBM_GETRANGE, FALSE, 0));
  EXPECT_GT(duration, 7000);
  EXPECT_LT(duration, 9000);
  ASSERT_TRUE(kvgui::WaitFor([&] { return qiro.SeekBarPos() > 300; }, 10000)) << "the bar advances";
  const std::vector<DWORD> servers = ServersOf(qiro.Process().Id());
  ASSERT_EQ(servers.size(), 1u);

  // The picture: the server's picture window over the video area shows the clip's bars.
  HWND screen = qiro.Screen();
  ASSERT_NE(screen, nullptr);
  kvgui::Image frame;
  int shown = 0;
  kvgui::WaitFor(
      [&] {
        if (!kvgui::Capture(screen, true, frame)) return false;
        shown = BarsShown(frame, RECT{0, 0, frame.width, frame.height * 2 / 3});
        return shown >= 6;
      },
      5000, 100);
  kvgui::Image window;
  ASSERT_TRUE(kvgui::Capture(qiro.Window(), false, window));
  kvgui::SavePng(window, kvgui::ScreenshotFolder() + L"\\qiro-playing.png");
  EXPECT_GE(shown, 6) << "bars shown in the video area";

  // A click at three quarters of the seek bar seeks there.
  RECT bar;
  ::GetClientRect(qiro.Item(IDC_SEEKBAR), &bar);
  const int before = qiro.SeekBarPos();
  qiro.ClickItem(IDC_SEEKBAR, POINT{bar.right * 3 / 4, bar.bottom / 2});
  if (before < duration * 3 / 4 - 500) {
    ASSERT_TRUE(kvgui::WaitFor([&] { return qiro.SeekBarPos() >= duration * 3 / 4 - 300; }, 5000))
        << qiro.SeekBarPos();
  }
  // The clip's end (206) disables the bars and takes the screen away.
  EXPECT_TRUE(kvgui::WaitFor(
      [&] { return !::IsWindowEnabled(qiro.Item(IDC_SEEKBAR)) && !::IsWindow(screen); }, 10000))
      << "the end of the clip";
  // Esc ends Qiro, and its server with it.
  ::SetForegroundWindow(qiro.Window());
  kvgui::PressKey(VK_ESCAPE);
  ASSERT_TRUE(qiro.Process().WaitForExit(15000));
  HANDLE server = ::OpenProcess(SYNCHRONIZE, FALSE, servers[0]);
  if (server) {
    EXPECT_EQ(::WaitForSingleObject(server, 10000), WAIT_OBJECT_0);
    ::CloseHandle(server);
  }
}

}  // namespace

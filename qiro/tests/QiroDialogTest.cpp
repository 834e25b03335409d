// The player, the video screen, the seek bar and the main dialog in process, against the stand-in
// server beside this test program, driven with the mouse and the keys where a person would use
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "GuiHarness.h"
#include "QiroTestSupport.h"
#include "platform/mfc/window/CWinApp.h"
#include "qiro/CAboutDlg.h"
#include "qiro/CFFMPlayer.h"
#include "qiro/CQiroDlg.h"
#include "qiro/CVideoScreen.h"
#include "qiro/MediaServerPipe.h"
#include "qiro/PlayerCommands.h"
#include "qiro/QiroMessages.h"
#include "qiro/QiroResource.h"
#include "tests/support/GdiObjectCount.h"

namespace {

using namespace qiro_test;

class QiroTestApp : public CWinApp {
public:
  QiroTestApp() : CWinApp(L"Qiro Tests") {}
};
QiroTestApp theApp;

// What reaches a dialog's window procedure as the player's notification (the screen's relay).
struct NotifyLog {
  std::vector<std::pair<int, LPARAM>> seen;
  // The procedure that RecordNotify replaced: messages are passed on to it, and TearDown puts it
  // back.
  WNDPROC previous = nullptr;
};
// Null unless a test has called RecordNotifications; TearDown deletes it.
NotifyLog* gNotifyLog = nullptr;

// Records the notification and still passes it on, so the dialog reacts as it would without the
// log.
LRESULT CALLBACK RecordNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QIRO_PLAYER_NOTIFY && gNotifyLog)
    gNotifyLog->seen.emplace_back(static_cast<int>(wParam), lParam);
  // Reads the log for every message, not just for notifications, so the log must exist for as long
  // as this procedure is installed.
  return ::CallWindowProcW(gNotifyLog->previous, window, message, wParam, lParam);
}

// Gives "left,top right,bottom" for the failure messages, for example "10,20 110,70".
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A border drawn by the window: the style's, or the edge the system's control takes instead (an edit
// a sunken edge, a progress bar a static edge).
bool HasBorder(HWND window) {
  return (::GetWindowLongW(window, GWL_STYLE) & WS_BORDER) ||
         (::GetWindowLongW(window, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
}

// Where the system puts a control of the template: its place and its size each mapped from dialog
// units (a right edge mapped on its own would round differently).
CRect DialogUnits(const CDialog* d, int x, int y, int w, int h) {
  CRect place(x, y, x, y);
  d->MapDialogRect(&place);
  CRect size(0, 0, w, h);
  d->MapDialogRect(&size);
  return CRect(place.left, place.top, place.left + size.right, place.top + size.bottom);
}

// Gives each test a new dialog and no media server left from the test before. A test that needs
// scripted replies writes its script before the first Play, because that is when the server
// starts.
class QiroDialogTest : public testing::Test {
protected:
  void SetUp() override {
    EndMediaServer();
    clip = RunFolder() + L"\\bars clip.mp4";
    // The file has to exist: a later test shows that Play sends nothing for a path in a folder
    // that is not there.
    FILE* f = _wfopen(clip.c_str(), L"wb");
    if (f) {
      std::fputs("not a real clip: the stand-in plays anything", f);
      std::fclose(f);
    }
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    theApp.m_pMainWnd = dialog;
  }
  void TearDown() override {
    // The dialog gets its own procedure back before the log is deleted; otherwise the messages of
    // DestroyWindow below would run RecordNotify on a null log.
    if (gNotifyLog) {
      if (dialog && dialog->m_hWnd)
        ::SetWindowLongPtrW(dialog->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gNotifyLog->previous));
      delete gNotifyLog;
      gNotifyLog = nullptr;
    }
    // The window goes before its object. After a failed OpenDialog the pointer is null and both
    // steps do nothing.
    if (dialog && dialog->m_hWnd) dialog->DestroyWindow();
    delete dialog;
    theApp.m_pMainWnd = nullptr;
    EndMediaServer();
  }

  static CQiroDlg* OpenDialog() {
    auto* made = new CQiroDlg;
    // Created modeless, so control comes back to the test, which then handles the messages itself
    // through Pump.
    if (!made->Create(IDD_QIRO_DIALOG, nullptr)) {
      delete made;
      return nullptr;
    }
    // SWP_NOSIZE makes the two zeros count for nothing: the dialog keeps the size its template
    // gave it, which the layout tests rely on.
    made->SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetForegroundWindow(made->m_hWnd);
    Pump(150);
    return made;
  }

  // Call it at most once in a test, and before the notification of interest. A second call would
  // store RecordNotify as its own previous procedure, and the next message would recurse without
  // end.
  void RecordNotifications() {
    gNotifyLog = new NotifyLog;
    gNotifyLog->previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(dialog->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordNotify)));
  }

  static HWND Item(const CQiroDlg* d, int id) { return ::GetDlgItem(d->m_hWnd, id); }
  HWND Item(int id) const { return Item(dialog, id); }

  // A click in the middle of a control, as a person's.
  static void ClickItem(const CQiroDlg* d, int id) {
    HWND control = Item(d, id);
    ::SetForegroundWindow(d->m_hWnd);
    RECT r;
    ::GetClientRect(control, &r);
    // A client rectangle starts at 0, 0, so half of right and bottom is its middle.
    kvgui::Click(control, POINT{r.right / 2, r.bottom / 2});
    PumpInput();
  }
  void ClickItem(int id) const { ClickItem(dialog, id); }

  // Empties the edit, clicks it for the focus and types. The wait's result is not checked here:
  // text that does not arrive shows up as a failure in the caller's later checks.
  static void TypePath(const CQiroDlg* d, const std::wstring& path) {
    ::SetDlgItemTextW(d->m_hWnd, IDC_PATH, L"");
    ClickItem(d, IDC_PATH);
    kvgui::TypeText(path);
    PumpInput();
    PumpUntil([&] { return kvgui::WindowText(Item(d, IDC_PATH)) == path; }, 3000);
  }

  // Types the clip's path, clicks Play and waits for PLAY and for the opened notification's effect.
  void PlayClip(bool waitForOpened = true) {
    TypePath(dialog, clip);
    ClickItem(IDC_PLAY);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
    // next line.
    ASSERT_TRUE(PumpUntil([&] { return FindCommand(files.Commands(), "PLAY|") >= 0; }, 5000));
    if (waitForOpened) {
      ASSERT_TRUE(PumpUntil([&] { return Player() && Player()->m_nState == CFFMPlayer::kPlaying; }, 5000));
    }
  }

  CFFMPlayer* Player() const { return dialog->Player(); }
  // Compares whole commands: "SEEK|1" does not count "SEEK|1|4500".
  int Count(const std::string& command) const {
    int n = 0;
    for (const std::string& c : files.Commands()) n += c == command;
    return n;
  }
  int SeekBarPos() const { return static_cast<int>(::SendMessageW(Item(IDC_SEEKBAR), PBM_GETPOS, 0, 0)); }
  int SliderPos() const { return static_cast<int>(::SendMessageW(Item(IDC_VOLUME), TBM_GETPOS, 0, 0)); }
  // The window's rectangle comes in screen coordinates; its two corners are mapped as two points
  // into the dialog's client area, where the layout is reckoned.
  CRect ClientPlace(int id) const {
    CRect r;
    ::GetWindowRect(Item(id), &r);
    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  StandInFiles files{L"dialog"};
  std::wstring clip;
  CQiroDlg* dialog = nullptr;
};

TEST_F(QiroDialogTest, ControlsSitWhereTheTemplatesDialogUnitsPutThem) {
  struct Control {
    int id;
    const wchar_t* className;
    DWORD style;  // bits that must be set besides WS_CHILD | WS_VISIBLE
    int x, y, w, h;
  };
  // The places and sizes are in dialog units; DialogUnits turns them into pixels for this dialog
  // before they are compared.
  const Control controls[] = {
      {IDC_PATH, L"Edit", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 1, 178, 14},
      {IDC_BROWSE, L"Button", 0, 186, 1, 50, 14},
      {IDC_VIDEO_FRAME, L"Static", SS_BLACKFRAME, 6, 38, 321, 129},
      {IDC_SHOW, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 207, 16, 34, 10},
      {IDC_VOLUME, L"msctls_trackbar32", TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 332, 38, 10, 129},
      {IDC_PLAY, L"Button", 0, 5, 22, 14, 14},
      {IDC_PAUSE, L"Button", 0, 20, 22, 14, 14},
      {IDC_RESUME, L"Button", 0, 33, 22, 14, 14},
      {IDC_STOP, L"Button", 0, 48, 22, 14, 14},
      {IDC_SLOW, L"Button", 0, 66, 22, 28, 14},
      {IDC_NORMAL, L"Button", 0, 94, 22, 29, 14},
      {IDC_FAST, L"Button", 0, 123, 22, 29, 14},
      {IDC_RANGE_START, L"Edit", WS_BORDER, 248, 22, 28, 14},
      {IDC_RANGE_END, L"Edit", WS_BORDER, 277, 22, 28, 14},
      {IDC_FADE, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 154, 24, 51, 10},
      {IDC_CLONE, L"Button", 0, 293, 1, 50, 14},
      {IDC_STRETCH, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 207, 26, 38, 10},
      {IDC_SEEKBAR, L"msctls_progress32", WS_BORDER | PBS_SMOOTH, 6, 172, 321, 6},
      {IDC_APPLY, L"Button", 0, 306, 22, 28, 14},
  };
  for (const Control& c : controls) {
    HWND control = Item(c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(kvgui::ClassName(control), c.className) << c.id;
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
    // WS_BORDER is masked out on both sides because the system may trade it for an edge in the
    // extended style; HasBorder below accepts either form.
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | (c.style & ~WS_BORDER)),
              WS_CHILD | WS_VISIBLE | (c.style & ~WS_BORDER))
        << c.id;
    // (Wine's progress bar takes the border the dialog gives it off and draws its own frame.)
    if ((c.style & WS_BORDER) && c.id != IDC_SEEKBAR) {
      EXPECT_TRUE(HasBorder(control))
          << c.id << " " << std::hex << style << " " << ::GetWindowLongW(control, GWL_EXSTYLE);
    }
    const CRect expected = DialogUnits(dialog, c.x, c.y, c.w, c.h);
    const CRect place = ClientPlace(c.id);
    EXPECT_TRUE(place == expected) << c.id << ": " << Text(place) << " for " << Text(expected);
  }
  EXPECT_EQ(kvgui::WindowText(Item(IDC_PLAY)), L"|>");
  EXPECT_EQ(kvgui::WindowText(Item(IDC_STOP)), L"[ ]");
  EXPECT_EQ(kvgui::WindowText(dialog->m_hWnd), L"Qiro");
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(dialog->m_hWnd, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME),
            DWORD(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
  EXPECT_TRUE(::GetWindowLongW(dialog->m_hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  // Initialised: Show checked, fade not, both bars disabled until a medium opens.
  EXPECT_EQ(::IsDlgButtonChecked(dialog->m_hWnd, IDC_SHOW), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(dialog->m_hWnd, IDC_FADE), BST_UNCHECKED);
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_SEEKBAR)));
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VOLUME)));
  // The system menu's last item opens the about box.
  HMENU systemMenu = ::GetSystemMenu(dialog->m_hWnd, FALSE);
  // Positions count from 0, so the last item is the count less one.
  const int last = ::GetMenuItemCount(systemMenu) - 1;
  wchar_t text[64] = {};
  ::GetMenuStringW(systemMenu, last, text, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), L"Qiro 정보(&A)...");
  EXPECT_EQ(::GetMenuItemID(systemMenu, last), static_cast<UINT>(IDM_ABOUTBOX));
}

TEST_F(QiroDialogTest, PlayStartsTheServerAndSendsPlayWithThePlayersWindow) {
  files.Script("QUIET\n");
  PlayClip(false);
  ASSERT_NE(Player(), nullptr);
  HWND player = Player()->m_hWnd;
  EXPECT_EQ(kvgui::WindowText(player), L"Tavro Media Player Object");
  EXPECT_EQ(kvgui::WindowText(dialog->m_pScreen->m_hWnd), L"Tavro Media Player");
  // After the address come start 0, end 0, rate 100, volume 100 and keep aspect 1, the values of a
  // dialog in which nothing was changed.
  const std::string play = "PLAY|" +
                           std::to_string(kv::qiro::WindowField(reinterpret_cast<intptr_t>(player))) + "|" +
                           Utf8(clip) + "|0|0|100|100|1";
  // The whole list is compared: the one PING belongs to the server's start, and nothing else may
  // come before or after PLAY.
  EXPECT_EQ(files.Commands(), (std::vector<std::string>{"PING", play}));
  EXPECT_EQ(files.Launches(), 1);
  // The id is the number the server gave as its reply to PLAY.
  EXPECT_EQ(Player()->m_nPlayerId, 1);
  // The screen covers the video frame; the player the screen.
  CRect screen;
  ::GetWindowRect(dialog->m_pScreen->m_hWnd, &screen);
  ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&screen), 2);
  EXPECT_EQ(screen, ClientPlace(IDC_VIDEO_FRAME));
  // No medium opened yet: the bars stay disabled.
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_SEEKBAR)));
}

TEST_F(QiroDialogTest, TheOpenedNotificationEnablesTheBarsAndThePositionFollowsEvery200Ms) {
  // On PLAY the test server posts code 205, kQiroOpened, with a duration of 60000 ms to the
  // player's window.
  files.Script("PLAY| @post:205:60000\n");
  RecordNotifications();
  PlayClip();
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SEEKBAR)));
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_VOLUME)));
  // PBM_GETRANGE returns the low limit for TRUE and the high limit for FALSE.
  EXPECT_EQ(::SendMessageW(Item(IDC_SEEKBAR), PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(::SendMessageW(Item(IDC_SEEKBAR), PBM_GETRANGE, FALSE, 0), 60000);
  EXPECT_EQ(::SendMessageW(Item(IDC_VOLUME), TBM_GETRANGEMAX, 0, 0), 100);
  // The slider runs from its top, so position 0 stands for the full volume of 100.
  EXPECT_EQ(SliderPos(), 0);
  EXPECT_EQ(Player()->m_nDuration, 60000);
  // Relayed by the screen with its id.
  ASSERT_FALSE(gNotifyLog->seen.empty());
  // The dialog sees the screen's id, 1, as the value and not the duration, which the player has
  // kept in m_nDuration.
  EXPECT_EQ(gNotifyLog->seen[0], (std::pair<int, LPARAM>(kQiroOpened, 1)));

  // Playing: the position is asked every 200 ms and put on the bar.
  ::PostMessageW(Player()->m_hWnd, WM_QIRO_PLAYER_NOTIFY, kQiroPlaying, 0);
  files.Clear();
  // At one query every 200 ms, 1500 ms have room for about seven; five are asked for below, which
  // leaves some slack for a slow machine.
  Pump(1500);
  std::vector<unsigned long> times;
  for (const StandInFiles::Line& line : files.Lines())
    if (IsPositionQuery(line.text)) times.push_back(line.ms);
  ASSERT_GE(times.size(), 5u);
  std::vector<unsigned long> gaps;
  // Five or more times give at least four gaps, so the median and the front below exist.
  for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  std::sort(gaps.begin(), gaps.end());
  // The timer's period within the system's tick, however a loaded machine delays one of them.
  EXPECT_GE(gaps[gaps.size() / 2], 170u);
  EXPECT_LE(gaps[gaps.size() / 2], 260u);
  EXPECT_GE(gaps.front(), 100u);
  // 1234 is the test server's reply to a position query when the script names no other.
  EXPECT_EQ(SeekBarPos(), 1234);
  // Paused: the queries stop.
  ::PostMessageW(Player()->m_hWnd, WM_QIRO_PLAYER_NOTIFY, kQiroPaused, 0);
  // Lets the posted pause be handled before the log is emptied, so a query sent just ahead of it
  // is not counted as a late one.
  Pump(100);
  files.Clear();
  // Three timer periods: a timer still running would show itself.
  Pump(600);
  EXPECT_TRUE(files.Commands().empty());
}

TEST_F(QiroDialogTest, OpenedWithoutADurationLeavesTheBarsAndIsRelayedWithTheScreensId) {
  files.Script("PLAY| @post:205:0\n");
  RecordNotifications();
  PlayClip();
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_SEEKBAR)));
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VOLUME)));
  files.Clear();
  // As long as three periods of the 200 ms position timer, so one that had been started would
  // leave a query in the log.
  Pump(600);
  EXPECT_TRUE(files.Commands().empty()) << "no position timer";
  ASSERT_FALSE(gNotifyLog->seen.empty());
  EXPECT_EQ(gNotifyLog->seen[0], (std::pair<int, LPARAM>(kQiroOpened, 1)));
  // A code the screen does not know reaches the dialog with its own value.
  ::SendMessageW(Player()->m_hWnd, WM_QIRO_PLAYER_NOTIFY, 299, 77);
  EXPECT_EQ(gNotifyLog->seen.back(), (std::pair<int, LPARAM>(299, 77)));
}

TEST_F(QiroDialogTest, SlowWhilePlayingPausesReadsSetsSeeksBackAndResumes) {
  PlayClip();
  files.Clear();
  ClickItem(IDC_SLOW);
  ASSERT_TRUE(PumpUntil([&] { return FindCommand(files.Commands(), "RESUME|1") >= 0; }, 5000));
  const std::vector<std::string> commands = files.Commands();
  const int pause = FindCommand(commands, "PAUSE|1");
  int query = -1;
  // The search starts after PAUSE because the position timer sends the same query while playing,
  // and an earlier one would prove nothing about the order.
  for (int i = pause + 1; i < static_cast<int>(commands.size()) && query < 0; ++i)
    if (IsPositionQuery(commands[i])) query = i;
  const int rate = FindCommand(commands, "RATE|1|50");
  // 1234 is the position the query just returned: the player goes back to where it was once the
  // rate is set.
  const int back = FindCommand(commands, "SEEK|1|1234");
  const int resume = FindCommand(commands, "RESUME|1");
  ASSERT_GE(pause, 0);
  // A command that was not found has index -1, so this chain also fails when one is missing, not
  // just when the order is wrong.
  EXPECT_LT(pause, query);
  EXPECT_LT(query, rate);
  EXPECT_LT(rate, back);
  EXPECT_LT(back, resume);
  EXPECT_EQ(dialog->m_dRate, 0.5);
  EXPECT_EQ(Player()->m_nState, CFFMPlayer::kPlaying);
}

TEST_F(QiroDialogTest, ARateChosenBeforePlayReachesTheNewPlayer) {
  files.Script("QUIET\n");
  ClickItem(IDC_SLOW);
  // Without a player the click changes the dialog's rate alone and starts no server.
  EXPECT_TRUE(files.Commands().empty());
  PlayClip(false);
  const std::vector<std::string> commands = files.Commands();
  // The player id is still 0 here, since the server gives the id with its reply to PLAY, which
  // comes later.
  const int rate = FindCommand(commands, "RATE|0|50");
  const int seek = FindCommand(commands, "SEEK|0|0");
  const int play = FindCommand(commands, "PLAY|");
  ASSERT_GE(rate, 0);
  EXPECT_LT(rate, seek);
  EXPECT_LT(seek, play);
  // Start 0, end 0, then the rate 50: PLAY carries the chosen rate as well, besides the RATE sent
  // before it.
  EXPECT_NE(commands[play].find("|0|0|50|100|1"), std::string::npos) << commands[play];
}

TEST_F(QiroDialogTest, AClickOnTheSeekBarSeeksToTheTimeUnderItAndTheBarTakesTheReply) {
  // A click on the first quarter asks for a time near 15000, so its command begins with "SEEK|1|1"
  // and gets 14321. That number differs from the time asked for, which shows that the bar takes
  // the server's reply.
  files.Script("PLAY| @post:205:60000\nSEEK|1|1 14321\n");
  PlayClip();
  HWND bar = Item(IDC_SEEKBAR);
  RECT client;
  ::GetClientRect(bar, &client);
  const int x = client.right / 4;
  files.Clear();
  ::SetForegroundWindow(dialog->m_hWnd);
  kvgui::Click(bar, POINT{x, client.bottom / 2});
  ASSERT_TRUE(PumpUntil([&] { return SeekBarPos() == 14321; }, 5000));
  const std::vector<std::string> commands = files.Commands();
  const int seek = FindCommand(commands, "SEEK|1|");
  ASSERT_GE(seek, 0);
  // "SEEK|1|" is seven characters long; the time follows it.
  const int target = std::stoi(commands[seek].substr(7));
  // The time one pixel covers, rounded up. A bar 602 pixels wide gives 99 + 1 = 100 ms; x is then
  // 150 and the target 150 x 60000 / 602 = 14950, which lies within 100 of 15000.
  const int pixel = 60000 / client.right + 1;
  EXPECT_NEAR(target, 15000, pixel);
  EXPECT_EQ(target, static_cast<int>(static_cast<long long>(x) * 60000 / client.right));
}

TEST_F(QiroDialogTest, StopPausesThenStopsAndTakesTheScreenAway) {
  files.Script("PLAY| @post:205:60000\n");
  PlayClip();
  files.Clear();
  ClickItem(IDC_STOP);
  ASSERT_TRUE(PumpUntil([&] { return dialog->m_pScreen == nullptr; }, 5000));
  const std::vector<std::string> commands = files.Commands();
  const int pause = FindCommand(commands, "PAUSE|1");
  const int stop = FindCommand(commands, "STOP|1");
  ASSERT_GE(pause, 0);
  // Also fails when STOP is missing: its index would be -1, below that of PAUSE.
  EXPECT_LT(pause, stop);
  // Searches the dialog's direct children by title, with any class.
  EXPECT_EQ(::FindWindowExW(dialog->m_hWnd, nullptr, nullptr, L"Tavro Media Player"), nullptr);
  // The bars keep their last state; a click on the seek bar only moves it, the slider changes
  // nothing.
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SEEKBAR)));
  files.Clear();
  HWND bar = Item(IDC_SEEKBAR);
  RECT client;
  ::GetClientRect(bar, &client);
  ::SetForegroundWindow(dialog->m_hWnd);
  kvgui::Click(bar, POINT{client.right / 2, client.bottom / 2});
  // The middle of the 60000 ms range is 30000; 25000 leaves room for rounding and still lies far
  // above the 1234 that a position reply may have left on the bar.
  ASSERT_TRUE(PumpUntil([&] { return SeekBarPos() > 25000; }, 3000));
  ::SendMessageW(Item(IDC_VOLUME), TBM_SETPOS, TRUE, 40);
  ::SendMessageW(dialog->m_hWnd, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 40),
                 reinterpret_cast<LPARAM>(Item(IDC_VOLUME)));
  Pump(300);
  EXPECT_TRUE(files.Commands().empty());
}

TEST_F(QiroDialogTest, TheVolumeSliderSetsTheVolumeFromItsTop) {
  files.Script("PLAY| @post:205:60000\n");
  PlayClip();
  // TBM_SETPOS moves the thumb without telling the parent, so the test sends the WM_VSCROLL that a
  // drag would have caused.
  files.Clear();
  ::SendMessageW(Item(IDC_VOLUME), TBM_SETPOS, TRUE, 40);
  ::SendMessageW(dialog->m_hWnd, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 40),
                 reinterpret_cast<LPARAM>(Item(IDC_VOLUME)));
  // Slider position 40 is volume 100 - 40 = 60, and VOLUME carries twice that, 120.
  EXPECT_EQ(Count("VOLUME|1|120"), 1);
  EXPECT_EQ(Player()->m_nVolume, 60);
}

TEST_F(QiroDialogTest, ResizingSendsTheFramesSizeKeepsTheMarginsAndStopsAtTenPixels) {
  PlayClip();
  CRect client0;
  ::GetClientRect(dialog->m_hWnd, &client0);
  // The first places are taken before the resize; the checks below compare distances to them, so
  // they hold for any font or frame size.
  const CRect frame0 = ClientPlace(IDC_VIDEO_FRAME);
  const CRect bar0 = ClientPlace(IDC_SEEKBAR);
  const CRect slider0 = ClientPlace(IDC_VOLUME);
  CRect window;
  ::GetWindowRect(dialog->m_hWnd, &window);
  files.Clear();
  ::SetWindowPos(dialog->m_hWnd, nullptr, 0, 0, window.Width() + 120, window.Height() + 80,
                 SWP_NOMOVE | SWP_NOZORDER);
  Pump(100);
  CRect client;
  ::GetClientRect(dialog->m_hWnd, &client);
  const CRect frame = ClientPlace(IDC_VIDEO_FRAME);
  EXPECT_EQ(frame.left, frame0.left);
  EXPECT_EQ(frame.top, frame0.top);
  // The right and bottom margins stay the same, so the frame takes up all of the dialog's growth.
  EXPECT_EQ(client.right - frame.right, client0.right - frame0.right);
  EXPECT_EQ(client.bottom - frame.bottom, client0.bottom - frame0.bottom);
  // The bar moves down by the growth in height and keeps its own height, while its left and right
  // edges are the frame's.
  EXPECT_EQ(ClientPlace(IDC_SEEKBAR), CRect(frame.left, bar0.top + client.bottom - client0.bottom,
                                            frame.right, bar0.bottom + client.bottom - client0.bottom));
  // The slider moves right by the growth in width and keeps its own width, while its top and
  // bottom are the frame's.
  EXPECT_EQ(ClientPlace(IDC_VOLUME), CRect(slider0.left + client.right - client0.right, frame.top,
                                           slider0.right + client.right - client0.right, frame.bottom));
  const std::string resize =
      "RESIZE|1|" + std::to_string(frame.Width()) + "|" + std::to_string(frame.Height()) + "|1";
  // One change of size gives exactly one command, with the frame's size and not the window's.
  EXPECT_EQ(Count(resize), 1) << resize;
  CRect screen;
  ::GetWindowRect(dialog->m_pScreen->m_hWnd, &screen);
  EXPECT_EQ(screen.Size(), frame.Size());
  // Too small for a frame of more than 10 pixels: everything stays where it was.
  files.Clear();
  ::SetWindowPos(dialog->m_hWnd, nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER);
  Pump(100);
  // The comparison is with the enlarged frame, the last layout that was accepted, and not with the
  // first one.
  EXPECT_EQ(ClientPlace(IDC_VIDEO_FRAME), frame);
  EXPECT_EQ(FindCommand(files.Commands(), "RESIZE|"), -1);
}

TEST_F(QiroDialogTest, FadeAt25SecondsSetsVolume75AndTheSliderTo25) {
  // The reply to PAUSE brings code 202, kQiroPaused, which stops the position timer. The bar then
  // stays at the 25000 set by hand below instead of following the server's replies.
  files.Script("PLAY| @post:205:60000\nPAUSE|1 @post:202:0\n");
  PlayClip();
  ClickItem(IDC_PAUSE);
  ASSERT_TRUE(PumpUntil([&] { return Player()->m_nState == CFFMPlayer::kPaused; }, 3000));
  Pump(300);  // the paused notification stops the position timer
  ::SendMessageW(Item(IDC_SEEKBAR), PBM_SETPOS, 25000, 0);
  files.Clear();
  ClickItem(IDC_FADE);
  // 25000 / 200 is step 125; 125 / 100 is odd, so the volume is 100 - 25 = 75, sent doubled as
  // 150. The timer may repeat the command while the position stands still, hence more than 0 and
  // not exactly 1.
  ASSERT_TRUE(PumpUntil([&] { return Count("VOLUME|1|150") > 0; }, 3000));
  EXPECT_EQ(SliderPos(), 25);
  EXPECT_EQ(Player()->m_nVolume, 75);
  ClickItem(IDC_FADE);  // off: the timer stops
  // Lets a fade tick that was already under way finish before the log is emptied; the 500 ms after
  // that must then stay silent.
  Pump(300);
  files.Clear();
  Pump(500);
  EXPECT_EQ(FindCommand(files.Commands(), "VOLUME|"), -1);
}

TEST_F(QiroDialogTest, WhilePausedARepaintAsksForRefreshAndStretchAndApplySendTheirCommands) {
  files.Script("PLAY| @post:205:60000\nPAUSE|1 @post:202:0\n");
  PlayClip();
  ClickItem(IDC_PAUSE);
  ASSERT_TRUE(PumpUntil([&] { return Player()->m_nState == CFFMPlayer::kPaused; }, 3000));
  Pump(300);
  files.Clear();
  ::InvalidateRect(Player()->m_hWnd, nullptr, TRUE);
  ::UpdateWindow(Player()->m_hWnd);
  // UpdateWindow paints before it returns, so no pump is needed. The system may ask for further
  // paints, so more than one REFRESH is accepted.
  EXPECT_GE(Count("REFRESH|1"), 1);
  ClickItem(IDC_STRETCH);
  // The command says stretch where the player's field says keep aspect: keepAspect 0 goes out as
  // 1.
  EXPECT_EQ(Count("STRETCH|1|1"), 1);
  EXPECT_EQ(Player()->m_bKeepAspect, 0);
  ::SetDlgItemTextW(dialog->m_hWnd, IDC_RANGE_START, L"4500");
  ClickItem(IDC_APPLY);
  // Apply seeks to the time typed as the range's start.
  EXPECT_EQ(Count("SEEK|1|4500"), 1);
  ClickItem(IDC_RESUME);
  EXPECT_EQ(Count("RESUME|1"), 1);
  EXPECT_EQ(Player()->m_nState, CFFMPlayer::kPlaying);
}

TEST_F(QiroDialogTest, ANonPositiveReplyChangesNoState) {
  // The replies 0 and -3 cover both kinds of refusal; a player changes its state on a positive
  // reply.
  files.Script("PAUSE|1 0\nRESUME|1 -3\n");
  PlayClip();
  ClickItem(IDC_PAUSE);
  EXPECT_EQ(Count("PAUSE|1"), 1);
  EXPECT_EQ(Player()->m_nState, CFFMPlayer::kPlaying);
  // Set by hand, because the refused PAUSE above cannot bring the player into this state.
  Player()->m_nState = CFFMPlayer::kPaused;
  ClickItem(IDC_RESUME);
  EXPECT_EQ(Count("RESUME|1"), 1);
  EXPECT_EQ(Player()->m_nState, CFFMPlayer::kPaused);
}

TEST_F(QiroDialogTest, AnEmptyPathOnlyTakesTheScreenAwayAndSecureAddressesPlayNothing) {
  PlayClip();
  ASSERT_NE(dialog->m_pScreen, nullptr);
  ::SetDlgItemTextW(dialog->m_hWnd, IDC_PATH, L"");
  files.Clear();
  ClickItem(IDC_PLAY);
  ASSERT_TRUE(PumpUntil([&] { return dialog->m_pScreen == nullptr; }, 5000));
  // The old player was playing: its end stops it.
  EXPECT_EQ(FindCommand(files.Commands(), "PLAY|"), -1);
  EXPECT_GE(FindCommand(files.Commands(), "STOP|1"), 0);
  // Three addresses that must not play: https, an upper-case HTTP, which the case-sensitive check
  // does not take for a web address, and a path in a missing folder.
  for (const wchar_t* address : {L"https://example.invalid/clip.mp4", L"HTTP://example.invalid/a.mp4",
                                 L"C:\\no such folder\\clip.mp4"}) {
    ::SetDlgItemTextW(dialog->m_hWnd, IDC_PATH, address);
    files.Clear();
    ClickItem(IDC_PLAY);
    Pump(200);
    EXPECT_EQ(dialog->m_pScreen, nullptr) << Utf8(address);
    EXPECT_TRUE(files.Commands().empty()) << Utf8(address);
  }
}

TEST_F(QiroDialogTest, AnHttpAddressIsSentAsTypedWithItsBarsEscaped) {
  files.Script("QUIET\n");
  TypePath(dialog, L"http://127.0.0.1:9/a|b.mp4");
  ClickItem(IDC_PLAY);
  ASSERT_TRUE(PumpUntil([&] { return FindCommand(files.Commands(), "PLAY|") >= 0; }, 5000));
  const std::string play = files.Commands()[FindCommand(files.Commands(), "PLAY|")];
  // The window handle before the address differs from run to run, so the text searched for starts
  // at the bar after it.
  EXPECT_NE(play.find("|http://127.0.0.1:9/a%7Cb.mp4|0|0|100|100|1"), std::string::npos) << play;
}

TEST_F(QiroDialogTest, AServerThatCannotStartLeavesThePlayerUntilALaterPlayConnects) {
  files.Script("NOPIPE\n");
  TypePath(dialog, clip);
  ClickItem(IDC_PLAY);
  ASSERT_TRUE(PumpUntil([&] { return files.Launches() == 1; }, 3000));
  // Ten attempts 200 ms apart take about 2 s, so connecting has been given up when this pump ends.
  Pump(2500);
  ASSERT_NE(Player(), nullptr);
  EXPECT_NE(Player()->m_hWnd, nullptr);
  EXPECT_EQ(g_hMediaPipe, nullptr);
  ClickItem(IDC_PAUSE);
  ClickItem(IDC_SLOW);
  // Both clicks find no connection: nothing is written and no further server is started.
  EXPECT_TRUE(files.Commands().empty());
  EndMediaServer();
  files.Script("");
  ClickItem(IDC_PLAY);
  ASSERT_TRUE(PumpUntil([&] { return FindCommand(files.Commands(), "PLAY|") >= 0; }, 5000));
  // The log was not emptied in between, so the start without a pipe counts as the first launch.
  EXPECT_EQ(files.Launches(), 2);
}

TEST_F(QiroDialogTest, AStalledOrKilledServerLeavesTheDialogAnsweringAndTheNextPlayStartsANewOne) {
  // The two ways to lose the server: one that stays alive without replying uses up the exchange's
  // time limit, one that dies breaks the connection.
  for (const char* kind : {"@stall", "@die"}) {
    EndMediaServer();
    files.Clear();
    files.Script(std::string("PLAY| @post:205:60000\nPAUSE|1 ") + kind + "\n");
    PlayClip();
    // Kept because the next Play overwrites g_piMediaServer with the new server.
    const DWORD first = g_piMediaServer.dwProcessId;
    const DWORD begin = ::GetTickCount();
    ClickItem(IDC_PAUSE);
    PumpUntil([&] { return g_hMediaPipe == nullptr; }, 4000);
    // An exchange may take 2000 ms; the rest allows for the click and for a slow machine.
    EXPECT_LT(::GetTickCount() - begin, 3500u) << kind;
    EXPECT_EQ(g_hMediaPipe, nullptr) << kind;
    // The dialog answers, and the next Play starts a server that answers.
    files.Script("");
    ClickItem(IDC_PLAY);
    // One PING belongs to each of the two starts.
    ASSERT_TRUE(PumpUntil([&] { return files.Launches() == 2 && Count("PING") >= 2; }, 8000)) << kind;
    // An id above 0 shows that the new server has also answered PLAY.
    ASSERT_TRUE(PumpUntil([&] { return Player() && Player()->m_nPlayerId > 0; }, 5000)) << kind;
    // The stalled server is still running although its connection is closed, so the test ends it
    // itself.
    EndProcess(first);
  }
}

TEST_F(QiroDialogTest, StopTakesAtMostOnePendingMessageAndPassesTheEndOfTheLoopOn) {
  PlayClip();
  // An empty queue: Stop does not wait for a message.
  MSG msg;
  // Empties the thread's queue, so that a Stop that waited for a message would have none to wake
  // it.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  const DWORD begin = ::GetTickCount();
  Player()->Stop();
  EXPECT_LT(::GetTickCount() - begin, 2000u);
  EXPECT_EQ(Player()->m_nState, CFFMPlayer::kStopped);
  // A stopped player is not stopped again.
  files.Clear();
  Player()->Stop();
  EXPECT_TRUE(files.Commands().empty());
  // The end of a message loop that Stop takes is posted again.
  Player()->m_nState = CFFMPlayer::kPlaying;
  ::PostQuitMessage(7);
  Player()->Stop();
  // PostQuitMessage's code comes back in wParam; a quit message lost or posted again with another
  // code would change how the program ends.
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(QiroDialogTest, TheAboutBoxsControlsSitWhereItsTemplatePutsThem) {
  CAboutDlg about;
  ASSERT_TRUE(about.Create(IDD_ABOUTBOX, dialog));
  EXPECT_EQ(kvgui::WindowText(about.m_hWnd), L"Qiro 정보");
  struct Control {
    const wchar_t* className;
    int id;
    DWORD style;
    int x, y, w, h;
    const wchar_t* text;
  };
  const Control controls[] = {
      {L"Static", -1, SS_ICON, 14, 14, -1, -1, nullptr},
      {L"Static", -1, SS_NOPREFIX, 42, 14, 114, 8, L"Qiro, Version 1.0"},
      {L"Static", -1, 0, 42, 26, 237, 8, nullptr},
      {L"Button", IDOK, BS_DEFPUSHBUTTON, 231, 9, 50, 14, L"확인"},
      {L"Edit", IDC_ABOUT_TEXT, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 12, 46, 270,
       97, nullptr},
  };
  // The children are walked in z-order, which for a new dialog is the template's order, so the
  // table has to list them in that order.
  HWND child = ::GetWindow(about.m_hWnd, GW_CHILD);
  for (const Control& c : controls) {
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(kvgui::ClassName(child), c.className);
    const int id = ::GetDlgCtrlID(child);
    if (c.id == -1) {
      // Dialog templates of the plain kind hold 16-bit ids, so -1 may come back as 0xFFFF.
      EXPECT_TRUE(id == -1 || id == 0xFFFF) << id;
    } else {
      EXPECT_EQ(id, c.id);
    }
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
    EXPECT_EQ(style & (c.style & ~WS_BORDER), c.style & ~WS_BORDER) << id;
    if (c.style & WS_BORDER) EXPECT_TRUE(HasBorder(child)) << id;
    CRect place;
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, about.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    // A size of -1 is replaced by 0 here, which is enough for the comparison of the top left
    // corner.
    const CRect expected = DialogUnits(&about, c.x, c.y, c.w < 0 ? 0 : c.w, c.h < 0 ? 0 : c.h);
    EXPECT_EQ(place.TopLeft(), expected.TopLeft());
    if (c.w >= 0) {
      EXPECT_TRUE(place == expected) << id << ": " << Text(place) << " for " << Text(expected);
    }
    if (c.text) {
      EXPECT_EQ(kvgui::WindowText(child), c.text);
    }
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  HWND edit = ::GetDlgItem(about.m_hWnd, IDC_ABOUT_TEXT);
  // The length leaves out the closing NUL, for which one more character is reserved; the count of
  // copied characters then cuts the string to the text itself.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(edit, &text[0], static_cast<int>(text.size()))));
  EXPECT_EQ(text, CAboutDlg::AcknowledgementText());
  // Destroyed while the object still exists, since about lives on the stack.
  about.DestroyWindow();
}

TEST_F(QiroDialogTest, ACloneOpensThroughTheSameServerAndItsEndStopsOnlyItsOwn) {
  files.Script("PLAY| @post:205:60000\n");
  PlayClip();
  ClickItem(IDC_CLONE);
  HWND cloneWindow = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Walks all top-level windows of the dialog class titled Qiro, as the main dialog has the
        // same class and title and may be found first.
        for (HWND w = ::FindWindowW(L"#32770", L"Qiro"); w;
             w = ::FindWindowExW(nullptr, w, L"#32770", L"Qiro"))
          if (w != dialog->m_hWnd) cloneWindow = w;
        return cloneWindow != nullptr;
      },
      3000));
  EXPECT_EQ(::GetWindow(cloneWindow, GW_OWNER), dialog->m_hWnd);
  // Gives the CQiroDlg that already belongs to the window, or null, which the next line catches;
  // the cast would be wrong on a temporary wrapper.
  auto* clone = static_cast<CQiroDlg*>(CWnd::FromHandlePermanent(cloneWindow));
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->m_bClone);
  ::SetWindowPos(cloneWindow, nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The clone has been moved away from the main dialog's corner first, because the clicks and keys
  // go to whichever window lies under them or has the focus.
  TypePath(clone, clip);
  ClickItem(clone, IDC_PLAY);
  ASSERT_TRUE(
      PumpUntil([&] { return clone->Player() && clone->Player()->m_nState == CFFMPlayer::kPlaying; }, 5000));
  EXPECT_EQ(files.Launches(), 1) << "the clone plays through the same server";
  EXPECT_NE(clone->Player()->m_hWnd, Player()->m_hWnd);
  // The clone's player ends: only the clone's screen goes.
  ::PostMessageW(clone->Player()->m_hWnd, WM_QIRO_PLAYER_NOTIFY, kQiroEnded, 0);
  ASSERT_TRUE(PumpUntil([&] { return clone->m_pScreen == nullptr; }, 5000));
  EXPECT_NE(dialog->m_pScreen, nullptr);
  // The medium's end disables the clone's bars, unlike the Stop button, which leaves them as they
  // were.
  EXPECT_FALSE(::IsWindowEnabled(Item(clone, IDC_SEEKBAR)));
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SEEKBAR)));
  // Esc ends the clone: its window goes (and the object with it); the main dialog stays.
  ::SetForegroundWindow(cloneWindow);
  ::SetFocus(Item(clone, IDC_PATH));
  Pump(100);
  kvgui::PressKey(VK_ESCAPE);
  // From here on clone points to a deleted object, so the checks use the window handle and the
  // main dialog.
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(cloneWindow); }, 5000));
  EXPECT_TRUE(::IsWindow(dialog->m_hWnd));
  EXPECT_NE(dialog->m_pScreen, nullptr);
}

TEST_F(QiroDialogTest, AThousandPlaysAndStopsKeepHandlesGdiObjectsAndServers) {
  files.Script("QUIET\n");
  ::SetDlgItemTextW(dialog->m_hWnd, IDC_PATH, clip.c_str());
  // Sends the buttons' commands directly: the handlers have run when SendMessage returns, which
  // makes a thousand rounds quick and independent of the mouse.
  auto cycle = [&] {
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(IDC_PLAY)));
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_STOP, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(IDC_STOP)));
    Pump(0);
  };
  // Twenty rounds first, so that what is made once and then kept is already in the counts that the
  // thousand rounds are measured against.
  for (int i = 0; i < 20; ++i) cycle();
  const DWORD handles = HandleCount();
  const unsigned long gdi = GdiObjectCount();
  for (int i = 0; i < 1000; ++i) cycle();
  EXPECT_EQ(dialog->m_pScreen, nullptr);
  // A leak of one handle in a round would add 1000; the 2 allow for handles the system opens
  // meanwhile.
  EXPECT_LE(HandleCount(), handles + 2);
  EXPECT_LE(GdiObjectCount(), gdi + 2);
  EXPECT_EQ(files.Launches(), 1);
  // Each Play checks the server with one PING, the first as part of its start: 20 + 1000 rounds.
  EXPECT_EQ(Count("PING"), 1020);
}

}  // namespace

// The auto-play prompt over a recording target window: the commands it sends in each state, the
// picture of its play/pause button, its place beside the target, and its going (stop first when
// playing, then code 64), whether by the close box, Escape or Enter.
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "GuiHarness.h"
#include "panels/dialogs/CPlayerAutoDlg.h"
#include "platform/mfc/window/CWnd.h"

namespace {

// The link layer's page window as the prompt sees it: it records what reaches it and starts a
// sequence on play when told to.
class RecordingTarget : public CWnd {
public:
  std::vector<std::pair<UINT, WPARAM>> got;  // (message, wParam) of commands and notifications
  CPlayerAutoDlg* prompt = nullptr;
  bool startOnPlay = true;
  bool gone = false;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      got.emplace_back(message, wParam);
      if (prompt && wParam == 39903) prompt->m_started = startOnPlay;
      if (prompt && wParam == 33776) prompt->m_started = false;
      return 0;
    }
    if (message == CPlayerAutoDlg::kBookNotify) {
      got.emplace_back(message, wParam);
      if (wParam == CPlayerAutoDlg::kGoneCode) {
        prompt = nullptr;
        gone = true;
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

void Pump(DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  while (int(until - ::GetTickCount()) > 0) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
}

struct PromptOver {
  RecordingTarget target;
  CPlayerAutoDlg* prompt = nullptr;
  PromptOver() {
    target.CreateEx(0, nullptr, L"page window", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr);
    prompt = new CPlayerAutoDlg;
    prompt->m_pTarget = &target;
    target.prompt = prompt;
    EXPECT_TRUE(prompt->Create(CPlayerAutoDlg::kTemplateId, &target));
  }
  ~PromptOver() {
    if (target.prompt && target.prompt->GetSafeHwnd()) target.prompt->DestroyWindow();
    target.DestroyWindow();
  }
  void Press(int id) { ::SendMessageW(prompt->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::vector<WPARAM> Commands() const {
    std::vector<WPARAM> out;
    for (const auto& m : target.got)
      if (m.first == WM_COMMAND) out.push_back(m.second);
    return out;
  }
};

}  // namespace

TEST(PlayerAutoDlg, SitsBesideTheTargetsRightEdgeAndShowsPlay) {
  PromptOver p;
  ASSERT_NE(p.prompt->GetSafeHwnd(), nullptr);
  RECT target = {}, self = {};
  ::GetWindowRect(p.target.GetSafeHwnd(), &target);
  ::GetWindowRect(p.prompt->GetSafeHwnd(), &self);
  EXPECT_EQ(self.left, target.right - (self.right - self.left) - 15);
  EXPECT_TRUE(::GetWindowLongW(p.prompt->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(kvgui::WindowText(p.prompt->GetSafeHwnd()), L" Play Tool");
  EXPECT_EQ(p.prompt->m_playPicture, 472u);
  EXPECT_GT(p.prompt->m_playPause.m_stateWidth, 0);  // the strip loaded: three pictures
}

TEST(PlayerAutoDlg, PlayFromStoppedStaysStoppedWhenTheOwnerStartsNothing) {
  PromptOver p;
  p.target.startOnPlay = false;
  p.Press(6031);
  EXPECT_EQ(p.Commands(), std::vector<WPARAM>{39903});
  EXPECT_EQ(p.prompt->GetState(), 0);
  EXPECT_EQ(p.prompt->m_playPicture, 472u);
  p.Press(6032);  // stop in state 0 sends nothing
  EXPECT_EQ(p.Commands(), std::vector<WPARAM>{39903});
}

TEST(PlayerAutoDlg, PlayPausePlayAndStopSendTheirCommandsAndSwapThePicture) {
  PromptOver p;
  p.Press(6031);
  EXPECT_EQ(p.prompt->GetState(), 1);
  EXPECT_EQ(p.prompt->m_playPicture, 473u);

  Pump(400);
  kvgui::Image image;
  if (kvgui::Capture(p.prompt->GetSafeHwnd(), false, image))
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\player-auto-playing.png");

  p.Press(6031);
  EXPECT_EQ(p.prompt->GetState(), 2);
  EXPECT_EQ(p.prompt->m_playPicture, 472u);
  p.Press(6031);  // from paused: play again, not a resume
  EXPECT_EQ(p.prompt->GetState(), 1);
  EXPECT_EQ(p.prompt->m_playPicture, 473u);
  p.Press(6032);
  EXPECT_EQ(p.prompt->GetState(), 0);
  EXPECT_EQ(p.prompt->m_playPicture, 472u);
  EXPECT_EQ(p.Commands(), (std::vector<WPARAM>{39903, 33774, 39903, 33776}));
  p.prompt->SetState(2);
  EXPECT_EQ(p.prompt->m_playPicture, 472u);
  p.prompt->SetState(1);
  EXPECT_EQ(p.prompt->m_playPicture, 473u);
}

TEST(PlayerAutoDlg, ClosingWhilePlayingStopsFirstThenSaysItIsGone) {
  const UINT ways[][2] = {{WM_CLOSE, 0}, {WM_COMMAND, IDCANCEL}, {WM_COMMAND, IDOK}};
  for (const auto& way : ways) {
    PromptOver p;
    p.Press(6031);
    HWND window = p.prompt->GetSafeHwnd();
    ::SendMessageW(window, way[0], way[1], 0);
    EXPECT_FALSE(::IsWindow(window)) << way[0] << "/" << way[1];
    EXPECT_TRUE(p.target.gone);
    ASSERT_GE(p.target.got.size(), 3u);
    const auto n = p.target.got.size();
    EXPECT_EQ(p.target.got[n - 2], (std::pair<UINT, WPARAM>(WM_COMMAND, 33776)));
    EXPECT_EQ(p.target.got[n - 1], (std::pair<UINT, WPARAM>(0x464, 64)));
  }
  {  // stopped: no stop command, only the notification
    PromptOver p;
    ::SendMessageW(p.prompt->GetSafeHwnd(), WM_CLOSE, 0, 0);
    ASSERT_EQ(p.target.got.size(), 1u);
    EXPECT_EQ(p.target.got[0], (std::pair<UINT, WPARAM>(0x464, 64)));
  }
}

// The toolkit's control bar as an object under Wine: its caption, its window class and
// registered messages, the process-wide bar list, the messages it answers itself, and bars that
// live in dialogs (standalone).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "tests/support/GdiObjectCount.h"

namespace {

// Exercises a control bar through real child windows of a host and reads the outcome back with
// window calls, sent messages and the bar's public flags. A test that makes windows declares the
// application object first, then the host, then its bars, so bars on the stack are destroyed
// before the host they sit in. Two small subclasses override one virtual each, to feed in a chosen
// answer or to call back into the bar. The command profiles and the bar list are shared by the
// process, so tests remove what they added or compare with a count taken earlier.
class CaptionTestApp : public CWinApp {
public:
  CaptionTestApp() : CWinApp(L"KaviroControlBarTests") {}
};

constexpr UINT kOpenId = 0x8101;

class HelpBar : public CSolControlBar {
public:
  // The point is ignored, so the coordinates packed into the message have no influence on the
  // result.
  int HelpHitTest(CPoint) override { return m_help; }
  int m_help = -1;
};

CString TextOf(CWnd& wnd) {
  CString text;
  wnd.GetWindowText(text);
  return text;
}

TEST(ControlBar, CaptionComesFromTheTitleTheCommandOrNothing) {
  CaptionTestApp app;
  TestHost host;
  ASSERT_TRUE(g_CmdManager->SetupProfile(L"BarCaptions", host.m_hWnd));
  CSolCmdItem open(kOpenId);
  // Neither the ampersand nor the line break may reach the caption, which is expected to read just
  // "Open".
  open.m_strMenuText = L"&Open\nOpen";
  ASSERT_TRUE(g_CmdManager->SetupCommand(L"BarCaptions", open));

  CSolControlBar untitled;
  ASSERT_TRUE(untitled.Create(nullptr, &host, UINT(-1)));
  EXPECT_STREQ(TextOf(untitled).GetString(), L"");
  CSolControlBar byCommand;
  ASSERT_TRUE(byCommand.Create(nullptr, &host, kOpenId));
  EXPECT_STREQ(TextOf(byCommand).GetString(), L"Open");
  CSolControlBar titled;
  // The id still names the command, yet an explicit title wins over its text and is cut at the
  // line break.
  ASSERT_TRUE(titled.Create(L"Panels\nsecond line", &host, kOpenId));
  EXPECT_STREQ(TextOf(titled).GetString(), L"Panels");

  // Every bar is of the toolkit's class, found by its name like the dock bars'.
  EXPECT_EQ(::FindWindowExW(host.m_hWnd, nullptr, CSolControlBar::kClassName, nullptr), untitled.m_hWnd);
  EXPECT_TRUE(CSolControlBar::RegisterBarClass());
  CSolControlBar another;  // a second construction registers nothing again
  EXPECT_TRUE(CSolControlBar::RegisterBarClass());
  WNDCLASSW wc = {};
  EXPECT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), CSolControlBar::kClassName, &wc));
  // Masking and comparing with the same value requires all four bits together; other style bits
  // may be set too.
  EXPECT_EQ(wc.style & 0x400B, 0x400Bu);
  g_CmdManager->RemoveProfile(L"BarCaptions", TRUE);
}

TEST(ControlBar, RegisteredMessagesAreTheSixNames) {
  // Windows returns the same number for the same string throughout a session, so equality proves
  // the message was registered under exactly this name.
  EXPECT_EQ(CSolControlBar::g_nMsgQueryRepositionCalcEffect,
            ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgQueryRepositionCalcEffect"));
  EXPECT_EQ(CSolControlBar::g_nMsgQueryIcon, ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgQueryIcon"));
  EXPECT_EQ(CSolControlBar::g_nMsgPutToPopupMenu,
            ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgPutToPopupMenu"));
  EXPECT_EQ(CSolControlBar::g_nMsgConstructPopupMenu,
            ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgConstructPopupMenu"));
  EXPECT_EQ(CSolControlBar::g_nMsgCreateTabbedBar,
            ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgCreateTabbedBar"));
  EXPECT_EQ(CSolControlBar::g_nMsgDrawTackedArea,
            ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgDrawTackedArea"));
}

TEST(ControlBar, TheListHoldsEveryBarFromConstructionToDestruction) {
  auto* first = new CSolControlBar;
  auto* second = new CSolControlBar;
  EXPECT_TRUE(CSolControlBar::IsBarListed(first));
  EXPECT_TRUE(CSolControlBar::IsBarListed(second));
  const auto before = CSolControlBar::BarListSnapshot();
  // The list keeps construction order. A missing first bar would fail here as well, because its
  // search would give the end.
  EXPECT_LT(std::find(before.begin(), before.end(), first), std::find(before.begin(), before.end(), second));
  delete first;
  // The pointer is stale by now, so it serves only as an address to look up.
  EXPECT_FALSE(CSolControlBar::IsBarListed(first));
  EXPECT_TRUE(CSolControlBar::IsBarListed(second));
  EXPECT_EQ(CSolControlBar::BarListSnapshot().size(), before.size() - 1);
  delete second;
}

TEST(ControlBar, CloseLeavesTheWindowAliveAndMarksItDestroying) {
  CaptionTestApp app;
  TestHost host;
  CSolControlBar bar;
  ASSERT_TRUE(bar.Create(L"Bar", &host, 0x8102));
  // Default handling of WM_CLOSE would destroy the window; the bar answers the message itself and
  // only sets a flag.
  EXPECT_EQ(bar.SendMessage(WM_CLOSE), 0);
  EXPECT_TRUE(::IsWindow(bar.m_hWnd));
  EXPECT_NE(bar.m_nBarFlags & CSolControlBar::kDestroying, 0);
  // A destroying bar takes no command update (and answers as if it had).
  EXPECT_TRUE(bar.IdleUpdateCmdUI(TRUE));
}

TEST(ControlBar, ABarSubclassedUnderADialogIsStandalone) {
  CaptionTestApp app;
  TestHost host;
  const HWND h = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | 0x0010, 0, 0, 100, 40,
                                   host.m_hWnd, HMENU(INT_PTR(0x8103)), nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  CSolControlBar bar;
  ASSERT_TRUE(bar.SubclassWindow(h));
  EXPECT_TRUE(bar.IsStandalone());
  // This is the bit the window was created with above, so the bar style reflects the window's own
  // style after subclassing.
  EXPECT_NE(bar.GetBarStyle() & 0x0010, 0u);
  EXPECT_EQ(bar.m_nBarFlags & CSolControlBar::kDestroying, 0);
  // Standalone: no dock site, docked by definition, never floating.
  EXPECT_TRUE(bar.IsDocked());
  EXPECT_FALSE(bar.IsFloating());
  // Detach first, so that the raw window is destroyed without the bar still attached to it.
  bar.UnsubclassWindow();
  ::DestroyWindow(h);
}

TEST(ControlBar, HelpHitTestMapsTheBarsAnswer) {
  CaptionTestApp app;
  TestHost host;
  HelpBar bar;
  ASSERT_TRUE(bar.Create(L"Help", &host, 0x8104));
  struct Case {
    int value;
    LRESULT want;
  };
  // Non-negative answers get 0x10000 added, so 7 gives 0x10007 and a hit of 0 stays distinct from
  // no hit. Of the negative ones, -2 becomes -1 while -1 and -3 become 0.
  const Case cases[] = {{-3, 0}, {-2, -1}, {-1, 0}, {0, 0x10000}, {7, 0x10007}};
  for (const Case& c : cases) {
    bar.m_help = c.value;
    EXPECT_EQ(bar.SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(1, 1)), c.want) << c.value;
  }
}

// A bar whose update asks for another update from inside itself.
class ReentrantBar : public CSolControlBar {
public:
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL b) override {
    ++m_updates;
    // Without a guard in the bar this call would recurse endlessly; with it, the call returns at
    // once and the count stays at 1.
    m_inner = IdleUpdateCmdUI(b);
    CSolControlBar::OnUpdateCmdUI(pTarget, b);
  }
  int m_updates = 0;
  bool m_inner = false;
};

TEST(ControlBar, ReenteredIdleUpdateAnswersTrueWithoutASecondUpdate) {
  CaptionTestApp app;
  TestHost host;
  ReentrantBar bar;
  ASSERT_TRUE(bar.Create(L"Again", &host, 0x8105));
  EXPECT_TRUE(bar.IdleUpdateCmdUI(TRUE));
  EXPECT_EQ(bar.m_updates, 1);
  EXPECT_TRUE(bar.m_inner);
  // A destroying bar also answers true, so this rules that out as the reason.
  EXPECT_EQ(bar.m_nBarFlags & CSolControlBar::kDestroying, 0);
  CSolControlBar windowless;
  EXPECT_FALSE(windowless.IdleUpdateCmdUI(TRUE));
}

TEST(ControlBar, ManyBarsCreatedAndDestroyedLeaveTheListAndTheGdiObjectsAsTheyWere) {
  CaptionTestApp app;
  TestHost host;
  const size_t listed = CSolControlBar::BarListSnapshot().size();
  // Taken after the host exists, so its own objects belong to the baseline.
  const DWORD gdi = GdiObjectCount();
  for (int i = 0; i < 1000; i++) {
    auto* bar = new CSolControlBar;
    ASSERT_TRUE(bar->Create(L"Many", &host, 0x8200));
    bar->DestroyWindow();
    delete bar;
  }
  EXPECT_EQ(CSolControlBar::BarListSnapshot().size(), listed);
  // One object leaked per bar would add 1000; the margin of two only tolerates a few made once.
  EXPECT_LE(GdiObjectCount(), gdi + 2);
}

}  // namespace

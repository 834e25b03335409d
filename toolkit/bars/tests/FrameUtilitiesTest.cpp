// What the bars do with frames, under Wine: enumerating a frame's bars by mask and point,
// making its docking toolkit-aware, the reposition query, status texts, and the toolkit's dock
// bars with their placeholders and rings.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"
#include "platform/mfc/window/CStatusBar.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

class FrameTestApp : public CWinApp {
public:
  FrameTestApp() : CWinApp(L"KaviroFrameUtilitiesTests") {}
};

void PumpFrame() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// A frame that records the status texts asked of it.
class RecordingFrame : public CFrameWnd {
public:
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    m_messages.push_back(UINT(wParam));
    return CFrameWnd::OnSetMessageString(wParam, lParam);
  }
  std::vector<UINT> m_messages;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingFrame, CFrameWnd)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

RecordingFrame* MakeFrame(const wchar_t* title) {
  auto* frame = new RecordingFrame;
  if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 500)))
    return nullptr;
  PumpFrame();
  return frame;
}

// A resizable bar docked in the frame.
CSolControlBar* MakeBar(CFrameWnd* frame, UINT id, const wchar_t* title) {
  auto* bar = new CSolControlBar;
  bar->m_bAutoDelete = TRUE;
  if (!bar->Create(title, frame, id)) return nullptr;
  bar->EnableDocking(CBRS_ALIGN_ANY);
  return bar;
}

// A fixed-size bar 90 long and 24 thick.
class FixedBar : public CSolControlBar {
public:
  FixedBar() { m_nBarFlags |= kFixedMode; }
  CSize CalcDynamicLayout(int, DWORD nMode) override {
    return (nMode & LM_HORZ) ? CSize(90, 24) : CSize(24, 90);
  }
};

TEST(FrameUtilities, FrameEnableDockingReplacesTheSidesInOrderOnce) {
  FrameTestApp app;
  RecordingFrame* frame = MakeFrame(L"Sides");
  ASSERT_NE(frame, nullptr);
  // Without the right side: top, bottom and left are replaced, then FALSE.
  EXPECT_FALSE(FrameEnableDocking(frame, CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM | CBRS_ALIGN_LEFT, true));
  const UINT replaced[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT};
  for (UINT id : replaced) {
    CControlBar* p = frame->GetControlBar(id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CSolDockOuterBar))) << id;
  }
  EXPECT_EQ(frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT), nullptr);

  EXPECT_TRUE(FrameEnableDocking(frame, CBRS_ALIGN_ANY, true));
  CControlBar* sides[4];
  const UINT all[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                      AFX_IDW_DOCKBAR_RIGHT};
  for (int i = 0; i < 4; i++) sides[i] = frame->GetControlBar(all[i]);
  // A second call on a frame set up changes nothing.
  EXPECT_TRUE(FrameEnableDocking(frame, CBRS_ALIGN_ANY, true));
  for (int i = 0; i < 4; i++) EXPECT_EQ(frame->GetControlBar(all[i]), sides[i]);
  EXPECT_EQ(::FindWindowExW(frame->m_hWnd, nullptr, CSolDockBar::kClassName, nullptr) != nullptr, true);
  EXPECT_NE(frame->m_pFloatingFrameClass, nullptr);
  frame->DestroyWindow();
  PumpFrame();
}

TEST(FrameUtilities, EnumerationMasksAndPoints) {
  FrameTestApp app;
  RecordingFrame* frame = MakeFrame(L"Enumerate");
  ASSERT_NE(frame, nullptr);
  CSolControlBar* a = MakeBar(frame, 0x8301, L"A");  // its creation sets the frame's docking up
  CSolControlBar* b = MakeBar(frame, 0x8302, L"B");
  ASSERT_TRUE(a && b);
  frame->DockControlBar(a, AFX_IDW_DOCKBAR_TOP);
  frame->DockControlBar(b, AFX_IDW_DOCKBAR_LEFT);
  frame->RecalcLayout();

  std::vector<CSolControlBar*> bars;
  EnumerateFrameBars(nullptr, frame, bars, 0x0FFF);
  EXPECT_EQ(bars.size(), 2u);
  // A mask lacking a group finds nothing, point bits or not.
  for (DWORD mask : {DWORD(0x0FF8), DWORD(0x0CFF), DWORD(0x03FF), DWORD(0x8CFF)}) {
    EnumerateFrameBars(nullptr, frame, bars, mask);
    EXPECT_TRUE(bars.empty()) << std::hex << mask;
  }
  EnumerateFrameBars(nullptr, frame, bars, 0x0525);  // docked left only
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0], b);

  // With 0x8000 at most the first bar under the point.
  CRect ra;
  a->GetWindowRect(&ra);
  EnumerateFrameBars(nullptr, frame, bars, 0x857C, ra.left + 5, ra.top + 5);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0], a);
  EnumerateFrameBars(nullptr, frame, bars, 0x857C, ra.left - 500, ra.top - 500);
  EXPECT_TRUE(bars.empty());
  // The excluded bar is left out, with what lies inside it.
  a->GetFrameControlBars(true, bars, 0x0FFF);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0], b);
  frame->DestroyWindow();
  PumpFrame();
}

// A top strip that keeps out of reposition queries.
class ExcludedStrip : public CControlBar {
public:
  CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(32767, 25); }
  afx_msg LRESULT OnQuery(WPARAM wParam, LPARAM) {
    reinterpret_cast<QueryRepositionCalcEffectData*>(wParam)->SetExcluded(m_exclude);
    return 0;
  }
  bool m_exclude = true;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExcludedStrip, CControlBar)
ON_REGISTERED_MESSAGE(CSolControlBar::g_nMsgQueryRepositionCalcEffect, OnQuery)
END_MESSAGE_MAP()

TEST(FrameUtilities, AnExcludedChildKeepsItsSpaceInAQuery) {
  FrameTestApp app;
  RecordingFrame* frame = MakeFrame(L"Query");
  ASSERT_NE(frame, nullptr);
  ExcludedStrip strip;
  strip.SetBarStyle(CBRS_TOP);
  ASSERT_TRUE(strip.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, 0x8310));
  CRect query;
  RepositionBarsWithQuery(frame, 0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &query, nullptr, TRUE);
  EXPECT_EQ(query.top, 0);
  strip.m_exclude = false;
  RepositionBarsWithQuery(frame, 0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &query, nullptr, TRUE);
  EXPECT_EQ(query.top, 25);
  strip.DestroyWindow();
  frame->DestroyWindow();
  PumpFrame();
}

TEST(FrameUtilities, StatusTextsTakeTheStatusBarRoad) {
  FrameTestApp app;
  RecordingFrame* frame = MakeFrame(L"Status");
  ASSERT_NE(frame, nullptr);
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame));
  const UINT indicators[] = {ID_SEPARATOR, 0xE702};
  status.SetIndicators(indicators, 2);
  ASSERT_TRUE(g_CmdManager->SetupProfile(L"StatusTexts", frame->m_hWnd));
  CSolCmdItem item(0x8320);
  item.m_strStatusText = L"Opens a document";
  ASSERT_TRUE(g_CmdManager->SetupCommand(L"StatusTexts", item));

  SetFrameStatusMessage(frame, 0x8320);
  EXPECT_STREQ(status.GetPaneText(0).GetString(), L"Opens a document");
  EXPECT_TRUE(frame->m_messages.empty());
  SetFrameStatusMessage(frame, AFX_IDS_IDLEMESSAGE);
  ASSERT_EQ(frame->m_messages.size(), 1u);
  EXPECT_EQ(frame->m_messages[0], UINT(AFX_IDS_IDLEMESSAGE));
  // A command without an item goes the frame's way.
  SetFrameStatusMessage(frame, 0x8321);
  EXPECT_EQ(frame->m_messages.size(), 2u);
  g_CmdManager->RemoveProfile(L"StatusTexts", TRUE);
  status.DestroyWindow();
  frame->DestroyWindow();
  PumpFrame();
}

std::string Layout(CDockBar* dock) {
  std::string out;
  for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); i++) {
    void* p = dock->m_arrBars[i];
    if (!out.empty()) out += ' ';
    out += !p ? "0" : CDockBar::IsPlaceholder(p) ? "#" : "B";
  }
  return out;
}

// A bar whose hit test destroys another bar of the frame.
class DestroyingBar : public CSolControlBar {
public:
  LRESULT OnNcHitTestHook() {
    if (m_pVictim) {
      CSolControlBar* victim = m_pVictim;
      m_pVictim = nullptr;
      victim->DestroyWindow();  // auto-deleting: the object goes too
    }
    return HTCLIENT;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCHITTEST) return OnNcHitTestHook();
    return CSolControlBar::WindowProc(message, wParam, lParam);
  }
  CSolControlBar* m_pVictim = nullptr;
};

TEST(FrameUtilities, AHitTestThatDestroysABarLeavesTheWalkOnLiveBars) {
  FrameTestApp app;
  RecordingFrame* frame = MakeFrame(L"Destroying");
  ASSERT_NE(frame, nullptr);
  auto* killer = new DestroyingBar;
  killer->m_bAutoDelete = TRUE;
  ASSERT_TRUE(killer->Create(L"Killer", frame, 0x8340));
  CSolControlBar* victim = MakeBar(frame, 0x8341, L"Victim");
  ASSERT_NE(victim, nullptr);
  frame->DockControlBar(killer, AFX_IDW_DOCKBAR_TOP);
  frame->DockControlBar(victim, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  killer->m_pVictim = victim;
  // Every bar under a point that answers HTCLIENT: the first bar's hit test destroys the second.
  CRect rk;
  killer->GetWindowRect(&rk);
  std::vector<CSolControlBar*> bars;
  EnumerateFrameBars(nullptr, frame, bars, 0x80000000u | 0x057C, rk.left + 5, rk.top + 5);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0], killer);
  EXPECT_FALSE(CSolControlBar::IsBarListed(victim));
  frame->DestroyWindow();
  PumpFrame();
}

TEST(FrameUtilities, FindingARingThatCannotBeMadeEnds) {
  FrameTestApp app;
  RecordingFrame* frame = MakeFrame(L"No rings");
  ASSERT_NE(frame, nullptr);
  // No toolkit dock bars at all: no ring can be made, and the search answers null at once.
  EXPECT_EQ(CSolDockBar::FindDockBar(frame, 3, AFX_IDW_DOCKBAR_TOP, true), nullptr);
  EXPECT_EQ(CSolDockBar::CreateNextRing(frame), 0);
  frame->DestroyWindow();
  PumpFrame();
}

TEST(FrameUtilities, ToolkitDockBarsPlaceholdersAndRings) {
  FrameTestApp app;
  RecordingFrame* frame = MakeFrame(L"Dock bars");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(FrameEnableDocking(frame, CBRS_ALIGN_ANY, true));
  auto* top = static_cast<CSolDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  auto* left = static_cast<CSolDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
  CSolControlBar* resizable = MakeBar(frame, 0x8331, L"Resizable");
  auto* fixed = new FixedBar;
  fixed->m_bAutoDelete = TRUE;
  ASSERT_TRUE(fixed->Create(L"Fixed", frame, 0x8332, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  fixed->EnableDocking(CBRS_ALIGN_ANY);

  // Without a rectangle a bar appends a row; again at the rectangle it has, nothing changes.
  top->DockControlBarAt(resizable, nullptr, false);
  EXPECT_EQ(Layout(top), "0 B 0");
  frame->RecalcLayout();
  CRect rc;
  resizable->GetWindowRect(&rc);
  top->DockControlBarAt(resizable, &rc, false);
  EXPECT_EQ(Layout(top), "0 B 0");

  // A resizable bar leaves no placeholder; a fixed bar floated leaves its id, which is found
  // and removed in another dock bar when the bar docks there.
  left->DockControlBarAt(resizable, nullptr, false);
  EXPECT_EQ(Layout(top), "0");
  top->DockControlBarAt(fixed, nullptr, false);
  frame->FloatControlBar(fixed, CPoint(300, 300));
  EXPECT_EQ(Layout(top), "0 # 0");
  left->DockControlBarAt(fixed, nullptr, false);
  EXPECT_EQ(Layout(top), "0");

  // A ring made and left empty goes; a filled ring 2 over an empty ring 1 becomes ring 1.
  CSolDockBar* ring2 = CSolDockBar::FindDockBar(frame, 2, AFX_IDW_DOCKBAR_TOP, true);
  ASSERT_NE(ring2, nullptr);
  EXPECT_EQ(ring2->m_nRingNo, 2);
  ring2->DockControlBarAt(resizable, nullptr, false);
  CSolDockBar::CompactRings(frame);
  EXPECT_EQ(ring2->m_nRingNo, 1);
  EXPECT_EQ(CSolDockBar::FindDockBar(frame, 1, AFX_IDW_DOCKBAR_TOP, false), ring2);
  EXPECT_EQ(CSolDockBar::FindDockBar(frame, 2, AFX_IDW_DOCKBAR_TOP, false), nullptr);

  // A destroyed dock bar gives its bars back to the frame and leaves two nulls.
  ring2->m_bAutoDelete = FALSE;
  ring2->DestroyWindow();
  EXPECT_EQ(::GetParent(resizable->m_hWnd), frame->m_hWnd);
  EXPECT_EQ(resizable->m_pDockBar, nullptr);
  EXPECT_EQ(Layout(ring2), "0 0");
  delete ring2;
  frame->DestroyWindow();
  PumpFrame();
}

}  // namespace

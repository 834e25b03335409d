// The property grid control: its children from a dialog template once the posted init message
// is handled, or earlier on demand; the bars hidden and the columns sized as the viewer's
// dialogs do; stores chosen in the combo bar; the view buttons; the tip bar's texts, painting
// and splitter; command profiles per control; a child that cannot be made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "GuiHarness.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/grid/property/CSolPropertyGridComboBoxBar.h"
#include "toolkit/grid/property/CSolPropertyGridTipBar.h"
#include "toolkit/grid/property/CSolPropertyGridToolBar.h"
#include "toolkit/grid/property/tests/PropertyTestSupport.h"

namespace property_grid_ctrl_test {

using namespace property_test;

// FALSE for each message leaves it to the dialog manager's default handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Follows the sibling chain from the first child, so it counts direct children only, hidden ones
// included.
int ChildCount(HWND hWnd) {
  int n = 0;
  for (HWND h = ::GetWindow(hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) ++n;
  return n;
}

struct Dialog {
  HWND hDlg = nullptr;
  explicit Dialog(short cx = 240, short cy = 220) {
    CSolPropertyGridCtrl::RegisterWndClass();  // as a dialog's member control does before the window
    const std::vector<WORD> t = PropertyDialogTemplate(cx, cy);
    hDlg = ::CreateDialogIndirectW(::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()),
                                   nullptr, PlainDialogProc);
  }
  ~Dialog() {
    if (hDlg) ::DestroyWindow(hDlg);
  }
};

TEST(PropertyGridCtrl, ATemplatesControlGetsItsChildrenWhenThePostedInitIsHandled) {
  // Declared before the control object, so the dialog is destroyed after it when the test ends.
  Dialog dialog;
  ASSERT_TRUE(dialog.hDlg);
  const HWND item = ::GetDlgItem(dialog.hDlg, 1100);
  ASSERT_TRUE(item) << "the class is registered before the template is made";
  CSolPropertyGridCtrl ctrl;
  // Subclassing attaches the object to a window that exists already. The children wait for a
  // posted message, which is why the count is 0 here and 5 once PumpMessages has run.
  ASSERT_TRUE(ctrl.SubclassWindow(item));
  EXPECT_EQ(ChildCount(item), 0);
  EXPECT_FALSE(ctrl.GetState() & CSolPropertyGridCtrl::kStateChildrenMade);
  PumpMessages();
  EXPECT_TRUE(ctrl.GetState() & CSolPropertyGridCtrl::kStateChildrenMade);
  EXPECT_EQ(ChildCount(item), 5) << "combo bar, tool bar, tip bar and two views";
  std::vector<CSolPropertyGridWnd*> views;
  ctrl.GetGridViews(views);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(UINT(views[0]->GetDlgCtrlID()), UINT(CSolPropertyGridCtrl::kCategorizedViewId))
      << "the shown view first";
  // Kind 2 goes with the categorized view; the next test picks the view to size by this number.
  EXPECT_EQ(views[0]->GetViewKind(), 2);
  ctrl.DestroyWindow();
}

TEST(PropertyGridCtrl, AskingForAChildMakesThemAndTheDialogsSizeTheColumns) {
  Dialog dialog;
  CSolPropertyGridCtrl ctrl;
  ASSERT_TRUE(ctrl.SubclassWindow(::GetDlgItem(dialog.hDlg, 1100)));
  CWnd* combo = ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridComboBoxBar));
  CWnd* tools = ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridToolBar));
  ASSERT_TRUE(combo && tools) << "made before the init message arrives";
  // The second argument is the child to search on from. Nothing of the tool bar's class follows
  // the tool bar itself, but a grid view does.
  EXPECT_EQ(ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridToolBar), tools), nullptr);
  EXPECT_EQ(ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridWnd), tools)->GetDlgCtrlID(),
            int(CSolPropertyGridCtrl::kCategorizedViewId));
  PumpMessages();
  EXPECT_EQ(ChildCount(ctrl.m_hWnd), 5) << "the posted message makes nothing twice";
  // As the viewer's dialogs do: both bars hidden, the columns 3/5 and 2/5 of the width less 3.
  combo->ShowWindow(SW_HIDE);
  tools->ShowWindow(SW_HIDE);
  CRect client;
  ctrl.GetClientRect(&client);
  // With a client width of 303 this gives 300, and the columns below get 180 and 120.
  const int w = client.Width() - 3;
  std::vector<CSolPropertyGridWnd*> views;
  ctrl.GetGridViews(views);
  for (CSolPropertyGridWnd* view : views) {
    if (view->GetViewKind() != 2) continue;
    view->GetCell(0, 0)->SetExtent(w * 3 / 5, 0);
    view->GetCell(1, 0)->SetExtent(w * 2 / 5, 0);
  }
  // The bars were hidden and the extents set directly, so a layout is asked for before anything is
  // measured.
  ctrl.RecalcLayout();
  CSolPropertyGridWnd* shown = View(ctrl, CSolPropertyGridCtrl::kCategorizedViewId);
  CRect viewRect;
  shown->GetWindowRect(&viewRect);
  ctrl.ScreenToClient(&viewRect);
  EXPECT_EQ(viewRect.top, 0) << "no bar above the view";
  int b = 0, a = 0;
  EXPECT_EQ(shown->GetColumnExtent(0, b, a), w * 3 / 5);
  // The second column is checked through the sum, because both fractions round down: a width of
  // 301 gives 180 and 120, one short, and the columns together are still expected to fill the
  // view.
  EXPECT_EQ(shown->GetColumnExtent(0, b, a) + shown->GetColumnExtent(1, b, a),
            shown->GetViewDataRect().Width());
  ctrl.DestroyWindow();
}

// Members go in reverse order, the stores before the control and the control before the frame.
// TearDown therefore destroys the window first, while the stores it may be showing are still
// alive.
struct CtrlFixture : ::testing::Test {
  TestFrame frame{CRect(40, 40, 560, 700)};
  CSolPropertyGridCtrl ctrl;
  CSolPropertyStore one{L"Document"}, two{L"Page"};
  CSolPropertyValue* title = nullptr;
  void SetUp() override {
    CSolPropertyCategory* general = AddCategory(&one, L"General", L"What the document is.");
    title = AddText(general, L"Title", L"A book", L"The document's title as its reader shows it.");
    AddBool(general, L"Printable", true);
    AddText(AddCategory(&two, L"Page"), L"Size", L"A4");
    ASSERT_TRUE(ctrl.Create(&frame.wnd, 1100, CRect(0, 0, 500, 640)));
  }
  void TearDown() override {
    // TearDown runs even after a fatal failure in SetUp, so the window may not exist.
    if (ctrl.m_hWnd) ctrl.DestroyWindow();
  }
  CSolPropertyGridComboBoxBar* Combo() {
    return static_cast<CSolPropertyGridComboBoxBar*>(
        ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridComboBoxBar)));
  }
  CSolPropertyGridTipBar* Tip() {
    return static_cast<CSolPropertyGridTipBar*>(
        ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridTipBar)));
  }
  // GetWindowRect answers in screen coordinates; mapping them to the control's client area makes
  // the places of different children comparable.
  CRect ChildRect(CWnd* w) {
    CRect rc;
    w->GetWindowRect(&rc);
    ctrl.ScreenToClient(&rc);
    return rc;
  }
};

TEST_F(CtrlFixture, ChoosingAStoreInTheComboBarShowsItAndRemovingItKeepsIt) {
  CSolPropertyGridComboBoxBar* combo = Combo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->InsertStore(&one), 0);
  EXPECT_EQ(ctrl.GetPropertyStore(), &one) << "the first store is chosen";
  // Position 9 lies past the single store listed, so the new one goes to the end and gets index 1.
  EXPECT_EQ(combo->InsertStore(&two, 9), 1);
  EXPECT_EQ(ctrl.GetPropertyStore(), &one);
  // CB_SETCURSEL raises no notification of its own, so the CBN_SELENDOK that a user's choice would
  // cause is sent by hand.
  combo->SendMessage(CB_SETCURSEL, 1, 0);
  ctrl.SendMessage(WM_COMMAND, MAKEWPARAM(CSolPropertyGridCtrl::kComboBarId, CBN_SELENDOK),
                   LPARAM(combo->m_hWnd));
  EXPECT_EQ(ctrl.GetPropertyStore(), &two);
  // The two rows are the Page category and its Size value.
  EXPECT_EQ(RowItems(*ctrl.GetActiveView()).size(), 2u);
  EXPECT_TRUE(combo->RemoveStore(1));
  EXPECT_EQ(ctrl.GetPropertyStore(), &two) << "shown until another one is chosen";
  // Only index 0 is left, so index 1 is now out of range.
  EXPECT_FALSE(combo->RemoveStore(1));
  EXPECT_EQ(combo->GetStoreAt(1), nullptr);
  EXPECT_TRUE(combo->RemoveStore(-1));
  EXPECT_EQ(combo->GetStoreCount(), 0);
  EXPECT_EQ(combo->SendMessage(CB_GETCOUNT, 0, 0), 0);
}

TEST_F(CtrlFixture, TheViewButtonsSwitchViewsAtTheSameSize) {
  ctrl.SetPropertyStore(&one);
  auto* tools = static_cast<CSolPropertyGridToolBar*>(
      ctrl.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridToolBar)));
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->GetButtonsCount(), 2) << "resource 30387";
  EXPECT_EQ(tools->GetButtonID(0), 30388u);
  EXPECT_EQ(tools->GetButtonID(1), 30389u);
  CSolPropertyGridWnd* categorized = View(ctrl, CSolPropertyGridCtrl::kCategorizedViewId);
  CSolPropertyGridWnd* sorted = View(ctrl, CSolPropertyGridCtrl::kSortedViewId);
  // The place of the shown view is the yardstick for the hidden one, before and after the switch.
  const CRect before = ChildRect(categorized);
  EXPECT_FALSE(before.IsRectEmpty());
  EXPECT_EQ(ChildRect(sorted), before) << "a hidden view already has the size";
  // A zero high word and a zero lParam give the form of a menu command, so no button has to be
  // pressed.
  ctrl.SendMessage(WM_COMMAND, MAKEWPARAM(CSolPropertyGridCtrl::kSortedViewId, 0), 0);
  EXPECT_TRUE(sorted->GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(categorized->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(ChildRect(sorted), before);
  EXPECT_EQ(ctrl.GetActiveView(), sorted);
  // Asking for the view that is already shown must not toggle it away.
  ctrl.SendMessage(WM_COMMAND, MAKEWPARAM(CSolPropertyGridCtrl::kSortedViewId, 0), 0);
  EXPECT_TRUE(sorted->GetStyle() & WS_VISIBLE) << "again: nothing";
  EXPECT_FALSE(categorized->GetStyle() & WS_VISIBLE);
  // The buttons' states come from the control.
  struct Probe : CCmdUI {
    // Stays -1 unless SetRadio is called, which tells an update nobody handled from one that
    // answered "off".
    int radio = -1;
    void Enable(BOOL) override {}
    void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
  } probe;
  // This is the route by which MFC refreshes a button: the update code goes through OnCmdMsg with
  // the CCmdUI as the extra pointer.
  ctrl.OnCmdMsg(CSolPropertyGridCtrl::kSortedViewId, int(CN_UPDATE_COMMAND_UI), &probe, nullptr);
  EXPECT_EQ(probe.radio, 1);
  // A tool-bar resource that is not there leaves the bar empty.
  EXPECT_FALSE(tools->LoadToolBarResource(31999, RGB(242, 242, 242)));
  EXPECT_EQ(tools->GetButtonsCount(), 0);
  // Command 4097 hides the tool bar and the view takes its place.
  ctrl.SendMessage(WM_COMMAND, MAKEWPARAM(CSolPropertyGridCtrl::kToolBarId, 0), 0);
  PumpMessages();
  EXPECT_LT(ChildRect(sorted).top, before.top);
}

TEST_F(CtrlFixture, TheTipBarShowsTheFocusedItemAndOnlyItsBorderWithout) {
  CSolPropertyGridTipBar* tip = Tip();
  ASSERT_NE(tip, nullptr);
  // Repaints the tip bar at once, captures it and counts the pixels inside the border that differ
  // from the background. A result of 0 means no text was painted.
  auto inside = [&]() {
    tip->Invalidate(TRUE);
    tip->UpdateWindow();
    kvgui::Image image;
    EXPECT_TRUE(kvgui::Capture(tip->m_hWnd, true, image));
    // Pixels unlike the background inside the border.
    int ink = 0;
    // Row 1 lies above the scanned area, which starts 4 pixels below the splitter's height, so
    // text being counted cannot supply the reference colour.
    const uint32_t back = image.At(image.width / 2, 1);
    for (int y = tip->GetSplitterHeight() + 4; y < image.height - 4; ++y)
      for (int x = 7; x < image.width - 7; ++x)
        if (image.At(x, y) != back) ++ink;
    return ink;
  };
  EXPECT_EQ(tip->GetTitleText(), CString(L""));
  EXPECT_EQ(inside(), 0) << "no focus item: only the border";
  ctrl.SetPropertyStore(&one);
  CSolPropertyGridWnd* view = ctrl.GetActiveView();
  // Giving the row the focus is what fills the tip bar; setting the store alone is not relied on
  // for that.
  ASSERT_TRUE(view->SetFocusNode(view->NodeFromItem(title), TRUE));
  EXPECT_EQ(tip->GetTitleText(), CString(L"Title"));
  EXPECT_EQ(tip->GetDescriptionText(), CString(L"The document's title as its reader shows it."));
  // The exact number of text pixels depends on the font, so only a low floor is asked for.
  EXPECT_GT(inside(), 50);
  ::RedrawWindow(ctrl.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpMessages();
  kvgui::Image shot;
  // The picture is only for looking at; a failed capture here fails no test.
  if (kvgui::Capture(ctrl.m_hWnd, true, shot))
    kvgui::SavePng(shot, kvgui::ScreenshotFolder() + L"/property-grid-ctrl.png");
  // Names of any length and content draw without trouble.
  std::wstring text;
  // The test for 7 comes first, so index 0 and index 77 give an ampersand, 11 a tab and 1 the
  // letter U+05D1. The mix covers the prefix mark of DrawText, tabs and right-to-left letters from
  // U+05D0 to U+05EA.
  for (int i = 0; i < 100000; ++i)
    text += (i % 7 == 0) ? L'&' : (i % 11 == 0 ? L'\t' : wchar_t(0x5D0 + i % 27));
  const CString longName(text.c_str());
  title->SetName(longName);
  title->SetDescription(longName);
  // The focus has not moved since the renaming, so the bar has to follow the item's present name,
  // and at its full length.
  EXPECT_EQ(tip->GetTitleText().GetLength(), 100000);
  EXPECT_GT(inside(), 50);
}

TEST_F(CtrlFixture, DraggingTheTipBarsEdgeStopsAt400And3AndAppliesOnRelease) {
  CSolPropertyGridTipBar* tip = Tip();
  ASSERT_NE(tip, nullptr);
  // System cursors are shared, so loading IDC_SIZENS again gives the same handle and the
  // comparison can tell it from the bar's own cursor.
  EXPECT_NE(tip->GetSplitterCursor(), ::LoadCursorW(nullptr, IDC_SIZENS)) << "cursor 30260 is linked in";
  EXPECT_EQ(ChildRect(tip).Height(), 60);
  const CRect strip = tip->GetSplitterRect();
  EXPECT_EQ(strip.Height(), tip->GetSplitterHeight() + 1);
  // Positions are in the tip bar's client coordinates. MAKELPARAM keeps 16 bits, so -2000 travels
  // as 0xF830 and has to be read as a signed word. The release carries no button flag because the
  // button is up by then.
  auto send = [&](UINT msg, int y) {
    tip->SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(10, y));
  };
  send(WM_LBUTTONDOWN, strip.top + 1);
  EXPECT_TRUE(tip->IsTracking());
  // Upwards makes the bar taller: 60 plus about 2000 is held at 400.
  send(WM_MOUSEMOVE, -2000);
  EXPECT_EQ(tip->GetPendingHeight(), 400);
  EXPECT_EQ(ChildRect(tip).Height(), 60) << "nothing moves before the release";
  send(WM_LBUTTONUP, -2000);
  EXPECT_FALSE(tip->IsTracking());
  EXPECT_EQ(ChildRect(tip).Height(), 400);
  // The strip is read again because the bar has been resized since.
  const CRect strip2 = tip->GetSplitterRect();
  send(WM_LBUTTONDOWN, strip2.top + 1);
  // Downwards makes it smaller: 400 less about 5000 would be negative and is held at 3.
  send(WM_MOUSEMOVE, 5000);
  EXPECT_EQ(tip->GetPendingHeight(), 3);
  send(WM_LBUTTONUP, 5000);
  EXPECT_EQ(ChildRect(tip).Height(), 3);
  // Escape-like ends (another capture) cancel without applying.
  send(WM_LBUTTONDOWN, tip->GetSplitterRect().top + 1);
  // From a height of 3 this move would ask for roughly 103, so a height of 3 at the end proves
  // that the drag was dropped.
  send(WM_MOUSEMOVE, -100);
  // The system sends WM_CANCELMODE to make a window give up its capture, for instance when a
  // dialog box opens.
  tip->SendMessage(WM_CANCELMODE);
  EXPECT_FALSE(tip->IsTracking());
  EXPECT_FALSE(tip->IsTrackerShown());
  EXPECT_EQ(tip->GetPendingHeight(), -1) << "a cancelled drag applies nothing later";
  EXPECT_EQ(::GetCapture(), nullptr);
  // A new layout would bring out a height that had been stored but not yet applied.
  ctrl.RecalcLayout();
  EXPECT_EQ(ChildRect(tip).Height(), 3);
}

TEST(PropertyGridCtrl, TwoControlsHaveTheirOwnProfilesAndDestroyingOneRemovesOnlyItsOwn) {
  TestFrame frame;
  CSolPropertyGridCtrl a, b;
  EXPECT_NE(a.GetInstanceName(), b.GetInstanceName());
  // "SolPropertyGridCtrl-<address>-<thread>-<process>": the whole address, in hexadecimal.
  const std::wstring name = a.GetInstanceName().GetString();
  // The first dash ends the class part of the name. The hexadecimal reading after it stops by
  // itself at the next dash, and the 64-bit comparison would show an address cut to 32 bits.
  const size_t dash = name.find(L'-');
  ASSERT_NE(dash, std::wstring::npos);
  EXPECT_EQ(std::wcstoull(name.c_str() + dash + 1, nullptr, 16), uint64_t(reinterpret_cast<uintptr_t>(&a)));
  ASSERT_TRUE(a.Create(&frame.wnd, 1, CRect(0, 0, 200, 200)));
  ASSERT_TRUE(b.Create(&frame.wnd, 2, CRect(200, 0, 400, 200)));
  EXPECT_NE(g_CmdManager->GetProfile(a.GetInstanceName()), nullptr);
  EXPECT_NE(g_CmdManager->GetProfile(b.GetInstanceName()), nullptr);
  a.DestroyWindow();
  // The object outlives its window, so its name can still be used to look for the profile.
  EXPECT_EQ(g_CmdManager->GetProfile(a.GetInstanceName()), nullptr);
  EXPECT_NE(g_CmdManager->GetProfile(b.GetInstanceName()), nullptr);
  // After the window is gone the idle-update flag is still set, while the two flags for work in
  // progress must be clear.
  EXPECT_TRUE(a.GetState() & CSolPropertyGridCtrl::kStateIdleUpdates);
  EXPECT_FALSE(a.GetState() &
               (CSolPropertyGridCtrl::kStateInIdleUpdate | CSolPropertyGridCtrl::kStateInPreTranslate));
  b.DestroyWindow();
}

// A control whose views cannot be made.
class NoViewsCtrl : public CSolPropertyGridCtrl {
public:
  int viewTries = 0;
  // Fails on each call and counts it, so a second attempt would show in the number.
  BOOL CreateViews() override {
    ++viewTries;
    return FALSE;
  }
};

TEST(PropertyGridCtrl, AChildThatCannotBeMadeLeavesTheRestAndIsNotRetried) {
  TestFrame frame;
  NoViewsCtrl ctrl;
  // Create takes the whole window back when the views fail.
  EXPECT_FALSE(ctrl.Create(&frame.wnd, 1, CRect(0, 0, 200, 200))) << "no control without its children";
  EXPECT_EQ(ctrl.m_hWnd, nullptr);
  Dialog dialog;
  NoViewsCtrl sub;
  // Here the dialog made the window beforehand, so subclassing succeeds and the failure comes
  // later, when the posted message is handled.
  ASSERT_TRUE(sub.SubclassWindow(::GetDlgItem(dialog.hDlg, 1100)));
  PumpMessages();
  EXPECT_EQ(sub.viewTries, 1);
  EXPECT_EQ(sub.GetActiveView(), nullptr);
  // Both calls run with no active view and must cope with that, without trying to make the views
  // again.
  sub.RecalcLayout();
  sub.RebuildViews();
  EXPECT_EQ(sub.viewTries, 1) << "not retried";
  // The three are the combo bar, the tool bar and the tip bar.
  EXPECT_EQ(ChildCount(sub.m_hWnd), 3) << "the bars made before stay";
  sub.DestroyWindow();
}

}  // namespace property_grid_ctrl_test

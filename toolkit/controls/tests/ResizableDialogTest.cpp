// The resizable dialog in process: anchors, the minimum size, the size grip, the placement in
// the application profile, the toolkit system menu and the control-bar routing (both through
// recording doubles), and OK and Cancel of pop-up and child dialogs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/mfc/window/CWinApp.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"
#include "toolkit/controls/dialog/SolControlBarRouting.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/controls/tests/fixtures/DialogTestIds.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

constexpr wchar_t kSection[] = L"TavroReader-resizable-dialog-positions";
constexpr wchar_t kEntry[] = L"CTestDialog-Saved-Position";

// The company and application names here form the registry path that PlacementTest::Clear deletes,
// so a change to either has to be made in both places.
class TestApp : public CWinApp {
public:
  TestApp() : CWinApp(L"KaviroControlsTests") { SetRegistryKey(L"Kaviro Test Company"); }
};

// The using declarations inherit the constructors and make WindowProc public, so a test can hand a
// message straight to an object that has no window yet.
class TestDialog : public CSolResizableDialog {
public:
  using CSolResizableDialog::CSolResizableDialog;
  using CSolResizableDialog::WindowProc;
};

CRect ChildRect(CWnd& dlg, int id) {
  CRect rc;
  ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, id), &rc);
  // GetWindowRect answers in screen coordinates. Converting them to the dialog's client area makes
  // rectangles taken before and after a resize comparable, wherever the dialog stands.
  dlg.ScreenToClient(&rc);
  return rc;
}

// Dispatches what is already waiting and returns without blocking, so a caller that expects a
// later message has to call it repeatedly.
void PumpDialog() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void SetClientSize(CWnd& dlg, int cx, int cy) {
  CRect rcWindow, rcClient;
  dlg.GetWindowRect(&rcWindow);
  dlg.GetClientRect(&rcClient);
  // The frame is measured as window size minus client size and added to the wanted client size.
  // With a client width of 300 in a window of 316, asking for 360 sets the window to 376.
  dlg.SetWindowPos(nullptr, 0, 0, cx + rcWindow.Width() - rcClient.Width(),
                   cy + rcWindow.Height() - rcClient.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST(ResizableDialog, AnchoredChildrenFollowTheSize) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
  CRect rcClient;
  dlg.GetClientRect(&rcClient);
  // These rectangles are taken before any anchor is added and serve as the baseline for every
  // expected position below.
  const CRect tabs = ChildRect(dlg, IDC_TAB_STRIP), page = ChildRect(dlg, IDC_PAGE_AREA),
              button = ChildRect(dlg, IDC_CORNER_BUTTON);
  // The first pair of percentages holds the left and top edges, the second the right and bottom
  // ones. Here the right edge takes all the growth in width, while the other three edges stay.
  ASSERT_TRUE(dlg.AddAnchor(IDC_TAB_STRIP, 0, 0, 100, 0));
  ASSERT_TRUE(dlg.AddAnchor(IDC_PAGE_AREA, 0, 0, 100, 100));
  // With a single pair, both corners follow the same percentages, so the button moves and keeps
  // its size.
  ASSERT_TRUE(dlg.AddAnchor(IDC_CORNER_BUTTON, 100, 100));

  // Growing by 60 and 40, two different amounts, shows a mix-up of the axes: an edge at 100
  // percent moves by the full amount and one at 0 percent not at all.
  SetClientSize(dlg, rcClient.Width() + 60, rcClient.Height() + 40);
  EXPECT_EQ(ChildRect(dlg, IDC_TAB_STRIP), CRect(tabs.left, tabs.top, tabs.right + 60, tabs.bottom));
  EXPECT_EQ(ChildRect(dlg, IDC_PAGE_AREA), CRect(page.left, page.top, page.right + 60, page.bottom + 40));
  EXPECT_EQ(ChildRect(dlg, IDC_CORNER_BUTTON),
            CRect(button.left + 60, button.top + 40, button.right + 60, button.bottom + 40));
  // A window that is no child of the dialog is not anchored, nor are both percentages -1.
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  EXPECT_FALSE(dlg.AddAnchor(other.m_hWnd, 0, 0));
  EXPECT_FALSE(dlg.AddAnchor(IDC_HALF_LABEL, -1, -1));
  other.DestroyWindow();
  // A destroyed child leaves the map at the next arrangement.
  EXPECT_EQ(dlg.GetAnchorCount(), 3u);
  ::DestroyWindow(::GetDlgItem(dlg.m_hWnd, IDC_TAB_STRIP));
  dlg.ArrangeLayout();
  EXPECT_EQ(dlg.GetAnchorCount(), 2u);
  dlg.DestroyWindow();
}

TEST(ResizableDialog, AHalfAnchoredChildMovesOnePixelAtTheFirstArrangementOfAnOddWidth) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
  // An odd client width (not below the first size): half of it truncates one pixel short of
  // its rounding.
  CRect rcClient;
  dlg.GetClientRect(&rcClient);
  // Setting the lowest bit turns 300 into 301 and leaves 301 alone, so the width never drops below
  // the first size. Half of 301 is 150.5, which truncates to 150 and rounds to 151: the one pixel
  // expected below.
  SetClientSize(dlg, rcClient.Width() | 1, rcClient.Height());
  dlg.GetClientRect(&rcClient);
  // Guards the premise: with an even width both ways of halving agree, and there would be no pixel
  // to see.
  ASSERT_EQ(rcClient.Width() % 2, 1);
  const CRect before = ChildRect(dlg, IDC_HALF_LABEL);
  ASSERT_TRUE(dlg.AddAnchor(IDC_HALF_LABEL, 50, 0));
  dlg.ArrangeLayout();
  const CRect after = ChildRect(dlg, IDC_HALF_LABEL);
  EXPECT_EQ(after.left, before.left + 1);
  // Left and right edges hang on the same percentage, so the correction shifts both and the width
  // stays.
  EXPECT_EQ(after.Width(), before.Width());
  dlg.DestroyWindow();
}

TEST(ResizableDialog, TheFirstSizeIsTheMinimumTrackingSize) {
  TestDialog fresh;
  MINMAXINFO untouched = {};
  // Four different values that no real window would report, so any field written by the dialog
  // shows up.
  untouched.ptMinTrackSize = {1, 2};
  untouched.ptMaxTrackSize = {3, 4};
  MINMAXINFO info = untouched;
  // No WM_SIZE yet: nothing changes and no default handling runs.
  EXPECT_EQ(fresh.WindowProc(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(0, memcmp(&info, &untouched, sizeof info));

  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
  CRect rcFirst;
  dlg.GetWindowRect(&rcFirst);
  // The minimum is the size of the whole window, frame included, because WM_GETMINMAXINFO counts
  // tracking sizes that way.
  EXPECT_EQ(dlg.GetMinTrackSize(), CSize(rcFirst.Width(), rcFirst.Height()));
  info = untouched;
  EXPECT_EQ(::SendMessageW(dlg.m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.ptMinTrackSize.x, rcFirst.Width());
  EXPECT_EQ(info.ptMinTrackSize.y, rcFirst.Height());
  // The 3 is the value put in above. The minimum was overwritten, while the maximum passes through
  // untouched.
  EXPECT_EQ(info.ptMaxTrackSize.x, 3);  // no maximum set
  // The window cannot be made smaller than that.
  dlg.SetWindowPos(nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect rcNow;
  dlg.GetWindowRect(&rcNow);
  // The request was 50 by 40. For a sizeable window the default handling of a position change asks
  // for WM_GETMINMAXINFO too, so the limit holds for calls from code as well as for the mouse.
  EXPECT_EQ(rcNow.Size(), rcFirst.Size());
  dlg.DestroyWindow();
}

TEST(ResizableDialog, TheGripAnswersTheBottomCornerOnEitherSide) {
  struct Case {
    UINT id;
    LRESULT code;
  };
  // Hit codes name physical corners. The right-to-left dialog has its grip at the left, and
  // answering HTBOTTOMRIGHT there would make the drag size the wrong edge.
  for (const Case c : {Case{IDD_RESIZABLE_POPUP, HTBOTTOMRIGHT}, Case{IDD_RESIZABLE_RTL, HTBOTTOMLEFT}}) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(c.id, nullptr));
    EXPECT_TRUE(dlg.GetStateFlags() & TestDialog::kGripShown);
    CRect grip = dlg.GetGripRect();
    ASSERT_FALSE(grip.IsRectEmpty());
    CPoint inside = grip.CenterPoint();
    // The grip rectangle is in client coordinates while WM_NCHITTEST carries a screen position,
    // hence the conversion before the message is sent.
    dlg.ClientToScreen(&inside);
    EXPECT_EQ(::SendMessageW(dlg.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), c.code);
    // Despite the name, this point lies near the client area's starting corner, away from the
    // grip. It shows that the sizing code is given for the grip only.
    CPoint centre(5, 5);
    dlg.ClientToScreen(&centre);
    EXPECT_EQ(::SendMessageW(dlg.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTCLIENT);
    dlg.ShowSizeGrip(FALSE);
    // The same point as in the first check is plain client area once the grip is hidden.
    EXPECT_EQ(::SendMessageW(dlg.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);
    dlg.DestroyWindow();
  }
}

class PlacementTest : public ::testing::Test {
protected:
  // Clearing before the test as well as after it keeps a value left by an interrupted run from
  // being read as this test's own.
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // The result is ignored because a missing key is the normal case at the first call.
  void Clear() { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kaviro Test Company\\KaviroControlsTests"); }
  // The default text tells an entry that was never written from one that is empty.
  CString Stored() { return app.GetProfileString(kSection, kEntry, L"<none>"); }
  TestApp app;
};

TEST_F(PlacementTest, WrittenOnDestroyAndRestoredWhenSixNumbersParse) {
  {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
    dlg.EnableSaveRestore(kSection, kEntry);
    // MoveWindow takes a width and a height, but the stored text holds edges: 30 + 400 gives 430
    // and 40 + 300 gives 340.
    dlg.MoveWindow(30, 40, 400, 300);
    dlg.DestroyWindow();
  }
  EXPECT_EQ(std::wstring(Stored().GetString()), L"30,40,430,340,1,0");

  app.WriteProfileString(kSection, kEntry, L"10,20,300,400,1,0");
  for (BOOL bHide : {FALSE, TRUE}) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
    // The dialog is shown before the restore, so its visibility afterwards tells whether the
    // restore hid it.
    dlg.ShowWindow(SW_SHOWNA);
    dlg.EnableSaveRestore(kSection, kEntry, bHide);
    // GetWindowPlacement requires the length member to be filled in; the initializer sets it and
    // zeroes the rest.
    WINDOWPLACEMENT wp = {sizeof wp};
    dlg.GetWindowPlacement(&wp);
    EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(10, 20, 300, 400));
    // With bHide the position is still restored, but the dialog ends up hidden.
    EXPECT_EQ(dlg.IsWindowVisible(), !bHide);
    dlg.DestroyWindow();
    // Destroying the dialog has just written its own placement over the entry, so the known text
    // is put back for the second round.
    app.WriteProfileString(kSection, kEntry, L"10,20,300,400,1,0");
  }
}

TEST_F(PlacementTest, AnUnreadableTextLeavesThePlacement) {
  // One run of 5000 digits, far longer than any placement the dialog writes and too large a number
  // for any integer type.
  const std::wstring longText(5000, L'7');
  // The four texts fail in different ways: too few numbers, a last field that is no number, a
  // first number beyond 32 bits, and the overlong one.
  for (const wchar_t* text :
       {L"10,20,300", L"10,20,300,400,1,x", L"99999999999999,1,2,3,4,5", longText.c_str()}) {
    app.WriteProfileString(kSection, kEntry, text);
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
    // A position found in none of the texts, so even a partly applied one would show. The expected
    // edges are 50 + 320 = 370 and 60 + 240 = 300.
    dlg.MoveWindow(50, 60, 320, 240);
    dlg.EnableSaveRestore(kSection, kEntry);
    CRect rc;
    dlg.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(50, 60, 370, 300));
    dlg.DestroyWindow();
  }
}

// The toolkit popups as the dialog sees them: records the menus it is asked to track and
// reports tracking until told otherwise.
struct RecordingPopups : CSolSystemMenuPopups {
  // The double installs itself for its own lifetime and keeps the previous provider, which the
  // destructor puts back for the tests that follow. Nested doubles must therefore end in reverse
  // order.
  RecordingPopups() : previous(Installed()) { Installed() = this; }
  ~RecordingPopups() override { Installed() = previous; }
  CSolSystemMenuPopups* previous;
  BOOL IsMenuTracking() override { return tracking; }
  void CancelMenuTracking() override {
    ++cancels;
    tracking = FALSE;
  }
  // This 4 comes back in the right-to-left test as the distance added to the menu's position.
  int GetShadowSize() override { return 4; }
  BOOL TrackSystemMenu(CWnd* pOwner, HMENU hMenu, UINT nFlags, int x, int y) override {
    calls.push_back({pOwner, hMenu, nFlags, CPoint(x, y)});
    // From here on the double claims an open menu until a test clears the flag or the dialog
    // cancels, which is how a test decides what timer 301 finds.
    tracking = TRUE;
    return TRUE;
  }
  struct Call {
    CWnd* owner;
    HMENU menu;
    UINT flags;
    CPoint at;
  };
  std::vector<Call> calls;
  BOOL tracking = FALSE;
  int cancels = 0;
};

MSG AltSpace(HWND hWnd, UINT message) {
  MSG msg = {};
  msg.hwnd = hWnd;
  msg.message = message;
  msg.wParam = VK_SPACE;
  // Bit 29 of a key message's lParam is the context code, set while Alt is down, and the low word
  // is the repeat count, here 1.
  msg.lParam = (1 << 29) | 1;
  return msg;
}

TEST(ResizableDialog, AltSpaceOpensTheToolkitSystemMenuOnAPopupDialogOnly) {
  RecordingPopups popups;
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
  dlg.ShowWindow(SW_SHOW);
  dlg.SetActiveWindow();
  MSG down = AltSpace(dlg.m_hWnd, WM_SYSKEYDOWN), up = AltSpace(dlg.m_hWnd, WM_SYSKEYUP);
  EXPECT_TRUE(dlg.PreTranslateMessage(&down));
  ASSERT_EQ(popups.calls.size(), 1u);
  EXPECT_EQ(popups.calls[0].owner, &dlg);
  // With FALSE, GetSystemMenu hands out the window's own copy of the menu, so comparing handles
  // proves that no other menu was passed.
  EXPECT_EQ(popups.calls[0].menu, ::GetSystemMenu(dlg.m_hWnd, FALSE));
  // The keyboard route adds 0x40; the caption's right click further down passes 4 alone.
  EXPECT_EQ(popups.calls[0].flags, 4u | 0x40u);
  // Below the caption at the left edge of the window plus the frame.
  CRect rcWindow, rcClient;
  dlg.GetWindowRect(&rcWindow);
  dlg.GetClientRect(&rcClient);
  dlg.ClientToScreen(&rcClient);
  // The two coordinates have different sources: x starts from the window's outer left edge, y from
  // the top of the client area, which lies just under the caption.
  EXPECT_EQ(popups.calls[0].at, CPoint(rcWindow.left + ::GetSystemMetrics(SM_CXFRAME), rcClient.top));
  EXPECT_TRUE(dlg.GetStateFlags() & TestDialog::kMenuOpen);
  EXPECT_TRUE(dlg.PreTranslateMessage(&up));  // the key-up is swallowed
  EXPECT_EQ(popups.calls.size(), 1u);
  // Timer 301 ends the open state once no popup is tracked.
  popups.tracking = FALSE;
  ::SendMessageW(dlg.m_hWnd, WM_TIMER, 301, 0);
  EXPECT_FALSE(dlg.GetStateFlags() & TestDialog::kMenuOpen);

  // The caption's right click opens it at the cursor, the icon's left click below the caption.
  POINT cursor;
  ::GetCursorPos(&cursor);
  EXPECT_EQ(::SendMessageW(dlg.m_hWnd, WM_NCRBUTTONUP, HTCAPTION, 0), 0);
  ASSERT_EQ(popups.calls.size(), 2u);
  // The message was sent with lParam 0, so a match with GetCursorPos shows that the position came
  // from the cursor and not from the message.
  EXPECT_EQ(popups.calls[1].at, CPoint(cursor));
  EXPECT_EQ(popups.calls[1].flags, 4u);
  // Tracking had been set to FALSE before this click, so there was nothing to cancel. The call
  // sets it again, which is why the icon click below cancels exactly once.
  EXPECT_EQ(popups.cancels, 0);
  // The press is taken without opening anything, because default handling would bring up the
  // native system menu; the toolkit menu waits for the release.
  EXPECT_EQ(::SendMessageW(dlg.m_hWnd, WM_NCLBUTTONDOWN, HTSYSMENU, 0), 0);
  EXPECT_EQ(popups.calls.size(), 2u);
  EXPECT_EQ(::SendMessageW(dlg.m_hWnd, WM_NCLBUTTONUP, HTSYSMENU, 0), 0);
  ASSERT_EQ(popups.calls.size(), 3u);
  EXPECT_EQ(popups.cancels, 1);  // the menu of the second call still showed
  EXPECT_EQ(popups.calls[2].at, popups.calls[0].at);
  dlg.DestroyWindow();

  // A child dialog passes Alt+Space on and opens nothing.
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  TestDialog child;
  ASSERT_TRUE(child.Create(IDD_RESIZABLE_CHILD, &host));
  MSG childDown = AltSpace(child.m_hWnd, WM_SYSKEYDOWN), childUp = AltSpace(child.m_hWnd, WM_SYSKEYUP);
  EXPECT_FALSE(child.PreTranslateMessage(&childDown));
  EXPECT_FALSE(child.PreTranslateMessage(&childUp));
  EXPECT_EQ(popups.calls.size(), 3u);
  child.DestroyWindow();
  host.DestroyWindow();
}

TEST(ResizableDialog, TheRightToLeftMenuStartsAtTheRightEdgeBeyondTheShadow) {
  RecordingPopups popups;
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_RTL, nullptr));
  // A null point leaves the choice of place to the dialog, and FALSE stands for a call not made
  // from the keyboard, so the flags lack 0x40.
  EXPECT_TRUE(dlg.TrackSystemMenu(nullptr, FALSE));
  ASSERT_EQ(popups.calls.size(), 1u);
  CRect rcWindow;
  dlg.GetWindowRect(&rcWindow);
  EXPECT_EQ(popups.calls[0].flags, 3u);
  // With a right edge at 500 and a frame of 8, the menu is placed at 500 - 8 + 4 = 496, where 4 is
  // the double's shadow size.
  EXPECT_EQ(popups.calls[0].at.x, rcWindow.right - ::GetSystemMetrics(SM_CXFRAME) + 4);
  dlg.DestroyWindow();
}

TEST(ResizableDialog, WithoutToolkitPopupsTheSystemMenuIsNotTaken) {
  CSolSystemMenuPopups* installed = CSolSystemMenuPopups::Installed();
  // The provider is shared by the whole process, so it is put back at the end; the next test needs
  // the controls' own one.
  CSolSystemMenuPopups::Installed() = nullptr;
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
  EXPECT_FALSE(dlg.TrackSystemMenu(nullptr, TRUE));
  EXPECT_FALSE(dlg.GetStateFlags() & TestDialog::kMenuOpen);
  dlg.DestroyWindow();
  CSolSystemMenuPopups::Installed() = installed;
}

// The dialog's own window menu shown as a toolkit popup: a chosen command comes back as the
// system command it stands for.
class SysCommandDialog : public TestDialog {
public:
  using TestDialog::TestDialog;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The system uses the low four bits of a WM_SYSCOMMAND parameter internally, so they are
    // masked off before the value is compared with an SC_ constant. The command is noted first and
    // then handled as usual.
    if (message == WM_SYSCOMMAND) sysCommands.push_back(UINT(wParam & 0xFFF0));
    return TestDialog::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> sysCommands;
};

TEST(ResizableDialog, TheToolkitSystemMenuShowsTheWindowMenuAndItsCommandReachesTheDialog) {
  ASSERT_NE(CSolSystemMenuPopups::Installed(), nullptr);  // the controls put theirs in
  SysCommandDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
  dlg.ShowWindow(SW_SHOW);
  dlg.SetForegroundWindow();
  g_CmdManager->SetupProfile(L"SystemMenuTest", dlg.m_hWnd);
  std::vector<UINT> ids;
  BOOL tracked = FALSE;
  // The call returns while the menu is still open, so the test can go on to read its items and
  // send it keys.
  ASSERT_TRUE(dlg.TrackSystemMenu(nullptr, TRUE));
  EXPECT_TRUE(dlg.GetStateFlags() & TestDialog::kMenuOpen);
  CSolPopupMenuWnd* pRoot = CSolPopupMenuWnd::GetRootMenu();
  ASSERT_NE(pRoot, nullptr);
  // Waits until the opening animation ends, for at most 400 rounds of 10 ms, before the items are
  // read and keys are sent.
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) PumpFor(10);
  for (int i = 0; i < pRoot->GetItemCount(); ++i) ids.push_back(pRoot->ItemGetCmdID(i));
  tracked = CSolPopupMenuWnd::IsMenuTracking();
  EXPECT_TRUE(tracked);
  // The window menu's commands, Close among them; from the keyboard the first is current.
  EXPECT_NE(std::find(ids.begin(), ids.end(), UINT(SC_CLOSE)), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), UINT(SC_MOVE)), ids.end());
  EXPECT_GE(pRoot->GetCurIndex(), 0);
  pRoot->SelectItem(pRoot->ItemFindByCmdID(SC_CLOSE), FALSE, TRUE, FALSE);
  MenuKey(VK_RETURN);
  // The command does not arrive within the key call, so messages are pumped for up to 20 rounds
  // with 10 ms between them, ending as soon as one is recorded.
  for (int i = 0; i < 20 && dlg.sysCommands.empty(); ++i) PumpDialog(), ::Sleep(10);
  // Comparing the whole list also shows that the command came only once.
  EXPECT_EQ(dlg.sysCommands, std::vector<UINT>{UINT(SC_CLOSE)});
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  // Timer 301 sees the menu gone.
  ::SendMessageW(dlg.m_hWnd, WM_TIMER, 301, 0);
  EXPECT_FALSE(dlg.GetStateFlags() & TestDialog::kMenuOpen);
  g_CmdManager->RemoveProfile(L"SystemMenuTest", TRUE);
  // The close command has been handled by now, so the window is destroyed only if it still exists.
  if (::IsWindow(dlg.m_hWnd)) dlg.DestroyWindow();
}

TEST(ResizableDialog, EnterAndEscapeEndOnlyAPopupDialog) {
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
    // Shown first, since the check after the command is whether the dialog has become hidden.
    dlg.ShowWindow(SW_SHOWNA);
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, id, 0);
    EXPECT_FALSE(dlg.IsWindowVisible()) << id;  // a modeless dialog ends hidden
    dlg.DestroyWindow();

    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    TestDialog child;
    ASSERT_TRUE(child.Create(IDD_RESIZABLE_CHILD, &host));
    child.ShowWindow(SW_SHOWNA);
    ::SendMessageW(child.m_hWnd, WM_COMMAND, id, 0);
    // OK and Cancel leave an embedded dialog in place; hiding it would leave an empty area in its
    // host.
    EXPECT_TRUE(child.IsWindowVisible()) << id;
    child.DestroyWindow();
    host.DestroyWindow();
  }
}

// The control bars as the dialog sees them: a window counts as a bar when it is `bar`; child
// bars record what they see and consume what they are told to.
struct RecordingBars : CSolControlBarRouting {
  // Unlike the popups' double, this one leaves no provider installed when it goes, so two of them
  // must not be nested.
  RecordingBars() { Installed() = this; }
  ~RecordingBars() override { Installed() = nullptr; }
  BOOL IsControlBarWindow(CWnd* pWnd) override { return pWnd == bar; }
  BOOL ChildBarsPreTranslateMessage(CWnd*, MSG* pMsg) override {
    order.push_back("child bars");
    return pMsg->wParam == consumeKey;
  }
  void ChildBarsIdleUpdate(CWnd* pWnd, BOOL bDisable) override {
    ++idleUpdates;
    // The flag belongs to the dialog under test and is read through a pointer, which stays null in
    // tests that do not watch destruction.
    if (destroyed && *destroyed) ++afterDestroy;
    EXPECT_TRUE(bDisable);
    // A bar's update that sends to the dialog does not forward again.
    if (reenter) ::SendMessageW(pWnd->m_hWnd, WM_APP + 5, 0, 0);
  }
  CWnd* bar = nullptr;
  WPARAM consumeKey = 0;
  bool reenter = false;
  int idleUpdates = 0;
  const bool* destroyed = nullptr;
  int afterDestroy = 0;
  std::vector<std::string> order;
};

class RecordingBarWindow : public CWnd {
public:
  BOOL PreTranslateMessage(MSG*) override {
    // The bars pointer is used unchecked, so a test has to set it before the window sees its first
    // message.
    bars->order.push_back("parent bar");
    return consume;
  }
  RecordingBars* bars = nullptr;
  BOOL consume = FALSE;
};

TEST(ResizableDialog, KeysReachTheHostBarFirstAndConsumedOnesNeverTheNavigation) {
  RecordingBars bars;
  RecordingBarWindow barWnd;
  barWnd.bars = &bars;
  ASSERT_TRUE(barWnd.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  bars.bar = &barWnd;
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_CHILD, &barWnd));
  dlg.ShowWindow(SW_SHOW);
  MSG key = {dlg.m_hWnd, WM_KEYDOWN, 'A', 0};
  dlg.PreTranslateMessage(&key);
  // Neither bar consumed the key, so both were asked, the host's bar before the dialog's child
  // bars.
  EXPECT_EQ(bars.order, (std::vector<std::string>{"parent bar", "child bars"}));
  barWnd.consume = TRUE;
  bars.order.clear();
  EXPECT_TRUE(dlg.PreTranslateMessage(&key));
  // Once the host bar consumes the key, the child bars are not asked at all.
  EXPECT_EQ(bars.order, (std::vector<std::string>{"parent bar"}));

  // A tab key that a child bar consumes never moves the dialog's focus.
  barWnd.consume = FALSE;
  bars.consumeKey = VK_TAB;
  ::SetFocus(::GetDlgItem(dlg.m_hWnd, IDC_PAGE_AREA));
  // The focus is set to a control inside the dialog first, so that a Tab handled as navigation
  // would have somewhere to move from.
  HWND focus = ::GetFocus();
  MSG tab = {::GetFocus(), WM_KEYDOWN, VK_TAB, 0};
  EXPECT_TRUE(dlg.PreTranslateMessage(&tab));
  EXPECT_EQ(::GetFocus(), focus);
  dlg.DestroyWindow();
  barWnd.DestroyWindow();
}

// Notes when WM_DESTROY reaches it, before the layers see it.
class DestroyNotingDialog : public TestDialog {
public:
  using TestDialog::TestDialog;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Noted before the base class runs, so an idle update made during its own WM_DESTROY handling
    // already counts as too late.
    if (message == WM_DESTROY) destroyed = true;
    return TestDialog::WindowProc(message, wParam, lParam);
  }
  bool destroyed = false;
};

TEST(ResizableDialog, IdleUpdatesFollowIdleMessagesNeverReenteredNorAfterDestroy) {
  TestApp app;
  RecordingBars bars;
  DestroyNotingDialog dlg;
  bars.destroyed = &dlg.destroyed;
  ASSERT_TRUE(dlg.Create(IDD_RESIZABLE_POPUP, nullptr));
  ASSERT_TRUE(dlg.IsIdleUpdateOn());
  // Messages sent during creation can trigger updates of their own, so counting starts here.
  bars.idleUpdates = 0;
  ::SendMessageW(dlg.m_hWnd, WM_APP + 5, 0, 0);
  EXPECT_EQ(bars.idleUpdates, 1);
  ::SendMessageW(dlg.m_hWnd, WM_TIMER, 77, 0);  // timer ticks and mouse moves are no idle trigger
  ::SendMessageW(dlg.m_hWnd, WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(bars.idleUpdates, 1);
  bars.reenter = true;
  ::SendMessageW(dlg.m_hWnd, WM_APP + 5, 0, 0);
  // One more than before and not two: the message sent from inside the update did not start
  // another. Without that guard the two would call each other without end.
  EXPECT_EQ(bars.idleUpdates, 2);
  bars.reenter = false;
  dlg.DestroyWindow();
  EXPECT_TRUE(dlg.destroyed);
  EXPECT_FALSE(dlg.IsIdleUpdateOn());
  EXPECT_EQ(bars.afterDestroy, 0);
}

}  // namespace

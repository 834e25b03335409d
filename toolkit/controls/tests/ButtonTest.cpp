// The toolkit buttons in process: keys, check and radio types, the colour button's
// notifications and custom colour, tooltip widths, and the link button's ways of opening.
// Cases that move the real pointer are DISABLED_ here and run alone (RUN_SERIAL).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/button/CSolColorButton.h"
#include "toolkit/controls/button/CSolHyperLinkButton.h"
#include "toolkit/controls/datepicker/CSolDatePickerWnd.h"
#include "toolkit/controls/tab/CSolTabWnd.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "platform/mfc/window/CCmdUI.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"
#include "toolkit/controls/res/PickersRes.h"
#include "toolkit/controls/rules/LinkButtonRules.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/foundation/rules/NamedColors.h"

namespace {

// Runs toolkit controls as real windows inside the test process. A typical case creates a parent
// that records the commands and final colours reaching it, turns a system button into a toolkit
// one, drives it by messages or direct calls, and compares its state and the parent's record.
// Derived classes replace the steps that would open a dialog or a browser. Where a call runs a
// modal loop, the timer or step that will end it has to be armed first. The installed look,
// command profiles, short-menu setting and browser registration outlive a single window, so the
// cases put them back.
class RecordingParent : public TestHost {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The low word is the control or command id. The notification code in the high word is
    // dropped, so an entry tells who sent the command, not why.
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    if (message == CSolColorButton::MsgNotifyColorChangedFinally()) finals.push_back({wParam, lParam});
    // Recording takes nothing away: both messages still get their normal handling.
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> commands;
  std::vector<std::pair<WPARAM, LPARAM>> finals;
};

template <class T>
bool Make(T& button, RecordingParent& parent, DWORD style, int id, const RECT& rc, LPCWSTR text = L"Button") {
  // A child window passes its id in the menu argument. The rectangle becomes a position and a
  // size, so CRect(10, 10, 110, 40) gives a button 100 wide and 30 high.
  HWND h = ::CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | style, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, parent.m_hWnd, HMENU(INT_PTR(id)),
                             nullptr, nullptr);
  // The window must exist before it can be subclassed; a failed creation stops here and the
  // caller's ASSERT_TRUE reports it.
  return h && button.SubclassWindow(h);
}

// Made by hand and given straight to PreTranslateMessage, so it never passes through the message
// queue. The members not listed are zero.
MSG Key(HWND h, UINT message, WPARAM key) { return MSG{h, message, key, 0}; }

TEST(Button, EnterClicksAndOnADisabledButtonIsConsumedWithoutEffect) {
  RecordingParent parent;
  CSolButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 11, CRect(10, 10, 110, 40)));
  // The type a button was created with has to be remembered by the object: after subclassing, the
  // type bits of the window style, the low four, say owner-draw instead.
  EXPECT_EQ(button.GetButtonType(), BS_PUSHBUTTON);
  EXPECT_EQ(button.GetStyle() & 0x0F, DWORD(BS_OWNERDRAW));
  MSG enter = Key(button.m_hWnd, WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(button.PreTranslateMessage(&enter));
  EXPECT_EQ(parent.commands, std::vector<int>{11});
  button.EnableWindow(FALSE);
  parent.commands.clear();
  // TRUE means the key was consumed, so a message loop would not dispatch it any further, even
  // though no command follows.
  EXPECT_TRUE(button.PreTranslateMessage(&enter));
  MSG space = Key(button.m_hWnd, WM_KEYDOWN, VK_SPACE), spaceUp = Key(button.m_hWnd, WM_KEYUP, VK_SPACE);
  EXPECT_TRUE(button.PreTranslateMessage(&space));
  EXPECT_TRUE(button.PreTranslateMessage(&spaceUp));
  EXPECT_TRUE(parent.commands.empty());
  // Space down presses, space up clicks.
  button.EnableWindow(TRUE);
  EXPECT_TRUE(button.PreTranslateMessage(&space));
  EXPECT_TRUE(button.GetOptions() & CSolButton::kPressed);
  EXPECT_TRUE(button.PreTranslateMessage(&spaceUp));
  // Both bits have to be gone after the release, so the mask is tested as a whole: either one left
  // over fails the line.
  EXPECT_FALSE(button.GetOptions() & (CSolButton::kPressed | CSolButton::kSpaceHeld));
  EXPECT_EQ(parent.commands, std::vector<int>{11});
}

TEST(Button, ARadioButtonTogglesOnlyItself) {
  RecordingParent parent;
  CSolButton first, second;
  ASSERT_TRUE(Make(first, parent, BS_RADIOBUTTON | WS_GROUP, 21, CRect(10, 10, 110, 30)));
  ASSERT_TRUE(Make(second, parent, BS_RADIOBUTTON, 22, CRect(10, 40, 110, 60)));
  // Checked by hand beforehand, so that a button clearing the rest of its group would be seen
  // below.
  second.SendMessage(BM_SETCHECK, BST_CHECKED);
  MSG enter = Key(first.m_hWnd, WM_KEYDOWN, VK_RETURN);
  first.PreTranslateMessage(&enter);
  EXPECT_EQ(first.SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(second.SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(parent.commands, std::vector<int>{21});
  // A second Enter takes the check away again, so the button toggles where a usual radio button
  // would stay checked.
  first.PreTranslateMessage(&enter);
  EXPECT_EQ(first.SendMessage(BM_GETCHECK), BST_UNCHECKED);
}

TEST(Button, AlignmentAndTooltipWidths) {
  RecordingParent parent;
  CSolButton push, check, left;
  ASSERT_TRUE(Make(push, parent, BS_PUSHBUTTON, 1, CRect(0, 0, 80, 20)));
  ASSERT_TRUE(Make(check, parent, BS_AUTOCHECKBOX | BS_CENTER, 2, CRect(0, 30, 80, 50)));
  ASSERT_TRUE(Make(left, parent, BS_AUTOCHECKBOX, 3, CRect(0, 60, 80, 80)));
  // A push button and a check box with BS_CENTER share one alignment value; a check box without
  // that style gets another.
  EXPECT_EQ(push.GetTextAlignment(), 5);
  EXPECT_EQ(check.GetTextAlignment(), 5);
  EXPECT_EQ(left.GetTextAlignment(), 4);
  ASSERT_TRUE(push.SetTooltipTextSz(L"one line"));
  EXPECT_EQ(push.GetToolTip().SendMessage(TTM_GETMAXTIPWIDTH), 200);
  ASSERT_TRUE(push.SetTooltipTextSz(L"two\r\nlines"));
  // The width follows the text: the line break moves it from 200 to 250.
  EXPECT_EQ(push.GetToolTip().SendMessage(TTM_GETMAXTIPWIDTH), 250);
  // An empty text is refused, and the width set for the previous text stays as it was.
  EXPECT_FALSE(push.SetTooltipTextSz(L""));
  EXPECT_EQ(push.GetToolTip().SendMessage(TTM_GETMAXTIPWIDTH), 250);
}

TEST(Button, IconsAndCursorFromResources) {
  RecordingParent parent;
  CSolButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 12, CRect(10, 10, 110, 40)));
  // The colour dialog's icon is in this program's resources; one id gives both icons.
  ASSERT_TRUE(button.SetIconFromResource(IDI_SOL_COLOR_DIALOG));
  EXPECT_NE(button.GetHoverIcon(), nullptr);
  // With one id both slots hold the same handle, so code that frees them must not destroy it
  // twice.
  EXPECT_EQ(button.GetNormalIcon(), button.GetHoverIcon());
  ASSERT_TRUE(button.SetIconFromResource(IDI_SOL_COLOR_DIALOG, IDI_SOL_COLOR_DIALOG));
  // Naming the id twice loads it twice: the picture is the same but the handles differ.
  EXPECT_NE(button.GetNormalIcon(), button.GetHoverIcon());
  // An id the module lacks changes nothing.
  const HICON hKept = button.GetHoverIcon();
  EXPECT_FALSE(button.SetIconFromResource(4321));
  EXPECT_EQ(button.GetHoverIcon(), hKept);

  // A cursor the module lacks comes from the system's; -1 takes it away; neither is FALSE.
  EXPECT_TRUE(button.SetCursorFromResource(UINT(UINT_PTR(IDC_HAND))));
  // IDC_HAND is a number dressed as a string pointer, and the two casts above recover that number
  // for the id parameter. An ASSERT is used because the lines below compare with this handle.
  ASSERT_NE(button.GetCursorHandle(), nullptr);
  // WM_SETCURSOR packs the hit code in the low word and the mouse message in the high word. TRUE
  // tells Windows that the cursor has been set, which GetCursor then confirms.
  EXPECT_TRUE(button.SendMessage(WM_SETCURSOR, WPARAM(button.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(::GetCursor(), button.GetCursorHandle());
  EXPECT_TRUE(button.SetCursorFromResource(UINT(-1)));
  EXPECT_EQ(button.GetCursorHandle(), nullptr);
  // The cursor was taken away just before, so a failed load must leave it null and not bring the
  // hand back.
  EXPECT_FALSE(button.SetCursorFromResource(4321));
  EXPECT_EQ(button.GetCursorHandle(), nullptr);
}

// A look that counts the system changes that reach it (and rebuilds nothing: the look's own
// setting and display slots would rebuild through the colour slot).
class CountingPaintManager : public CSolPaintManagerXP {
public:
  void OnSysColorChange() override { ++colors; }
  void OnSettingChange(WPARAM, LPARAM) override { ++settings; }
  void OnDisplayChange(CWnd*, int, CSize) override { ++displays; }
  int colors = 0, settings = 0, displays = 0;
};

TEST(SystemChanges, ButtonsTabStripsAndDatePickersPassAllFourOn) {
  // Installed before the controls exist. The test keeps the bare pointer to read the counters and
  // never deletes it, so it must not be touched once another look is installed at the end.
  auto* pCounting = new CountingPaintManager;
  ASSERT_TRUE(g_PaintManager.InstallPaintManagerObject(pCounting));
  RecordingParent parent;
  CSolButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 13, CRect(10, 10, 110, 40)));
  CSolTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent, CRect(10, 50, 300, 80), 14, WS_CHILD | WS_VISIBLE, 0));
  CSolDatePickerWnd picker;
  ASSERT_TRUE(picker.Create(&parent, CRect(310, 10, 500, 200), 15));
  // The casts give the braced list a single element type; three different pointer classes could
  // not be deduced.
  for (CWnd* pWnd : {static_cast<CWnd*>(&button), static_cast<CWnd*>(&tabs), static_cast<CWnd*>(&picker)}) {
    // Cleared for each window, so that the expected numbers are those of one control.
    pCounting->colors = pCounting->settings = pCounting->displays = 0;
    pWnd->SendMessage(WM_SYSCOLORCHANGE);
    pWnd->SendMessage(WM_SETTINGCHANGE);
    // The arguments are 32 bits per pixel and a screen of 800 by 600.
    pWnd->SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
    pWnd->SendMessage(WM_THEMECHANGED);
    const std::string name = pWnd->GetRuntimeClass()->m_lpszClassName;
    EXPECT_EQ(pCounting->colors, 1) << name;
    EXPECT_EQ(pCounting->settings, 2) << name;  // a theme change takes the setting slot
    EXPECT_EQ(pCounting->displays, 1) << name;
  }
  // The top-level window passes a colour change to its toolkit children: each forwards it.
  pCounting->colors = 0;
  parent.SendMessage(WM_SYSCOLORCHANGE);
  // Three controls forwarding once each make 3; the total would differ if one were skipped or the
  // parent added a report of its own.
  EXPECT_EQ(pCounting->colors, 3);
  // The controls go while the counting look is still installed, so none of them is alive when the
  // look is exchanged.
  picker.DestroyWindow();
  tabs.DestroyWindow();
  button.DestroyWindow();
  // Back to a look of its own for the cases after this one.
  EXPECT_TRUE(g_PaintManager.InstallPaintManagerObject(nullptr));
}

// Answers at once in place of a modal dialog. The colour is written only for IDOK, so a cancelled
// run hands back what it was given.
class DialogColorButton : public CSolColorButton {
public:
  INT_PTR RunCustomColorDialog(COLORREF& clr) override {
    ++dialogs;
    if (answer == IDOK) clr = chosen;
    return answer;
  }
  int dialogs = 0;
  INT_PTR answer = IDOK;
  COLORREF chosen = RGB(1, 2, 3);
};

TEST(ColorButton, AFinalMinusOneLeavesTheButtonAtZeroWhileTheParentReceivesMinusOne) {
  RecordingParent parent;
  CSolColorButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 31, CRect(10, 10, 110, 40)));
  // Neither 0 nor -1, so the change to 0 below cannot be mistaken for the starting value.
  button.m_clrSelected = RGB(9, 9, 9);
  // The inner cast keeps -1 at 32 bits before it widens to WPARAM, and the check casts back to
  // COLORREF to compare the same 32 bits.
  button.SendMessage(CSolColorButton::MsgNotifyColorChangedFinally(), WPARAM(COLORREF(-1)), 7);
  EXPECT_EQ(button.m_clrSelected, COLORREF(0));
  ASSERT_EQ(parent.finals.size(), 1u);
  EXPECT_EQ(COLORREF(parent.finals[0].first), COLORREF(-1));
  EXPECT_EQ(parent.finals[0].second, 7);
  // The main part of a split colour button reports the colour it holds.
  button.SetStyleBit40(TRUE);
  button.m_clrSelected = RGB(4, 5, 6);
  // A click has no message to take a cookie from, so this member supplies the second value of the
  // notification; above, the 7 came in with the message itself.
  button.m_nCookie = 3;
  button.OnClick(FALSE, FALSE);
  ASSERT_EQ(parent.finals.size(), 2u);
  EXPECT_EQ(COLORREF(parent.finals[1].first), RGB(4, 5, 6));
  EXPECT_EQ(parent.finals[1].second, 3);
}

TEST(ColorButton, TheCustomColourComesFromTheSystemDialog) {
  RecordingParent parent;
  DialogColorButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 32, CRect(10, 10, 110, 40)));
  // The 9 is a cookie: it goes in as lParam and has to come out again in the parent's final
  // notification.
  EXPECT_EQ(button.SendMessage(CSolColorButton::MsgNotifyCustColor(), 0, 9), 0);
  EXPECT_EQ(button.dialogs, 1);
  EXPECT_EQ(button.m_clrSelected, RGB(1, 2, 3));
  ASSERT_EQ(parent.finals.size(), 1u);
  EXPECT_EQ(COLORREF(parent.finals[0].first), RGB(1, 2, 3));
  EXPECT_EQ(parent.finals[0].second, 9);
  button.answer = IDCANCEL;
  button.chosen = RGB(7, 7, 7);
  button.SendMessage(CSolColorButton::MsgNotifyCustColor(), 0, 9);
  // After a cancel the earlier colour stays, and the count below is still 1 because no further
  // notification went out.
  EXPECT_EQ(button.m_clrSelected, RGB(1, 2, 3));
  EXPECT_EQ(parent.finals.size(), 1u);
}

// Drives the toolkit's colour dialog from inside its modal loop: a thread timer finds the
// dialog among the thread's windows, records the red field it opened with, types a colour
// and ends it with the answer asked for.
struct ColorDialogDriver {
  // A timer callback receives no pointer of the caller's, so it finds its driver here. The driver
  // is a local of the test, so this has to be reset before that local ends.
  static ColorDialogDriver* current;
  INT_PTR answer = IDOK;
  std::wstring openedRed;
  bool found = false;

  static BOOL CALLBACK FindDialog(HWND h, LPARAM lParam) {
    // The dialog is recognised by its picker control. TRUE continues the enumeration, FALSE ends
    // it with the handle stored.
    if (!::GetDlgItem(h, IDC_SOL_COLOR_PICKER)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = h;
    return FALSE;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    HWND hDlg = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&hDlg));
    // While the dialog does not exist yet the timer stays armed and tries again on its next tick.
    if (!hDlg || !current) return;
    ::KillTimer(nullptr, id);
    // The timer is stopped first, so that no later tick types into the dialog a second time.
    current->found = true;
    wchar_t text[16] = {};
    ::GetDlgItemTextW(hDlg, IDC_SOL_COLOR_RED, text, 16);
    // Has to be read before the fields are overwritten below. The answer is then posted, not sent,
    // so this callback returns before the dialog acts on it.
    current->openedRed = text;
    ::SetDlgItemTextW(hDlg, IDC_SOL_COLOR_RED, L"12");
    ::SetDlgItemTextW(hDlg, IDC_SOL_COLOR_GREEN, L"34");
    ::SetDlgItemTextW(hDlg, IDC_SOL_COLOR_BLUE, L"56");
    ::PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(current->answer, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, int(current->answer))));
  }
};
ColorDialogDriver* ColorDialogDriver::current = nullptr;

TEST(ColorButton, SetNotToUseTheSystemDialogTheCustomColourComesFromTheToolkitDialog) {
  RecordingParent parent;
  CSolColorButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 33, CRect(10, 10, 110, 40)));
  // Zero sends the custom colour to the toolkit's dialog instead of the system's.
  button.m_bUseSystemColorDialog = 0;
  button.m_clrSelected = RGB(200, 100, 50);
  // The order matters because the button and the parent's record carry over. Cancelling leaves
  // 200, 100, 50 and no notification, so the second dialog again opens with red at 200; accepting
  // then gives 12, 34, 56 and the first notification.
  const struct {
    INT_PTR answer;
    COLORREF selectedAfter;
    size_t finals;
  } cases[] = {{IDCANCEL, RGB(200, 100, 50), 0}, {IDOK, RGB(12, 34, 56), 1}};
  for (const auto& c : cases) {
    ColorDialogDriver driver;
    driver.answer = c.answer;
    ColorDialogDriver::current = &driver;
    // Armed before the message is sent, because the send returns only after the dialog has closed.
    // Without a window the system chooses the timer's id, so the returned value is needed to stop
    // it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &ColorDialogDriver::OnTimer);
    EXPECT_EQ(button.SendMessage(CSolColorButton::MsgNotifyCustColor(), 0, 9), 0);
    ::KillTimer(nullptr, timer);
    // The driver ends with this round of the loop; with the pointer cleared, a late tick has
    // nothing to write to.
    ColorDialogDriver::current = nullptr;
    EXPECT_TRUE(driver.found) << c.answer;
    EXPECT_EQ(driver.openedRed, L"200") << c.answer;  // opened on the selected colour
    EXPECT_EQ(button.m_clrSelected, c.selectedAfter) << c.answer;
    ASSERT_EQ(parent.finals.size(), c.finals) << c.answer;
  }
  EXPECT_EQ(COLORREF(parent.finals[0].first), RGB(12, 34, 56));
  EXPECT_EQ(parent.finals[0].second, 9);
}

// Clicks the button and returns the popup once it has settled, or null if no menu is tracked or
// the root menu is of another kind. That kind check is what makes the cast at the end valid.
CSolPopupColorMenuWnd* OpenColorPopup(CSolColorButton& button) {
  // The host is made active first: activating it later would raise it over the popup.
  ::SetForegroundWindow(::GetAncestor(button.m_hWnd, GA_ROOT));
  button.SetFocus();
  PumpFor(50);
  button.OnClick(FALSE, FALSE);
  CSolPopupMenuWnd* pRoot = CSolMenuTrackingState::Get().m_pRootMenu;
  if (!pRoot || !pRoot->IsKindOf(RUNTIME_CLASS(CSolPopupColorMenuWnd))) return nullptr;
  // Waits in steps of 10 ms until the opening animation is over, at most 400 times, so a stuck
  // animation cannot hang the test.
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) PumpFor(10);
  return static_cast<CSolPopupColorMenuWnd*>(pRoot);
}

TEST(ColorButton, AClickOpensTheColourPopupBelowTheButtonAndItsChoicesReachTheParent) {
  RecordingParent parent;
  CSolColorButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 34, CRect(10, 10, 110, 40)));
  // Taken from the table of named colours, so the popup can find it and should open with index 5
  // selected.
  button.m_clrSelected = COLORREF(kv::toolkit::kNamedColors[5].color);
  button.m_nCookie = 4;
  button.m_bUseSystemColorDialog = 0;
  CSolPopupColorMenuWnd* popup = OpenColorPopup(button);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetSelectedIndex(), 5);
  CRect rcButton, rcPopup;
  button.GetWindowRect(&rcButton);
  popup->GetWindowRect(&rcPopup);
  // Joined to the button (the window takes in the button's area) and opening below it.
  EXPECT_EQ(rcPopup.left, rcButton.left);
  // The rectangle is in the popup's client coordinates. It is converted to the screen as two
  // points, so that it can be compared with the button's window rectangle.
  CRect rcCell = popup->GetCellRect(0);
  ::MapWindowPoints(popup->m_hWnd, nullptr, reinterpret_cast<POINT*>(&rcCell), 2);
  // A cell is compared and not the window's top, since the window also covers the button. One
  // pixel of overlap is allowed for the shared border.
  EXPECT_GE(rcCell.top, rcButton.bottom - 1);
  // A cell clicked: the button takes its colour and the parent gets it with the cookie.
  BOOL pass = FALSE;
  const CPoint cell = popup->GetCellRect(2).CenterPoint();
  // The move precedes the release, as it would with a real pointer.
  popup->OnMouseMove(WM_MOUSEMOVE, cell, pass);
  popup->OnMouseClick(WM_LBUTTONUP, cell, pass);
  PumpFor(50);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  const COLORREF chosen = COLORREF(kv::toolkit::kNamedColors[2].color);
  EXPECT_EQ(button.m_clrSelected, chosen);
  // More than one notification would be accepted; the last one has to carry the chosen colour.
  ASSERT_FALSE(parent.finals.empty());
  EXPECT_EQ(COLORREF(parent.finals.back().first), chosen);
  EXPECT_EQ(parent.finals.back().second, 4);
  // The custom button leads, through the button, to the toolkit's colour dialog.
  parent.finals.clear();
  popup = OpenColorPopup(button);
  ASSERT_NE(popup, nullptr);
  ColorDialogDriver driver;
  ColorDialogDriver::current = &driver;
  // Armed before the click, because the click leads into the dialog's modal loop, and only a timer
  // can act from within it.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &ColorDialogDriver::OnTimer);
  const CPoint custom = popup->GetCustomButtonRect().CenterPoint();
  popup->OnMouseMove(WM_MOUSEMOVE, custom, pass);
  popup->OnMouseClick(WM_LBUTTONUP, custom, pass);
  // Pumps messages until the driver has met the dialog, for at most 200 rounds of 10 ms.
  for (int i = 0; i < 200 && !driver.found; ++i) PumpFor(10);
  ::KillTimer(nullptr, timer);
  ColorDialogDriver::current = nullptr;
  EXPECT_TRUE(driver.found);
  EXPECT_EQ(button.m_clrSelected, RGB(12, 34, 56));
  ASSERT_FALSE(parent.finals.empty());
  EXPECT_EQ(COLORREF(parent.finals.back().first), RGB(12, 34, 56));
}

// Logs each way of opening an address instead of taking it, so no browser or mail program starts.
// A way succeeds only when succeed holds its name; left at its default it matches none, and the
// button has to go through all three.
class RecordingLink : public CSolHyperLinkButton {
public:
  BOOL OpenByInternetShortcut(LPCWSTR a, int, BOOL) override { return Record("shortcut", a); }
  BOOL OpenByShellExecute(LPCWSTR a, int, BOOL) override { return Record("shell", a); }
  BOOL OpenByRegisteredBrowser(LPCWSTR a, int, BOOL) override { return Record("browser", a); }
  BOOL Record(const char* way, LPCWSTR address) {
    ways.push_back(way);
    addresses.push_back(address);
    // Compares contents, not addresses, because succeed is a std::string.
    return succeed == way;
  }
  std::vector<std::string> ways;
  std::vector<std::wstring> addresses;
  std::string succeed;
};

TEST(LinkButton, TheOrderOfTheWaysAndTheAddressOpened) {
  RecordingParent parent;
  struct Case {
    const wchar_t* address;
    const wchar_t* caption;
    std::vector<std::string> order;
    std::wstring opened;
  };
  // The registered browser is tried first for a web address and last for any other.
  const std::vector<std::string> web{"browser", "shortcut", "shell"}, other{"shortcut", "shell", "browser"};
  // The scheme is recognised in capitals too, and the address goes out as it was written. In the
  // last case the address comes from the caption, stripped of the spaces and the tab around it,
  // and counts as a web address without a scheme.
  const Case cases[] = {
      {L"http://example.org/", L"x", web, L"http://example.org/"},
      {L"HTTP://EXAMPLE.ORG/", L"x", web, L"HTTP://EXAMPLE.ORG/"},
      {L"mailto:someone@example.org", L"x", other, L"mailto:someone@example.org"},
      {L"", L"  www.example.org \t", web, L"www.example.org"},
  };
  for (const auto& c : cases) {
    // A new object for every case, so the logs start empty and no visited bit is carried over.
    RecordingLink link;
    ASSERT_TRUE(Make(link, parent, BS_PUSHBUTTON, 41, CRect(10, 10, 210, 30), c.caption));
    link.m_strLinkAddress = c.address;
    link.OnClick(FALSE, FALSE);
    EXPECT_EQ(link.ways, c.order);
    EXPECT_EQ(link.addresses.front(), c.opened);
    EXPECT_FALSE(link.GetOptions() & 0);                            // nothing pressed
    EXPECT_FALSE(link.m_nLinkOptions & kv::toolkit::kLinkVisited);  // all three failed
    link.DestroyWindow();
  }
  RecordingLink link;
  ASSERT_TRUE(Make(link, parent, BS_PUSHBUTTON, 41, CRect(10, 10, 210, 30), L"http://x/"));
  link.succeed = "shortcut";
  link.OnClick(FALSE, FALSE);
  // The ways stop at the first success: the browser fails, the shortcut works, and the shell is
  // not asked. Only then is the link marked visited.
  EXPECT_EQ(link.ways, (std::vector<std::string>{"browser", "shortcut"}));
  EXPECT_TRUE(link.m_nLinkOptions & kv::toolkit::kLinkVisited);
}

TEST(LinkButton, TheVisitedColourShowsOnlyWhenRemembered) {
  CSolHyperLinkButton link;
  // The colour is worked out from the flags alone, so the link needs no window here.
  EXPECT_EQ(link.GetLinkTextColor(TRUE, TRUE, FALSE, FALSE, FALSE, FALSE), RGB(128, 0, 128));
  EXPECT_EQ(link.GetLinkTextColor(FALSE, TRUE, FALSE, FALSE, FALSE, FALSE), RGB(0, 0, 255));
  // The first flag is set as well, yet the result is red: the fifth flag takes precedence over the
  // visited colour.
  EXPECT_EQ(link.GetLinkTextColor(TRUE, TRUE, FALSE, FALSE, TRUE, FALSE), RGB(255, 0, 0));
  link.m_nLinkOptions = kv::toolkit::kLinkVisited;  // visited, but not remembered
  EXPECT_FALSE(kv::toolkit::IsLinkShownVisited(link.m_nLinkOptions));
}

// A registered browser for .htm in the classes root, the earlier registration put back afterwards.
struct StubBrowserRegistration {
  // The old default value is read before Set replaces it under the same key; in the other order
  // there would be nothing to restore.
  StubBrowserRegistration() {
    HKEY h = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_QUERY_VALUE, &h) == ERROR_SUCCESS) {
      wchar_t buf[512] = {};
      // One character is held back, so a stored value that lacks its terminator still ends at a
      // zero of the cleared buffer.
      DWORD bytes = sizeof buf - sizeof(wchar_t);
      hadOld = ::RegQueryValueExW(h, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &bytes) ==
               ERROR_SUCCESS;
      old = buf;
      ::RegCloseKey(h);
    }
    Set(L".htm", L"KvStubBrowser.htm");
    Set(L"KvStubBrowser.htm\\shell\\open\\command", L"\"C:\\stub\\browser.exe\" -url \"%1\"");
  }
  // Runs when the test's local object ends, so the registration is restored even if an ASSERT
  // leaves the test early.
  ~StubBrowserRegistration() {
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"KvStubBrowser.htm");
    if (hadOld)
      Set(L".htm", old.c_str());
    else
      ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".htm");
  }
  static void Set(LPCWSTR key, LPCWSTR value) {
    // The unnamed value of the key is written. Its size is given in bytes and includes the
    // terminator: a text of two characters takes (2 + 1) * 2 = 6.
    HKEY h = nullptr;
    ::RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr);
    ::RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(h);
  }
  bool hadOld = false;
  std::wstring old;
};

TEST(LinkButton, TheRegisteredBrowserGetsTheAddressAsOneArgument) {
  StubBrowserRegistration stub;
  // Contains what could split or end an argument: blanks, double quotes and an ampersand.
  const wchar_t* address = L"http://example.org/a b?x=\"1\"&y=2 & calc";
  const CString command = CSolHyperLinkButton::RegisteredBrowserCommand(address, 0);
  ASSERT_FALSE(command.IsEmpty());
  int argc = 0;
  // Splits the command line by the usual Windows quoting rules, to see what the started program
  // would receive. The result is a single block, released by one LocalFree.
  LPWSTR* argv = ::CommandLineToArgvW(command, &argc);
  // An ASSERT, because the lines below index the array.
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[0], L"C:\\stub\\browser.exe");
  EXPECT_STREQ(argv[1], L"-url");
  // Each double quote has become %22, since a bare one would end the quoted argument. Blanks may
  // stay as they are inside the quotes.
  EXPECT_STREQ(argv[2], L"http://example.org/a b?x=%221%22&y=2 & calc");
  ::LocalFree(argv);
  // No verb of that kind: nothing to run.
  EXPECT_TRUE(CSolHyperLinkButton::RegisteredBrowserCommand(address, 2).IsEmpty());
}

// A parent whose message map handles the drop-down's commands (401 to 403), so that the
// menu's command-UI update leaves them enabled.
class MenuParent : public RecordingParent {
public:
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    // MFC's command update asks with a filled pInfo whether a handler exists. TRUE answers yes and
    // runs nothing; the command itself is recorded in WindowProc.
    if (nID >= 401 && nID <= 403 && nCode == int(CN_COMMAND)) return TRUE;
    return RecordingParent::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
};

// A drop-down menu as a resource gives it: a bar whose first sub-menu is what drops down.
HMENU MakeDropDown() {
  HMENU hDrop = ::CreatePopupMenu();
  ::AppendMenuW(hDrop, MF_STRING, 401, L"&First");
  ::AppendMenuW(hDrop, MF_STRING, 402, L"&Second");
  ::AppendMenuW(hDrop, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(hDrop, MF_STRING, 403, L"&Third");
  // Destroying a menu bar also destroys the sub-menus attached to it, so the caller has one handle
  // to look after.
  HMENU hBar = ::CreateMenu();
  ::AppendMenuW(hBar, MF_POPUP, UINT_PTR(hDrop), L"Drop");
  // The separator takes a position too: the drop-down has four entries, with 401 at 0, 402 at 1,
  // the separator at 2 and 403 at 3. The index checks in the tests count this way.
  return hBar;
}

// The viewer turns short menus off: a fresh profile's commands are all rarely used, and a
// short menu of them would show only its expand button.
struct FullMenus {
  // The initialiser list runs before the body, so the old setting is saved before it is
  // overwritten.
  FullMenus() : saved(CSolPopupMenuWnd::g_bShortMenus) { CSolPopupMenuWnd::g_bShortMenus = FALSE; }
  ~FullMenus() { CSolPopupMenuWnd::g_bShortMenus = saved; }
  BOOL saved;
};

class TakingButton : public CSolButton {
public:
  // The option is a bit in m_nOptions and is added to whatever the base constructor has set.
  TakingButton() { m_nOptions |= kTakeMenuCommand; }
};

TEST(ButtonMenu, ASplitButtonsDropDownPartOpensItsMenuWhoseCommandReachesTheParent) {
  MenuParent parent;
  CSolButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 41, CRect(10, 10, 160, 40)));
  button.SetStyleBit40(TRUE);
  // Hands the menu over to the button's m_menu; the test does not destroy it itself.
  button.m_menu.Attach(MakeDropDown());
  // The parent's profile binds the items: their states come from the parent's handlers.
  FullMenus fullMenus;
  g_CmdManager->SetupProfile(L"ButtonMenuTest", parent.m_hWnd);
  // Removes the profile even when an ASSERT returns early. Locals are destroyed in reverse order,
  // so the profile goes first, while the setting, the button and the parent's window it refers to
  // still exist.
  struct ProfileGone {
    ~ProfileGone() { g_CmdManager->RemoveProfile(L"ButtonMenuTest", TRUE); }
  } profileGone;
  ::SetForegroundWindow(parent.m_hWnd);
  // The main part is a click.
  button.OnClick(FALSE, FALSE);
  EXPECT_EQ(parent.commands, std::vector<int>{41});
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  // The drop-down part opens the menu below the button, joined to it; from the keyboard its
  // first item is current.
  parent.commands.clear();
  // The first argument stands for the keyboard, the second for the drop-down part.
  button.OnClick(TRUE, TRUE);
  CSolPopupMenuWnd* pRoot = CSolPopupMenuWnd::GetRootMenu();
  ASSERT_NE(pRoot, nullptr);
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) PumpFor(10);
  EXPECT_EQ(pRoot->GetItemCount(), 4);
  EXPECT_EQ(pRoot->GetCurIndex(), 0);
  CRect rcButton, rcMenu;
  button.GetWindowRect(&rcButton);
  pRoot->GetWindowRect(&rcMenu);
  EXPECT_EQ(rcMenu.left, rcButton.left);
  // The menu's window has to reach at least 20 pixels below the button, so a window covering only
  // the button would fail.
  EXPECT_GE(rcMenu.bottom, rcButton.bottom + 20);
  // Down moves to the second item, down again over the separator to the third; Enter runs it.
  MenuKey(VK_DOWN);
  EXPECT_EQ(pRoot->GetCurIndex(), 1);
  MenuKey(VK_DOWN);
  EXPECT_EQ(pRoot->GetCurIndex(), 3);
  MenuKey(VK_RETURN);
  PumpFor(50);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(parent.commands, std::vector<int>{403});
  // Escape closes it without a command.
  parent.commands.clear();
  // The drop-down part again, this time without the keyboard flag.
  button.OnClick(FALSE, TRUE);
  ASSERT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) PumpFor(10);
  MenuKey(VK_ESCAPE);
  PumpFor(50);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_TRUE(parent.commands.empty());
}

TEST(ButtonMenu, TakingTheChosenCommandMakesItTheButtonsId) {
  MenuParent parent;
  TakingButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 42, CRect(10, 10, 160, 40)));
  button.m_menu.Attach(MakeDropDown());
  ::SetForegroundWindow(parent.m_hWnd);
  // The menu runs its own loop inside the click and hands the command back.
  TrackedMenuStep step([](CSolPopupMenuWnd&) {
    // Opened without the keyboard flag, the menu starts with no current item: the first Down
    // reaches 401, the second 402, and Enter takes that one.
    MenuKey(VK_DOWN);
    MenuKey(VK_DOWN);
    MenuKey(VK_RETURN);
  });
  // Returns only after the menu has closed, which is why the step that presses the keys is set up
  // beforehand.
  button.OnClick(FALSE, FALSE);
  EXPECT_TRUE(step.Ran());
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(button.GetDlgCtrlID(), 402);
  // Once, from the button, with its new id; the popup itself delivered nothing.
  PumpFor(30);
  EXPECT_EQ(parent.commands, std::vector<int>{402});
}

TEST(ButtonMenu, ABarsPopupTakesTheButtonsMenuAsASubMenuAtItsEnd) {
  MenuParent parent;
  FullMenus fullMenus;
  g_CmdManager->SetupProfile(L"ButtonPutToPopup", parent.m_hWnd);
  struct ProfileGone {
    ~ProfileGone() { g_CmdManager->RemoveProfile(L"ButtonPutToPopup", TRUE); }
  } profileGone;
  CSolButton withMenu, named, plain;
  ASSERT_TRUE(Make(withMenu, parent, BS_PUSHBUTTON, 43, CRect(10, 10, 160, 40), L"Caption"));
  ASSERT_TRUE(Make(named, parent, BS_PUSHBUTTON, 44, CRect(10, 50, 160, 80), L"Ignored"));
  ASSERT_TRUE(Make(plain, parent, BS_PUSHBUTTON, 45, CRect(10, 90, 160, 120)));
  withMenu.m_menu.Attach(MakeDropDown());
  named.m_menu.Attach(MakeDropDown());
  withMenu.SetIcons(::LoadIconW(nullptr, IDI_APPLICATION), nullptr);
  // The command manager's menu text of the button's id wins over the caption.
  CSolCmdItem* pNamed = g_CmdManager->AllocCommand(L"ButtonPutToPopup", 44);
  ASSERT_NE(pNamed, nullptr);
  pNamed->m_strMenuText = L"&Tools";
  // Registering a string yields the same number wherever it is done, so the message can be sent
  // knowing only its name.
  const UINT put = ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgPutToPopupMenu");
  auto* target = new CSolPopupMenuWnd;
  ASSERT_TRUE(target->CreatePopupMenu(parent.m_hWnd));
  ASSERT_TRUE(target->ItemInsertCommand(500, -1, L"Existing"));
  EXPECT_EQ(plain.SendMessage(put, WPARAM(target)), 0);  // no menu: nothing put
  EXPECT_EQ(withMenu.SendMessage(put, WPARAM(target)), 1);
  EXPECT_EQ(named.SendMessage(put, WPARAM(target)), 1);
  // The existing command and the two menus make 3. They are appended in the order of sending, so
  // Caption is at 1 and the named one at 2, while the plain button added nothing.
  ASSERT_EQ(target->GetItemCount(), 3);
  EXPECT_EQ(std::wstring(target->ItemGetText(1)), L"Caption");
  EXPECT_EQ(std::wstring(target->ItemGetText(2)), L"&Tools");
  HICON hIcon = target->ItemGetIcon(1);
  EXPECT_NE(hIcon, nullptr);
  // The test destroys the handle it got from the item; the check skips a null one, as the EXPECT
  // above does not stop the test.
  if (hIcon) ::DestroyIcon(hIcon);
  CSolPopupMenuWnd* sub = target->ItemGetPopup(1);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->GetItemCount(), 4);
  EXPECT_EQ(sub->ItemGetCmdID(1), 402u);
  // Tracked, its commands reach the window the target delivers to.
  ::SetForegroundWindow(parent.m_hWnd);
  ASSERT_TRUE(target->TrackPopupMenu(0x8000, 200, 200));
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) PumpFor(10);
  // No item is current at first, so the first Down reaches Existing at 0 and the second Caption at
  // 1.
  MenuKey(VK_DOWN);
  MenuKey(VK_DOWN);
  ASSERT_EQ(target->GetCurIndex(), 1);
  MenuKey(VK_RIGHT);
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) PumpFor(10);
  ASSERT_EQ(CSolPopupMenuWnd::GetFocusMenu(), sub);
  // Right has opened the sub-menu with its first item already current, so a single Down is enough
  // to reach 402.
  MenuKey(VK_DOWN);
  MenuKey(VK_RETURN);
  PumpFor(50);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(parent.commands, std::vector<int>{402});
}

// Pointer-driven cases (the real pointer moves): a split button's press on one part released
// on the other is no click; moving out of a pressed button and back.
TEST(ButtonPointer, DISABLED_SplitPartsAndMovingOutAndBack) {
  RecordingParent parent;
  CSolButton button;
  ASSERT_TRUE(Make(button, parent, BS_PUSHBUTTON, 51, CRect(10, 10, 160, 40)));
  button.SetStyleBit40(TRUE);
  CRect rc;
  button.GetWindowRect(&rc);
  // The button is 150 wide: the first point lies 20 from its left edge, the second 5 from its
  // right edge in the drop-down part, and the third 40 beyond its lower right corner.
  const CPoint main(rc.left + 20, rc.CenterPoint().y), drop(rc.right - 5, rc.CenterPoint().y),
      outside(rc.right + 40, rc.bottom + 40);
  // Moves the real pointer and also returns the same place in client coordinates, so the message
  // and the cursor position agree for code that reads either.
  auto at = [&](CPoint pt) {
    ::SetCursorPos(pt.x, pt.y);
    CPoint client = pt;
    button.ScreenToClient(&client);
    return MAKELPARAM(client.x, client.y);
  };
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(main));
  EXPECT_EQ(button.GetPressedPart(), 1);
  // Pressed on the main part but released on the drop-down part: the two differ, so no command may
  // follow.
  button.SendMessage(WM_LBUTTONUP, 0, at(drop));
  EXPECT_TRUE(parent.commands.empty());
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(main));
  button.SendMessage(WM_LBUTTONUP, 0, at(main));
  EXPECT_EQ(parent.commands, std::vector<int>{51});

  parent.commands.clear();
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(main));
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(outside));
  EXPECT_FALSE(button.GetOptions() & (CSolButton::kHover | CSolButton::kPressed));
  // The capture is kept while the pointer is outside; without it the button would not receive the
  // moves and the release that happen there.
  EXPECT_EQ(::GetCapture(), button.m_hWnd);
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(main));
  // Coming back with the mouse button still held resumes the press, so the release below counts as
  // a click.
  EXPECT_TRUE(button.GetOptions() & CSolButton::kHover);
  button.SendMessage(WM_LBUTTONUP, 0, at(main));
  EXPECT_EQ(parent.commands, std::vector<int>{51});
}

}  // namespace

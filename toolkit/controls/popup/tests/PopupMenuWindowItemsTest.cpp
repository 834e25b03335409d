// Popup menu items that act on windows: in-place edit items (their edit, validation key by
// key, commit and cancel), the system commands' states for the owner's state, and the MDI
// window list.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/window/CMDIFrameWnd.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

// Takes messages until the queue is empty and never blocks. The limit of 400 messages per call
// keeps a test from hanging when handlers go on posting new ones.
void PumpWindowItems() {
  MSG msg;
  for (int i = 0; i < 400 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Waits in at most 400 rounds of 10 ms, about four seconds, and dispatches messages between the
// waits. A round ends early when input arrives. False means that a menu was still animating at the
// end.
bool WaitShown() {
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpWindowItems();
  }
  return CSolMenuTrackingState::Get().m_pAnimatingMenu == nullptr;
}

// A plain window for the menus to belong to, made and destroyed with the object's scope.
struct Owner {
  explicit Owner(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    // Each Owner registers the same class. From the second one on the registration fails because
    // the class exists, and the window is made from the first registration, so the result is not
    // checked.
    wc.lpszClassName = L"KaviroPopupWindowItemsOwner";
    ::RegisterClassW(&wc);
    hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"owner", style, 100, 100, 400, 300, nullptr, nullptr,
                             wc.hInstance, nullptr);
  }
  ~Owner() {
    // Tracking has to end first and its messages have to be handled while hWnd still exists; the
    // window goes last.
    CSolPopupMenuWnd::CancelMenuTracking();
    PumpWindowItems();
    ::DestroyWindow(hWnd);
  }
  HWND hWnd;
};

// A validator gets the whole text as it would be after the change, not the single key. Empty text
// passes, so a selection can be deleted. Typing 0 after 500 would give 5000, four characters, and
// is refused.
BOOL DigitsOnly(CEdit&, LPVOID, const CString&, const CString& after) {
  for (int i = 0; i < after.GetLength(); ++i)
    if (after[i] < L'0' || after[i] > L'9') return FALSE;
  return after.GetLength() <= 3;
}
BOOL RefuseAll(CEdit&, LPVOID, const CString& before, const CString& after) { return before == after; }
// Shared by the callback and the test, since Changed has no object to write to; the test clears it
// before use.
std::vector<std::wstring> g_changes;
void Changed(CEdit&, LPVOID, const CString& text) { g_changes.push_back(static_cast<LPCWSTR>(text)); }

// Reads up to 255 characters. The zeroed buffer makes the result empty for a window without text.
std::wstring TextOf(HWND h) {
  wchar_t buf[256] = {};
  ::GetWindowTextW(h, buf, 256);
  return buf;
}

// Sends each character straight to the edit, so the text can be checked as soon as this returns,
// without pumping messages.
void Type(HWND hEdit, const wchar_t* text) {
  for (const wchar_t* p = text; *p; ++p) ::SendMessageW(hEdit, WM_CHAR, WPARAM(*p), 1);
}

// Walks one tracked menu through its edits in order: typing with validation, Escape back to the
// menu, a refusing edit, then Enter, which commits and ends the tracking. Each step starts from
// the state that the one before left, so the order matters.
TEST(PopupMenuInplaceEdit, TypingIsValidatedEnterCommitsEscapeReturnsToTheMenu) {
  Owner owner;
  g_changes.clear();
  // The items get the addresses of these strings and a commit writes through them, so both must
  // outlive the menu.
  CString zoom = L"100", name = L"Kaviro";
  // Menus that get tracked are made with new and not deleted by these tests; menus that are only
  // filled and inspected live on the stack.
  auto* popup = new CSolPopupMenuWnd;
  ASSERT_TRUE(popup->CreatePopupMenu(owner.hWnd));
  ASSERT_TRUE(popup->ItemInsertCommand(300, -1, L"&Zoom"));
  ASSERT_TRUE(popup->ItemInsertCommand(301, -1, L"&Name"));
  ASSERT_TRUE(popup->ItemInsertCommand(302, -1, L"&Close"));
  // Measured before the edit is set, because setting it changes the width. With an icon area of
  // 20, the width below is plainWidth - 36 + 72, so 36 more.
  const int plainWidth = popup->GetItem(0).m_nWidth;
  ASSERT_TRUE(popup->ItemSetInplaceEdit(0, &zoom, 60, DigitsOnly, Changed));
  ASSERT_TRUE(popup->ItemSetInplaceEdit(1, &name, 60, RefuseAll));
  // The edit and its gap take the place of the accelerator column.
  EXPECT_EQ(popup->GetItem(0).m_nWidth, plainWidth - (popup->GetItem(0).m_nIconAreaWidth + 16) + 60 + 12);
  // The display text stands in for the string while set; clearing it shows the string again.
  popup->GetItem(0).SetDisplayText(L"preview");
  EXPECT_EQ(std::wstring(popup->GetItem(0).GetInplaceEditText()), L"preview");
  popup->GetItem(0).SetDisplayText(nullptr);
  EXPECT_EQ(std::wstring(popup->GetItem(0).GetInplaceEditText()), L"100");
  popup->GetItem(2).SetDisplayText(L"not an edit item");
  // The display text has no effect on an item without an edit.
  EXPECT_TRUE(popup->GetItem(2).GetInplaceEditText().IsEmpty());

  ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 200, 200));
  ASSERT_TRUE(WaitShown());
  const HWND hPopup = popup->m_hWnd;
  // The edits are looked up once the menu is shown. Their handles are kept in locals because the
  // checks after the commit no longer go through popup.
  const HWND hZoom = popup->GetItem(0).m_hWndInplaceEdit, hName = popup->GetItem(1).m_hWndInplaceEdit;
  ASSERT_TRUE(::IsWindow(hZoom) && ::IsWindow(hName));
  EXPECT_EQ(::GetParent(hZoom), hPopup);
  EXPECT_FALSE(::IsWindowVisible(hZoom));
  EXPECT_EQ(TextOf(hZoom), L"100");
  // The edit sits at the right end of its item.
  CRect rcItem, rcEdit;
  // GetWindowRect answers in screen coordinates, so the edit's rectangle is mapped into the
  // popup's, as two points, before it is compared with the item's.
  popup->GetItemRect(0, rcItem, TRUE);
  ::GetWindowRect(hZoom, &rcEdit);
  ::MapWindowPoints(nullptr, hPopup, reinterpret_cast<POINT*>(&rcEdit), 2);
  EXPECT_EQ(rcEdit.right, rcItem.right - 1);
  EXPECT_EQ(rcEdit.Width(), 60);

  // Enter on the item shows its edit with the focus.
  BOOL pass = FALSE;
  // Enter acts on the selected item, so the item is selected before each OnKeyDown with VK_RETURN
  // that is to open an edit.
  popup->SelectItem(0, FALSE, TRUE, FALSE);
  // TRUE means that the menu used the key. FALSE with pass set means that the key is left for the
  // edit.
  EXPECT_TRUE(popup->OnKeyDown(VK_RETURN, 1, 0, pass));
  EXPECT_TRUE(::IsWindowVisible(hZoom));
  EXPECT_EQ(::GetFocus(), hZoom);
  // A refused key leaves the text as it was; an accepted one replaces the selection.
  Type(hZoom, L"x");
  EXPECT_EQ(TextOf(hZoom), L"100");
  Type(hZoom, L"5");
  // The whole text was selected when the edit appeared, so the 5 replaces 100 instead of being
  // added to it.
  EXPECT_EQ(TextOf(hZoom), L"5");
  Type(hZoom, L"000");  // the fourth digit is refused
  EXPECT_EQ(TextOf(hZoom), L"500");
  // The clipboard chords and Delete reach the edit through the menu; other keys pass on.
  ::SendMessageW(hZoom, EM_SETSEL, 0, 0);
  // The caret stands before the first digit, so Delete turns 500 into 00, which DigitsOnly
  // accepts.
  EXPECT_TRUE(popup->OnKeyDown(VK_DELETE, 1, 0, pass));
  EXPECT_EQ(TextOf(hZoom), L"00");
  EXPECT_FALSE(popup->OnKeyDown('7', 1, 0, pass));
  EXPECT_TRUE(pass);
  EXPECT_EQ(zoom, CString(L"100"));  // nothing committed yet

  // Escape: back to the menu, the edit hides and shows the string again.
  EXPECT_TRUE(popup->OnKeyDown(VK_ESCAPE, 1, 0, pass));
  EXPECT_NE(::GetFocus(), hZoom);
  EXPECT_FALSE(::IsWindowVisible(hZoom));
  // The 00 typed so far is dropped and the edit is filled from zoom again, which still holds 100.
  EXPECT_EQ(TextOf(hZoom), L"100");
  EXPECT_EQ(popup->GetCurIndex(), 0);
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());

  // A validator that refuses every change keeps the text while typing.
  popup->SelectItem(1, FALSE, TRUE, FALSE);
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);
  ASSERT_EQ(::GetFocus(), hName);
  // Each of these keys would change the text, so before and after differ and RefuseAll answers
  // FALSE.
  Type(hName, L"abc");
  ::SendMessageW(hName, WM_KEYDOWN, VK_BACK, 1);
  EXPECT_EQ(TextOf(hName), L"Kaviro");

  // Enter in the edit commits into the caller's string and closes the menu.
  popup->SelectItem(0, FALSE, TRUE, FALSE);
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);
  ASSERT_EQ(::GetFocus(), hZoom);
  ::SendMessageW(hZoom, EM_SETSEL, 0, -1);
  Type(hZoom, L"42");
  // With the edit shown, Enter passes to it.
  EXPECT_FALSE(popup->OnKeyDown(VK_RETURN, 1, 0, pass));
  EXPECT_TRUE(pass);
  ::SendMessageW(hZoom, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(zoom, CString(L"42"));
  // One entry only: the callback reports the commit, not the keys, so 5, 500 and 00 from the first
  // round do not appear.
  EXPECT_EQ(g_changes, (std::vector<std::wstring>{L"42"}));
  EXPECT_EQ(name, CString(L"Kaviro"));
  // The menu may close only after further messages, so this pumps for up to 50 rounds of 5 ms and
  // stops as soon as tracking has ended.
  for (int i = 0; i < 50 && CSolPopupMenuWnd::IsMenuTracking(); ++i) {
    ::Sleep(5);
    PumpWindowItems();
  }
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  // The edit is a child of the popup window and is destroyed with it.
  EXPECT_FALSE(::IsWindow(hZoom));
}

// A command target that makes the edits itself.
HWND g_hOwnEdit = nullptr;
// Answers the popup's request for an edit: it creates a child of the popup in the rectangle given,
// stores the handle through m_phWndEdit and returns 1. Other messages get the default handling.
LRESULT CALLBACK EditMakerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The second condition covers an id of 0. Without it WM_NULL would match, and its wParam would
  // be used as a pointer.
  if (msg == CSolPopupMenuWnd::g_nMsgCreateInplaceEdit && msg) {
    auto* data = reinterpret_cast<CSolPopupMenuWnd::INPLACEEDITDATA*>(wParam);
    *data->m_phWndEdit = g_hOwnEdit = ::CreateWindowExW(
        0, L"EDIT", L"own", WS_CHILD, data->m_rcEdit.left, data->m_rcEdit.top, data->m_rcEdit.Width(),
        data->m_rcEdit.Height(), data->m_pPopup->m_hWnd, nullptr, nullptr, nullptr);
    return 1;
  }
  return ::DefWindowProcW(h, msg, wParam, lParam);
}

// The item names hMaker, a window other than the owner, as its command target, and that window
// supplies the edit.
TEST(PopupMenuInplaceEdit, ACommandTargetMayMakeTheEdit) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = EditMakerProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroEditMaker";
  ::RegisterClassW(&wc);
  Owner owner;
  // Never shown; it exists to receive the creation message.
  HWND hMaker = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
  CString text = L"x";
  auto* popup = new CSolPopupMenuWnd;
  ASSERT_TRUE(popup->CreatePopupMenu(owner.hWnd));
  ASSERT_TRUE(popup->ItemInsertCommand(300, -1, L"&Own", nullptr, nullptr, TRUE, 0, hMaker));
  ASSERT_TRUE(popup->ItemSetInplaceEdit(0, &text, 50));
  ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 200, 200));
  ASSERT_TRUE(WaitShown());
  EXPECT_EQ(popup->GetItem(0).m_hWndInplaceEdit, g_hOwnEdit);
  // The text is the maker's own and not the x of the bound string, which shows that the popup took
  // this edit over as it was made.
  EXPECT_EQ(TextOf(g_hOwnEdit), L"own");
  CSolPopupMenuWnd::CancelMenuTracking();
  EXPECT_FALSE(::IsWindow(g_hOwnEdit));  // destroyed with the popup window
  ::DestroyWindow(hMaker);
}

TEST(PopupMenuSystemCommands, StatesFollowTheOwnersPlacement) {
  // Entry i of want belongs to ids[i]. For the minimized owner, for example, 0xF000, 0xF010 and
  // 0xF020 must be disabled and the other three enabled.
  const UINT ids[] = {0xF000, 0xF010, 0xF020, 0xF030, 0xF060, 0xF120};
  struct Case {
    int show;
    bool want[6];
  } cases[] = {
      {SW_SHOWNORMAL, {true, true, true, true, true, false}},
      {SW_MINIMIZE, {false, false, false, true, true, true}},
      {SW_MAXIMIZE, {false, false, true, false, true, true}},
  };
  for (const Case& c : cases) {
    // A fresh owner for each case, so that no placement carries over; its destructor also ends any
    // tracking left.
    Owner owner;
    ::ShowWindow(owner.hWnd, c.show);
    auto* popup = new CSolPopupMenuWnd;
    ASSERT_TRUE(popup->CreatePopupMenu(owner.hWnd));
    for (UINT id : ids) popup->ItemInsertCommand(id, -1, L"system");
    ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 200, 200));
    // Read after TrackPopupMenu, with the owner already in the state under test. The animation
    // need not finish for this.
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(popup->GetItem(i).IsEnabled() != FALSE, c.want[i]) << c.show << " " << i;
    CSolPopupMenuWnd::CancelMenuTracking();
  }
}

// Creates a visible child in the frame; its title is what the window list shows. Returns null when
// the creation fails, and the callers assert on that.
CMDIChildWnd* NewDocChild(CMDIFrameWnd* pFrame, LPCWSTR title) {
  auto* pChild = new CMDIChildWnd;
  if (!pChild->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 150), pFrame))
    return nullptr;
  pChild->SetWindowText(title);
  return pChild;
}

TEST(PopupMenuMdiList, ListsTheChildrenAndMoreWindowsFromTheTenth) {
  auto* pFrame = new CMDIFrameWnd;
  ASSERT_TRUE(pFrame->Create(nullptr, L"MDI list", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
  // The profile is tied to the frame's handle. The lookup of the generated commands below goes
  // through it, so it is set up before any list is built.
  ASSERT_TRUE(g_CmdManager->SetupProfile(L"popup-mdi-list", pFrame->m_hWnd));
  ASSERT_NE(NewDocChild(pFrame, L"Alpha.pdf"), nullptr);
  ASSERT_NE(NewDocChild(pFrame, L"Beta.pdf"), nullptr);
  PumpWindowItems();
  // Collects the captions in item order; a separator shows up as an empty string.
  auto texts = [](CSolPopupMenuWnd& p) {
    std::vector<std::wstring> out;
    for (int i = 0; i < p.GetItemCount(); ++i) out.push_back(static_cast<LPCWSTR>(p.ItemGetText(i)));
    return out;
  };
  {
    CSolPopupMenuWnd popup;
    ASSERT_TRUE(popup.CreatePopupMenu(pFrame->m_hWnd));
    popup.ItemInsertCommand(500, -1, L"&Cascade");
    ASSERT_TRUE(popup.UpdateMdiWindowsMenu(pFrame));
    // The menu already has an item, so a separator comes before the list. Alpha.pdf is therefore
    // item 2 with id 0xFF00, and Beta.pdf is item 3 with id 0xFF01.
    EXPECT_EQ(texts(popup), (std::vector<std::wstring>{L"&Cascade", L"", L"&1 Alpha.pdf", L"&2 Beta.pdf"}));
    EXPECT_EQ(popup.ItemGetCmdID(2), 0xFF00u);
    // The active child (the last created) carries the radio mark.
    EXPECT_EQ(popup.GetItem(3).m_nStateB & 0x01, 0x01);
    EXPECT_EQ(popup.GetItem(2).m_nStateB & 0x01, 0);
    LPCWSTR profile = g_CmdManager->GetProfileNameForWindow(pFrame->m_hWnd);
    CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, 0xFF01);
    ASSERT_NE(pCmd, nullptr);
    // The status text holds the plain title, without the number and the ampersand of the caption.
    EXPECT_EQ(std::wstring(pCmd->m_strStatusText), L"Document \"Beta.pdf\"");
  }
  // Eight more children make ten in all with Alpha.pdf and Beta.pdf, one more than the list shows
  // by itself.
  for (int i = 3; i <= 10; ++i)
    ASSERT_NE(NewDocChild(pFrame, (L"Doc " + std::to_wstring(i)).c_str()), nullptr);
  PumpWindowItems();
  {
    CSolPopupMenuWnd popup;
    ASSERT_TRUE(popup.CreatePopupMenu(pFrame->m_hWnd));
    ASSERT_TRUE(popup.UpdateMdiWindowsMenu(pFrame));
    // No leading separator in an empty menu; nine windows and "More Windows".
    ASSERT_EQ(popup.GetItemCount(), 10);
    EXPECT_EQ(std::wstring(popup.ItemGetText(8)), L"&9 Doc 9");
    // The nine windows take 0xFF00 to 0xFF08, so "More Windows" gets the next id. Doc 10 has no
    // item of its own.
    EXPECT_EQ(popup.ItemGetCmdID(9), 0xFF09u);
    EXPECT_EQ(std::wstring(popup.ItemGetText(9)), L"More Windows");
  }
  // Without an MDI frame there is no list.
  Owner owner;
  CSolPopupMenuWnd plain;
  ASSERT_TRUE(plain.CreatePopupMenu(owner.hWnd));
  // Called without a frame for an ordinary owner, it answers FALSE and adds nothing to the menu.
  EXPECT_FALSE(plain.UpdateMdiWindowsMenu());
  EXPECT_EQ(plain.GetItemCount(), 0);
  pFrame->DestroyWindow();
}

// The window of the system's window-choosing dialog that the frame opens for "More Windows",
// answered from a timer that runs inside the dialog's own message loop.
struct MoreWindowsChooser {
  // Tick is a plain timer callback without a context argument, so its input and results are
  // static. A test sets s_choose and resets s_answered before it starts the timer.
  static inline std::wstring s_choose;
  static inline std::vector<std::wstring> s_listed;
  static inline bool s_answered = false;
  // Stores the first visible window of the system's dialog class through lParam. FALSE ends the
  // enumeration there; TRUE goes on to the next window.
  static BOOL CALLBACK FindDialog(HWND h, LPARAM lParam) {
    wchar_t cls[64] = {};
    ::GetClassNameW(h, cls, 64);
    if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(h)) {
      *reinterpret_cast<HWND*>(lParam) = h;
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND hDlg = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, LPARAM(&hDlg));
    HWND hList = hDlg ? ::FindWindowExW(hDlg, nullptr, L"ListBox", nullptr) : nullptr;
    // Until the dialog and its list exist, the timer stays alive and the next tick tries again.
    // Once they do, it is stopped before anything is sent, so that no second tick can answer too.
    if (!hList) return;
    ::KillTimer(nullptr, id);
    s_listed.clear();
    const int count = int(::SendMessageW(hList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = {};
      // The buffer holds 255 characters and the terminator. A longer title is recorded as an empty
      // string, so the count stays right.
      if (::SendMessageW(hList, LB_GETTEXTLEN, i, 0) < 256)
        ::SendMessageW(hList, LB_GETTEXT, i, LPARAM(text));
      s_listed.push_back(text);
    }
    // Compares whole strings, starting from the top. A prefix search for Doc 1 could stop at Doc
    // 10.
    const LRESULT at = ::SendMessageW(hList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(s_choose.c_str()));
    ::SendMessageW(hList, LB_SETCURSEL, WPARAM(at), 0);
    ::SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Set last, after the dialog has handled the OK, because the test stops waiting when it sees
    // this.
    s_answered = true;
  }
};

TEST(PopupMenuMdiList, ChoosingAWindowActivatesItAndMoreWindowsOffersEveryOne) {
  auto* pFrame = new CMDIFrameWnd;
  ASSERT_TRUE(
      pFrame->Create(nullptr, L"MDI choice", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
  ASSERT_TRUE(g_CmdManager->SetupProfile(L"popup-mdi-choice", pFrame->m_hWnd));
  std::vector<CMDIChildWnd*> children;
  // children[i - 1] is the window titled Doc i.
  for (int i = 1; i <= 11; ++i) {
    children.push_back(NewDocChild(pFrame, (L"Doc " + std::to_wstring(i)).c_str()));
    ASSERT_NE(children.back(), nullptr);
  }
  PumpWindowItems();
  // Builds and shows a new menu for each choice, since choosing an item ends the one before. It
  // uses EXPECT because ASSERT returns without a value, which a lambda that returns popup does not
  // allow.
  auto track = [&] {
    auto* popup = new CSolPopupMenuWnd;
    EXPECT_TRUE(popup->CreatePopupMenu(pFrame->m_hWnd));
    EXPECT_TRUE(popup->UpdateMdiWindowsMenu(pFrame));
    EXPECT_TRUE(popup->TrackPopupMenu(0x8000, 100, 100));
    EXPECT_TRUE(WaitShown());
    return popup;
  };
  BOOL pass = FALSE;
  // A listed window by its number.
  CSolPopupMenuWnd* popup = track();
  // The 2 is the mnemonic in the second window's caption, so children[1] must become active.
  popup->OnKeyDown('2', 1, 0, pass);
  PumpWindowItems();
  EXPECT_EQ(pFrame->MDIGetActive(), children[1]);
  // "More Windows", the last item: the dialog lists all eleven and activates the chosen one.
  MoreWindowsChooser::s_choose = L"Doc 11";
  MoreWindowsChooser::s_answered = false;
  popup = track();
  popup->OnKeyDown(VK_DOWN, 1, 0, pass);
  popup->OnKeyDown(VK_UP, 1, 0, pass);  // up on the first wraps to the last
  // Checked before Enter, because with another item selected no dialog would come and the wait
  // below would just run out.
  ASSERT_EQ(popup->ItemGetCmdID(popup->GetCurIndex()), 0xFF09u);
  // Started before Enter, since the dialog runs its own message loop and the test cannot act while
  // that loop runs. A timer without a window is dispatched by whichever loop the thread is in.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, MoreWindowsChooser::Tick);
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);
  for (int i = 0; i < 200 && !MoreWindowsChooser::s_answered; ++i) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpWindowItems();
  }
  ::KillTimer(nullptr, timer);
  PumpWindowItems();
  EXPECT_TRUE(MoreWindowsChooser::s_answered);
  EXPECT_EQ(MoreWindowsChooser::s_listed.size(), 11u);
  // Doc 2 was active after the first choice, so this shows a real change.
  EXPECT_EQ(pFrame->MDIGetActive(), children[10]);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  pFrame->DestroyWindow();
}

}  // namespace

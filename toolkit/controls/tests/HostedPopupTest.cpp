// Popups that host a control, tracked in process under Wine: the list-box popup's accept and
// cancel rules and its drag scrolling, a popup without a control, and the popup date picker's
// choices, size and wheel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/controls/hosted/CSolPopupDatePickerMenuWnd.h"
#include "toolkit/controls/hosted/CSolPopupListBoxMenuWnd.h"
#include "toolkit/controls/hosted/CSolPopupUndoRedoMenuWnd.h"

using namespace kv::controls;

namespace {

// Opens real popups over a receiver window and drives them by calling their key and wheel handlers
// or by sending mouse messages to the hosted control. ReceiverProc fills a list when asked to and
// stores what the popups report in g_heard, which the tests count and compare. A test makes its
// Receiver first, then a popup with new, sets the options and only then tracks it, since tracking
// creates the control. Tracking returns with the popup still open, and closing is completed by
// pumping messages. A tracked popup is not deleted by the test; the one that is only measured is.
struct Heard {
  UINT msg;
  LPARAM value;  // the selection, or the date record's flags
  OptDay begin;
};
std::vector<Heard> g_heard;

LRESULT CALLBACK ReceiverProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndOK ||
      msg == CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndCancel ||
      msg == CSolPopupInplaceListBox::g_nMsgPopupListBoxSelChange) {
    // The list value is taken out of the record at once. The day stays empty, as these messages
    // carry none.
    g_heard.push_back({msg, reinterpret_cast<CSolPopupInplaceListBox::NOTIFICATION*>(wParam)->lValue, {}});
    return 0;
  }
  if (msg == CSolPopupInplaceListBox::g_nMsgPopupListBoxInitContent) {
    auto* pList = reinterpret_cast<CSolPopupInplaceListBox*>(wParam);
    // Twenty items of 16 pixels make positions computable: row n starts at y = 16 * n, and a list
    // 128 pixels high shows eight rows and has to scroll for the rest.
    for (int i = 0; i < 20; ++i) pList->AddString(L"item");
    ::SendMessageW(pList->GetSafeHwnd(), LB_SETITEMHEIGHT, 0, 16);
    return 0;
  }
  if (msg == CSolDatePickerWnd::g_nMsgSelectionNotification) {
    const auto* rec = reinterpret_cast<const CSolDatePickerWnd::SelectionNotification*>(wParam);
    g_heard.push_back({msg, rec->nFlags, SolDayOf(rec->dtBegin)});
    return 0;
  }
  return ::DefWindowProcW(h, msg, wParam, lParam);
}

struct Receiver {
  Receiver() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ReceiverProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KaviroHostedPopupReceiver";
    ::RegisterClassW(&wc);
    hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"receiver", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                             200, nullptr, nullptr, wc.hInstance, nullptr);
    // Cleared last, so a test starts with nothing left over from the one before.
    g_heard.clear();
  }
  ~Receiver() {
    // A failed assertion can leave a popup open. Tracking is ended and its messages are handled
    // while the owner window still exists, so nothing reaches the next test.
    CSolPopupMenuWnd::CancelMenuTracking();
    Pump();
    ::DestroyWindow(hWnd);
  }
  static void Pump() {
    MSG msg;
    // The limit of 200 messages keeps a window that never stops asking for work, such as one whose
    // paint is never validated, from hanging the test.
    for (int i = 0; i < 200 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) ::DispatchMessageW(&msg);
  }
  static bool Tracking() { return CSolPopupMenuWnd::IsMenuTracking() != FALSE; }
  int Count(UINT msg) const {
    int n = 0;
    for (const Heard& h : g_heard) n += h.msg == msg;
    return n;
  }
  HWND hWnd;
};

bool Track(CSolPopupMenuWnd* popup, HWND owner) {
  // Stops at the first failure, so a popup that was not created is never tracked.
  if (!popup->CreatePopupMenu(owner) || !popup->TrackPopupMenu(0x8000, 200, 200)) return false;
  // Waits until the opening animation is over, for at most 400 rounds of 10 ms, about four
  // seconds; input ends a round early. Running out of time is not a failure by itself: the result
  // depends on the window being alive.
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Receiver::Pump();
  }
  return popup->IsWindowAlive();
}

// LBS_NOINTEGRALHEIGHT keeps the list at the exact height asked for instead of trimming it to
// whole rows.
constexpr DWORD kPlainList = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;

CSolPopupListBoxMenuWnd* TrackList(Receiver& r) {
  auto* popup = new CSolPopupListBoxMenuWnd(5, kPlainList);
  popup->m_nControlWidth = 120;
  popup->m_nControlHeight = 8 * 16;
  // ASSERT_TRUE cannot be used in a function that returns a value, so the pointer is returned even
  // after a failure and callers check the list's handle before using it.
  EXPECT_TRUE(Track(popup, r.hWnd));
  return popup;
}

HWND ListOf(CSolPopupControlMenuWnd* popup) { return popup->GetControlHwnd(); }

TEST(HostedPopup, EnterAcceptsOnceAndCloses) {
  Receiver r;
  CSolPopupListBoxMenuWnd* popup = TrackList(r);
  ASSERT_NE(ListOf(popup), nullptr);
  EXPECT_EQ(::SendMessageW(ListOf(popup), LB_GETCOUNT, 0, 0), 20);  // filled by the receiver
  BOOL pass = FALSE;
  popup->OnKeyDown(VK_DOWN, 1, 0, pass);
  EXPECT_EQ(r.Count(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelChange), 1);
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);  // accepts and closes the popup
  // Lets the popup finish closing before the counts are read, so a cancel sent during destruction
  // would be seen. The popup pointer is not used after this.
  Receiver::Pump();
  EXPECT_EQ(r.Count(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndOK), 1);
  EXPECT_EQ(r.Count(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndCancel), 0);  // not on destruction
  EXPECT_FALSE(Receiver::Tracking());
}

// A selection callback that handles the accept keeps the popup open: a second Enter or an
// Escape then reaches a list box that has already closed its choice.
std::vector<int> g_codes;
// The true result means handled: the receiver gets no message and the popup stays open.
bool Handles(CSolPopupInplaceListBox*, LPVOID, int code) {
  g_codes.push_back(code);
  return true;
}

TEST(HostedPopup, TheFirstAcceptOrCancelWins) {
  Receiver r;
  g_codes.clear();
  auto* popup = new CSolPopupListBoxMenuWnd(0, kPlainList);
  popup->m_pfnSelection = &Handles;
  popup->m_nOptions = 0;  // Escape goes to the list box
  ASSERT_TRUE(Track(popup, r.hWnd));
  BOOL pass = FALSE;
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);
  popup->OnKeyDown(VK_ESCAPE, 1, 0, pass);
  // Three keys leave one code: the first Enter settles the choice, and the second Enter and the
  // Escape add nothing.
  EXPECT_EQ(g_codes, (std::vector<int>{SolPopupListBoxCallbacks::kSelEndOK}));
  EXPECT_TRUE(g_heard.empty());
}

TEST(HostedPopup, EscapeReachesTheListWhenTheOptionIsCleared) {
  Receiver r;
  auto* popup = new CSolPopupListBoxMenuWnd(0, kPlainList);
  popup->m_nOptions = 0;
  ASSERT_TRUE(Track(popup, r.hWnd));
  BOOL pass = FALSE;
  popup->OnKeyDown(VK_ESCAPE, 1, 0, pass);
  Receiver::Pump();
  // With no callback set, the cancel goes to the receiver as a message, once, and tracking ends.
  EXPECT_EQ(r.Count(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndCancel), 1);
  EXPECT_FALSE(Receiver::Tracking());
}

TEST(HostedPopup, DragBelowTheListKeepsTheLastItem) {
  Receiver r;
  CSolPopupListBoxMenuWnd* popup = TrackList(r);
  const HWND list = ListOf(popup);
  ASSERT_NE(list, nullptr);
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  // The point lies 20 pixels below the 128-pixel list. Thirty moves are more than the twenty
  // items, so even one item per move reaches the end, and the remaining moves check that the
  // selection stays at index 19.
  for (int i = 0; i < 30; ++i) ::SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 8 * 16 + 20));
  EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 19);
  // Released outside after pressing inside: nothing accepted, the popup stays.
  ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(10, 8 * 16 + 20));
  EXPECT_EQ(r.Count(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndOK), 0);
  EXPECT_TRUE(popup->IsWindowAlive());
}

// A list below an in-place edit item previews its selected string in the item; a list
// without strings clears the preview on every selection change.
TEST(HostedPopup, ListSelectionShowsInTheParentInplaceEditItem) {
  for (const bool hasStrings : {true, false}) {
    Receiver r;
    CString font = L"Arial";
    auto* root = new CSolPopupMenuWnd;
    ASSERT_TRUE(root->CreatePopupMenu(r.hWnd));
    // The second round uses an owner-drawn list without LBS_HASSTRINGS, which has no text to
    // preview.
    auto* list = new CSolPopupListBoxMenuWnd(
        0, hasStrings ? kPlainList
                      : (WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED));
    list->m_nControlWidth = 120;
    list->m_nControlHeight = 8 * 16;
    ASSERT_TRUE(root->ItemInsertSpecPopup(list, -1, L"&Font"));
    ASSERT_TRUE(root->ItemSetInplaceEdit(0, &font, 80));
    ASSERT_TRUE(root->TrackPopupMenu(0x8000, 200, 200));
    // Set before the list opens, so that a cleared preview can be told from one that was never
    // there.
    root->GetItem(0).SetDisplayText(L"stale");
    // Selecting the item opens the list below it; its animation needs a wait of its own, as Track
    // handles the root popup alone.
    ASSERT_TRUE(root->SelectItem(0, TRUE, TRUE, FALSE));
    for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Receiver::Pump();
    }
    ASSERT_TRUE(list->IsWindowAlive());
    ASSERT_NE(ListOf(list), nullptr);
    BOOL pass = FALSE;
    list->OnKeyDown(VK_DOWN, 1, 0, pass);
    EXPECT_EQ(r.Count(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelChange), 1);
    const CSolPopupMenuWnd::MENUITEMDATA& item = root->GetItem(0);
    if (hasStrings) {
      // Bit 0x02 tells whether the preview text is in force. When it is clear, GetInplaceEditText
      // gives the edited string, here Arial, and not the stale text.
      EXPECT_EQ(item.m_nInplaceEditState & 0x02, 0x02);
      EXPECT_EQ(std::wstring(item.GetInplaceEditText()), L"item");
    } else {
      EXPECT_EQ(item.m_nInplaceEditState & 0x02, 0);
      EXPECT_EQ(std::wstring(item.GetInplaceEditText()), L"Arial");
    }
    EXPECT_EQ(font, CString(L"Arial"));  // a preview, not a commit
  }
}

// Without a control the popup still shows, consumes the wheel and lets keys pass.
TEST(HostedPopup, PopupWithoutControl) {
  Receiver r;
  auto* popup = new CSolPopupControlMenuWnd;
  ASSERT_TRUE(Track(popup, r.hWnd));
  EXPECT_EQ(popup->GetControlHwnd(), nullptr);
  // The high word of wParam holds the wheel movement; 120 is one notch.
  EXPECT_TRUE(popup->OnMouseWheel(WPARAM(120 << 16), 0));
  BOOL pass = FALSE;
  EXPECT_FALSE(popup->OnKeyDown(VK_DOWN, 1, 0, pass));
}

TEST(HostedPopup, DatePickerPopupSize) {
  auto* popup = new CSolPopupDatePickerMenuWnd(0, 2, 1);
  CSolDatePickerWnd measure;
  measure.SetDimension(2, 1, 2, 1, FALSE);
  const CSize need = measure.CalcSizeForDimension(CSize(2, 1));
  const DatePickerMetrics& m = measure.GetMetrics();
  // Two months side by side add their widths to a fixed 8 pixels; the height is one month, the
  // same 8 pixels and the button band.
  EXPECT_EQ(need.cx, 2 * m.monthWidth + 8);
  EXPECT_EQ(need.cy, m.monthHeight + 8 + m.bandHeight);
  const CSize size = popup->MeasureMenu();
  // The popup adds its shadow once to the width and once to the height of what the picker needs.
  EXPECT_EQ(size.cx, need.cx + popup->GetShadowSize());
  EXPECT_EQ(size.cy, need.cy + popup->GetShadowSize());
  // This popup was never created or tracked, so the test still owns it.
  delete popup;
}

// Gets from the popup's control handle to the C++ object attached to it. The cast gives null when
// that object is not a date picker, which the callers assert against.
CSolDatePickerWnd* PickerOf(CSolPopupControlMenuWnd* popup) {
  return dynamic_cast<CSolDatePickerWnd*>(CWnd::FromHandlePermanent(popup->GetControlHwnd()));
}

TEST(HostedPopup, ClickingADayClosesWithTheDayInThePair) {
  Receiver r;
  COleDateTime pair[2] = {SolNullDate(), SolNullDate()};
  auto* popup = new CSolPopupDatePickerMenuWnd(0, 1, 1);
  popup->m_pExternalSelection = pair;
  ASSERT_TRUE(Track(popup, r.hWnd));
  CSolDatePickerWnd* picker = PickerOf(popup);
  ASSERT_NE(picker, nullptr);
  picker->SetCurrentDate(2026, 3, 1, FALSE);
  g_heard.clear();
  const auto& month = *picker->GetMonths().front();
  CPoint cell;
  // A full date occurs once in a month's grid, and 12 March lies far from both ends, so the cell's
  // month need not be checked.
  for (int k = 0; k < 42; ++k)
    if (month.m_grid.dayAt(k) == OptDay(dayNumberOf(2026, 3, 12)))
      cell = month.m_cells[k].rcCell.CenterPoint();
  ::SendMessageW(picker->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.x, cell.y));
  ::SendMessageW(picker->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(cell.x, cell.y));
  Receiver::Pump();
  // One click makes two notices: the press reports the new day without the final flag, and the
  // release repeats it as final.
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].value, CSolDatePickerWnd::SNF_CLOSE);  // the press changed the selection
  EXPECT_EQ(g_heard[1].value, CSolDatePickerWnd::SNF_FINAL | CSolDatePickerWnd::SNF_CLOSE);
  EXPECT_EQ(SolDayOf(pair[0]), OptDay(dayNumberOf(2026, 3, 12)));
  EXPECT_EQ(SolDayOf(pair[1]), OptDay(dayNumberOf(2026, 3, 12)));
  EXPECT_FALSE(Receiver::Tracking());
}

TEST(HostedPopup, EnterWithAPairIsNotFinalAndWheelChangesNothing) {
  Receiver r;
  COleDateTime pair[2] = {SolNullDate(), SolNullDate()};
  auto* popup = new CSolPopupDatePickerMenuWnd(0, 1, 1);
  popup->m_pExternalSelection = pair;
  ASSERT_TRUE(Track(popup, r.hWnd));
  CSolDatePickerWnd* picker = PickerOf(popup);
  ASSERT_NE(picker, nullptr);
  const COleDateTime d = SolDateOf(dayNumberOf(2026, 3, 20));
  picker->SetCurrentDate(d, FALSE);
  picker->SetSelection(d, d, FALSE, FALSE);
  const COleDateTime shownBefore = picker->GetCurrentDate();
  // The popup reports the wheel as handled although the shown month must not move.
  EXPECT_TRUE(popup->OnMouseWheel(WPARAM(120 << 16), 0));
  EXPECT_EQ(SolDayOf(picker->GetCurrentDate()), SolDayOf(shownBefore));
  g_heard.clear();
  BOOL pass = FALSE;
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);
  Receiver::Pump();
  EXPECT_EQ(SolDayOf(pair[0]), SolDayOf(d));
  EXPECT_EQ(SolDayOf(pair[1]), SolDayOf(d));
  ASSERT_FALSE(g_heard.empty());
  // The same key on a picker outside a popup sets the final flag; here the caller finds the day in
  // its pair.
  EXPECT_EQ(g_heard.back().value, CSolDatePickerWnd::SNF_CLOSE);  // not final
  EXPECT_FALSE(Receiver::Tracking());
}

// ---- the undo list ----

constexpr DWORD kPlainUndoList =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | LBS_MULTIPLESEL;

CSolPopupUndoRedoMenuWnd* TrackUndo(Receiver& r) {
  auto* popup = new CSolPopupUndoRedoMenuWnd(0, kPlainUndoList);
  popup->m_nControlWidth = 140;
  popup->m_nControlHeight = 8 * 16;  // eight rows of 16 pixels
  EXPECT_TRUE(Track(popup, r.hWnd));
  return popup;
}

// LB_GETSELCOUNT is valid for multiple-selection lists only; on a plain list it returns LB_ERR, so
// this needs LBS_MULTIPLESEL.
int Selected(HWND list) { return int(::SendMessageW(list, LB_GETSELCOUNT, 0, 0)); }

TEST(HostedPopup, UndoListSelectsTheFirstItemsAndCountsThem) {
  Receiver r;
  CSolPopupUndoRedoMenuWnd* popup = TrackUndo(r);
  const HWND list = ListOf(popup);
  ASSERT_NE(list, nullptr);
  ::SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(20, 3 * 16 + 5));  // onto the fourth item
  // y = 3 * 16 + 5 = 53 falls in row 3, and rows 0 to 3 are selected together: an entry can only
  // be undone along with those above it.
  EXPECT_EQ(Selected(list), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(::SendMessageW(list, LB_GETSEL, i, 0) > 0) << i;
  EXPECT_EQ(std::wstring(popup->GetCaptionText().GetString()), L"Undo 4 Actions");
  ::SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
  EXPECT_EQ(std::wstring(popup->GetCaptionText().GetString()), L"Undo 1 Actions");
  BOOL pass = FALSE;
  popup->OnKeyDown(VK_UP, 1, 0, pass);  // one item stays selected
  EXPECT_EQ(Selected(list), 1);
  // Page down from three selected of twenty, eight visible: items 1 to 10, the tenth last.
  ::SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(20, 2 * 16 + 5));
  ASSERT_EQ(Selected(list), 3);
  popup->OnKeyDown(VK_NEXT, 1, 0, pass);
  // A page is the eight visible rows less one: 3 + 7 = 10.
  EXPECT_EQ(Selected(list), 10);
  // The list scrolls just far enough to show the tenth item: with eight rows visible, index 2 on
  // top puts index 9 last.
  EXPECT_EQ(::SendMessageW(list, LB_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(static_cast<CSolPopupUndoRedoListBox*>(CWnd::FromHandlePermanent(list))->GetLastVisibleItem(), 9);
}

TEST(HostedPopup, UndoListReleaseBelowAcceptsTheSelection) {
  Receiver r;
  CSolPopupUndoRedoMenuWnd* popup = TrackUndo(r);
  const HWND list = ListOf(popup);
  ASSERT_NE(list, nullptr);
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  ::SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 5 * 16 + 5));
  ::SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 8 * 16 + 30));  // below: scrolling starts
  ::SendMessageW(list, WM_TIMER, CSolPopupUndoRedoListBox::kScrollDownTimer, 0);
  const int selected = Selected(list);
  // Rows 0 to 7 are visible and selected, and row 8 is added by the tick, which makes nine.
  EXPECT_EQ(selected, 9);  // the row after the last visible one joins
  ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(20, 8 * 16 + 30));
  Receiver::Pump();
  // Unlike the plain list, where a release below accepts nothing, the undo list takes it as the
  // choice and closes.
  EXPECT_EQ(r.Count(CSolPopupInplaceListBox::g_nMsgPopupListBoxSelEndOK), 1);
  EXPECT_FALSE(Receiver::Tracking());
}

}  // namespace

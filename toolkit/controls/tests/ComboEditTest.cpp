// The toolkit combo box and edits in process: type-ahead completion as keys arrive, no
// completion after Backspace or a paste, the disabled combo's readable edit part, the edit
// commands' states and the combo's hover repaints.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mfc/window/CCmdUI.h"
#include "toolkit/controls/edit/CSolComboBox.h"
#include "toolkit/controls/edit/CSolEdit.h"
#include "toolkit/controls/rules/EditRules.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

using namespace kv::toolkit;

namespace {

using Host = TestHost;

bool MakeCombo(CSolComboBox& combo, Host& host, DWORD type) {
  HWND h = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | type, 10, 10, 200, 200,
                             host.m_hWnd, HMENU(INT_PTR(7)), nullptr, nullptr);
  if (!h || !combo.SubclassWindow(h)) return false;
  combo.AddString(L"Apple");
  combo.AddString(L"Abacus");
  return true;
}

// A key as the message loop delivers it: the combo's PreTranslateMessage sees the key-down,
// then the edit part gets the character.
void TypeKey(CSolComboBox& combo, WPARAM vk, wchar_t ch) {
  HWND hEdit = combo.GetEditHook().m_hWnd;
  MSG down = {hEdit, WM_KEYDOWN, vk, 0};
  combo.PreTranslateMessage(&down);
  if (ch)
    ::SendMessageW(hEdit, WM_CHAR, ch, 0);
  else
    ::SendMessageW(hEdit, WM_KEYDOWN, vk, 0);
}

std::pair<int, int> EditSel(CSolComboBox& combo) {
  const DWORD sel = DWORD(combo.SendMessage(CB_GETEDITSEL));
  return {LOWORD(sel), HIWORD(sel)};
}

CString Text(CWnd& wnd) {
  CString s;
  wnd.GetWindowText(s);
  return s;
}

TEST(ComboBox, TypingAbCompletesAbacusAndBackspaceTakesTheCompletionAway) {
  Host host;
  CSolComboBox combo;
  ASSERT_TRUE(MakeCombo(combo, host, CBS_DROPDOWN));
  ASSERT_TRUE(combo.GetEditHook().GetSafeHwnd());
  TypeKey(combo, 'A', L'a');
  EXPECT_EQ(std::wstring(Text(combo)), L"Apple");
  TypeKey(combo, 'B', L'b');
  EXPECT_EQ(std::wstring(Text(combo)), L"Abacus");
  EXPECT_EQ(EditSel(combo), (std::pair<int, int>{2, 6}));
  TypeKey(combo, VK_BACK, L'\b');
  EXPECT_EQ(std::wstring(Text(combo)), L"Ab");
  EXPECT_EQ(EditSel(combo), (std::pair<int, int>{2, 2}));
  // No match: the typed text stays.
  TypeKey(combo, 'X', L'x');
  EXPECT_EQ(std::wstring(Text(combo)), L"Abx");
}

TEST(ComboBox, APasteIntoTheEditPartDoesNotComplete) {
  Host host;
  CSolComboBox combo;
  ASSERT_TRUE(MakeCombo(combo, host, CBS_DROPDOWN));
  ASSERT_TRUE(::OpenClipboard(host.m_hWnd));
  ::EmptyClipboard();
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, 3 * sizeof(wchar_t));
  wcscpy(static_cast<wchar_t*>(::GlobalLock(mem)), L"Ab");
  ::GlobalUnlock(mem);
  ::SetClipboardData(CF_UNICODETEXT, mem);
  ::CloseClipboard();
  MSG key = {combo.GetEditHook().m_hWnd, WM_KEYDOWN, 'V', 0};
  combo.PreTranslateMessage(&key);  // Ctrl+V's key-down arms; the paste itself disarms
  ::SendMessageW(combo.GetEditHook().m_hWnd, WM_PASTE, 0, 0);
  EXPECT_EQ(std::wstring(Text(combo)), L"Ab");
}

TEST(ComboBox, ADisabledDropDownKeepsItsEditEnabledAndReadOnly) {
  Host host;
  CSolComboBox combo;
  ASSERT_TRUE(MakeCombo(combo, host, CBS_DROPDOWN));
  combo.EnableWindow(FALSE);
  HWND hEdit = combo.GetEditHook().m_hWnd;
  EXPECT_TRUE(::IsWindowEnabled(hEdit));
  EXPECT_TRUE(::GetWindowLongW(hEdit, GWL_STYLE) & ES_READONLY);
  combo.EnableWindow(TRUE);
  EXPECT_FALSE(::GetWindowLongW(hEdit, GWL_STYLE) & ES_READONLY);
}

void PutTextOnClipboard(HWND hOwner, const wchar_t* text) {
  ASSERT_TRUE(::OpenClipboard(hOwner));
  ::EmptyClipboard();
  const size_t n = wcslen(text) + 1;
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, n * sizeof(wchar_t));
  wcscpy(static_cast<wchar_t*>(::GlobalLock(mem)), text);
  ::GlobalUnlock(mem);
  ::SetClipboardData(CF_UNICODETEXT, mem);
  ::CloseClipboard();
}

// The host's windows take their commands from a profile of their own.
struct EditProfile {
  explicit EditProfile(HWND hWnd) { g_CmdManager->SetupProfile(L"EditMenuTest", hWnd); }
  ~EditProfile() { g_CmdManager->RemoveProfile(L"EditMenuTest", TRUE); }
};

TEST(EditMenu, ShiftF10OpensTheToolkitMenuAtTheCentreWithTheEditsStates) {
  Host host;
  ::SetForegroundWindow(host.m_hWnd);
  PutTextOnClipboard(host.m_hWnd, L"pasted");
  struct Case {
    DWORD style;
    const char* enabled;  // Undo, Cut, Copy, Paste, Erase, Select All: 1 enabled
  } cases[] = {{0, "011111"}, {ES_READONLY, "001001"}};
  for (const Case& c : cases) {
    CSolEdit edit;
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"hello world", WS_CHILD | WS_VISIBLE | c.style,
                              CRect(10, 10, 210, 34), &host, 3));
    edit.SetSel(0, 5);
    // Without a profile of commands the system's own menu is left to show.
    EXPECT_FALSE(edit.TrackToolkitContextMenu(CPoint(-1, -1)));
    EditProfile profile(host.m_hWnd);
    std::string shape, states;
    std::vector<std::wstring> texts;
    CRect rcMenu;
    TrackedMenuStep step([&](CSolPopupMenuWnd& menu) {
      for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (menu.ItemGetCmdID(i) == 0) {
          shape += '-';
          continue;
        }
        shape += 'C';
        texts.push_back(static_cast<LPCWSTR>(menu.ItemGetText(i)));
        states += menu.GetItem(i).IsEnabled() ? '1' : '0';
      }
      menu.GetWindowRect(&rcMenu);
      menu.SelectItem(menu.ItemFindByCmdID(kEditSelectAll), FALSE, TRUE, FALSE);
      MenuKey(VK_RETURN);
    });
    // Shift+F10 and the context-menu key come without a point.
    edit.SendMessage(WM_CONTEXTMENU, WPARAM(edit.m_hWnd), LPARAM(-1));
    EXPECT_TRUE(step.Ran());
    EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
    EXPECT_EQ(shape, "C-CCCC-C");
    EXPECT_EQ(texts,
              (std::vector<std::wstring>{L"&Undo", L"Cu&t", L"&Copy", L"&Paste", L"Cl&ear", L"Select &All"}));
    EXPECT_EQ(states, c.enabled);
    CRect rcEdit;
    edit.GetWindowRect(&rcEdit);
    EXPECT_LE(std::abs(rcMenu.left - rcEdit.CenterPoint().x), 4) << rcMenu.left;
    EXPECT_LE(std::abs(rcMenu.top - rcEdit.CenterPoint().y), 4) << rcMenu.top;
    PumpFor(30);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 11);
    edit.DestroyWindow();
  }
}

TEST(EditMenu, PasteFromTheComboEditPartsMenuDoesNotComplete) {
  Host host;
  ::SetForegroundWindow(host.m_hWnd);
  CSolComboBox combo;
  ASSERT_TRUE(MakeCombo(combo, host, CBS_DROPDOWN));
  EditProfile profile(host.m_hWnd);
  PutTextOnClipboard(host.m_hWnd, L"Ab");
  // A key typed before arms completion; the menu's Paste must not complete all the same.
  MSG key = {combo.GetEditHook().m_hWnd, WM_KEYDOWN, 'V', 0};
  combo.PreTranslateMessage(&key);
  TrackedMenuStep step([](CSolPopupMenuWnd& menu) {
    const int paste = menu.ItemFindByCmdID(kEditPaste);
    menu.SelectItem(paste, FALSE, TRUE, FALSE);
    MenuKey(VK_RETURN);
  });
  CRect rc;
  combo.GetEditHook().GetWindowRect(&rc);
  combo.GetEditHook().SendMessage(WM_CONTEXTMENU, WPARAM(combo.GetEditHook().m_hWnd),
                                  MAKELPARAM(rc.left + 5, rc.top + 5));
  EXPECT_TRUE(step.Ran());
  PumpFor(30);
  EXPECT_EQ(std::wstring(Text(combo)), L"Ab");
}

struct RecordingCmdUI : CCmdUI {
  void Enable(BOOL bOn) override { enabled = bOn; }
  BOOL enabled = -1;
};

TEST(Edit, CommandsFollowTheEditsState) {
  Host host;
  CSolEdit edit;
  ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"hello", WS_CHILD | WS_VISIBLE | ES_READONLY,
                            CRect(10, 10, 200, 34), &host, 3));
  auto state = [&](UINT id) {
    RecordingCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(edit.OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    return ui.enabled;
  };
  edit.SetSel(0, 2);
  EXPECT_FALSE(state(kEditCut));
  EXPECT_TRUE(state(kEditCopy));
  EXPECT_FALSE(state(kEditPaste));
  EXPECT_FALSE(state(kEditClear));
  EXPECT_FALSE(state(kEditUndo));
  EXPECT_TRUE(state(kEditSelectAll));
  EXPECT_TRUE(edit.OnCmdMsg(kEditSelectAll, int(CN_COMMAND), nullptr, nullptr));
  int start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  EXPECT_FALSE(state(kEditSelectAll));  // already all
  edit.SetTooltipText(L"two\rlines");
  EXPECT_EQ(edit.GetToolTip().SendMessage(TTM_GETMAXTIPWIDTH), 250);
  edit.SetTooltipText(L"one line");
  EXPECT_EQ(edit.GetToolTip().SendMessage(TTM_GETMAXTIPWIDTH), 200);
}

// Moves a burst at a time at the combo with the pointer held at a point, pumping its messages,
// until its hover timer has ticked `wantTicks` times (or two seconds have passed). The repaints
// are counted apart for the moves and for each tick, so that the bound holds whatever the load:
// a slow machine has fewer ticks, never more repaints per tick.
struct HoverCount {
  int moves = 0, ticks = 0, repaints = 0, repaintsOnMoves = 0, mostInOneTick = 0;
};

HoverCount DriveHover(CSolComboBox& combo, POINT cursor, int wantTicks) {
  HoverCount c;
  const int first = combo.GetHoverRepaints();
  const auto start = std::chrono::steady_clock::now();
  while (c.ticks < wantTicks && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
    ::SetCursorPos(cursor.x, cursor.y);
    for (int i = 0; i < 4; ++i, ++c.moves) {
      const int before = combo.GetHoverRepaints();
      combo.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20 + c.moves % 3, 8));
      c.repaintsOnMoves += combo.GetHoverRepaints() - before;
    }
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      const bool tick = msg.hwnd == combo.m_hWnd && msg.message == WM_TIMER && msg.wParam == 10;
      const int before = combo.GetHoverRepaints();
      ::DispatchMessageW(&msg);
      if (!tick) continue;
      ++c.ticks;
      c.mostInOneTick = std::max(c.mostInOneTick, combo.GetHoverRepaints() - before);
    }
    ::Sleep(5);
  }
  c.repaints = combo.GetHoverRepaints() - first;
  return c;
}

// The pointer resting over the combo, and beside it while moves still arrive for the combo (moves
// queued before the pointer left, or the edit part's relayed ones): either way a stream of moves
// costs at most the first move's repaint and one per tick.
TEST(ComboBoxPointer, HoverRepaintsAtMostOncePerTick) {
  struct Case {
    const char* name;
    int dx, dy;  // pointer from the combo's top-left corner, in pixels
  };
  POINT was;
  ::GetCursorPos(&was);  // put back for the cases that follow
  for (const Case& k : {Case{"over", 20, 8}, Case{"beside", 260, 8}}) {
    SCOPED_TRACE(k.name);
    Host host;
    CSolComboBox combo;
    ASSERT_TRUE(MakeCombo(combo, host, CBS_DROPDOWNLIST));
    ::SetActiveWindow(host.m_hWnd);
    CRect rc;
    combo.GetWindowRect(&rc);
    const POINT cursor = {rc.left + k.dx, rc.top + k.dy};
    const HoverCount c = DriveHover(combo, cursor, 4);
    std::printf("%s: %d moves, %d ticks, %d hover repaints (%d on moves)\n", k.name, c.moves, c.ticks,
                c.repaints, c.repaintsOnMoves);
    EXPECT_LE(c.repaintsOnMoves, 1);
    EXPECT_GE(c.ticks, 3);
    EXPECT_GT(c.moves, 2 * c.ticks);
    EXPECT_LE(c.mostInOneTick, 1);
    EXPECT_LE(c.repaints, c.ticks + 1);
    EXPECT_GE(c.repaints, 2);  // the hot look does follow the pointer
  }
  ::SetCursorPos(was.x, was.y);
}

}  // namespace

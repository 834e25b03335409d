// In-place editing driven as a person would: the editor opens over the cell, Enter stores
// after the cell accepts the text, Escape restores, arrows move editing to a neighbour only
// where they should, Tab leaves for the next control, and every way an edit ends completes the
// cell exactly once. The editing loop is modal: each test queues its steps on a thread timer
// that the loop keeps running.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>

#include "GuiHarness.h"
#include "toolkit/grid/CSolGridInplaceEdit.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/rules/GridBaseRules.h"
#include "toolkit/grid/tests/GridTestSupport.h"

namespace grid_editing_test {

namespace rules = kv::toolkit;

// Opens in-place editors on grid cells and checks the stored text, the selection, the edited cell
// and how often an edit was completed and saved. BeginEditAt and the double click return only when
// editing has ended, so a test first hands its steps to Script, then opens the editor, and asserts
// on the results afterwards. NextStep runs one step per timer tick from inside that loop. EditGrid
// counts the completions before passing them to the base class. g_watched must point to the grid
// under test, because NextStep uses it to cancel an editor that is still open when the steps run
// out.
class EditGrid : public CSolGridWnd {
public:
  int completions = 0;
  int saved = 0;
  void OnInplaceEditComplete(CSolGridCell* pCell, HWND hWndEditor, const GridHitTestRecord& rec,
                             LPCWSTR lpszText, BOOL bSaved) override {
    ++completions;
    saved += bSaved ? 1 : 0;
    CSolGridWnd::OnInplaceEditComplete(pCell, hWndEditor, rec, lpszText, bSaved);
  }
};

// A text cell whose verify hook refuses any text holding "bad" while it is typed or pasted.
class PickyCell : public CSolGridCellString {
  DECLARE_DYNCREATE(PickyCell)
public:
  // The default argument lets this serve as the default constructor that IMPLEMENT_DYNCREATE needs
  // to create the cell by its run-time class.
  explicit PickyCell(CSolGridDataProvider* pProvider = nullptr) : CSolGridCellString(pProvider) {}
  BOOL OnEditorVerifyText(HWND hWndEditor, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                          LPCWSTR lpszTextInitial, LPCWSTR lpszTextPrevious, CString& strTextNew,
                          BOOL bEnd) override {
    // Find gives the index of the first match, so >= 0 also catches "bad" at the very start. The
    // search is case-sensitive, and bEnd plays no part in it, so the text is refused at the end of
    // an edit too.
    if (strTextNew.Find(L"bad") >= 0) return FALSE;
    return CSolGridCellString::OnEditorVerifyText(hWndEditor, wndGrid, htInfo, lpszTextInitial,
                                                  lpszTextPrevious, strTextNew, bEnd);
  }
};
IMPLEMENT_DYNCREATE(PickyCell, CSolGridCellString)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(PickyCell)

EditGrid* g_watched = nullptr;

// The steps a test runs inside the modal loop, one per timer tick.
std::deque<std::function<void()>> g_steps;

VOID CALLBACK NextStep(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_steps.empty()) {
    // An editor left open after the script is cancelled, so that no test waits for ever.
    const HWND editor = g_watched && ::IsWindow(g_watched->m_hWnd) ? g_watched->GetEditorWindow() : nullptr;
    // Cancelling ends the edit but leaves the timer running for this tick; a later tick that finds
    // neither steps nor an editor kills it.
    if (editor && ::IsWindow(editor))
      ::SendMessageW(editor, WM_CANCELMODE, 0, 0);
    else
      ::KillTimer(nullptr, id);
    return;
  }
  // Taken off the queue before it runs, because a step can end the edit or destroy the grid, and
  // messages handled meanwhile may lead back here.
  auto step = std::move(g_steps.front());
  g_steps.pop_front();
  step();
}

// Replaces whatever is left in the queue and must be called before the edit is opened. The steps
// capture a test's locals by reference, which holds because the loop runs inside that test. A
// timer from an earlier script may still tick; both then take from the same queue, and the order
// of the steps is kept.
void Script(std::initializer_list<std::function<void()>> steps) {
  g_steps.assign(steps.begin(), steps.end());
  ::SetTimer(nullptr, 0, 40, NextStep);
}

// Changes the calling thread's key table, which GetKeyState reads; the high bit 0x80 means down.
// The table is read first so that other keys keep their state, and Alt is always set to up. The
// change lasts until the next call, so a test has to put the keys back.
void SetKeys(bool ctrl, bool shift) {
  BYTE state[256];
  ::GetKeyboardState(state);
  state[VK_CONTROL] = ctrl ? 0x80 : 0;
  state[VK_SHIFT] = shift ? 0x80 : 0;
  state[VK_MENU] = 0;
  ::SetKeyboardState(state);
}

struct EditFixture : ::testing::Test {
  TestFrame frame{CRect(40, 40, 600, 400)};
  EditGrid grid;
  void SetUp() override {
    ASSERT_TRUE(grid.Create(&frame.wnd, CRect(0, 0, 520, 320), 7, rules::kGridSelectCells,
                            WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
    ASSERT_TRUE(grid.InsertColumns(0, 3, FALSE));
    ASSERT_TRUE(grid.InsertRows(0, 4, FALSE));
    grid.SetTopOuterRowCount(1, FALSE);
    grid.SetDefaultColumnExtent(120, FALSE);
    // Only double clicks and Return start editing here, so that a press never opens a loop.
    grid.ModifyGridStyle(0, CSolGridWnd::kEditOnClick, FALSE);
    // Set before any script can run, as NextStep finds the open editor through this pointer.
    g_watched = &grid;
    for (int c = 0; c < 3; ++c) {
      CSolGridCell* header = grid.GetCell(c, 0, RUNTIME_CLASS(CSolGridCellHeader), TRUE);
      header->SetText(L"head", 0);
      header->SetExtent(120, 0);
      for (int r = 0; r < 4; ++r) {
        CString text;
        // Gives each cell its own four-character text, such as "c1r2". The selection checks depend
        // on that length: 0 to 4 is the whole text, and 4 is its end.
        text.Format(L"c%dr%d", c, r);
        grid.GetCellAt(c, r, 0, 0, RUNTIME_CLASS(CSolGridCellString), TRUE)->SetText(text, 0);
      }
    }
    grid.UpdateScrollBars();
    grid.UpdateWindow();
    PumpMessages();
  }
  // The key table, the queue and the pointer outlive the fixture. Keys left down would affect the
  // next test, the steps refer to locals that are gone, and the grid is about to be destroyed.
  void TearDown() override {
    SetKeys(false, false);
    g_steps.clear();
    g_watched = nullptr;
  }
  CRect Inner(int c, int r, int h = 0, int v = 0) {
    CRect o, i;
    int vc = 0, vr = 0;
    return grid.GetCellRect(c, r, h, v, o, i, vc, vr) ? i : CRect(0, 0, 0, 0);
  }
  CString Text(int c, int r) {
    CString text;
    grid.GetCellAt(c, r, 0, 0)->GetText(text);
    return text;
  }
  // Asks the grid afresh each time, since the window changes when editing moves to another cell
  // and is null once editing has ended.
  HWND Editor() { return grid.GetEditorWindow(); }
  CString EditorText() { return CString(kvgui::WindowText(Editor()).c_str()); }
  // Two equal numbers mean a caret without a selection.
  std::pair<DWORD, DWORD> Selection() {
    DWORD s = 0, e = 0;
    ::SendMessageW(Editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {s, e};
  }
  // Sends the messages in the order Windows produces them for a double click. When the last one
  // opens an editor, it returns only after the edit has ended, so the steps must be scripted
  // beforehand.
  void DoubleClick(int c, int r, WPARAM keys = 0) {
    const CRect i = Inner(c, r);
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(i.left + 20, i.CenterPoint().y));
    grid.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(i.left + 20, i.CenterPoint().y));
    grid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON | keys, MAKELPARAM(i.left + 20, i.CenterPoint().y));
  }
  // Posted, so the key passes through the queue and the editing loop can see it first; a sent
  // message would go straight to the editor's window procedure.
  void Key(WORD vk) { ::PostMessageW(Editor(), WM_KEYDOWN, vk, 0); }
};

TEST_F(EditFixture, ADoubleClickOpensAnEditorEnterStoresEscapeRestores) {
  bool sawEditor = false;
  Script({[&] {
            // A failed ASSERT leaves only this lambda. The next step still sends Return, so the
            // loop ends all the same.
            ASSERT_TRUE(Editor());
            sawEditor = true;
            EXPECT_EQ(_wcsicmp(kvgui::ClassName(Editor()).c_str(), L"EDIT"), 0);
            EXPECT_EQ(EditorText(), CString(L"c1r2"));
            EXPECT_EQ(Selection(), std::make_pair(DWORD(0), DWORD(4))) << "all text selected";
            CRect e;
            ::GetWindowRect(Editor(), &e);
            // GetWindowRect gives screen coordinates, while Inner works in the grid's client
            // coordinates.
            grid.ScreenToClient(&e);
            const CRect cellRect = Inner(1, 2);
            CRect common;
            EXPECT_TRUE(common.IntersectRect(&e, &cellRect));
            kvgui::Image image;
            if (kvgui::Capture(grid.m_hWnd, true, image))
              kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/grid_editing_open.png");
            ::SendMessageW(Editor(), WM_CHAR, 'x', 0);
          },
          [&] { Key(VK_RETURN); }});
  DoubleClick(1, 2);
  EXPECT_TRUE(sawEditor);
  EXPECT_EQ(Text(1, 2), CString(L"x"));
  EXPECT_EQ(grid.completions, 1);
  EXPECT_EQ(grid.saved, 1);
  EXPECT_EQ(Editor(), nullptr);

  // The new editor again starts with its text selected, so 'y' replaces the "x", and Escape then
  // has a real change to discard.
  Script({[&] { ::SendMessageW(Editor(), WM_CHAR, 'y', 0); }, [&] { Key(VK_ESCAPE); }});
  DoubleClick(1, 2);
  EXPECT_EQ(Text(1, 2), CString(L"x")) << "Escape keeps the old value";
  // A cancelled edit is completed as well: the completions go up to 2 while the saved count stays
  // at 1.
  EXPECT_EQ(grid.completions, 2);
  EXPECT_EQ(grid.saved, 1);

  // Ctrl+double click and a double click with the style cleared start nothing.
  DoubleClick(1, 2, MK_CONTROL);
  EXPECT_EQ(grid.completions, 2);
  // No steps are queued for this double click or for the one with Ctrl before it; an edit that did
  // begin would show in the completion count.
  grid.ModifyGridStyle(0, CSolGridWnd::kEditOnDoubleClick, FALSE);
  DoubleClick(1, 2);
  EXPECT_EQ(grid.completions, 2);
}

TEST_F(EditFixture, ArrowsAtTheEndsMoveEditingToTheNeighbour) {
  grid.ModifyGridStyle(CSolGridWnd::kEditorHorzArrows, 0, FALSE);
  std::pair<DWORD, DWORD> right, left;
  CPoint afterRight, afterLeft;
  Script({[&] { ::SendMessageW(Editor(), EM_SETSEL, 4, 4); }, [&] { Key(VK_RIGHT); },
          [&] {
            // Read one step after the key was posted, because Key only queues it and the move
            // happens between two ticks.
            afterRight = grid.GetEditedCell();
            right = Selection();
            ::SendMessageW(Editor(), EM_SETSEL, 0, 0);
          },
          [&] { Key(VK_LEFT); },
          [&] {
            afterLeft = grid.GetEditedCell();
            left = Selection();
          },
          [&] { Key(VK_ESCAPE); }});
  grid.SetFocusCell(nullptr, CPoint(0, 1), FALSE, FALSE, TRUE, FALSE);
  // One call covers the whole trip: Right at position 4 goes from column 0 to column 1, Left at
  // position 0 goes back, and Escape ends it.
  grid.BeginEditAt(0, 1, 0, 0, FALSE);
  EXPECT_EQ(afterRight, CPoint(1, 1));
  EXPECT_EQ(right, std::make_pair(DWORD(0), DWORD(0))) << "caret at the start";
  EXPECT_EQ(afterLeft, CPoint(0, 1));
  EXPECT_EQ(left.first, left.second) << "no selection";
  // Every move ends one edit and starts another, so column 0, column 1 and column 0 again make
  // three.
  EXPECT_EQ(grid.completions, 3);
}

TEST_F(EditFixture, ArrowsThatStayInTheEditor) {
  grid.ModifyGridStyle(CSolGridWnd::kEditorHorzArrows | CSolGridWnd::kEditorVertArrows, 0, FALSE);
  // Each case sets a selection and the modifier keys, presses one key and expects the edited cell
  // to stay the same. All of them use row 1, which has rows above and below it.
  struct Case {
    const char* name;
    int column;
    WORD key;
    DWORD selStart, selEnd;
    bool ctrl, shift;
  } cases[] = {
      {"Left at 0 in column 0", 0, VK_LEFT, 0, 0, false, false},
      {"Right at the end of the last column", 2, VK_RIGHT, 4, 4, false, false},
      {"Right with a selection", 1, VK_RIGHT, 0, 4, false, false},
      {"Down with a selection", 1, VK_DOWN, 1, 3, false, false},
      {"Right with Ctrl", 1, VK_RIGHT, 4, 4, true, false},
      {"Left with Shift", 1, VK_LEFT, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    CPoint edited;
    Script({[&] {
              ::SendMessageW(Editor(), EM_SETSEL, c.selStart, c.selEnd);
              SetKeys(c.ctrl, c.shift);
            },
            [&] { Key(c.key); },
            [&] {
              edited = grid.GetEditedCell();
              // Lets the modifiers go before Escape is posted, so that the editor gets a plain
              // Escape, and the next case starts with the keys up.
              SetKeys(false, false);
            },
            [&] { Key(VK_ESCAPE); }});
    grid.BeginEditAt(c.column, 1, 0, 0, FALSE);
    EXPECT_EQ(edited, CPoint(c.column, 1)) << c.name;
  }
  // With the style bits cleared the arrows only move the caret.
  grid.ModifyGridStyle(0, CSolGridWnd::kEditorHorzArrows | CSolGridWnd::kEditorVertArrows, FALSE);
  // Shadows nothing of the loop above, whose variable ended with it. The caret starts at the end
  // of the text, where Right would move on if the style bits were still set.
  CPoint edited;
  Script({[&] { ::SendMessageW(Editor(), EM_SETSEL, 4, 4); }, [&] { Key(VK_RIGHT); }, [&] { Key(VK_DOWN); },
          [&] { edited = grid.GetEditedCell(); }, [&] { Key(VK_ESCAPE); }});
  grid.BeginEditAt(1, 1, 0, 0, FALSE);
  EXPECT_EQ(edited, CPoint(1, 1));
}

TEST_F(EditFixture, EveryEndCompletesTheCellOnce) {
  // Every way of ending an edit, with the saved count it should leave: Enter and loss of focus
  // store the text, while Escape, cancel mode and deactivation discard it.
  const struct {
    const char* name;
    std::function<void(EditFixture&)> end;
    int saved;
  } roads[] = {
      {"Enter", [](EditFixture& f) { f.Key(VK_RETURN); }, 1},
      {"Escape", [](EditFixture& f) { f.Key(VK_ESCAPE); }, 0},
      {"focus loss", [](EditFixture& f) { f.frame.wnd.SetFocus(); }, 1},
      {"cancel mode to the editor", [](EditFixture& f) { ::SendMessageW(f.Editor(), WM_CANCELMODE, 0, 0); },
       0},
      {"cancel mode to the grid", [](EditFixture& f) { f.grid.SendMessage(WM_CANCELMODE); }, 0},
      {"deactivation", [](EditFixture& f) { ::SendMessageW(f.Editor(), WM_ACTIVATEAPP, FALSE, 0); }, 0},
  };
  for (const auto& road : roads) {
    grid.completions = grid.saved = 0;
    // The typed character makes sure there is a change to store or to discard when the road ends
    // the edit.
    Script({[&] { ::SendMessageW(Editor(), WM_CHAR, 'z', 0); }, [&] { road.end(*this); }});
    grid.BeginEditAt(0, 0, 0, 0, FALSE);
    // Handles messages still waiting after the loop, so that a second completion caused by one of
    // them would be counted.
    PumpMessages();
    EXPECT_EQ(grid.completions, 1) << road.name;
    EXPECT_EQ(grid.saved, road.saved) << road.name;
    EXPECT_EQ(Editor(), nullptr) << road.name;
  }
}

// Tab in the editor: in a dialog it commits and the dialog's next control takes the focus
// (Shift+Tab the previous one); in a popup grid it does nothing.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(GridEditing, TabCommitsAndLeavesForTheNextControlExceptInAPopup) {
  // A dialog template in memory is followed by the menu, class and title entries. Zero words there
  // mean no menu, the standard dialog class and an empty title, and the structure has to start on
  // a DWORD boundary.
  struct alignas(4) Template {
    DLGTEMPLATE t;
    WORD menu, cls, title;
  } tmpl = {};
  tmpl.t.style = WS_POPUP | WS_VISIBLE;
  tmpl.t.cx = 300;
  tmpl.t.cy = 200;
  const HINSTANCE hInst = ::GetModuleHandleW(nullptr);
  const HWND hDlg = ::CreateDialogIndirectW(hInst, &tmpl.t, nullptr, PlainDialogProc);
  ASSERT_TRUE(hDlg);
  // Created before the grid, with the other button after it, because the dialog's Tab order
  // follows the order in which these controls are made.
  const HWND before = ::CreateWindowExW(0, L"BUTTON", L"a", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 20,
                                        hDlg, HMENU(1), hInst, nullptr);
  // A popup grid cannot come from Create, which makes children: its window is made as any other.
  auto makeGrid = [&](EditGrid& grid, CWnd* parent, DWORD style) {
    if (style & WS_POPUP) {
      ASSERT_TRUE(
          grid.CreateEx(0, CSolScrollItemWnd::kClassName, L"", style, CRect(60, 60, 460, 260), parent, 0));
    } else {
      ASSERT_TRUE(grid.Create(parent, CRect(0, 30, 400, 230), 2, rules::kGridSelectCells, style));
    }
    ASSERT_TRUE(grid.InsertColumns(0, 2, FALSE));
    ASSERT_TRUE(grid.InsertRows(0, 2, FALSE));
    grid.SetDefaultColumnExtent(120, FALSE);
    grid.GetCellAt(0, 0, 0, 0, RUNTIME_CLASS(CSolGridCellString), TRUE)->SetText(L"old", 0);
  };
  EditGrid grid;
  makeGrid(grid, CWnd::FromHandle(hDlg), WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  // A failed ASSERT in makeGrid leaves only that lambda, so the window is checked again here.
  ASSERT_TRUE(grid.m_hWnd);
  const HWND after = ::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 240, 40, 20,
                                       hDlg, HMENU(3), hInst, nullptr);
  ::SetForegroundWindow(hDlg);
  g_watched = &grid;
  auto text = [](EditGrid& g) {
    CString t;
    g.GetCellAt(0, 0, 0, 0)->GetText(t);
    return t;
  };
  // The first pass presses Tab, stores "new" and expects the focus on the later button. The second
  // presses Shift+Tab, stores "back" and expects it on the earlier one.
  for (const bool shift : {false, true}) {
    grid.completions = grid.saved = 0;
    Script({[&] { ::SendMessageW(grid.GetEditorWindow(), WM_SETTEXT, 0, LPARAM(shift ? L"back" : L"new")); },
            [&] {
              SetKeys(false, shift);
              ::PostMessageW(grid.GetEditorWindow(), WM_KEYDOWN, VK_TAB, 0);
            }});
    grid.BeginEditAt(0, 0, 0, 0, FALSE);
    PumpMessages();
    // Shift would otherwise stay down in the thread's key table for the popup part of the test.
    SetKeys(false, false);
    EXPECT_EQ(text(grid), CString(shift ? L"back" : L"new"));
    EXPECT_EQ(grid.completions, 1);
    EXPECT_EQ(grid.saved, 1);
    EXPECT_EQ(::GetFocus(), shift ? before : after);
  }
  grid.DestroyWindow();

  // A popup grid owned by the same dialog.
  EditGrid popup;
  makeGrid(popup, CWnd::FromHandle(hDlg), WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(popup.m_hWnd);
  g_watched = &popup;
  popup.SetForegroundWindow();
  bool openAfterTab = false;
  // No step closes the editor. The last one only looks whether it is still open, and the next tick
  // finds the queue empty and sends WM_CANCELMODE, which is why the text stays "old".
  Script({[&] { ::SendMessageW(popup.GetEditorWindow(), WM_SETTEXT, 0, LPARAM(L"new")); },
          [&] { ::PostMessageW(popup.GetEditorWindow(), WM_KEYDOWN, VK_TAB, 0); },
          [&] { openAfterTab = ::IsWindow(popup.GetEditorWindow()) != FALSE; }});
  popup.BeginEditAt(0, 0, 0, 0, FALSE);
  PumpMessages();
  EXPECT_TRUE(openAfterTab) << "Tab leaves a popup grid's editor open";
  EXPECT_EQ(text(popup), CString(L"old")) << "the editor left open was cancelled at the end";
  popup.DestroyWindow();
  ::DestroyWindow(hDlg);
  // Both grids are locals of this test, and a timer that still ticks would read the pointer.
  g_watched = nullptr;
}

TEST_F(EditFixture, ABoolHookEndsTheEditOnceAndEscapeSaves) {
  grid.SetCellRangeClass(2, 3, RUNTIME_CLASS(CSolGridCellBool), 1, 1, 0, 0, FALSE);
  auto* cell =
      static_cast<CSolGridCellBool*>(grid.GetCellAt(2, 3, 0, 0, RUNTIME_CLASS(CSolGridCellBool), TRUE));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->IsKindOf(RUNTIME_CLASS(CSolGridCellBool)));
  cell->SetValue(TRUE);
  // The value starts as TRUE, so Up leaves it alone and Down makes it FALSE. Escape then keeps
  // that FALSE, unlike in a text cell, where it brings the old value back.
  Script({[&] { Key(VK_UP); }, [&] { EXPECT_TRUE(cell->GetValue()) << "Up at TRUE is swallowed"; },
          [&] { Key(VK_DOWN); }, [&] { Key(VK_ESCAPE); }});
  grid.completions = grid.saved = 0;
  grid.BeginEditAt(2, 3, 0, 0, FALSE);
  EXPECT_FALSE(cell->GetValue());
  EXPECT_EQ(grid.completions, 1);
  EXPECT_EQ(grid.saved, 1) << "Escape saves a Bool cell";
}

TEST_F(EditFixture, AGridDestroyedMidEditCompletesOnceAndEndsTheLoop) {
  // The window goes away from inside the editing loop. The C++ object lives on, so its counters
  // can still be read, and NextStep checks the handle with IsWindow before it asks for an editor.
  Script({[&] { grid.DestroyWindow(); }});
  const BOOL started = grid.BeginEditAt(0, 2, 0, 0, FALSE);
  // The result tells that an edit began, even though nothing was saved and the window no longer
  // exists.
  EXPECT_TRUE(started);
  EXPECT_EQ(grid.completions, 1);
  EXPECT_EQ(grid.saved, 0);
}

TEST_F(EditFixture, AnEditorWithoutBorderHasItsMargins) {
  grid.GetCellAt(1, 1, 0, 0)->ModifyStyleEx(CSolGridCell::kExEditorNoBorder, 0);
  CRect margins, bordered;
  Script({[&] {
            // FromHandlePermanent finds only objects attached to a window and makes no temporary
            // one, so a result that is not null is the editor's own object.
            auto* editor = static_cast<CSolGridInplaceEdit*>(CWnd::FromHandlePermanent(Editor()));
            ASSERT_NE(editor, nullptr);
            // Copied out because the editor is gone by the time the assertion after the loop runs.
            margins = editor->GetMargins();
            EXPECT_FALSE(editor->GetFlags() & CSolGridInplaceEdit::kBorder);
          },
          [&] { Key(VK_ESCAPE); }});
  grid.BeginEditAt(1, 1, 0, 0, FALSE);
  // The CRect holds four margins, left, top, right and bottom, and not a position. The bordered
  // editor below has 3, 3, 3 and 2 instead.
  EXPECT_EQ(margins, CRect(2, 2, 2, 0));
  Script({[&] {
            bordered = static_cast<CSolGridInplaceEdit*>(CWnd::FromHandlePermanent(Editor()))->GetMargins();
          },
          [&] { Key(VK_ESCAPE); }});
  grid.BeginEditAt(1, 2, 0, 0, FALSE);
  EXPECT_EQ(bordered, CRect(3, 3, 3, 2));
}

TEST_F(EditFixture, ReturnClicksAndTheFocusCondition) {
  // Return without a focus cell starts nothing.
  grid.SetFocusCell(nullptr, CPoint(-1, -1), FALSE, FALSE, FALSE, FALSE);
  grid.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(grid.completions, 0);
  // With 0x40000 the first click only moves the focus; the second edits.
  grid.ModifyGridStyle(CSolGridWnd::kEditOnClick | CSolGridWnd::kEditOnFocusClick, 0, FALSE);
  const CRect i = Inner(2, 2);
  const LPARAM at = MAKELPARAM(i.left + 20, i.CenterPoint().y);
  // The focus is still on no cell, so this click only brings it to (2, 2). It is the condition for
  // the second, identical click to start an edit.
  grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  grid.SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(grid.GetFocusCell(), CPoint(2, 2));
  EXPECT_EQ(grid.completions, 0);
  // Queued only now, as the second click is the one that enters the loop and needs Escape to get
  // out of it.
  Script({[&] { Key(VK_ESCAPE); }});
  grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  grid.SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(grid.completions, 1);
}

TEST_F(EditFixture, ARefusedPasteLeavesTextAndSelection) {
  grid.SetCellRangeClass(0, 3, RUNTIME_CLASS(PickyCell), 1, 1, 0, 0, FALSE);
  CSolGridCell* cell = grid.GetCellAt(0, 3, 0, 0);
  ASSERT_TRUE(cell && cell->IsKindOf(RUNTIME_CLASS(PickyCell)));
  cell->SetText(L"good", 0);
  CString afterReplace, afterPaste, afterGood;
  std::pair<DWORD, DWORD> selection;
  bool pasted = false;
  Script({[&] { ::SendMessageW(Editor(), EM_SETSEL, 1, 3); },
          [&] {
            ::SendMessageW(Editor(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"bad"));
            // Replacing the selected "oo" of "good" would have given "gbadd", which the cell's
            // check refuses.
            afterReplace = EditorText();
            selection = Selection();
            // Another program may hold the clipboard. Then pasted stays false and the check on the
            // pasted text is left out.
            if (::OpenClipboard(nullptr)) {
              ::EmptyClipboard();
              // sizeof counts the terminating null as well, 7 characters in all, which
              // CF_UNICODETEXT requires. SetClipboardData also needs movable memory.
              const wchar_t text[] = L"so bad";
              HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof text);
              std::memcpy(::GlobalLock(memory), text, sizeof text);
              ::GlobalUnlock(memory);
              // When this succeeds the system owns the memory, so it is not freed here.
              pasted = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
              ::CloseClipboard();
            }
            ::SendMessageW(Editor(), WM_PASTE, 0, 0);
            afterPaste = EditorText();
            ::SendMessageW(Editor(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"re"));
            // The selection from 1 to 3 has survived the refusals, so "re" takes the place of "oo"
            // and gives "gred".
            afterGood = EditorText();
          },
          [&] { Key(VK_RETURN); }});
  grid.BeginEditAt(0, 3, 0, 0, FALSE);
  EXPECT_EQ(afterReplace, CString(L"good"));
  EXPECT_EQ(selection, std::make_pair(DWORD(1), DWORD(3))) << "the selection comes back";
  if (pasted) EXPECT_EQ(afterPaste, CString(L"good"));
  EXPECT_EQ(afterGood, CString(L"gred"));
  EXPECT_EQ(Text(0, 3), CString(L"gred"));
}

}  // namespace grid_editing_test

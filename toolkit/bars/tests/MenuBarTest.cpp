// The menu bar over a class-library MDI frame, in process under Wine: it takes the frame's menu
// (separators, fresh sub-menu ids on each rebuild, reversed order right to left, the window
// list), follows a maximised child with its document and caption buttons, rebuilds once for
// many requests, answers WM_MDISETMENU with the old menu, handles Alt, mnemonics and the
// keyboard mode through its hooks, keeps a previewing child paintable, and lets go of every
// window whichever goes first.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CPreviewView.h"
#include "toolkit/bars/CSolBarMdiButtons.h"
#include "toolkit/bars/CSolMenuControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

namespace menubar_test {
namespace {

constexpr wchar_t kProfile[] = L"MenuBarTest";
constexpr UINT kOpen = 601, kExit = 602, kCopy = 603, kCascade = 0xE132, kPrint = 611;

HMENU MakeMenu() {
  HMENU hMenu = ::CreateMenu();
  HMENU hFile = ::CreatePopupMenu(), hEdit = ::CreatePopupMenu(), hWindow = ::CreatePopupMenu();
  ::AppendMenuW(hFile, MF_STRING, kOpen, L"&Open");
  ::AppendMenuW(hFile, MF_STRING, kExit, L"E&xit");
  ::AppendMenuW(hEdit, MF_STRING, kCopy, L"&Copy");
  ::AppendMenuW(hWindow, MF_STRING, kCascade, L"&Cascade");
  ::AppendMenuW(hMenu, MF_POPUP, UINT_PTR(hFile), L"&File");
  ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(hMenu, MF_POPUP, UINT_PTR(hEdit), L"&Edit");
  ::AppendMenuW(hMenu, MF_POPUP, UINT_PTR(hWindow), L"&Window");
  return hMenu;
}

CString ButtonText(CSolMenuControlBar& bar, int i) {
  CSolBarButton* p = bar.GetButton(i);
  return p ? p->GetText() : CString();
}

CMDIChildWnd* NewChild(CMDIFrameWnd* pFrame, LPCWSTR title, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
  auto* pChild = new CMDIChildWnd;
  if (!pChild->Create(nullptr, title, style, CRect(0, 0, 200, 150), pFrame)) return nullptr;
  return pChild;
}

void SendKey(HWND hWnd, UINT vk, bool down, bool alt) {
  const UINT msg =
      alt || vk == VK_MENU ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  LPARAM l = 1 | (LPARAM(::MapVirtualKeyW(vk, 0)) << 16);
  if (alt) l |= LPARAM(1) << 29;
  if (!down) l |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  ::SendMessageW(hWnd, msg, vk, l);
}

// The same key through the bar's filter alone: a key the bar leaves alone would go on to the
// frame's default handling, which enters the system's own menu mode (a modal loop).
bool FilterKey(CSolMenuControlBar& bar, HWND hWnd, UINT vk, bool down, bool alt) {
  MSG msg = {hWnd,
             alt || vk == VK_MENU ? (down ? UINT(WM_SYSKEYDOWN) : UINT(WM_SYSKEYUP))
                                  : (down ? UINT(WM_KEYDOWN) : UINT(WM_KEYUP)),
             vk, 1};
  if (alt) msg.lParam |= LPARAM(1) << 29;
  if (!down) msg.lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  return bar.FilterHookedMessage(&msg) != FALSE;
}

struct MenuBarFrame : ::testing::Test {
  CMDIFrameWnd* pFrame = nullptr;
  CSolMenuControlBar* pBar = nullptr;
  HMENU hMenu = nullptr;

  void SetUp() override {
    pFrame = new CMDIFrameWnd;
    ASSERT_TRUE(
        pFrame->Create(nullptr, L"Menu bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 640, 440)));
    ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, pFrame->m_hWnd));
    ASSERT_TRUE(g_CmdManager->UpdateFromMenu(kProfile, (hMenu = MakeMenu()), FALSE, TRUE, TRUE));
    ::SetMenu(pFrame->m_hWnd, hMenu);
    ASSERT_TRUE(FrameEnableDocking(pFrame, CBRS_ALIGN_ANY, true));
    pBar = new CSolMenuControlBar;
    pBar->SetWindowListPopupText(L"  Win&dow ");
    ASSERT_TRUE(pBar->Create(L"Menu", pFrame, AFX_IDW_DOCKBAR_TOP + 0x40));
    pBar->EnableDocking(CBRS_ALIGN_ANY);
    pFrame->DockControlBar(pBar, AFX_IDW_DOCKBAR_TOP);
    pFrame->RecalcLayout();
    PumpFor(60);
  }
  void TearDown() override {
    CSolToolControlBar::CancelAllMenuTracking();
    g_ResourceManager->SetLangLayout(-1);
    PumpFor(20);
    if (pBar && pBar->m_hWnd) pBar->DestroyWindow();
    delete pBar;
    if (pFrame && ::IsWindow(pFrame->m_hWnd)) pFrame->DestroyWindow();
    PumpFor(20);
    g_CmdManager->RemoveProfile(kProfile, TRUE);
  }
  HWND Frame() const { return pFrame->m_hWnd; }
};

TEST_F(MenuBarFrame, TakesTheFrameMenu) {
  EXPECT_EQ(::GetMenu(Frame()), nullptr);
  ASSERT_EQ(pBar->GetButtonsCount(), 4);
  EXPECT_STREQ(ButtonText(*pBar, 0), L"&File");
  EXPECT_TRUE(pBar->GetButton(1)->IsSeparator());
  EXPECT_STREQ(ButtonText(*pBar, 3), L"&Window");
  // The window list goes to the item whatever its ampersand.
  EXPECT_TRUE(pBar->GetButton(3)->IsAppendMdiWindowsMenu());
  EXPECT_FALSE(pBar->GetButton(2)->IsAppendMdiWindowsMenu());

  // Each rebuild gives the sub-menus fresh ids and removes the old ones.
  CSolCmdItem* pOld = g_CmdManager->GetCommand(kProfile, pBar->GetButtonID(0));
  ASSERT_NE(pOld, nullptr);
  EXPECT_EQ(pOld->m_dwFlags & 0x40, 0x40u);
  pOld->m_strTipText = L"stale";
  ASSERT_TRUE(pBar->RebuildButtons(false));
  CSolCmdItem* pNew = g_CmdManager->GetCommand(kProfile, pBar->GetButtonID(0));
  ASSERT_NE(pNew, nullptr);
  EXPECT_STREQ(pNew->m_strTipText, L"&File");                     // a new item, not the old one
  EXPECT_NE(g_CmdManager->GetCommand(kProfile, kOpen), nullptr);  // ordinary commands stay

  // Right to left the buttons run backwards.
  g_ResourceManager->SetLangLayout(1);
  ASSERT_TRUE(pBar->RebuildButtons(false));
  EXPECT_STREQ(ButtonText(*pBar, 0), L"&Window");
  EXPECT_STREQ(ButtonText(*pBar, 3), L"&File");
}

TEST_F(MenuBarFrame, DeferredRebuildsAndTheDocumentMenu) {
  const int before = pBar->GetRebuildCount();
  pBar->PostRebuildButtons();
  pBar->PostRebuildButtons();
  PumpFor(50);
  EXPECT_EQ(pBar->GetRebuildCount(), before + 1);

  // A document type's menu: the old one comes back, the bar rebuilds from the new one.
  HMENU hDoc = ::CreateMenu();
  ::AppendMenuW(hDoc, MF_POPUP, UINT_PTR(::CreatePopupMenu()), L"&Document");
  const HWND hClient = pFrame->m_hWndMDIClient;
  EXPECT_EQ(HMENU(::SendMessageW(hClient, WM_MDISETMENU, WPARAM(hDoc), 0)), nullptr);
  PumpFor(50);
  ASSERT_EQ(pBar->GetButtonsCount(), 1);
  EXPECT_STREQ(ButtonText(*pBar, 0), L"&Document");
  EXPECT_EQ(HMENU(::SendMessageW(hClient, WM_MDISETMENU, 0, 0)), hDoc);
  PumpFor(50);
  EXPECT_EQ(pBar->GetButtonsCount(), 4);  // the frame's menu again
  ::DestroyMenu(hDoc);

  // A menu destroyed behind the bar's back stops the build.
  HMENU hGone = ::CreateMenu();
  ::SendMessageW(hClient, WM_MDISETMENU, WPARAM(hGone), 0);
  ::DestroyMenu(hGone);
  EXPECT_FALSE(pBar->RebuildButtons(false));
  ::SendMessageW(hClient, WM_MDISETMENU, 0, 0);
}

TEST_F(MenuBarFrame, MenusFromOutsideAndBadMenus) {
  const HWND hClient = pFrame->m_hWndMDIClient;
  // An ordinary item whose command the profile lacks gets its command item first.
  constexpr UINT kStray = 0x7999;
  ASSERT_EQ(g_CmdManager->GetCommand(kProfile, kStray), nullptr);
  HMENU hStray = ::CreateMenu();
  ::AppendMenuW(hStray, MF_STRING, kStray, L"&Direct");
  ::SendMessageW(hClient, WM_MDISETMENU, WPARAM(hStray), 0);
  ASSERT_TRUE(pBar->RebuildButtons(false));
  ASSERT_EQ(pBar->GetButtonsCount(), 1);
  CSolCmdItem* pStray = g_CmdManager->GetCommand(kProfile, kStray);
  ASSERT_NE(pStray, nullptr);
  EXPECT_STREQ(pStray->m_strMenuText, L"&Direct");

  // 500 items, empty texts, a trailing "&", sub-menus nested 20 deep: built, nothing breaks.
  HMENU hBig = ::CreateMenu();
  for (int i = 0; i < 500; ++i) {
    HMENU hSub = ::CreatePopupMenu();
    ::AppendMenuW(hSub, MF_STRING, 0x7A00 + UINT(i % 100), L"item");
    ::AppendMenuW(hBig, MF_POPUP, UINT_PTR(hSub), i % 3 == 0 ? L"" : (i % 3 == 1 ? L"Trailing&" : L"&Menu"));
  }
  HMENU hDeep = ::CreatePopupMenu();
  HMENU hLevel = hDeep;
  for (int level = 0; level < 20; ++level) {
    HMENU hNext = ::CreatePopupMenu();
    ::AppendMenuW(hLevel, MF_POPUP, UINT_PTR(hNext), L"&Deeper");
    hLevel = hNext;
  }
  ::AppendMenuW(hBig, MF_POPUP, UINT_PTR(hDeep), L"&Nested");
  ::SendMessageW(hClient, WM_MDISETMENU, WPARAM(hBig), 0);
  ASSERT_TRUE(pBar->RebuildButtons(true));
  EXPECT_EQ(pBar->GetButtonsCount(), 501);
  PumpFor(50);
  // A mnemonic search over them finds the first "&M" and no "&" at an end.
  EXPECT_EQ(pBar->FindButtonByMnemonic(L'M'), 2);
  ::SendMessageW(hClient, WM_MDISETMENU, 0, 0);
  ASSERT_TRUE(pBar->RebuildButtons(false));
  EXPECT_EQ(pBar->GetButtonsCount(), 4);
  ::DestroyMenu(hBig);
  ::DestroyMenu(hStray);
}

TEST_F(MenuBarFrame, MaximisedChildButtons) {
  CMDIChildWnd* pChild = NewChild(pFrame, L"Report");
  ASSERT_TRUE(pChild);
  PumpFor(50);
  const int ordinary = pBar->GetButtonsCount();
  pChild->ShowWindow(SW_MAXIMIZE);
  PumpFor(80);
  ASSERT_EQ(pBar->GetButtonsCount(), ordinary + 2);
  CSolBarButton* pDoc = pBar->GetButton(0);
  CSolBarButton* pGroup = pBar->GetButton(pBar->GetButtonsCount() - 1);
  ASSERT_TRUE(pDoc->IsKindOf(RUNTIME_CLASS(CSolBarMdiDocButton)));
  ASSERT_TRUE(pGroup->IsKindOf(RUNTIME_CLASS(CSolBarMdiRightButton)));
  EXPECT_EQ(pBar->GetHookedChild(), pChild->m_hWnd);
  // Neither ever looks disabled.
  pGroup->ModifyStyle(TBBS_DISABLED, 0);
  EXPECT_FALSE(pGroup->IsDisabled());
  // Minimise, restore and close for a child with both boxes and a Close item.
  CSolMenuControlBar::MdiButtonsLayout layout;
  ASSERT_TRUE(pBar->GetMdiButtonsLayout(layout, static_cast<CSolBarMdiRightButton*>(pGroup), true));
  EXPECT_EQ(layout.m_nFlags, 0x0F);
  layout.LayoutRects(pGroup->GetRect(), true);
  EXPECT_FALSE(layout.m_rcMinimize.IsRectEmpty());
  EXPECT_TRUE(layout.m_rcHelp.IsRectEmpty());

  // A press on close released on minimise does nothing.
  auto* pRight = static_cast<CSolBarMdiRightButton*>(pGroup);
  pRight->OnClick(layout.m_rcClose.CenterPoint(), true);
  pRight->OnClick(layout.m_rcMinimize.CenterPoint(), false);
  PumpFor(50);
  EXPECT_TRUE(::IsWindow(pChild->m_hWnd));
  EXPECT_TRUE(::IsZoomed(pChild->m_hWnd));

  // Restore from the caption group: both buttons go after the deferred rebuild.
  pRight->OnClick(layout.m_rcRestore.CenterPoint(), true);
  pRight->OnClick(layout.m_rcRestore.CenterPoint(), false);
  EXPECT_FALSE(pRight->IsVisible());  // hidden at once
  PumpFor(100);
  EXPECT_FALSE(::IsZoomed(pChild->m_hWnd));
  EXPECT_EQ(pBar->GetButtonsCount(), ordinary);
}

TEST_F(MenuBarFrame, ChildWithoutIconAndWithOnlyAMaximiseBox) {
  CMDIChildWnd* pChild =
      NewChild(pFrame, L"Plain", WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE);
  ASSERT_TRUE(pChild);
  // The MDI client gives every child both boxes: this one keeps only the maximise box.
  ::SetWindowLongW(pChild->m_hWnd, GWL_STYLE, ::GetWindowLongW(pChild->m_hWnd, GWL_STYLE) & ~WS_MINIMIZEBOX);
  ::SetClassLongPtrW(pChild->m_hWnd, GCLP_HICON, 0);
  ::SetClassLongPtrW(pChild->m_hWnd, GCLP_HICONSM, 0);
  pChild->ShowWindow(SW_MAXIMIZE);
  PumpFor(80);
  ASSERT_GE(pBar->GetButtonsCount(), 2);
  auto* pDoc = static_cast<CSolBarMdiDocButton*>(pBar->GetButton(0));
  ASSERT_TRUE(pDoc->IsKindOf(RUNTIME_CLASS(CSolBarMdiDocButton)));
  CSolCmdIcon* pIcon = pDoc->GetCmdIcon();
  if (!pIcon) EXPECT_EQ(pDoc->CalculateLayout(nullptr, CSize(23, 20), true), CSize(19, 19));
  auto* pGroup = static_cast<CSolBarMdiRightButton*>(pBar->GetButton(pBar->GetButtonsCount() - 1));
  CSolMenuControlBar::MdiButtonsLayout layout;
  ASSERT_TRUE(pBar->GetMdiButtonsLayout(layout, pGroup, true));
  EXPECT_EQ(layout.m_nFlags & 0x1C, 0x04);  // one maximise-glyph button
  layout.LayoutRects(pGroup->GetRect(), true);
  pGroup->OnClick(layout.m_rcMaximize.CenterPoint(), true);
  pGroup->OnClick(layout.m_rcMaximize.CenterPoint(), false);
  PumpFor(80);
  EXPECT_FALSE(::IsZoomed(pChild->m_hWnd));  // it restores the child
}

TEST_F(MenuBarFrame, AltAndKeyboardMode) {
  const HWND hEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 300, 100, 22,
                                       Frame(), nullptr, nullptr, nullptr);
  ::SetForegroundWindow(Frame());
  ::SetFocus(hEdit);
  PumpFor(30);
  // Alt pressed and released: the first button takes the highlight.
  SendKey(Frame(), VK_MENU, true, true);
  SendKey(Frame(), VK_MENU, false, false);
  PumpFor(30);
  ASSERT_TRUE(pBar->IsKeyboardMode());
  EXPECT_EQ(pBar->GetHighlightIndex(), 0);
  // Right goes past the separator; from the last button back to the first; Escape leaves.
  SendKey(Frame(), VK_RIGHT, true, false);
  EXPECT_EQ(pBar->GetHighlightIndex(), 2);
  SendKey(Frame(), VK_RIGHT, true, false);
  SendKey(Frame(), VK_RIGHT, true, false);
  EXPECT_EQ(pBar->GetHighlightIndex(), 0);
  SendKey(Frame(), VK_ESCAPE, true, false);
  EXPECT_FALSE(pBar->IsKeyboardMode());

  // Alt with a letter no button has, then Alt up: nothing (the release goes on to the system).
  EXPECT_FALSE(FilterKey(*pBar, Frame(), VK_MENU, true, true));
  EXPECT_FALSE(FilterKey(*pBar, Frame(), 'Q', true, true));
  FilterKey(*pBar, Frame(), 'Q', false, true);
  EXPECT_FALSE(FilterKey(*pBar, Frame(), VK_MENU, false, false));
  PumpFor(30);
  EXPECT_FALSE(pBar->IsKeyboardMode());
  // Alt, a deactivation, Alt up: nothing.
  EXPECT_FALSE(FilterKey(*pBar, Frame(), VK_MENU, true, true));
  MSG activate = {Frame(), WM_ACTIVATE, WA_INACTIVE, 0};
  EXPECT_FALSE(pBar->FilterHookedMessage(&activate));
  EXPECT_FALSE(FilterKey(*pBar, Frame(), VK_MENU, false, false));
  PumpFor(30);
  EXPECT_FALSE(pBar->IsKeyboardMode());
  // With a combo box's list dropped Alt does nothing.
  const HWND hCombo = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 120,
                                        300, 100, 120, Frame(), nullptr, nullptr, nullptr);
  ::SendMessageW(hCombo, CB_ADDSTRING, 0, LPARAM(L"one"));
  ::SetFocus(hCombo);
  ::SendMessageW(hCombo, CB_SHOWDROPDOWN, TRUE, 0);
  if (::SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0)) {
    EXPECT_FALSE(FilterKey(*pBar, Frame(), VK_MENU, true, true));
    EXPECT_FALSE(FilterKey(*pBar, Frame(), VK_MENU, false, false));
    EXPECT_FALSE(pBar->IsKeyboardMode());
  }
  ::SendMessageW(hCombo, CB_SHOWDROPDOWN, FALSE, 0);
  ::DestroyWindow(hCombo);
  ::DestroyWindow(hEdit);
}

TEST_F(MenuBarFrame, AltLetterOpensTheMenuOrPressesAToolBarButton) {
  // A tool bar of the frame with a "&Print" button.
  CSolCmdItem* pCmd = g_CmdManager->AllocCommand(kProfile, kPrint);
  ASSERT_NE(pCmd, nullptr);
  pCmd->m_strToolbarText = L"&Print";
  CSolToolControlBar tools;
  ASSERT_TRUE(tools.Create(L"Tools", pFrame, AFX_IDW_DOCKBAR_TOP + 0x41));
  ASSERT_TRUE(tools.InsertButton(-1, kPrint));
  tools.EnableDocking(CBRS_ALIGN_ANY);
  pFrame->DockControlBar(&tools, AFX_IDW_DOCKBAR_TOP);
  pFrame->RecalcLayout();
  ::SetForegroundWindow(Frame());
  PumpFor(40);

  bool printed = false;
  struct Catch : CSolHookSink {
    bool* p;
    explicit Catch(bool* b) : p(b) {}
    bool DispatchHookedMessage(LRESULT& r, HWND h, UINT m, WPARAM& w, LPARAM& l) override {
      if (m == WM_COMMAND && LOWORD(w) == kPrint) *p = true;
      return CSolHookSink::DispatchHookedMessage(r, h, m, w, l);
    }
  } sink(&printed);
  ASSERT_TRUE(sink.ChangeWindowHook(Frame(), false));
  SendKey(Frame(), VK_MENU, true, true);
  SendKey(Frame(), 'P', true, true);
  PumpFor(50);
  EXPECT_TRUE(printed);
  SendKey(Frame(), 'P', false, true);
  SendKey(Frame(), VK_MENU, false, false);
  sink.ChangeWindowHook(Frame(), true);

  // Alt+F opens the File menu.
  TrackedMenuStep step([&](CSolPopupMenuWnd& menu) {
    EXPECT_EQ(pBar->GetMenuButtonIndex(), 0);
    EXPECT_EQ(menu.ItemGetCmdID(0), kOpen);
    CSolPopupMenuWnd::CancelMenuTracking();
  });
  SendKey(Frame(), VK_MENU, true, true);
  SendKey(Frame(), 'F', true, true);
  PumpFor(300);
  EXPECT_TRUE(step.Ran());
  SendKey(Frame(), VK_MENU, false, false);
  tools.DestroyWindow();
}

void Input(std::initializer_list<std::pair<WORD, bool>> keys) {
  for (const auto& [vk, up] : keys) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &in, sizeof in);
    PumpFor(40);
  }
}

TEST_F(MenuBarFrame, RealKeysOpenAndMoveTheMenus) {
  ::SetForegroundWindow(Frame());
  ::SetActiveWindow(Frame());
  ::SetFocus(Frame());
  PumpFor(60);
  // A person's chord: the keys follow each other at once.
  INPUT chord[4] = {};
  const WORD keys[4] = {VK_MENU, 'F', 'F', VK_MENU};
  for (int i = 0; i < 4; ++i) {
    chord[i].type = INPUT_KEYBOARD;
    chord[i].ki.wVk = keys[i];
    chord[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  ::SendInput(4, chord, sizeof(INPUT));
  PumpFor(200);
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(pBar->GetMenuButtonIndex(), 0);
  Input({{VK_RIGHT, false}, {VK_RIGHT, true}});
  PumpFor(300);
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(pBar->GetMenuButtonIndex(), 2);  // past the separator
  Input({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
  PumpFor(100);
}

void Chord(WORD vk) {
  INPUT chord[4] = {};
  const WORD keys[4] = {VK_MENU, vk, vk, VK_MENU};
  for (int i = 0; i < 4; ++i) {
    chord[i].type = INPUT_KEYBOARD;
    chord[i].ki.wVk = keys[i];
    chord[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  ::SendInput(4, chord, sizeof(INPUT));
  PumpFor(250);
}

TEST_F(MenuBarFrame, RightFromTheLastMenuGoesThroughTheSystemMenu) {
  ::SetForegroundWindow(Frame());
  ::SetFocus(Frame());
  PumpFor(60);
  Chord('W');
  ASSERT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(pBar->GetMenuButtonIndex(), 3);
  Input({{VK_RIGHT, false}, {VK_RIGHT, true}});
  PumpFor(250);
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(pBar->GetMenuButtonIndex(), -1);  // the frame's system menu
  EXPECT_TRUE(pBar->m_nKeyFlags & CSolMenuControlBar::kSystemMenuOpen);
  Input({{VK_RIGHT, false}, {VK_RIGHT, true}});
  PumpFor(250);
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(pBar->GetMenuButtonIndex(), 0);  // and on to the first menu
  Input({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
  PumpFor(100);

  // With a maximised child, Left from the first menu opens the child's system menu through the
  // document button.
  CMDIChildWnd* pChild = NewChild(pFrame, L"Maximised");
  ASSERT_TRUE(pChild);
  PumpFor(50);
  pChild->ShowWindow(SW_MAXIMIZE);
  PumpFor(100);
  ASSERT_TRUE(pBar->GetButton(0)->IsKindOf(RUNTIME_CLASS(CSolBarMdiDocButton)));
  ::SetForegroundWindow(Frame());
  PumpFor(60);
  Chord('F');
  ASSERT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(pBar->GetMenuButtonIndex(), 1);
  Input({{VK_LEFT, false}, {VK_LEFT, true}});
  PumpFor(250);
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(pBar->GetMenuButtonIndex(), 0);
  Input({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
  PumpFor(100);
}

TEST_F(MenuBarFrame, ToolkitSystemMenus) {
  // A handler of the prepare message adds an item; the frame's caption right click shows the
  // toolkit menu at the cursor with it.
  constexpr UINT kAdded = 0x7777;
  struct Prepare : CSolHookSink {
    bool DispatchHookedMessage(LRESULT& r, HWND h, UINT m, WPARAM& w, LPARAM& l) override {
      if (m == CSolMenuControlBar::g_nMsgPrepareSystemMenu && w)
        reinterpret_cast<CSolPopupMenuWnd*>(w)->ItemInsert(kAdded, -1, L"Added by the application");
      return CSolHookSink::DispatchHookedMessage(r, h, m, w, l);
    }
  } prepare;
  ASSERT_TRUE(prepare.ChangeWindowHook(Frame(), false, true));
  CSolCmdItem* pCmd = g_CmdManager->AllocCommand(kProfile, kAdded);
  ASSERT_NE(pCmd, nullptr);
  pCmd->m_strMenuText = L"Added by the application";
  ::SetForegroundWindow(Frame());
  RECT window;
  ::GetWindowRect(Frame(), &window);
  const POINT caption = {window.left + 200, window.top + 8};
  ::SetCursorPos(caption.x, caption.y);
  PumpFor(30);
  POINT cursor;
  ::GetCursorPos(&cursor);
  CRect shown;
  int added = -1;
  {
    TrackedMenuStep step([&](CSolPopupMenuWnd& menu) {
      menu.GetWindowRect(&shown);
      added = menu.ItemFindByCmdID(kAdded);
      CSolPopupMenuWnd::CancelMenuTracking();
    });
    ::SendMessageW(Frame(), WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
    PumpFor(300);
    EXPECT_TRUE(step.Ran());
  }
  EXPECT_GE(added, 0);
  EXPECT_LE(std::abs(shown.left - cursor.x), 8);
  EXPECT_LE(std::abs(shown.top - cursor.y), 8);
  prepare.ChangeWindowHook(Frame(), true);

  // The default point: the client area's top-left corner moved in by the frame border.
  POINT corner = {0, 0};
  ::ClientToScreen(Frame(), &corner);
  const int border = ::GetSystemMetrics(SM_CXFRAME);
  {
    TrackedMenuStep step([&](CSolPopupMenuWnd& menu) {
      menu.GetWindowRect(&shown);
      CSolPopupMenuWnd::CancelMenuTracking();
    });
    EXPECT_TRUE(pBar->OpenFrameSystemMenu(nullptr, false));
    PumpFor(300);
    EXPECT_TRUE(step.Ran());
  }
  EXPECT_LE(std::abs(shown.left - (corner.x + border)), 8);
  EXPECT_LE(std::abs(shown.top - (corner.y + border)), 8);

  // Without the option the system keeps its own menu.
  pBar->SetOptions(pBar->GetOptions() & ~CSolMenuControlBar::kReplaceFrameSystemMenu);
  EXPECT_FALSE(pBar->OpenFrameSystemMenu(nullptr, false));
  pBar->SetOptions(pBar->GetOptions() | CSolMenuControlBar::kReplaceFrameSystemMenu);

  // A context menu request over the MDI client never reaches the client.
  bool reached = false;
  struct After : CSolHookSink {
    bool* p;
    explicit After(bool* b) : p(b) {}
    bool DispatchHookedMessage(LRESULT& r, HWND h, UINT m, WPARAM& w, LPARAM& l) override {
      if (m == WM_CONTEXTMENU) *p = true;
      return CSolHookSink::DispatchHookedMessage(r, h, m, w, l);
    }
  } after(&reached);
  const HWND hClient = pFrame->m_hWndMDIClient;
  ASSERT_TRUE(after.ChangeWindowHook(hClient, false, false));
  ::SendMessageW(hClient, WM_CONTEXTMENU, WPARAM(hClient), LPARAM(-1));
  EXPECT_FALSE(reached);
  after.ChangeWindowHook(hClient, true);
}

TEST_F(MenuBarFrame, APreviewingChildStillPaintsAndDies) {
  CMDIChildWnd* pChild = NewChild(pFrame, L"Preview");
  ASSERT_TRUE(pChild);
  PumpFor(50);
  ASSERT_EQ(pBar->GetHookedChild(), pChild->m_hWnd);
  auto* pView = new CPreviewView;
  ASSERT_TRUE(pView->Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), pFrame, AFX_IDW_PANE_FIRST + 5));
  pFrame->SetActiveView(pView, FALSE);
  ASSERT_TRUE(IsFrameInPrintPreview(pFrame));
  // Input is kept from the child, painting is not: after one paint nothing is left to paint.
  const HWND hChild = pChild->m_hWnd;
  ::InvalidateRect(hChild, nullptr, TRUE);
  ::UpdateWindow(hChild);
  RECT dirty;
  EXPECT_FALSE(::GetUpdateRect(hChild, &dirty, FALSE));
  ::SendMessageW(hChild, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  pFrame->SetActiveView(nullptr, FALSE);
  pView->DestroyWindow();
  pChild->MDIDestroy();
  PumpFor(50);
  EXPECT_FALSE(::IsWindow(hChild));
}

TEST_F(MenuBarFrame, HooksGoWhicheverWindowGoesFirst) {
  CMDIChildWnd* pChild = NewChild(pFrame, L"Hooked");
  ASSERT_TRUE(pChild);
  PumpFor(50);
  const HWND hChild = pChild->m_hWnd, hClient = pFrame->m_hWndMDIClient;
  ASSERT_TRUE(pBar->IsHooked(Frame()));
  ASSERT_TRUE(pBar->IsHooked(hClient));
  ASSERT_TRUE(pBar->IsHooked(hChild));
  // The child first: the bar lets go of it.
  pChild->MDIDestroy();
  PumpFor(50);
  EXPECT_FALSE(pBar->IsHooked(hChild));
  // The bar next: the frame and the client run without it.
  pBar->DestroyWindow();
  EXPECT_FALSE(pBar->IsHooked(Frame()));
  EXPECT_FALSE(pBar->IsHooked(hClient));
  ::SendMessageW(Frame(), WM_SYSKEYDOWN, VK_MENU, LPARAM(1) << 29);
  ::SendMessageW(hClient, WM_MDIREFRESHMENU, 0, 0);
}

TEST(MenuBarStandalone, ADialogsMenuBarHandlesAltThroughPreTranslate) {
  TestHost host;
  g_CmdManager->SetupProfile(kProfile, host.m_hWnd);
  CSolMenuControlBar bar;
  ASSERT_TRUE(bar.Create(L"Menu", &host, 0xE800));
  bar.MoveWindow(0, 0, 400, 24);
  HMENU hMenu = MakeMenu();
  g_CmdManager->UpdateFromMenu(kProfile, hMenu, FALSE, TRUE, TRUE);
  bar.m_frameMenu.Attach(hMenu);
  ASSERT_TRUE(bar.RebuildButtons(true));
  EXPECT_TRUE(bar.IsStandalone());
  EXPECT_TRUE(bar.IsHooked(host.m_hWnd));
  ::SetForegroundWindow(host.m_hWnd);
  MSG down = {host.m_hWnd, WM_SYSKEYDOWN, VK_MENU, LPARAM(1) << 29};
  MSG up = {host.m_hWnd, WM_SYSKEYUP, VK_MENU, LPARAM(0xC0000001)};
  bar.PreTranslateMessage(&down);
  EXPECT_TRUE(bar.PreTranslateMessage(&up));
  PumpFor(30);
  EXPECT_TRUE(bar.IsKeyboardMode());
  MSG esc = {host.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1};
  EXPECT_TRUE(bar.PreTranslateMessage(&esc));
  EXPECT_FALSE(bar.IsKeyboardMode());
  bar.DestroyWindow();
  g_CmdManager->RemoveProfile(kProfile, TRUE);
}

}  // namespace
}  // namespace menubar_test

/*
 * Tests the popup menu on a real owner window: its item model, layout, keyboard tracking,
 * placement, shadow, left area, expand effect and tip. A typical test creates an OwnerWnd, fills a
 * popup from a menu handle, tracks it, waits for the opening animation and then calls handlers or
 * pumps messages. Results are read from the popup, from the shared tracking state and from what
 * the owner recorded. A popup tracked with 0x8000 is not deleted by its test, while one that was
 * never tracked, was refused or was tracked with 0x4000 is released by the test itself.
 */
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/window/CMenu.h"
#include "toolkit/controls/popup/CSolSoundPlayer.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

namespace {

// An owner window that records the commands it receives.
class OwnerWnd {
public:
  OwnerWnd() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KaviroPopupMenuTestOwner";
    ::RegisterClassW(&wc);
    hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400,
                             300, nullptr, nullptr, wc.hInstance, nullptr);
    // Static, as the window procedure has no object to write to; cleared so that commands of an
    // earlier test do not count.
    s_commands.clear();
  }
  ~OwnerWnd() {
    // Ends any tracking before the owner goes, also when a failed ASSERT left the test early.
    CSolPopupMenuWnd::CancelMenuTracking();
    ::DestroyWindow(hWnd);
  }
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The low word holds the command id; the high word, which tells menu from accelerator, is
    // dropped.
    if (msg == WM_COMMAND) s_commands.push_back(int(LOWORD(wParam)));
    return ::DefWindowProcW(h, msg, wParam, lParam);
  }
  // Pumps until the opening animation of the tracked menu is over (its timer ticks).
  static bool WaitShown() {
    // Gives up after 400 waits of at most 10 ms each, about 4 seconds.
    for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Pump();
    }
    return CSolMenuTrackingState::Get().m_pAnimatingMenu == nullptr;
  }
  static void Pump() {
    MSG msg;
    // The limit stops a stream of timer or paint messages from keeping the test here.
    for (int i = 0; i < 100 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  HWND hWnd;
  static inline std::vector<int> s_commands;
};

// A menu built in code: File-like items with a doubled separator, a recent-file placeholder,
// a tab-split text and a sub-menu.
HMENU MakeTestMenu() {
  // The handle gets nine entries, of which the popup keeps six: 0 Open, 1 separator, 2 More, 3
  // Gray, 4 Save, 5 Exit. The tests below use these indexes.
  HMENU hMenu = ::CreatePopupMenu();
  ::AppendMenuW(hMenu, MF_STRING, 100, L"&Open\tCtrl+O");
  ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(hMenu, MF_STRING, 0xE110, L"Recent File");
  ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
  // Appending it with MF_POPUP hands it to hMenu, which destroys it along with itself.
  HMENU hSub = ::CreatePopupMenu();
  ::AppendMenuW(hSub, MF_STRING, 110, L"&Inner");
  ::AppendMenuW(hMenu, MF_POPUP, UINT_PTR(hSub), L"&More");
  ::AppendMenuW(hMenu, MF_STRING | MF_GRAYED, 101, L"&Gray");
  ::AppendMenuW(hMenu, MF_STRING, 102, L"&Save\tCtrl+S");
  ::AppendMenuW(hMenu, MF_STRING, 103, L"E&xit");
  return hMenu;
}

// Writes one letter per item: a dash for id 0 (separator), P for id -1 (sub-menu) and C for a
// command. The cast to int lets the unsigned id compare with -1. An index out of range also
// answers 0, so the loop must stay below the item count.
std::string Shape(CSolPopupMenuWnd& popup) {
  std::string s;
  for (int i = 0; i < popup.GetItemCount(); ++i) {
    const int id = int(popup.ItemGetCmdID(i));
    s += id == 0 ? '-' : id == -1 ? 'P' : 'C';
  }
  return s;
}

// The local CMenu destroys the handle on return, so the tests work on the popup's own items. The
// popup is neither shown nor tracked yet.
CSolPopupMenuWnd* BuildUnbound(HWND hOwner) {
  CMenu menu;
  menu.Attach(MakeTestMenu());
  auto* popup = new CSolPopupMenuWnd;
  EXPECT_TRUE(popup->UpdateFromMenu(hOwner, &menu, FALSE, TRUE, TRUE));
  return popup;
}

TEST(PopupMenu, ItemModelFromAMenuHandle) {
  OwnerWnd owner;
  CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
  // The doubled separator is one, and the empty recent-file list adds nothing.
  EXPECT_EQ(Shape(*popup), "C-PCCC");
  EXPECT_EQ(std::wstring(popup->ItemGetText(0)), L"&Open");
  EXPECT_EQ(std::wstring(popup->ItemGetAccelText(0)), L"Ctrl+O");
  // The lower-case letter finds the mnemonic of "&Open", so case does not matter; the digit zero
  // matches nothing.
  EXPECT_EQ(popup->ItemFindByAccessChar(L'o'), 0);
  EXPECT_EQ(popup->ItemFindByAccessChar(L'0'), -1);
  EXPECT_EQ(popup->ItemFindByCmdID(102), 4);
  ASSERT_NE(popup->ItemGetPopup(2), nullptr);
  EXPECT_EQ(popup->ItemGetPopup(2)->GetItemCount(), 1);
  // Gray was appended with MF_GRAYED, and the popup takes that state over.
  EXPECT_FALSE(popup->GetItem(3).IsEnabled());
  // Out of range: the empty answers.
  EXPECT_EQ(popup->ItemGetCmdID(99), 0u);
  EXPECT_TRUE(popup->ItemGetText(-5).IsEmpty());
  EXPECT_EQ(popup->ItemGetPopup(99), nullptr);
  // A popup with items is no longer an empty root.
  EXPECT_FALSE(popup->CreatePopupMenu(owner.hWnd));
  // Never tracked, so the test still owns it.
  delete popup;
  CSolPopupMenuWnd empty;
  EXPECT_TRUE(empty.CreatePopupMenu(owner.hWnd));
  // The first call already made it a root, so a second one is refused even though it has no items.
  EXPECT_FALSE(empty.CreatePopupMenu(owner.hWnd));
}

TEST(PopupMenu, TextsWithTabsSplitAndLongTextsAreCut) {
  OwnerWnd owner;
  CSolPopupMenuWnd popup;
  ASSERT_TRUE(popup.CreatePopupMenu(owner.hWnd));
  // Position -1 appends; the part after the tab becomes the accelerator text.
  ASSERT_TRUE(popup.ItemInsertCommand(200, -1, L"&Print\tCtrl+P"));
  EXPECT_EQ(std::wstring(popup.ItemGetText(0)), L"&Print");
  EXPECT_EQ(std::wstring(popup.ItemGetAccelText(0)), L"Ctrl+P");
  const std::wstring longText(3000, L'w');
  ASSERT_TRUE(popup.ItemInsertCommand(201, -1, longText.c_str()));
  // The long text is shortened to 1023 characters, yet the insertion itself succeeds.
  EXPECT_EQ(popup.ItemGetText(1).GetLength(), 1023);
  // With two items, position 5 lies past the end; the insertion is refused rather than turned into
  // an append.
  EXPECT_FALSE(popup.ItemInsertCommand(202, 5, L"beyond the end"));
}

TEST(PopupMenu, UntrackedLayoutItemHeightsAndPlacement) {
  OwnerWnd owner;
  CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
  // Untracked: no hooks, no tracking state.
  ASSERT_TRUE(popup->TrackPopupMenu(0x4000, 200, 200));
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_TRUE(::IsWindowVisible(popup->m_hWnd));
  // The first and last items are both measured with FALSE, so their heights can be compared; the
  // fixed height is checked on the rectangle read with TRUE.
  CRect first, last, inner;
  ASSERT_TRUE(popup->GetItemRect(0, inner, TRUE));
  ASSERT_TRUE(popup->GetItemRect(0, first, FALSE));
  ASSERT_TRUE(popup->GetItemRect(popup->GetItemCount() - 1, last, FALSE));
  // The XP look's menu font makes items without icon 22 high; the last is one shorter.
  EXPECT_EQ(inner.Height(), 22) << g_PaintManager.Get()->GetLookId();
  EXPECT_EQ(last.Height(), first.Height() - 1);
  // Without tracking nothing else closes the popup, so the test deletes it with its window still
  // visible.
  delete popup;
}

TEST(PopupMenu, TrackedKeysWrapDeliverAndRemoveTheHooks) {
  OwnerWnd owner;
  CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
  ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 150, 150));
  ASSERT_TRUE(OwnerWnd::WaitShown());
  // The hooks are asked for through this process-wide state, which can still be read after the
  // popup has closed.
  auto& ts = CSolMenuTrackingState::Get();
  EXPECT_TRUE(ts.HooksInstalled());
  ASSERT_EQ(CSolPopupMenuWnd::GetFocusMenu(), popup);
  BOOL pass = FALSE;
  // With no current item yet, Down goes to the first one.
  popup->OnKeyDown(VK_DOWN, 1, 0, pass);
  EXPECT_EQ(popup->GetCurIndex(), 0);
  popup->OnKeyDown(VK_UP, 1, 0, pass);  // up on the first wraps to the last
  EXPECT_EQ(popup->GetCurIndex(), 5);
  popup->OnKeyDown(VK_DOWN, 1, 0, pass);  // down on the last wraps to the first
  EXPECT_EQ(popup->GetCurIndex(), 0);
  popup->OnKeyDown(VK_PRIOR, 1, 0, pass);  // page up with a current item changes nothing
  EXPECT_EQ(popup->GetCurIndex(), 0);
  popup->OnKeyDown(VK_DOWN, 1, 0, pass);  // the separator and the disabled item are skipped
  // From 0 the first key passes separator 1 and lands on 2 (More); this one passes the disabled 3
  // and lands on 4 (Save).
  popup->OnKeyDown(VK_DOWN, 1, 0, pass);
  EXPECT_EQ(popup->GetCurIndex(), 4);
  // Return ends the tracking, so the popup is not used after this line.
  popup->OnKeyDown(VK_RETURN, 1, 0, pass);
  OwnerWnd::Pump();
  // Comparing the whole list also proves that the command came once and that moving through the
  // items sent none.
  EXPECT_EQ(OwnerWnd::s_commands, std::vector<int>{102});
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_FALSE(ts.HooksInstalled());
}

TEST(PopupMenu, NoDeliveryFillsTheOutCommandOnly) {
  OwnerWnd owner;
  CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
  // Starts at -1 so that the later check for 0 shows that the tracking call itself resets it
  // before anything is chosen.
  int chosen = -1;
  ASSERT_TRUE(popup->TrackPopupMenu(0x8000 | 0x0200, 150, 150, nullptr, 0, nullptr, &chosen));
  ASSERT_TRUE(OwnerWnd::WaitShown());
  EXPECT_EQ(chosen, 0);
  BOOL pass = FALSE;
  // Save alone has the mnemonic S at this level, so the key runs it without Return.
  popup->OnKeyDown('S', 1, 0, pass);  // a unique mnemonic executes its item
  OwnerWnd::Pump();
  EXPECT_EQ(chosen, 102);
  // With 0x0200 the choice goes to the out variable and the owner gets no WM_COMMAND.
  EXPECT_TRUE(OwnerWnd::s_commands.empty());
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
}

TEST(PopupMenu, SecondTrackClosesTheFirst) {
  OwnerWnd owner;
  CSolPopupMenuWnd* first = BuildUnbound(owner.hWnd);
  ASSERT_TRUE(first->TrackPopupMenu(0x8000, 150, 150));
  ASSERT_TRUE(OwnerWnd::WaitShown());
  // The window handle is kept because the object may be gone once the second popup is tracked.
  const HWND hFirst = first->m_hWnd;
  CSolPopupMenuWnd* second = BuildUnbound(owner.hWnd);
  ASSERT_TRUE(second->TrackPopupMenu(0x8000, 300, 150));
  ASSERT_TRUE(OwnerWnd::WaitShown());
  // Asks about the saved handle, not about the first object.
  EXPECT_FALSE(::IsWindow(hFirst));
  EXPECT_EQ(CSolPopupMenuWnd::GetRootMenu(), second);
  CSolPopupMenuWnd::CancelMenuTracking();
  EXPECT_FALSE(CSolMenuTrackingState::Get().HooksInstalled());
}

TEST(PopupMenu, ContextMenuNearTheBottomOpensUpwards) {
  OwnerWnd owner;
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
  // Only 10 pixels remain below this point, too few for the menu. With a work area ending at 1040
  // the point is 1030, and the window must end exactly there instead of starting there.
  ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 300, work.bottom - 10));
  ASSERT_TRUE(OwnerWnd::WaitShown());
  CRect rc;
  ::GetWindowRect(popup->m_hWnd, &rc);
  EXPECT_EQ(rc.bottom, work.bottom - 10);
  EXPECT_LT(rc.top, work.bottom - 10);
  CSolPopupMenuWnd::CancelMenuTracking();
}

TEST(PopupMenu, ShadowIsComputedOnceAndRestoredAfterwards) {
  OwnerWnd owner;
  CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
  ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 150, 150));
  ASSERT_TRUE(OwnerWnd::WaitShown());
  ::UpdateWindow(popup->m_hWnd);
  // Invalidating and then updating forces a paint at once, so the three rounds give at least three
  // paints after the opening.
  for (int i = 0; i < 3; ++i) {
    ::InvalidateRect(popup->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(popup->m_hWnd);
  }
  // A look without a shadow would make the counts below meaningless.
  ASSERT_GT(popup->GetShadowSize(), 0);
  {
    // However many paints there were, the shadow was computed once; the later paints restored it.
    EXPECT_EQ(popup->m_shadow.GetComputeCount(), 1);
    EXPECT_GE(popup->m_shadow.GetRestoreCount(), 3);
  }
  CSolPopupMenuWnd::CancelMenuTracking();
}

// A popup that paints its own left area: the owner hears nothing of it.
class SelfPaintingLeftArea : public CSolPopupMenuWnd {
public:
  // Static, so the count can be read without the popup object.
  static inline int s_painted = 0;

protected:
  // The popup's own window gets the message first. Returning 1 marks the area as painted and keeps
  // it from the owner; other messages go on to the base class.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgPopupDrawLeftArea && lParam) {
      ++s_painted;
      return 1;
    }
    return CSolPopupMenuWnd::WindowProc(message, wParam, lParam);
  }
};

// An owner that records the left areas offered to it, and the popups they came from.
struct LeftAreaRecorder {
  // Static for the window procedure; the tests clear them before each part.
  static inline std::vector<CRect> areas;
  static inline std::vector<HWND> popups;
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CSolPopupMenuWnd::g_nMsgPopupDrawLeftArea && lParam) {
      const auto* d = reinterpret_cast<CSolPopupMenuWnd::DRAWLEFTAREADATA*>(lParam);
      areas.push_back(d->m_rcLeftArea);
      // Records the window rather than the object, and null when the message names no popup.
      popups.push_back(d->m_pPopup ? d->m_pPopup->m_hWnd : nullptr);
      // Tells the popup that the owner has painted the area.
      return 1;
    }
    return ::DefWindowProcW(h, msg, wParam, lParam);
  }
};

// The left area is offered to the popup's own window; what it leaves goes to its owner, with
// the stripe inside the border at the content's left.
TEST(PopupMenu, TheLeftAreaGoesToThePopupThenToItsOwner) {
  OwnerWnd owner;
  // The owner's window procedure is replaced next, so commands are not recorded in this test.
  LeftAreaRecorder::areas.clear();
  LeftAreaRecorder::popups.clear();
  ::SetWindowLongPtrW(owner.hWnd, GWLP_WNDPROC, LONG_PTR(LeftAreaRecorder::Proc));
  const int border = g_PaintManager->GetMenuBorderSize();
  {
    CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
    popup->SetLeftAreaWidth(18);
    ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 150, 150));
    ASSERT_TRUE(OwnerWnd::WaitShown());
    ::InvalidateRect(popup->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(popup->m_hWnd);
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(LeftAreaRecorder::areas.empty());
    CRect content;
    popup->GetContentClientRect(content);
    // With a border of 3 and content starting at 0, 0 the stripe runs from x = 3 to x = 21, and
    // from y = 3 down to 3 above the content's bottom.
    const CRect want(content.left + border, content.top + border, content.left + border + 18,
                     content.bottom - border);
    EXPECT_EQ(LeftAreaRecorder::areas.back(), want);
    EXPECT_EQ(LeftAreaRecorder::popups.back(), popup->m_hWnd);
    CSolPopupMenuWnd::CancelMenuTracking();
  }
  {
    LeftAreaRecorder::areas.clear();
    // Second part: the same width and repaint, but the popup answers the message itself, so the
    // owner's list must stay empty.
    SelfPaintingLeftArea::s_painted = 0;
    CMenu menu;
    menu.Attach(MakeTestMenu());
    auto* popup = new SelfPaintingLeftArea;
    ASSERT_TRUE(popup->UpdateFromMenu(owner.hWnd, &menu, FALSE, TRUE, TRUE));
    popup->SetLeftAreaWidth(18);
    ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 150, 150));
    ASSERT_TRUE(OwnerWnd::WaitShown());
    ::InvalidateRect(popup->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(popup->m_hWnd);
    EXPECT_GT(SelfPaintingLeftArea::s_painted, 0);
    EXPECT_TRUE(LeftAreaRecorder::areas.empty());
    CSolPopupMenuWnd::CancelMenuTracking();
  }
  // Without a left area nothing is offered.
  {
    LeftAreaRecorder::areas.clear();
    // SetLeftAreaWidth is not called here, so the repaint must offer nothing to the owner.
    CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
    ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 150, 150));
    ASSERT_TRUE(OwnerWnd::WaitShown());
    ::InvalidateRect(popup->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(popup->m_hWnd);
    EXPECT_TRUE(LeftAreaRecorder::areas.empty());
    CSolPopupMenuWnd::CancelMenuTracking();
  }
}

TEST(PopupMenu, PrepareMessageCancellingLeavesTheObjectToTheCaller) {
  OwnerWnd owner;
  struct Refuser {
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
      // The message carries the data in wParam. Setting 0x02 in its flags before returning makes
      // TrackPopupMenu give up and return FALSE.
      if (msg == CSolPopupMenuWnd::g_nMsgPrepareMenu)
        reinterpret_cast<CSolPopupMenuWnd::PREPAREDATA*>(wParam)->m_nFlags |= 0x02;
      return ::DefWindowProcW(h, msg, wParam, lParam);
    }
  };
  ::SetWindowLongPtrW(owner.hWnd, GWLP_WNDPROC, LONG_PTR(Refuser::Proc));
  CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
  EXPECT_FALSE(popup->TrackPopupMenu(0x8000, 150, 150));
  // A refused menu must leave neither tracking state nor hooks behind.
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_FALSE(CSolMenuTrackingState::Get().HooksInstalled());
  delete popup;  // the caller's to delete
}

// A 32-bit top-down DIB that a popup paints into, read back row by row.
struct Canvas {
  Canvas(int width, int height) : w(width), h(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // The negative height stores the top row first, so row y starts y * w pixels into the bits.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    hdc = ::CreateCompatibleDC(nullptr);
    hbm = ::CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    // The DC's first bitmap is kept, as a bitmap has to be selected out of its DC before it is
    // deleted.
    old = ::SelectObject(hdc, hbm);
  }
  ~Canvas() {
    ::SelectObject(hdc, old);
    ::DeleteObject(hbm);
    ::DeleteDC(hdc);
  }
  // GDI may still hold drawing calls in its batch; flushing first makes sure the bits read here
  // contain them. At 32 bits per pixel the rows have no padding, so w is also the row length in
  // memory.
  std::vector<uint32_t> Row(int y) const {
    ::GdiFlush();
    return std::vector<uint32_t>(bits + size_t(y) * w, bits + size_t(y + 1) * w);
  }
  int w, h;
  HDC hdc;
  HBITMAP hbm;
  HGDIOBJ old;
  uint32_t* bits = nullptr;
};

// Global because the clock is replaced by a lambda without captures, which cannot reach a local
// variable.
DWORD g_fakeClock = 0;

// Compares animation frames row by row with the finished menu. A frame should be the finished
// picture with part of the hidden item cut out and everything below it moved up.
TEST(PopupMenu, TheExpandEffectStacksTheItemsAndGrowsTheHiddenOnes) {
  OwnerWnd owner;
  ASSERT_TRUE(g_CmdManager->SetupProfile(L"popup-expand-effect", owner.hWnd));
  const UINT open = 700, rare = 701, save = 702;
  for (UINT id : {open, rare, save}) {
    CSolCmdItem* pCmd = g_CmdManager->AllocCommand(L"popup-expand-effect", id);
    ASSERT_NE(pCmd, nullptr);
    pCmd->m_strMenuText = id == rare ? L"&Rarely used" : id == open ? L"&Open" : L"&Save";
    // Save and Open get 50 uses and the rare command none, so that it alone falls behind the
    // expand button.
    pCmd->SetUsageCount(0);
    if (id != rare)
      for (int i = 0; i < 50; ++i) pCmd->IncrementUsage();
  }
  auto* popup = new CSolPopupMenuWnd;
  ASSERT_TRUE(popup->CreatePopupMenu(owner.hWnd));
  for (UINT id : {open, rare, save}) ASSERT_TRUE(popup->ItemInsert(id));
  ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 150, 150));
  ASSERT_TRUE(OwnerWnd::WaitShown());
  // The rarely used command in the middle is hidden behind the expand button.
  ASSERT_FALSE(popup->ItemIsDisplayed(1));
  ASSERT_TRUE(popup->GetMenuState() & 0x04);

  auto& clock = CSolPopupBaseWnd::ClockFunction();
  const auto systemClock = clock;
  // Starts from the real tick count, so times the popup already holds do not lie in the future.
  g_fakeClock = ::GetTickCount();
  clock = [] { return g_fakeClock; };
  popup->ExpandMenu();
  ASSERT_EQ(popup->GetAnimationKind(), -2);
  CRect client, content, rcRare, rcSave;
  ::GetClientRect(popup->m_hWnd, &client);
  popup->GetContentClientRect(content);
  ASSERT_TRUE(popup->GetItemRect(1, rcRare, FALSE));
  ASSERT_TRUE(popup->GetItemRect(2, rcSave, FALSE));
  // The row arithmetic below needs Save to follow the hidden item without a gap.
  ASSERT_EQ(rcSave.top, rcRare.bottom);
  Canvas frame0(client.Width(), client.Height()), frame60(client.Width(), client.Height()),
      final(client.Width(), client.Height());
  CDC dc;
  // The CDC only borrows the canvas's handle. Detaching it again keeps the CDC from deleting a DC
  // that the Canvas destroys itself.
  dc.Attach(frame0.hdc);
  popup->PaintAnimationFrame(dc);
  dc.Detach();
  for (int tick = 0; tick < 3; ++tick) {
    g_fakeClock += 30;
    // Sent directly, so no real time passes. Three ticks of 30 ms make 90 ms of fake time and
    // bring the effect to step 60, or 20 for each tick.
    popup->SendMessage(WM_TIMER, CSolPopupBaseWnd::kTimerAnimation);
  }
  ASSERT_EQ(popup->GetAnimationStep(), 60);
  dc.Attach(frame60.hdc);
  popup->PaintAnimationFrame(dc);
  dc.Detach();
  dc.Attach(final.hdc);
  // The finished content is the reference for both frames.
  popup->PaintContent(dc, FALSE);
  dc.Detach();
  // Put back before the comparisons, since a failing ASSERT there returns from the test.
  clock = systemClock;

  // At the start the hidden item has no height: Save sits where it begins, the frame
  // below the items right under Save. After three ticks it shows its top 60 %.
  const int below = content.bottom - rcSave.bottom;
  ASSERT_GT(below, 0);
  // An item 22 high shows 22 * 60 / 100 = 13 rows at step 60, the fraction dropped; at step 0 it
  // shows none and its loop below does not run.
  for (const auto& [canvas, shown] :
       {std::pair{&frame0, 0}, std::pair{&frame60, rcRare.Height() * 60 / 100}}) {
    SCOPED_TRACE(shown);
    // Rows above the hidden item must already be final.
    for (int y = content.top; y < rcRare.top; ++y) ASSERT_EQ(canvas->Row(y), final.Row(y)) << y;
    // The item is uncovered from its top, not squeezed, so its visible rows equal the same rows of
    // the finished picture.
    for (int k = 0; k < shown; ++k) ASSERT_EQ(canvas->Row(rcRare.top + k), final.Row(rcRare.top + k)) << k;
    // Save follows the visible part directly: 13 rows below the hidden item's top in the example,
    // instead of 22.
    const int saveAt = rcRare.top + shown;
    for (int k = 0; k < rcSave.Height(); ++k)
      ASSERT_EQ(canvas->Row(saveAt + k), final.Row(rcSave.top + k)) << k;
    // What lies under the last item moves up by the same distance as Save.
    for (int k = 0; k < below; ++k)
      ASSERT_EQ(canvas->Row(saveAt + rcSave.Height() + k), final.Row(rcSave.bottom + k)) << k;
  }
  CSolPopupMenuWnd::CancelMenuTracking();
}

}  // namespace

namespace {

TEST(PopupMenuTip, BalloonFlipsNearTheLeftAndTopEdgesAndShowsAfterASecond) {
  OwnerWnd owner;
  CSolPopupMenuWnd* popup = BuildUnbound(owner.hWnd);
  ASSERT_TRUE(popup->TrackPopupMenu(0x8000, 150, 150));
  ASSERT_TRUE(OwnerWnd::WaitShown());
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CSolPopupMenuTipWnd& tip = popup->GetTip();
  tip.SetTipText(L"   Opens a document");
  // The leading blanks are dropped from the tip text.
  EXPECT_EQ(std::wstring(tip.GetTipText()), L"Opens a document");
  // The first item lies at the left edge, the second at the top edge, and the third far from both,
  // so it needs neither flag.
  struct Case {
    CRect item;
    BYTE flags;
  } cases[] = {
      {CRect(work.left + 5, work.top + 400, work.left + 150, work.top + 422),
       CSolPopupMenuTipWnd::kPointerLeft},
      {CRect(work.left + 500, work.top + 2, work.left + 650, work.top + 24), CSolPopupMenuTipWnd::kBelow},
      {CRect(work.left + 500, work.top + 400, work.left + 650, work.top + 422), 0},
  };
  for (const auto& c : cases) {
    // The same tip window serves the three cases, and each call places it anew before it becomes
    // visible.
    ASSERT_TRUE(tip.ShowTipAt(popup, c.item));
    EXPECT_EQ(tip.GetFlags(), c.flags) << c.item.left << "," << c.item.top;
    CRect rc;
    ::GetWindowRect(tip.m_hWnd, &rc);
    // Even beside the left edge, the balloon must stay within the work area.
    EXPECT_GE(rc.left, work.left);
    if (c.flags & CSolPopupMenuTipWnd::kBelow)
      EXPECT_GT(rc.top, c.item.top);
    else
      EXPECT_LT(rc.top, c.item.top);
  }
  // Shown only when its second has passed.
  const DWORD start = ::GetTickCount();
  // Placing the tip is not showing it: right after the last call it is still hidden.
  EXPECT_FALSE(::IsWindowVisible(tip.m_hWnd));
  // The real clock runs here. Pumping lets the tip's delay take effect, and the loop gives up
  // after about 3 seconds.
  for (int i = 0; i < 300 && !::IsWindowVisible(tip.m_hWnd); ++i) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    OwnerWnd::Pump();
  }
  EXPECT_TRUE(::IsWindowVisible(tip.m_hWnd));
  // The limit is 900 rather than 1000, because start is read after ShowTipAt and GetTickCount
  // advances in coarse steps.
  EXPECT_GE(::GetTickCount() - start, 900u);
  tip.HideTip();
  EXPECT_FALSE(::IsWindowVisible(tip.m_hWnd));
  CSolPopupMenuWnd::CancelMenuTracking();
}

}  // namespace

// The command manager on real windows and resources: profiles and items, icons, usage,
// filling from menus and tool bars, delivery, command-UI updates, the profile walk through
// docked bars.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/tests/fixtures/CommandTestIds.h"

namespace {

// Exercises command profiles, the items they hold and the manager that ties profiles to window
// handles. Each test builds its own profile or manager, so items and usage totals do not carry
// over between tests. Text and pictures come from the menu, tool bar and string resources behind
// the fixture ids, and the tests compare items with what those hold. Delivery goes to a plain
// window whose procedure logs into file-wide variables, so a test that reads the log has to clear
// it first. The same kind of window also serves as a bare handle for binding profiles.
std::wstring Str(const CString& s) { return std::wstring(s.GetString()); }

// A 16 x 16 icon of one colour.
HICON SolidIcon(COLORREF clr) { return CSolPaintManager::CreateSolidColorIcon(clr); }

TEST(CmdProfile, AllocCommandSearchesDownFromFFFE) {
  // Passing 0 asks the profile to pick an id: the first pick is 0xFFFE, the next free one below it
  // is 0xFFFD.
  CSolCmdProfile profile(L"alloc");
  CSolCmdItem* p = profile.AllocCommand(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_nCmdID, 0xFFFEu);
  EXPECT_EQ(p->m_pProfile, &profile);
  EXPECT_EQ(profile.AllocCommand(0)->m_nCmdID, 0xFFFDu);
  // A given id that is taken gives null; a free one is stored.
  EXPECT_EQ(profile.AllocCommand(0xFFFE), nullptr);
  EXPECT_EQ(profile.AllocCommand(77)->m_nCmdID, 77u);

  CSolCmdProfile full(L"full");
  // Takes all 65534 ids from 1 to 0xFFFE, so the downward search runs out and has to report null
  // instead of reaching id 0.
  for (UINT id = 1; id <= 0xFFFE; ++id) ASSERT_TRUE(full.SetupCommand(CSolCmdItem(id)));
  EXPECT_EQ(full.AllocCommand(0), nullptr);
}

TEST(CmdProfile, RemoveAndInvalidIds) {
  CSolCmdProfile profile;
  // Starts as TRUE so that the FALSE expected further down must have been written by a call, not
  // left over.
  BOOL removed = TRUE;
  EXPECT_FALSE(profile.RemoveCommand(0, &removed));
  EXPECT_FALSE(profile.SetupCommand(CSolCmdItem(0x80000000u)));
  // Removing an id that is not there succeeds; only the out parameter tells that nothing was taken
  // away. Id 0 is refused outright.
  EXPECT_TRUE(profile.RemoveCommand(5, &removed));
  EXPECT_FALSE(removed);
  EXPECT_EQ(profile.GetCommand(0), nullptr);
}

TEST(CmdProfile, IconsRenumberedWhenTheirOwnerGoes) {
  CSolCmdProfile profile;
  const COLORREF colours[] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(50, 0, 0)};
  for (UINT i = 0; i < 5; ++i) {
    ASSERT_TRUE(profile.SetupCommand(CSolCmdItem(100 + i)));
    // The last argument TRUE hands the heap icon to the profile, so this test never deletes it.
    // Each item stores an index into the profile's icon list, here equal to i.
    ASSERT_TRUE(profile.SetCommandIcon(100 + i, new CSolCmdIcon(SolidIcon(colours[i]), FALSE), TRUE));
    EXPECT_EQ(profile.GetCommand(100 + i)->m_nIconIdx, int(i));
  }
  // Taken before the removal: the index of 103 changes from 3 to 2, yet it must still lead to this
  // same icon object.
  CSolCmdIcon* third = profile.GetCommandIcon(103);
  BOOL removed = FALSE;
  // Command 102 owns icon 2. When both go, the indexes above it drop by one: 103 from 3 to 2 and
  // 104 from 4 to 3, while 100 and 101 keep 0 and 1.
  ASSERT_TRUE(profile.RemoveCommand(102, &removed));
  EXPECT_TRUE(removed);
  ASSERT_EQ(profile.GetIconCount(), 4);
  EXPECT_EQ(profile.GetCommand(100)->m_nIconIdx, 0);
  EXPECT_EQ(profile.GetCommand(101)->m_nIconIdx, 1);
  EXPECT_EQ(profile.GetCommand(103)->m_nIconIdx, 2);
  EXPECT_EQ(profile.GetCommand(104)->m_nIconIdx, 3);
  EXPECT_EQ(profile.GetCommandIcon(103), third);

  // An empty icon counts as none: the item's icon is removed and the rest move down.
  CSolCmdIcon empty;
  EXPECT_TRUE(profile.SetCommandIcon(100, &empty, FALSE));
  EXPECT_EQ(profile.GetCommand(100)->m_nIconIdx, -1);
  // Icon 0 has gone, so 101, 103 and 104 now hold 0, 1 and 2.
  EXPECT_EQ(profile.GetCommand(104)->m_nIconIdx, 2);
  EXPECT_EQ(profile.GetIconCount(), 3);
  // Without ownership the profile keeps a copy.
  CSolCmdIcon mine(SolidIcon(RGB(1, 2, 3)), FALSE);
  EXPECT_TRUE(profile.SetCommandIcon(100, &mine, FALSE));
  EXPECT_NE(profile.GetCommandIcon(100), &mine);
  EXPECT_FALSE(profile.GetCommandIcon(100)->IsEmpty());
  // An icon cannot be set for an id without an item; the call does not create one.
  EXPECT_FALSE(profile.SetCommandIcon(999, &mine, FALSE));
}

TEST(CmdItem, UsageHalvesAtTheTop) {
  CSolCmdProfile profile;
  profile.SetupCommand(CSolCmdItem(1));
  profile.SetupCommand(CSolCmdItem(2));
  CSolCmdItem* a = profile.GetCommand(1);
  CSolCmdItem* b = profile.GetCommand(2);
  a->SetUsageCount(0xC0000000u);
  b->SetUsageCount(0x3FFFFFFDu);
  // Written by hand to match the two counts: 0xC0000000 + 0x3FFFFFFD = 0xFFFFFFFD, one step below
  // the value at which everything is halved.
  profile.m_nTotalUsage = 0xFFFFFFFDu;
  EXPECT_EQ(a->GetUsagePercent(), 75u);
  b->IncrementUsage();  // the total reaches 0xFFFFFFFE
  // All counts are halved together so that the shares survive: the total 0xFFFFFFFE becomes
  // 0x7FFFFFFF, the first count 0x60000000 and the second, 0x3FFFFFFE after its increment,
  // 0x1FFFFFFF.
  EXPECT_EQ(profile.m_nTotalUsage, 0x7FFFFFFFu);
  EXPECT_EQ(a->GetUsageCount(), 0x60000000u);
  EXPECT_EQ(b->GetUsageCount(), 0x1FFFFFFFu);
  EXPECT_EQ(a->GetUsagePercent(), 75u);
  // Percentages are cut off, not rounded: 0x1FFFFFFF of 0x7FFFFFFF is just under a quarter, which
  // gives 24, so the two shares add up to 99.
  EXPECT_EQ(b->GetUsagePercent(), 24u);
}

TEST(CmdItem, RarelyUsedAndReservedRanges) {
  CSolCmdProfile profile;
  // Ids from the reserved ranges stand beside ordinary ones; 0xFF09 and 0xFF0A are neighbours on
  // the two sides of a limit.
  const UINT ids[] = {1, 0xE110, 0xE21F, 0xF000, 0xF1EF, 0xFF09, 0xFF0A};
  for (UINT id : ids) profile.SetupCommand(CSolCmdItem(id));
  // With a total of 0 there is no share to work out. Ordinary ids must then count as rarely used,
  // and reserved ids must not.
  ASSERT_EQ(profile.m_nTotalUsage, 0u);
  ASSERT_EQ(profile.m_nRarelyUsedPercent, 10u);
  struct Case {
    UINT id;
    bool rarely, displayedAlways;
  } cases[] = {{1, true, false},      {0xE110, false, true}, {0xE21F, false, true}, {0xF000, false, true},
               {0xF1EF, false, true}, {0xFF09, false, true}, {0xFF0A, true, false}};
  for (const auto& c : cases) {
    CSolCmdItem* p = profile.GetCommand(c.id);
    p->SetUsageFrozen(TRUE);
    EXPECT_EQ(p->IsRarelyUsed() != FALSE, c.rarely) << std::hex << c.id;
    EXPECT_EQ(p->IsDisplayedAlways() != FALSE, c.displayedAlways) << std::hex << c.id;
    // Reserved ids are never frozen, whatever the bits say.
    EXPECT_EQ(p->IsUsageFrozen() != FALSE, !c.displayedAlways) << std::hex << c.id;
  }
  CSolCmdItem* p = profile.GetCommand(1);
  // The limit belongs to the profile although it is set through an item, and it is capped: 250 is
  // stored as 100.
  p->SetProfileRarelyUsedPercent(250);
  EXPECT_EQ(profile.m_nRarelyUsedPercent, 100u);
  // The check states exclude each other; the choice bits replace each other.
  p->SetChecked(TRUE);
  p->SetRadio(TRUE);
  EXPECT_FALSE(p->IsChecked());
  EXPECT_TRUE(p->IsRadio());
  // The two values share bit 0x400. Storing the second must clear 0x1000 as well as set
  // 0x10000000, otherwise the masked result would be 0x10001400.
  p->SetStoredFlag(0x1400, TRUE);
  p->SetStoredFlag(0x10000400, TRUE);
  // Bit 0x400 is still set here, so the FALSE shows that a stored flag counts only when all of its
  // bits are present.
  EXPECT_FALSE(p->IsStoredFlag(0x1400));
  EXPECT_TRUE(p->IsStoredFlag(0x10000400));
  EXPECT_EQ(p->GetFlags() & 0x10001400u, 0x10000400u);
}

TEST(CmdProfile, ApplyToCommandList) {
  CSolCmdProfile profile;
  profile.SetupCommand(CSolCmdItem(1));
  profile.SetupCommand(CSolCmdItem(2));
  // The lists have no length argument; a 0 marks the end.
  const UINT good[] = {1, 2, 0};
  EXPECT_TRUE(profile.ApplyToCommandList(good, TRUE));
  EXPECT_TRUE(profile.GetCommand(2)->IsDisplayedAlways());
  const UINT withSystem[] = {1, 0xF060, 2, 0};
  // The bad id in the middle makes the result FALSE but does not stop the walk: command 2 comes
  // after it and still loses its setting.
  EXPECT_FALSE(profile.ApplyToCommandList(withSystem, FALSE));
  EXPECT_FALSE(profile.GetCommand(2)->IsDisplayedAlways());
  const UINT missing[] = {3, 0};
  EXPECT_FALSE(profile.ApplyToCommandList(missing, TRUE));
  EXPECT_FALSE(profile.ApplyToCommandList(nullptr, TRUE));
}

TEST(CmdProfile, UpdateFromMenuResource) {
  CSolCmdProfile profile;
  ASSERT_TRUE(profile.UpdateFromMenuResource(IDR_CMD_MENU, FALSE, TRUE));
  struct Case {
    UINT id;
    const wchar_t *menu, *accel, *status, *tip;
  } cases[] = {
      {ID_CMD_OPEN, L"&Open...", L"Ctrl+O", L"Open a book", L"Open"},
      {ID_CMD_SAVE, L"&Save", L"", L"Save the book", L""},
      {ID_CMD_PRINT, L"&Print\tA", L"Ctrl+P", L"Print the page\nfirst", L"Print"},
      {ID_CMD_NESTED, L"&Nested", L"", L"Nested prompt", L"Nested"},
      {ID_CMD_PLAIN, L"P&lain", L"", L"", L""},
  };
  EXPECT_EQ(profile.GetCommandCount(), 5);
  for (const auto& c : cases) {
    CSolCmdItem* p = profile.GetCommand(c.id);
    ASSERT_NE(p, nullptr) << c.id;
    EXPECT_EQ(Str(p->m_strMenuText), c.menu) << c.id;
    EXPECT_EQ(Str(p->m_strAccelText), c.accel) << c.id;
    EXPECT_EQ(Str(p->m_strStatusText), c.status) << c.id;
    EXPECT_EQ(Str(p->m_strTipText), c.tip) << c.id;
  }
  // Without strings, nested menus still load theirs; replace FALSE keeps what is there.
  CSolCmdProfile bare;
  // The last argument FALSE leaves the string resources out for the top level only.
  ASSERT_TRUE(bare.UpdateFromMenuResource(IDR_CMD_MENU, FALSE, FALSE));
  EXPECT_EQ(Str(bare.GetCommand(ID_CMD_NESTED)->m_strTipText), L"Nested");
  EXPECT_FALSE(profile.UpdateFromMenuResource(9999));
}

TEST(CmdProfile, UpdateFromToolBarResource) {
  CSolCmdProfile profile;
  // The call allocates the id array and the caller frees it with delete[].
  UINT* ids = nullptr;
  INT count = 0;
  ASSERT_TRUE(profile.UpdateFromToolBarResource(MAKEINTRESOURCEW(IDR_CMD_TOOLS), &ids, &count, FALSE, TRUE,
                                                RGB(192, 192, 192)));
  ASSERT_EQ(count, 4);
  // The separator keeps its place in the id list as 0 but takes no icon, so four entries yield
  // three icons.
  EXPECT_EQ(std::vector<UINT>(ids, ids + count),
            (std::vector<UINT>{ID_CMD_OPEN, 0, ID_CMD_SAVE, ID_CMD_PRINT}));
  delete[] ids;
  EXPECT_EQ(profile.GetIconCount(), 3);
  EXPECT_EQ(Str(profile.GetCommand(ID_CMD_OPEN)->m_strTipText), L"Open");

  // Each icon is its cell of the strip, pixel for pixel.
  HBITMAP strip = static_cast<HBITMAP>(::LoadImageW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_CMD_TOOLS), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(strip, nullptr);
  // GetPixel reads through a device context, so the strip stays selected in one while each icon is
  // selected in another.
  HDC hStrip = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldStrip = ::SelectObject(hStrip, strip);
  // The strip has no cell for the separator. The cell number therefore counts commands only: Print
  // is cell 2 and starts at x = 32.
  const UINT order[] = {ID_CMD_OPEN, ID_CMD_SAVE, ID_CMD_PRINT};
  for (int cell = 0; cell < 3; ++cell) {
    CSolCmdIcon* icon = profile.GetCommandIcon(order[cell]);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->IsBitmap());
    EXPECT_EQ(icon->GetSize(), CSize(16, 15));
    EXPECT_EQ(icon->GetTransparentColor(), RGB(192, 192, 192));
    HDC hIcon = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldIcon = ::SelectObject(hIcon, icon->GetBitmap());
    int differing = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x)
        if (::GetPixel(hIcon, x, y) != ::GetPixel(hStrip, cell * 16 + x, y)) ++differing;
    EXPECT_EQ(differing, 0) << cell;
    ::SelectObject(hIcon, oldIcon);
    ::DeleteDC(hIcon);
  }
  ::SelectObject(hStrip, oldStrip);
  ::DeleteDC(hStrip);
  ::DeleteObject(strip);
  EXPECT_FALSE(profile.UpdateFromToolBarResource(nullptr, nullptr, nullptr));
  EXPECT_FALSE(profile.UpdateFromToolBarResource(MAKEINTRESOURCEW(9999), nullptr, nullptr));
}

TEST(CmdProfile, UpdateFromToolBarCtrl) {
  // Registers the tool bar window class; creating the window below would fail without it.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  HWND hBar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_POPUP, 0, 0, 200, 30, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(hBar, nullptr);
  ::SendMessageW(hBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // The image list copies the icons added to it, which is why both can be destroyed straight
  // afterwards.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
  HICON red = SolidIcon(RGB(255, 0, 0)), blue = SolidIcon(RGB(0, 0, 255));
  ImageList_AddIcon(images, red);
  ImageList_AddIcon(images, blue);
  ::DestroyIcon(red);
  ::DestroyIcon(blue);
  ::SendMessageW(hBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  TBBUTTON buttons[3] = {};
  // Open uses image 1 and Save image 0, the reverse of the button order. The profile numbers icons
  // as it meets the buttons, so Open still ends up with index 0 and Save with 1.
  buttons[0] = {1, ID_CMD_OPEN, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(L"Open it")};
  buttons[1] = {0, 0, TBSTATE_ENABLED, BTNS_SEP, {}, 0, 0};
  buttons[2] = {0, ID_CMD_SAVE, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(L"Save it")};
  ::SendMessageW(hBar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
  CWnd bar;
  bar.Attach(hBar);

  CSolCmdProfile profile;
  ASSERT_TRUE(profile.UpdateFromToolBarCtrl(&bar, FALSE, TRUE));
  // The separator has id 0 and makes no item.
  EXPECT_EQ(profile.GetCommandCount(), 2);
  EXPECT_EQ(Str(profile.GetCommand(ID_CMD_OPEN)->m_strToolbarText), L"Open it");
  EXPECT_EQ(Str(profile.GetCommand(ID_CMD_OPEN)->m_strStatusText), L"Open a book");
  EXPECT_EQ(profile.GetCommand(ID_CMD_OPEN)->m_nIconIdx, 0);
  EXPECT_EQ(profile.GetCommand(ID_CMD_SAVE)->m_nIconIdx, 1);
  ASSERT_EQ(profile.GetIconCount(), 2);
  EXPECT_EQ(profile.GetCommandIcon(ID_CMD_OPEN)->GetSize(), CSize(16, 16));
  // A second run keeps the icons the items have.
  ASSERT_TRUE(profile.UpdateFromToolBarCtrl(&bar, TRUE, FALSE));
  EXPECT_EQ(profile.GetIconCount(), 2);

  // Detached before the handle is destroyed, so the wrapper no longer refers to a window that is
  // gone.
  bar.Detach();
  ::DestroyWindow(hBar);
  // A tool bar does not free the image list it was given, so the test does.
  ImageList_Destroy(images);
  EXPECT_FALSE(profile.UpdateFromToolBarCtrl(nullptr));
}

// A window that records the commands it receives.
std::vector<std::pair<UINT, WPARAM>> g_received;
// The lParam of the latest WM_SYSCOMMAND; the log itself keeps only the message and wParam.
LPARAM g_sysLParam = 0;

// Logs the two command messages and answers 1 without calling DefWindowProcW, which would
// otherwise carry out the system command on the window. Other messages get the default handling.
LRESULT CALLBACK TargetProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == WM_COMMAND) {
    g_received.emplace_back(nMsg, wParam);
    return 1;
  }
  if (nMsg == WM_SYSCOMMAND) {
    g_received.emplace_back(nMsg, wParam);
    g_sysLParam = lParam;
    return 1;
  }
  return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

// Registers the class on the first call only, because registering the same name twice fails. The
// window is never shown, and the caller destroys it.
HWND MakeTarget() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &TargetProc;
    wc.lpszClassName = L"CmdManagerTestTarget";
    ::RegisterClassW(&wc);
    registered = true;
  }
  return ::CreateWindowW(L"CmdManagerTestTarget", L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST(CmdItem, DeliverSendsOrPosts) {
  HWND hTarget = MakeTarget();
  CSolCmdProfile profile;
  profile.SetupCommand(CSolCmdItem(ID_CMD_OPEN));
  profile.SetupCommand(CSolCmdItem(0xF060));
  // The log is file-wide, so entries from elsewhere would upset the sizes checked below.
  g_received.clear();
  // A null target fails and must not count as a use: the count after the next, successful delivery
  // is 1.
  EXPECT_FALSE(profile.GetCommand(ID_CMD_OPEN)->Deliver(nullptr, TRUE));
  EXPECT_TRUE(profile.GetCommand(ID_CMD_OPEN)->Deliver(hTarget, TRUE));
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0], std::make_pair(UINT(WM_COMMAND), WPARAM(ID_CMD_OPEN)));
  EXPECT_EQ(profile.GetCommand(ID_CMD_OPEN)->GetUsageCount(), 1u);
  EXPECT_EQ(profile.m_nTotalUsage, 1u);

  // Posted: nothing until the queue is read.
  EXPECT_TRUE(profile.GetCommand(ID_CMD_OPEN)->Deliver(hTarget, FALSE));
  EXPECT_EQ(g_received.size(), 1u);
  // Pumps only the target's messages, which hands the posted command to the window procedure.
  MSG msg;
  while (::PeekMessageW(&msg, hTarget, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(g_received.size(), 2u);

  // A system command carries the cursor position and is not counted.
  ::SetCursorPos(23, 45);
  // Read back instead of assuming (23, 45), since the system may clamp or refuse the move.
  POINT pt;
  ::GetCursorPos(&pt);
  EXPECT_TRUE(profile.GetCommand(0xF060)->Deliver(hTarget, TRUE));
  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[2], std::make_pair(UINT(WM_SYSCOMMAND), WPARAM(0xF060)));
  EXPECT_EQ(g_sysLParam, MAKELPARAM(pt.x, pt.y));
  EXPECT_EQ(profile.GetCommand(0xF060)->GetUsageCount(), 0u);
  // One sent and one posted delivery of Open make 2. A posted command counts although its arrival
  // comes later.
  EXPECT_EQ(profile.m_nTotalUsage, 2u);
  ::DestroyWindow(hTarget);
}

// Handles Open and nothing else. An update routed here finds no handler for Save, and that is what
// disables it.
class CHandlerTarget : public CCmdTarget {
public:
  afx_msg void OnOpen() {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHandlerTarget, CCmdTarget)
ON_COMMAND(ID_CMD_OPEN, OnOpen)
END_MESSAGE_MAP()

TEST(CmdItem, DoUpdateCmdUIDisablesCommandsWithoutHandler) {
  CHandlerTarget target;
  CSolCmdProfile profile;
  profile.SetupCommand(CSolCmdItem(ID_CMD_OPEN));
  profile.SetupCommand(CSolCmdItem(ID_CMD_SAVE));
  profile.SetupCommand(CSolCmdItem(0xF060));
  // Disabled first, so the later check proves that the update itself enables the system command
  // although the target has no handler for it.
  profile.GetCommand(0xF060)->SetEnabled(FALSE);
  profile.GetCommand(ID_CMD_OPEN)->DoUpdateCmdUI(&target);
  profile.GetCommand(ID_CMD_SAVE)->DoUpdateCmdUI(&target);
  EXPECT_TRUE(profile.GetCommand(0xF060)->DoUpdateCmdUI(&target));
  EXPECT_TRUE(profile.GetCommand(ID_CMD_OPEN)->IsEnabled());
  EXPECT_FALSE(profile.GetCommand(ID_CMD_SAVE)->IsEnabled());
  EXPECT_TRUE(profile.GetCommand(0xF060)->IsEnabled());

  // The update object passes checks and texts on.
  CSolCmdItemUI ui(profile.GetCommand(ID_CMD_OPEN), 0);
  ui.SetCheck(2);
  EXPECT_TRUE(profile.GetCommand(ID_CMD_OPEN)->IsIndeterminate());
  ui.SetCheck(1);
  EXPECT_TRUE(profile.GetCommand(ID_CMD_OPEN)->IsChecked());
  ui.SetText(L"Renamed");
  EXPECT_EQ(Str(profile.GetCommand(ID_CMD_OPEN)->m_strMenuText), L"Renamed");
}

TEST(CmdManager, ProfilesAndWindows) {
  CSolCmdManager manager;
  // These windows receive no commands here; their handles only serve as keys for the bindings.
  HWND a = MakeTarget(), b = MakeTarget();
  // The application shell's calls: a named profile without a window (third argument null).
  EXPECT_TRUE(manager.SetupProfile(L"2.0.1.7", nullptr, nullptr));
  ASSERT_NE(manager.GetProfile(L"2.0.1.7"), nullptr);
  // A null name means "default".
  EXPECT_TRUE(manager.SetupProfile(nullptr, a));
  EXPECT_EQ(std::wstring(manager.GetProfileNameForWindow(a)), L"default");
  EXPECT_EQ(manager.GetProfile(L""), manager.GetProfile(L"default"));
  // A binding stays; binding to a missing profile fails.
  EXPECT_TRUE(manager.AddProfileWindow(L"2.0.1.7", a));
  EXPECT_EQ(std::wstring(manager.GetProfileNameForWindow(a)), L"default");
  EXPECT_FALSE(manager.AddProfileWindow(L"none", b));
  EXPECT_FALSE(manager.AddProfileWindow(L"2.0.1.7", nullptr));

  EXPECT_TRUE(manager.AddProfileWindow(L"2.0.1.7", b));
  // Without force a profile cannot be removed while a window, here b, is still bound to it.
  EXPECT_FALSE(manager.RemoveProfile(L"2.0.1.7", FALSE));
  BOOL deleted = TRUE;
  // FALSE keeps the profile even though its last window leaves; the same call with TRUE further
  // down deletes it. A second unbinding of b fails because nothing is bound any more.
  EXPECT_TRUE(manager.RemoveProfileWindow(b, FALSE, &deleted));
  EXPECT_FALSE(deleted);
  EXPECT_FALSE(manager.RemoveProfileWindow(b));
  EXPECT_NE(manager.GetProfile(L"2.0.1.7"), nullptr);
  EXPECT_TRUE(manager.AddProfileWindow(L"2.0.1.7", b));
  EXPECT_TRUE(manager.RemoveProfileWindow(b, TRUE, &deleted));
  EXPECT_TRUE(deleted);
  EXPECT_EQ(manager.GetProfile(L"2.0.1.7"), nullptr);
  EXPECT_EQ(manager.GetProfileNameForWindow(b), nullptr);

  // Name-based item operations.
  ASSERT_NE(manager.AllocCommand(nullptr, 0), nullptr);
  EXPECT_NE(manager.GetCommand(L"default", 0xFFFE), nullptr);
  EXPECT_EQ(manager.GetCommand(L"none", 0xFFFE), nullptr);
  BOOL isNew = FALSE;
  EXPECT_TRUE(manager.SetupCommand(L"default", CSolCmdItem(5), FALSE, &isNew));
  EXPECT_TRUE(isNew);
  // Forced removal also drops the bindings, so the window that used the profile has no profile
  // name afterwards.
  EXPECT_TRUE(manager.RemoveProfile(L"default", TRUE));
  EXPECT_EQ(manager.GetProfileNameForWindow(a), nullptr);
  ::DestroyWindow(a);
  ::DestroyWindow(b);
}

class CTestToolBar : public CControlBar {};

TEST(CmdManager, ProfileOfAButtonInADockedBar) {
  CSolCmdManager manager;
  // On the heap because a CFrameWnd deletes itself when its window is destroyed; there must be no
  // delete after DestroyWindow.
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"frame", WS_OVERLAPPEDWINDOW));
  // The bar sits in a floating window of its own, not under the frame; its dock site leads
  // back to the frame.
  HWND hFloat = MakeTarget();
  CTestToolBar bar;
  ASSERT_TRUE(bar.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20),
                           CWnd::FromHandle(hFloat), 1));
  bar.m_pDockSite = frame;
  HWND hButton = ::CreateWindowW(L"BUTTON", L"b", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, bar.GetSafeHwnd(),
                                 nullptr, nullptr, nullptr);
  ASSERT_TRUE(manager.SetupProfile(L"frame profile", frame->GetSafeHwnd()));
  // The button has no profile, nor has its bar. From the bar the search goes on to the dock site
  // instead of the real parent, and so finds the frame's binding.
  LPCWSTR name = manager.GetProfileNameForWindow(hButton);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::wstring(name), L"frame profile");
  // Without the dock site the walk goes up to the floating window, which has no profile.
  bar.m_pDockSite = nullptr;
  EXPECT_EQ(manager.GetProfileNameForWindow(hButton), nullptr);
  // The bar goes first and takes its child button along; destroying the floating parent first
  // would pull the window away from under the bar object.
  bar.DestroyWindow();
  ::DestroyWindow(hFloat);
  frame->DestroyWindow();
}

}  // namespace

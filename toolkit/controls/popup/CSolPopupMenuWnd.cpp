/*
 * Holds the items of a popup menu and of its submenus, and measures, places, creates and paints
 * the window that shows them. Items come from the insert methods or from a Windows menu; each is
 * measured, put in the list, and then SyncItems recomputes which items are displayed and how large
 * the content is. The geometry itself is worked out by free functions on copies of the items, and
 * the results are written back here. CreateMenuWindow needs synced items: it takes the place from
 * CalcTrackRect, makes the window and then sets the service rectangles that hit testing and
 * painting read. One shared tracking state knows the root, focused and animating menus, and owns
 * the hooks. A menu owns its submenus and gives them up through DeletePopup.
 */
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/controls/common/RectConversions.h"

#include <algorithm>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CRecentFileList.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/controls/popup/CSolSoundPlayer.h"
#include "toolkit/controls/popup/FrameServices.h"
#include "toolkit/controls/rules/PopupAnimationRules.h"
#include "toolkit/controls/rules/PopupMenuItemRules.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

IMPLEMENT_DYNCREATE(CSolPopupMenuWnd, CSolPopupBaseWnd)

// Registered by name, so that the numbers are the ones every other user of the names gets.
UINT CSolPopupMenuWnd::g_nMsgPrepareMenu = ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgPrepareMenu");
UINT CSolPopupMenuWnd::g_nMsgPrepareOneMenuLevel =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgPrepareOneMenuLevel");
UINT CSolPopupMenuWnd::g_nMsgPrepareDesktopBk =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgPrepareDesktopBk");
UINT CSolPopupMenuWnd::g_nMsgPopupNext = ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgPopupNext");
UINT CSolPopupMenuWnd::g_nMsgPopupPrev = ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgPopupPrev");
UINT CSolPopupMenuWnd::g_nMsgNotifyMenuExpanded =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgNotifyMenuExpanded");
UINT CSolPopupMenuWnd::g_nMsgNotifyMenuClosed =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgNotifyMenuClosed");
UINT CSolPopupMenuWnd::g_nMsgPopupDrawItem =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgPopupDrawItem");
UINT CSolPopupMenuWnd::g_nMsgPopupDrawLeftArea =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgPopupDrawLeftArea");
UINT CSolPopupMenuWnd::g_nMsgCreateInplaceEdit =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgCreateInplaceEdit");
UINT CSolPopupMenuWnd::g_nMsgMeasureItem = ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgMeasureItem");
UINT CSolPopupMenuWnd::g_nMsgItemCoveringNotification =
    ::RegisterWindowMessageW(L"CSolPopupMenuWnd::g_nMsgItemCoveringNotification");

int CSolPopupMenuWnd::g_nDefAnimationKind = kAnimFade;
// TRUE makes MonitorArea return the monitor's work area, which keeps menus off the taskbar; FALSE
// allows the whole monitor.
BOOL CSolPopupMenuWnd::g_bWorkAreaLimits = TRUE;
// Switches shadows off for all menus when FALSE; a single menu can still refuse its own with
// kTpmNoShadow.
BOOL CSolPopupMenuWnd::g_bShowShadows = TRUE;
BOOL CSolPopupMenuWnd::g_bShortMenus = TRUE;
BOOL CSolPopupMenuWnd::g_bExpandOnHover = TRUE;
// Takes effect in PaintContent, and there only for an expanded menu that is being tracked.
BOOL CSolPopupMenuWnd::g_bShadeRarelyUsed = TRUE;
BOOL CSolPopupMenuWnd::g_bItemTips = TRUE;
BOOL CSolPopupMenuWnd::g_bExpandEffect = TRUE;
BOOL CSolPopupMenuWnd::g_bEatOutsideButtonUp = TRUE;
int CSolPopupMenuWnd::g_nKeyRepeatFilterMs = 20;

namespace {

CSolPaintManager* PaintManager() { return g_PaintManager.Get(); }

// A non-null result also proves that the command manager exists, so callers use g_CmdManager after
// it without a test of their own.
LPCWSTR ProfileOf(HWND hWnd) {
  return hWnd && g_CmdManager.Get() ? g_CmdManager->GetProfileNameForWindow(hWnd) : nullptr;
}

// Takes the mnemonic marks out before measuring: "&Open" is measured as "Open".
CString WithoutAmpersands(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] != L'&') out += text[i];
  return out;
}

// The monitor area (work area or whole) around a rectangle.
CRect MonitorArea(const RECT& rc) {
  // A rectangle that lies off every monitor gets the nearest one, so a menu opened at a stale
  // position still lands on a screen.
  HMONITOR hMon = ::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi = {sizeof(mi)};
  if (hMon && ::GetMonitorInfoW(hMon, &mi))
    return CRect(CSolPopupMenuWnd::g_bWorkAreaLimits ? mi.rcWork : mi.rcMonitor);
  // Fallback when the monitor cannot be queried: the work area of the primary monitor.
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return CRect(work);
}

// Overwrites both outputs, so an accelerator text set earlier does not survive a new item text.
void SplitInto(const CString& text, CString& outText, CString& outAccel) {
  const ItemTexts t = SplitItemText(std::wstring(static_cast<LPCWSTR>(text)));
  outText = t.text.c_str();
  outAccel = t.accel.c_str();
}

}  // namespace

// ---- deferred deletion ------------------------------------------------------------------

void CSolPopupMenuWnd::DeletePopup(CSolPopupMenuWnd* p) {
  if (!p) return;
  // The window goes first, while the object behind it is still whole and can handle the messages
  // that destruction sends.
  if (p->m_hWnd && ::IsWindow(p->m_hWnd)) p->DestroyWindow();
  // While one of the popup's window procedures is still on the stack, deleting the object would
  // pull it away from under that call. Only the flag is set then, so a caller must not assume that
  // the memory is gone on return, nor use the pointer again.
  if (p->m_nInWindowProc > 0)
    p->m_bDeletePending = TRUE;
  else
    delete p;
}

// ---- bar link ---------------------------------------------------------------------------

CSolMenuBarLink*& CSolMenuBarLink::Installed() {
  // Returned by reference, so the same function serves to read the installed link and to install
  // or clear it.
  static CSolMenuBarLink* p = nullptr;
  return p;
}

// Without an installed link the answer is FALSE.
BOOL CSolMenuBarLink::IsTracking() { return Installed() && Installed()->IsBarTrackingMenus(); }

// ---- tracking state ---------------------------------------------------------------------

CSolMenuTrackingState& CSolMenuTrackingState::Get() {
  // One state for the whole process, made on first use. Popup destructors reach it too, so it is
  // what ties all menu levels together.
  static CSolMenuTrackingState state;
  return state;
}

void CSolMenuTrackingState::SetRootMenu(CSolPopupMenuWnd* pPopup) {
  // A different root closes the old one completely, items and window included, before the new one
  // is stored. Setting the same root again closes nothing and merely asks for the hooks once more.
  if (m_pRootMenu && m_pRootMenu != pPopup) Reset();
  m_pRootMenu = pPopup;
  if (pPopup) InstallHooks(TRUE);
}

void CSolMenuTrackingState::Reset() {
  // Destroying windows can lead back here, so a nested call returns at once. Bit 0x01 stays set
  // from here to the last line.
  if (IsClosing()) return;
  m_nFlags |= 0x01;
  CSolPopupMenuWnd* pRoot = m_pRootMenu;
  // The pointers are cleared before anything is destroyed. The root's destructor then no longer
  // finds itself in this state and leaves the hooks to the call at the end.
  m_pRootMenu = nullptr;
  m_pFocusMenu = nullptr;
  m_pAnimatingMenu = nullptr;
  m_pOutCommand = nullptr;
  if (pRoot) {
    // Owner and window state are read now because DeletePopup may free the root.
    const HWND hOwner = pRoot->m_hWndOwner;
    const BOOL bHadWindow = pRoot->IsWindowAlive();
    pRoot->ClearItems();
    // A root whose window was never made, or is already gone, causes no status message.
    if (bHadWindow) MenuFrameStatusMessage(hOwner, 0xE001);
    CSolPopupMenuWnd::DeletePopup(pRoot);
  }
  InstallHooks(FALSE);
  m_nFlags &= ~0x01;
}

// ---- items ------------------------------------------------------------------------------

CSolPopupMenuWnd::MENUITEMDATA::MENUITEMDATA() = default;

// Fills in the mnemonic, width, height and icon area. Texts, icon, kind and target must be set
// first, and a later change of one of them needs a new call, as ItemSetText does.
void CSolPopupMenuWnd::MENUITEMDATA::MeasureItem(CSolPopupMenuWnd* pPopup) {
  const HWND hTarget = m_hWndCmdTarget ? m_hWndCmdTarget : (pPopup ? pPopup->m_hWndOwner : nullptr);
  // The command target, or else the menu's owner, may measure the item itself. A non-zero answer
  // ends the work here, so such a handler must also set the mnemonic and the sizes in the record.
  if (hTarget && ::IsWindow(hTarget) && ::SendMessageW(hTarget, g_nMsgMeasureItem, 0, LPARAM(this))) return;
  m_chMnemonic = MnemonicOf(std::wstring(static_cast<LPCWSTR>(m_strText)));
  MenuLayoutItem layout;
  layout.kind = IsSeparator() ? MenuLayoutItem::Separator
                : IsPopup()   ? MenuLayoutItem::Popup
                              : MenuLayoutItem::Command;
  layout.pushButton = (m_nStateA & 0x10) != 0;
  layout.clickHook = m_pfnClick != nullptr;
  // A width of -1 tells the layout that there is no edit.
  layout.inplaceEditWidth = IsInplaceEdit() ? m_nInplaceEditWidth : -1;
  layout.hasIcon = !m_icon.IsEmpty();
  // A bound command without an icon of its own shows the command's icon, so room is reserved for
  // that one as well.
  if (!layout.hasIcon && !IsSeparator() && !IsPopup() && !IsUnbound()) {
    if (LPCWSTR profile = ProfileOf(hTarget))
      layout.hasIcon = g_CmdManager->GetCommandIcon(profile, m_nCmdID) != nullptr;
  }
  int cx = 0, cy = 0;
  if (!IsSeparator()) {
    // An in-place edit item shows its edit where the accelerator text would be.
    const CString measured = WithoutAmpersands(IsInplaceEdit() ? m_strText : m_strText + m_strAccelText);
    // The screen's device context is used because items are measured before the popup has a
    // window.
    HDC hdc = ::GetDC(nullptr);
    HGDIOBJ oldFont = nullptr;
    // The text is measured in the menu font if there is a paint manager, otherwise in the font
    // that the device context starts with.
    if (CSolPaintManager* pm = PaintManager())
      oldFont = ::SelectObject(hdc, pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle());
    RECT rc = {0, 0, 0, 0};
    ::DrawTextW(hdc, measured.IsEmpty() ? L" " : static_cast<LPCWSTR>(measured), -1, &rc,
                DT_CALCRECT | DT_SINGLELINE);
    if (oldFont) ::SelectObject(hdc, oldFont);
    ::ReleaseDC(nullptr, hdc);
    // An empty text is measured as a single space, which gives a normal line height, but its width
    // counts as 0.
    cx = measured.IsEmpty() ? 0 : rc.right - rc.left;
    cy = rc.bottom - rc.top;
  }
  MenuMetrics m;
  if (CSolPaintManager* pm = PaintManager()) m.separator = pm->GetSeparatorHeight();
  MeasureMenuItem(layout, cx, cy, m);
  m_nWidth = layout.width;
  m_nHeight = layout.height;
  m_nIconAreaWidth = layout.iconArea;
}

namespace {
// Number of popup objects, submenus included: the constructor adds one and the destructor takes
// one away. The counter is not interlocked.
LONG g_nLivePopups = 0;
}  // namespace

LONG CSolPopupMenuWnd::GetLiveCount() { return g_nLivePopups; }

CSolPopupMenuWnd::CSolPopupMenuWnd() {
  ++g_nLivePopups;
  ResetState();
}

// The popup first takes itself out of the tracking state, so that messages sent while items and
// window go down cannot reach it through those pointers. The hooks are removed here only if it was
// still the root.
CSolPopupMenuWnd::~CSolPopupMenuWnd() {
  --g_nLivePopups;
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  if (ts.m_pFocusMenu == this) ts.m_pFocusMenu = nullptr;
  if (ts.m_pAnimatingMenu == this) ts.m_pAnimatingMenu = nullptr;
  if (ts.m_pRootMenu == this) {
    ts.m_pRootMenu = nullptr;
    ts.InstallHooks(FALSE);
  }
  ClearItems();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  FreeWindowResources();
  FreeScreenUnder();
}

void CSolPopupMenuWnd::ClearItems() {
  std::vector<MENUITEMDATA> items;
  // The list is emptied before a submenu is destroyed. Code that runs during the destruction then
  // sees a menu without items instead of pointers to dying popups.
  items.swap(m_items);
  for (MENUITEMDATA& item : items) {
    if (item.m_pPopup) {
      // The back pointer is cut first because DeletePopup may keep the submenu for a while,
      // possibly longer than this menu.
      item.m_pPopup->m_pParent = nullptr;
      CSolPopupMenuWnd::DeletePopup(item.m_pPopup);
    }
  }
  // The three indices referred to the old list. The content size is not recomputed here; callers
  // that keep the menu call SyncItems.
  m_nCurIndex = m_nPendingIndex = m_nHoverIndex = -1;
}

// Returns the menu to its untracked state but leaves the items alone.
void CSolPopupMenuWnd::ResetState() {
  m_nCurIndex = m_nPendingIndex = m_nHoverIndex = -1;
  // Only the root and has-hidden bits survive, so a menu shown again starts neither expanded nor
  // scrolling.
  m_nMenuState &= (kRoot | kHasHidden);
  m_nExpandHoverCounter = 0;
  m_dwTrackFlags = 0;
  m_nScrollOffset = 0;
  m_nScrollSpeed = 0;
  m_rcScrollUp.SetRectEmpty();
  m_rcScrollDown.SetRectEmpty();
  m_rcExpand.SetRectEmpty();
  m_nCombinedSide = 0;
  m_lCookie = 0;
  m_pfnCombinedAreaPainter = nullptr;
  m_bCookieQuery = FALSE;
  m_sizeContent = CSize(1, 1);
}

// Unlike the ItemGet methods, which answer a bad index with an empty value, this throws, as there
// is no record to refer to.
CSolPopupMenuWnd::MENUITEMDATA& CSolPopupMenuWnd::GetItem(int nIndex) {
  if (nIndex < 0 || nIndex >= GetItemCount()) AfxThrowInvalidArgException();
  return m_items[size_t(nIndex)];
}

const CSolPopupMenuWnd::MENUITEMDATA& CSolPopupMenuWnd::GetItem(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) AfxThrowInvalidArgException();
  return m_items[size_t(nIndex)];
}

int CSolPopupMenuWnd::GetItemIconColumnWidth(int nItem) const {
  if (nItem < 0 || nItem >= GetItemCount()) return 0;
  const MENUITEMDATA& item = m_items[size_t(nItem)];
  // Bit 0x10 of m_nStateA marks an item painted as a push button; it has no icon column.
  return (item.m_nStateA & 0x10) ? 0 : item.m_nIconAreaWidth;
}

// Finds the command behind an item by the profile of the item's target window, or of the owner if
// it has none. Separators, submenus and unbound items give null, as does a missing profile, so
// callers must test the result.
CSolCmdItem* CSolPopupMenuWnd::GetItemCommand(const MENUITEMDATA& item) const {
  if (item.IsSeparator() || item.IsPopup() || item.IsUnbound()) return nullptr;
  LPCWSTR profile = ProfileOf(item.m_hWndCmdTarget ? item.m_hWndCmdTarget : m_hWndOwner);
  return profile ? g_CmdManager->GetCommand(profile, UINT(item.m_nCmdID)) : nullptr;
}

UINT CSolPopupMenuWnd::ItemGetCmdID(int nIndex) const {
  // The result 0 is ambiguous: it stands for a bad index and for a separator. A submenu, stored as
  // -1, comes back as 0xFFFFFFFF.
  return nIndex >= 0 && nIndex < GetItemCount() ? UINT(m_items[size_t(nIndex)].m_nCmdID) : 0;
}

HICON CSolPopupMenuWnd::ItemGetIcon(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount() || m_items[size_t(nIndex)].m_icon.IsEmpty()) return nullptr;
  // Extraction runs on a local copy, so the stored icon of this const menu is left alone.
  CSolCmdIcon copy(m_items[size_t(nIndex)].m_icon);
  return copy.ExtractIcon();
}

CString CSolPopupMenuWnd::ItemGetText(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() ? m_items[size_t(nIndex)].m_strText : CString();
}

CString CSolPopupMenuWnd::ItemGetAccelText(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() ? m_items[size_t(nIndex)].m_strAccelText : CString();
}

// The search does not wrap: with nStartAfter 2 it begins at index 3, and with -1 at index 0.
// Searching for 0 finds separators.
int CSolPopupMenuWnd::ItemFindByCmdID(UINT nCmdID, int nStartAfter) const {
  for (int i = std::max(0, nStartAfter + 1); i < GetItemCount(); ++i)
    if (UINT(m_items[size_t(i)].m_nCmdID) == nCmdID) return i;
  return -1;
}

BOOL CSolPopupMenuWnd::ItemSetPopupIcon(int nIndex, HICON hIcon) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return FALSE;
  MENUITEMDATA& item = m_items[size_t(nIndex)];
  // A bound command is refused because its icon belongs to the command and not to this menu.
  if (!item.IsPopup() && !item.IsUnbound()) return FALSE;
  if (hIcon)
    item.m_icon.AssignIcon(hIcon, TRUE);
  else
    item.m_icon.Empty();
  item.MeasureItem(this);
  SyncItems();
  return TRUE;
}

// Replaces the accelerator text too, as both parts are split from the one string. A null pointer
// counts as an empty text.
BOOL CSolPopupMenuWnd::ItemSetText(int nIndex, LPCWSTR lpszText) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return FALSE;
  MENUITEMDATA& item = m_items[size_t(nIndex)];
  SplitInto(CutMenuText(lpszText ? lpszText : L"").c_str(), item.m_strText, item.m_strAccelText);
  item.MeasureItem(this);
  SyncItems();
  return TRUE;
}

// The string is taken whole as the accelerator text, without splitting; the item text stays.
BOOL CSolPopupMenuWnd::ItemSetAccelText(int nIndex, LPCWSTR lpszText) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return FALSE;
  m_items[size_t(nIndex)].m_strAccelText = CutMenuText(lpszText ? lpszText : L"").c_str();
  m_items[size_t(nIndex)].MeasureItem(this);
  SyncItems();
  return TRUE;
}

CSolPopupMenuWnd* CSolPopupMenuWnd::ItemGetPopup(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() && m_items[size_t(nIndex)].IsPopup()
             ? m_items[size_t(nIndex)].m_pPopup
             : nullptr;
}

BOOL CSolPopupMenuWnd::ItemIsDisplayed(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() && m_items[size_t(nIndex)].IsDisplayed();
}

// Sets whether the item is exempt from being hidden as rarely used. The separate displayed bit,
// 0x02, is the outcome, and SyncItems works it out again from this one.
void CSolPopupMenuWnd::ItemSetDisplayed(int nIndex, BOOL bAlways) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return;
  if (bAlways)
    m_items[size_t(nIndex)].m_nStateA |= 0x04;
  else
    m_items[size_t(nIndex)].m_nStateA &= ~0x04;
  SyncItems();
}

// A negative index removes all items; one past the end returns FALSE and changes nothing.
BOOL CSolPopupMenuWnd::ItemRemove(int nIndex) {
  if (nIndex < 0) {
    ClearItems();
  } else {
    if (nIndex >= GetItemCount()) return FALSE;
    CSolPopupMenuWnd* pSub = m_items[size_t(nIndex)].m_pPopup;
    // The record leaves the list before its submenu is deleted, so the list holds no pointer to a
    // popup that is going away.
    m_items.erase(m_items.begin() + nIndex);
    if (pSub) {
      pSub->m_pParent = nullptr;
      CSolPopupMenuWnd::DeletePopup(pSub);
    }
  }
  m_nCurIndex = -1;
  SyncItems();
  return TRUE;
}

// Puts a copy of the record into the list; a negative position appends. It neither measures nor
// syncs, which lets callers add many items and sync once. From here on the menu owns the record's
// submenu; if FALSE is returned, the caller still owns it.
BOOL CSolPopupMenuWnd::InsertItemRecord(const MENUITEMDATA& item, int nPos) {
  if (nPos < 0) nPos = GetItemCount();
  if (nPos > GetItemCount()) return FALSE;
  m_items.insert(m_items.begin() + nPos, item);
  if (CSolPopupMenuWnd* pSub = m_items[size_t(nPos)].m_pPopup) pSub->m_pParent = this;
  return TRUE;
}

// The id picks the kind: -1 creates a new empty submenu, 0 a separator, and another value a
// command. The text and icon arguments count for a submenu only.
BOOL CSolPopupMenuWnd::ItemInsert(UINT nCmdID, int nPos, LPCWSTR lpszText, HICON hIcon, HWND hWndCmdTarget) {
  if (nPos > GetItemCount()) return FALSE;
  MENUITEMDATA item;
  item.m_nCmdID = int(nCmdID);
  item.m_hWndCmdTarget = hWndCmdTarget;
  item.m_nStateB |= 0x02;
  if (int(nCmdID) == -1) {
    item.m_pPopup = new CSolPopupMenuWnd;
    // The owner must be set before the submenu gets items, because their profile and measuring
    // target fall back to it.
    item.m_pPopup->m_hWndOwner = hWndCmdTarget ? hWndCmdTarget : m_hWndOwner;
    SplitInto(CutMenuText(lpszText ? lpszText : L"").c_str(), item.m_strText, item.m_strAccelText);
    if (hIcon) item.m_icon.AssignIcon(hIcon, TRUE);
  } else if (nCmdID != 0) {
    LPCWSTR profile = ProfileOf(hWndCmdTarget ? hWndCmdTarget : m_hWndOwner);
    CSolCmdItem* pCmd = profile ? g_CmdManager->GetCommand(profile, nCmdID) : nullptr;
    // The command must already be known to the manager under this profile. Its menu text supplies
    // the item's texts, so without it there would be nothing to show.
    if (!pCmd) return FALSE;
    SplitInto(CutMenuText(static_cast<LPCWSTR>(pCmd->m_strMenuText)).c_str(), item.m_strText,
              item.m_strAccelText);
    // An accelerator text kept by the command wins over one that is part of its menu text.
    if (!pCmd->m_strAccelText.IsEmpty()) item.m_strAccelText = pCmd->m_strAccelText;
  }
  item.MeasureItem(this);
  // The submenu made above belongs to the menu only once the record is in, so a refusal frees it
  // here. After success the sync starts at the parent if there is one, since new items here can
  // change whether the parent shows this submenu.
  if (!InsertItemRecord(item, nPos)) {
    delete item.m_pPopup;
    return FALSE;
  }
  (m_pParent ? m_pParent : this)->SyncItems();
  return TRUE;
}

// Adds an item that carries its own texts, icon and marks. No command is looked up, so the id need
// not be registered.
BOOL CSolPopupMenuWnd::ItemInsertCommand(UINT nCmdID, int nPos, LPCWSTR lpszText, LPCWSTR lpszAccelText,
                                         const CSolCmdIcon& icon, int nKind, HWND hWndCmdTarget) {
  if (nPos > GetItemCount()) return FALSE;
  MENUITEMDATA item;
  item.m_nCmdID = int(nCmdID);
  item.m_hWndCmdTarget = hWndCmdTarget;
  item.m_nStateA |= 0x02;
  // Bit 0x02 enables the item, and 0x10 is the mark that BuildItemsFromMenu also gives to items
  // made without the command manager.
  item.m_nStateB |= 0x02 | 0x10;
  SplitInto(CutMenuText(lpszText ? lpszText : L"").c_str(), item.m_strText, item.m_strAccelText);
  // A separate accelerator text replaces the part split from the item text; null or empty keeps
  // that part.
  if (lpszAccelText && *lpszAccelText) item.m_strAccelText = CutMenuText(lpszAccelText).c_str();
  item.m_icon = icon;
  // The kind sets at most one mark: 1 the check bit, 3 the radio bit and 2 a further mark that
  // PaintDefault hands to the painter separately. Other values leave the item unmarked.
  if (nKind == 1) item.m_nStateA |= 0x80;
  if (nKind == 2) item.m_nStateB |= 0x04;
  if (nKind == 3) item.m_nStateB |= 0x01;
  item.MeasureItem(this);
  if (!InsertItemRecord(item, nPos)) return FALSE;
  (m_pParent ? m_pParent : this)->SyncItems();
  return TRUE;
}

BOOL CSolPopupMenuWnd::ItemInsertCommand(UINT nCmdID, int nPos, LPCWSTR lpszText, LPCWSTR lpszAccelText,
                                         HICON hIcon, BOOL bCopyIcon, int nKind, HWND hWndCmdTarget) {
  CSolCmdIcon icon;
  if (hIcon) icon.AssignIcon(hIcon, bCopyIcon);
  return ItemInsertCommand(nCmdID, nPos, lpszText, lpszAccelText, icon, nKind, hWndCmdTarget);
}

// Adds a popup made by the caller. On success this menu owns it and deletes it with its items;
// when FALSE is returned it remains the caller's.
BOOL CSolPopupMenuWnd::ItemInsertSpecPopup(CSolPopupMenuWnd* pPopup, int nPos, LPCWSTR lpszText,
                                           HICON hIcon) {
  if (!pPopup || nPos > GetItemCount()) return FALSE;
  MENUITEMDATA item;
  item.m_nCmdID = -1;
  item.m_nStateB |= 0x02;
  item.m_pPopup = pPopup;
  // A submenu must not count as a root, because CalcTrackRect treats the two differently. The
  // owner is inherited only if the popup has none yet.
  pPopup->m_nMenuState &= ~kRoot;
  if (!pPopup->m_hWndOwner) pPopup->m_hWndOwner = m_hWndOwner;
  SplitInto(CutMenuText(lpszText ? lpszText : L"").c_str(), item.m_strText, item.m_strAccelText);
  if (hIcon) item.m_icon.AssignIcon(hIcon, TRUE);
  item.MeasureItem(this);
  if (!InsertItemRecord(item, nPos)) return FALSE;
  (m_pParent ? m_pParent : this)->SyncItems();
  return TRUE;
}

int CSolPopupMenuWnd::ItemFindByAccessChar(wchar_t ch, int nStartAfter, BOOL) const {
  std::vector<wchar_t> mnemonics;
  // One entry is made for each item, hidden ones included, so the index that comes back is
  // directly an item index.
  for (const MENUITEMDATA& item : m_items) mnemonics.push_back(item.m_chMnemonic);
  return FindByAccessChar(mnemonics, ch, nStartAfter);
}

// Searches round the end of the list for an exact match, ampersands included. With 4 items and
// nStartAfter 2 it looks at 3, 0 and 1, and skips 2 itself. A start outside the list searches from
// index 0 to the end.
int CSolPopupMenuWnd::ItemFindByText(LPCWSTR lpszText, int nStartAfter) const {
  const int n = GetItemCount();
  if (!lpszText || n == 0) return -1;
  int start = nStartAfter < -1 || nStartAfter >= n ? -1 : nStartAfter;
  for (int step = 1; step <= n; ++step) {
    const int i = (start + step) % n;
    if (i == nStartAfter) continue;
    if (m_items[size_t(i)].m_strText == lpszText) return i;
  }
  return -1;
}

// Goes down through the submenus: LayoutItems asks each of them the same question in turn.
BOOL CSolPopupMenuWnd::IsAllItemsRarelyUsed() const { return AllItemsRarelyUsed(LayoutItems()); }

// Turns a fresh popup into a root and creates no window. A popup that is already a root, has a
// parent or holds items is refused.
BOOL CSolPopupMenuWnd::CreatePopupMenu(HWND hWndOwner) {
  if ((m_nMenuState & kRoot) || m_pParent || !m_items.empty()) return FALSE;
  m_hWndOwner = hWndOwner;
  m_nMenuState |= kRoot;
  return TRUE;
}

// Separators and submenu entries keep their target; a submenu's own items are reached by recursion
// unless only this level is wanted.
void CSolPopupMenuWnd::SetCmdTargetToAllItems(HWND hWndTarget, BOOL bThisLevelOnly) {
  for (MENUITEMDATA& item : m_items) {
    if (item.IsPopup()) {
      if (!bThisLevelOnly && item.m_pPopup) item.m_pPopup->SetCmdTargetToAllItems(hWndTarget, FALSE);
    } else if (!item.IsSeparator()) {
      item.m_hWndCmdTarget = hWndTarget;
    }
  }
}

// Builds a Windows menu with the same ids and texts; checks, disabled states and icons are not
// carried over. The caller owns the handle, and destroying it also destroys the attached submenus.
HMENU CSolPopupMenuWnd::ExportToMenu(BOOL bDeep) const {
  HMENU hMenu = ::CreatePopupMenu();
  if (!hMenu) return nullptr;
  for (const MENUITEMDATA& item : m_items) {
    if (item.IsSeparator()) {
      ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    CString text = item.m_strText;
    // A tab between the two texts is how a Windows menu separates the accelerator column.
    if (!item.m_strAccelText.IsEmpty()) text += L"\t" + item.m_strAccelText;
    if (item.IsPopup()) {
      // A shallow export still attaches an empty submenu, so the entry remains a popup entry.
      HMENU hSub = bDeep && item.m_pPopup ? item.m_pPopup->ExportToMenu(TRUE) : ::CreatePopupMenu();
      ::AppendMenuW(hMenu, MF_POPUP | MF_STRING, UINT_PTR(hSub), text);
    } else {
      ::AppendMenuW(hMenu, MF_STRING, UINT_PTR(UINT(item.m_nCmdID)), text);
    }
  }
  return hMenu;
}

BOOL CSolPopupMenuWnd::LoadMenuResource(HWND hWndOwner, UINT nMenuID, BOOL bTakeFirstSubMenu,
                                        BOOL bSkipCmdManager) {
  // The loaded resource lives only for this call. That is enough, because the items are built as
  // copies and keep no menu handle.
  CMenu menu;
  if (!menu.LoadMenu(nMenuID)) return FALSE;
  return UpdateFromMenu(hWndOwner, &menu, bTakeFirstSubMenu, TRUE, bSkipCmdManager);
}

// Rebuilds the items from a Windows menu. Failures are found before BuildItemsFromMenu clears the
// list, so the old items survive them, though a non-null owner has already been stored.
BOOL CSolPopupMenuWnd::UpdateFromMenu(HWND hWndOwner, CMenu* pMenu, BOOL bTakeFirstSubMenu, BOOL bTopLevel,
                                      BOOL bSkipCmdManager) {
  if (hWndOwner) m_hWndOwner = hWndOwner;
  HMENU hMenu = pMenu ? pMenu->m_hMenu : nullptr;
  if (!hMenu || !::IsMenu(hMenu)) return FALSE;
  if (bTakeFirstSubMenu) {
    hMenu = ::GetSubMenu(hMenu, 0);
    if (!hMenu) return FALSE;
  }
  if (!bSkipCmdManager) {
    LPCWSTR profile = ProfileOf(m_hWndOwner);
    // The manager has to learn the menu's commands first, as the build then asks KeepKnownCommand
    // whether an id is registered.
    if (!profile || !g_CmdManager->UpdateFromMenu(profile, hMenu)) return FALSE;
  }
  return BuildItemsFromMenu(hMenu, bTopLevel, bSkipCmdManager);
}

namespace {

// Carries the profile through the untyped context pointer of the callback. It lives on the stack
// of BuildItemsFromMenu and is valid during that call only.
struct KeepContext {
  LPCWSTR profile;
};

// A null profile answers no for every id.
bool KeepKnownCommand(uint32_t id, void* ctx) {
  auto* k = static_cast<KeepContext*>(ctx);
  return k->profile && g_CmdManager->GetCommand(k->profile, id) != nullptr;
}

// The recent files' display names: relative to the current directory when below it.
std::vector<std::wstring> RecentFileNames() {
  std::vector<std::wstring> names;
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !pApp->m_pRecentFileList) return names;
  wchar_t dir[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, dir);
  std::wstring prefix = dir;
  // The closing backslash makes the comparison stop at a folder boundary: with C:\Work as current
  // directory, C:\Work\a.txt becomes a.txt, while C:\Workshop\b.txt keeps its full path.
  if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
  CRecentFileList& list = *pApp->m_pRecentFileList;
  // Both limits are needed: the list's own size and the number of names really stored.
  for (int i = 0; i < list.GetSize() && i < int(list.m_arrNames.size()); ++i) {
    std::wstring name = static_cast<LPCWSTR>(list[i]);
    // The name must be longer than the prefix, so cutting it cannot leave an empty string. The
    // comparison ignores case, as Windows paths do.
    if (!prefix.empty() && name.size() > prefix.size() &&
        ::_wcsnicmp(name.c_str(), prefix.c_str(), prefix.size()) == 0)
      name = name.substr(prefix.size());
    names.push_back(name);
  }
  return names;
}

}  // namespace

// Replaces the items with those of a Windows menu and calls itself for submenus. A null handle
// gives an empty menu and counts as success.
BOOL CSolPopupMenuWnd::BuildItemsFromMenu(HMENU hMenu, BOOL bTopLevel, BOOL bSkipCmdManager) {
  ClearItems();
  if (!hMenu) return TRUE;
  if (bTopLevel)
    m_nMenuState |= kRoot;
  else
    m_nMenuState &= ~kRoot;
  if (bTopLevel) m_pParent = nullptr;

  // An invalid handle reports -1, which makes the loop below run zero times.
  const int count = std::min(::GetMenuItemCount(hMenu), 4096);
  std::vector<MenuSourceItem> source;
  // Runs parallel to the source list, so one source index finds an item's entry in both.
  std::vector<UINT> states;
  for (int pos = 0; pos < count; ++pos) {
    wchar_t text[kMenuTextBufferChars] = {};
    MENUITEMINFOW mii = {sizeof(mii)};
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    mii.dwTypeData = text;
    // One character less than the buffer, which starts zeroed, so the text ends in a null even if
    // it is cut.
    mii.cch = UINT(kMenuTextBufferChars - 1);
    MenuSourceItem src;
    // An entry that cannot be read still takes a place in the list, as a separator. Dropping it
    // would shift the positions that GetSubMenu is called with later.
    if (!::GetMenuItemInfoW(hMenu, UINT(pos), TRUE, &mii)) {
      src.kind = MenuSourceItem::Separator;
    } else if (mii.fType & MFT_SEPARATOR) {
      src.kind = MenuSourceItem::Separator;
    } else if (mii.hSubMenu) {
      src.kind = MenuSourceItem::Popup;
      src.text = text;
    } else {
      src.kind = MenuSourceItem::Command;
      src.id = mii.wID;
      src.text = text;
    }
    source.push_back(src);
    states.push_back(mii.fState);
  }
  LPCWSTR profile = bSkipCmdManager ? nullptr : ProfileOf(m_hWndOwner);
  KeepContext keep{profile};
  const std::vector<BuiltMenuItem> built =
      BuildMenuItems(source, bSkipCmdManager ? std::vector<std::wstring>() : RecentFileNames(),
                     bSkipCmdManager ? nullptr : KeepKnownCommand, &keep);
  // The built list need not match the source one to one, for instance where recent files are
  // filled in, so the code goes back to the menu through sourceIndex and not through the position
  // here.
  for (const BuiltMenuItem& b : built) {
    MENUITEMDATA item;
    item.m_nStateB |= 0x02;
    switch (b.kind) {
      case BuiltMenuItem::Separator:
        item.m_nCmdID = 0;
        break;
      case BuiltMenuItem::Popup: {
        item.m_nCmdID = -1;
        item.m_strText = b.texts.text.c_str();
        item.m_strAccelText = b.texts.accel.c_str();
        item.m_pPopup = new CSolPopupMenuWnd;
        // Owner and parent are set before the recursion, since the submenu's items look up their
        // profile through that owner.
        item.m_pPopup->m_hWndOwner = m_hWndOwner;
        item.m_pPopup->m_pParent = this;
        if (bSkipCmdManager) item.m_nStateB |= 0x10;
        item.m_pPopup->BuildItemsFromMenu(::GetSubMenu(hMenu, b.sourceIndex), FALSE, bSkipCmdManager);
        break;
      }
      case BuiltMenuItem::Command: {
        item.m_nCmdID = int(b.id);
        const UINT state = states[size_t(b.sourceIndex)];
        // Without the manager, the grayed and checked states are copied from the source menu here.
        // Otherwise they are left for UpdateCmdUI to set.
        if (bSkipCmdManager) {
          item.m_nStateB |= 0x10;
          if (state & (MFS_GRAYED | MFS_DISABLED)) item.m_nStateB &= ~0x02;
          if (state & MFS_CHECKED) item.m_nStateA |= 0x80;
          item.m_strText = b.texts.text.c_str();
          item.m_strAccelText = b.texts.accel.c_str();
        } else {
          CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, b.id);
          // The text comes from the first source that has one: the command's menu text, its
          // toolbar text, then the text in the Windows menu.
          CString text = pCmd && !pCmd->m_strMenuText.IsEmpty()      ? pCmd->m_strMenuText
                         : pCmd && !pCmd->m_strToolbarText.IsEmpty() ? pCmd->m_strToolbarText
                                                                     : CString(b.texts.text.c_str());
          SplitInto(CutMenuText(static_cast<LPCWSTR>(text)).c_str(), item.m_strText, item.m_strAccelText);
          if (pCmd && !pCmd->m_strAccelText.IsEmpty()) item.m_strAccelText = pCmd->m_strAccelText;
        }
        break;
      }
      case BuiltMenuItem::RecentFile: {
        CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, b.id);
        if (!pCmd) pCmd = g_CmdManager->AllocCommand(profile, b.id);
        // This break leaves only the switch. The id is still 0, which the test after the switch
        // recognises and uses to end the loop, keeping the items inserted so far.
        if (!pCmd) break;
        pCmd->m_strMenuText = b.texts.text.c_str();
        CString tool, tip;
        tool.Format(L"Recent file %d", b.recentIndex);
        pCmd->m_strToolbarText = tool;
        // Takes what follows the first blank: "1 report.txt" gives "report.txt". Without a blank
        // the search result plus one wraps to 0, so the whole text is used.
        const std::wstring name = b.texts.text.substr(b.texts.text.find(L' ') + 1);
        tip.Format(L"Recent file %d (\"%s\")", b.recentIndex, name.c_str());
        pCmd->m_strTipText = tip;
        pCmd->m_strStatusText = tip;
        item.m_nCmdID = int(b.id);
        item.m_strText = b.texts.text.c_str();
        break;
      }
    }
    if (b.kind == BuiltMenuItem::RecentFile && item.m_nCmdID == 0) break;  // allocation failed
    item.MeasureItem(this);
    InsertItemRecord(item, -1);
  }
  // Submenus have synced themselves during their own build, so at this point this level's sizes
  // are complete.
  SyncItems();
  return TRUE;
}

// Runs the usual MFC command update for each bound item, but with a CCmdUI that writes into the
// item records, since there is no Windows menu behind this popup.
void CSolPopupMenuWnd::UpdateCmdUI() {
  class CMenuCmdUI : public CCmdUI {
  public:
    MENUITEMDATA* m_pItem = nullptr;
    BOOL m_bLayout = FALSE;
    void Enable(BOOL bOn) override {
      // Set even when the item is then ignored. DoUpdate reads it to see whether a handler decided
      // the state; if not, it disables a command that has no handler.
      m_bEnableChanged = TRUE;
      if (m_pItem->IsSeparator() || m_pItem->IsPopup()) return;
      if (bOn)
        m_pItem->m_nStateB |= 0x02;
      else
        m_pItem->m_nStateB &= ~0x02;
    }
    void SetCheck(int nCheck) override {
      if (m_pItem->IsPopup()) return;
      // Any non-zero value gives a plain check; there is no separate look for the undetermined
      // state 2.
      if (nCheck)
        m_pItem->m_nStateA |= 0x80;
      else
        m_pItem->m_nStateA &= ~0x80;
    }
    void SetRadio(BOOL bOn) override {
      if (m_pItem->IsPopup()) return;
      if (bOn)
        m_pItem->m_nStateB |= 0x01;
      else
        m_pItem->m_nStateB &= ~0x01;
    }
    void SetText(LPCWSTR lpszText) override {
      if (!lpszText || m_pItem->IsPopup()) return;
      m_pItem->m_strText = CutMenuText(lpszText).c_str();
      // The sizes depend on the text, so the loop below measures the item again and syncs the
      // menu.
      m_bLayout = TRUE;
    }
  } ui;
  ui.m_nIndexMax = UINT(GetItemCount());
  BOOL bLayout = FALSE;
  for (int i = 0; i < GetItemCount(); ++i) {
    MENUITEMDATA& item = m_items[size_t(i)];
    ui.m_pItem = &item;
    ui.m_nIndex = UINT(i);
    ui.m_nID = UINT(item.m_nCmdID);
    ui.m_bLayout = FALSE;
    if (item.IsPopup()) {
      // A submenu updates and syncs its own level before the next item here is looked at.
      if (item.m_pPopup) item.m_pPopup->UpdateCmdUI();
      continue;
    }
    if (item.IsSeparator() || item.IsUnbound()) continue;
    const UINT id = UINT(item.m_nCmdID);
    if (CSolCmdItem* pCmd = GetItemCommand(item)) {
      // The command's accelerator text may have changed since the item was made, so it is fetched
      // again on each update.
      if (!pCmd->m_strAccelText.IsEmpty()) item.m_strAccelText = pCmd->m_strAccelText;
    }
    if (item.m_pfnClick) bLayout = TRUE;
    // Window commands get their state from UpdateSystemCommandStates. Routing them or the ten ids
    // from 0xFF00 here would disable them wherever no handler is found.
    if ((id >= 0xF000 && id <= 0xF1EF) || (id >= 0xFF00 && id <= 0xFF09)) continue;
    const HWND hTarget = item.m_hWndCmdTarget ? item.m_hWndCmdTarget : m_hWndOwner;
    // A target without a permanent CWnd cannot be asked, so its item keeps the state it has.
    if (CWnd* pTarget = CWnd::FromHandlePermanent(hTarget)) ui.DoUpdate(pTarget, TRUE);
    if (ui.m_bLayout) {
      item.MeasureItem(this);
      bLayout = TRUE;
    }
  }
  // One sync after the loop covers all changed texts.
  if (bLayout) SyncItems();
}

// ---- layout -----------------------------------------------------------------------------

MenuMetrics CSolPopupMenuWnd::Metrics() const {
  // Starts from the defaults of MenuMetrics, which stay in force for all but the shadow when there
  // is no paint manager.
  MenuMetrics m;
  if (CSolPaintManager* pm = PaintManager()) {
    m.border = pm->GetMenuBorderSize();
    m.separator = pm->GetSeparatorHeight();
    m.checkHeight = pm->GetMenuCheckHeight();
  }
  m.shadow = GetShadowSize();
  return m;
}

int CSolPopupMenuWnd::GetMenuBorderSize() const { return Metrics().border; }

// Translates the records into the plain form that the layout functions take. The result has the
// same length and order as m_items, so an index means the same item in both.
std::vector<MenuLayoutItem> CSolPopupMenuWnd::LayoutItems() const {
  std::vector<MenuLayoutItem> out;
  out.reserve(m_items.size());
  // In a menu that is not tracked, commands are not looked up, so none counts as bound or rarely
  // used.
  const bool tracked = !IsNoTrackingMode();
  for (const MENUITEMDATA& item : m_items) {
    MenuLayoutItem l;
    l.kind = item.IsSeparator() ? MenuLayoutItem::Separator
             : item.IsPopup()   ? MenuLayoutItem::Popup
                                : MenuLayoutItem::Command;
    l.pushButton = (item.m_nStateA & 0x10) != 0;
    l.clickHook = item.m_pfnClick != nullptr;
    l.alwaysDisplayed = (item.m_nStateA & 0x04) != 0;
    l.enabled = item.IsEnabled();
    l.width = item.m_nWidth;
    l.height = item.m_nHeight;
    l.iconArea = item.m_nIconAreaWidth;
    l.marginLeft = item.m_nMarginLeft;
    l.marginTop = item.m_nMarginTop;
    l.marginRight = item.m_nMarginRight;
    l.marginBottom = item.m_nMarginBottom;
    l.displayed = (item.m_nStateA & 0x02) != 0;
    if (item.IsPopup()) {
      l.bound = !item.IsUnbound();
      // Asks the submenu, which builds its own layout list for the answer, so the cost grows with
      // the depth of the tree.
      l.subAllRarelyUsed = item.m_pPopup && item.m_pPopup->IsAllItemsRarelyUsed();
    } else if (!item.IsSeparator()) {
      CSolCmdItem* pCmd = tracked ? GetItemCommand(item) : nullptr;
      l.bound = pCmd != nullptr;
      l.rarelyUsed = pCmd && pCmd->IsRarelyUsed();
    }
    out.push_back(l);
  }
  return out;
}

MenuLayoutState CSolPopupMenuWnd::LayoutState() const {
  MenuLayoutState s;
  // The menu counts as expanded through its own state bit or because it was opened with the
  // show-all flag.
  s.expanded = (m_nMenuState & kExpanded) || (m_dwTrackFlags & kTpmShowAll);
  s.hasHidden = (m_nMenuState & kHasHidden) != 0;
  s.contentWidth = m_nContentWidth;
  s.contentHeight = m_nContentHeight;
  s.leftArea = m_nLeftAreaWidth;
  return s;
}

// Must run after a change to the items and before their rectangles are used. It brings the
// displayed bits, column widths and content size back in line with the list.
void CSolPopupMenuWnd::SyncItems() {
  for (MENUITEMDATA& item : m_items) {
    if (item.IsPopup() && item.m_pPopup) {
      // Expansion is handed down but not taken back here. Submenus are synced first, so their
      // content is settled before this level is laid out.
      if (m_nMenuState & kExpanded) item.m_pPopup->m_nMenuState |= kExpanded;
      item.m_pPopup->SyncItems();
    }
  }
  std::vector<MenuLayoutItem> layout = LayoutItems();
  MenuLayoutState state = LayoutState();
  // Works on the two copies only; the lines below carry the results back into the menu. Item
  // heights are not written back and stay as measured.
  SyncMenuItems(layout, state);
  for (size_t i = 0; i < m_items.size(); ++i) {
    MENUITEMDATA& item = m_items[i];
    item.m_nIndex = int(i);
    item.m_nWidth = layout[i].width;
    item.m_nIconAreaWidth = layout[i].iconArea;
    if (layout[i].displayed)
      item.m_nStateA |= 0x02;
    else
      item.m_nStateA &= ~0x02;
  }
  m_nContentWidth = state.contentWidth;
  m_nContentHeight = state.contentHeight;
  if (state.hasHidden)
    m_nMenuState |= kHasHidden;
  else
    m_nMenuState &= ~kHasHidden;
}

// Relies on the content size stored by the last SyncItems, which makes an unsynced change
// invisible here.
CSize CSolPopupMenuWnd::MeasureMenu() {
  const IntSize size = MeasureMenuSize(LayoutItems(), LayoutState(), Metrics());
  return CSize(size.cx, size.cy);
}

// Gives an item's rectangle in the window's client coordinates. FALSE and an empty rectangle mean
// that there is nothing to show, for example a scroll button while the menu does not scroll.
BOOL CSolPopupMenuWnd::GetItemRect(int nIndex, CRect& rc, BOOL bInner) const {
  rc.SetRectEmpty();
  if (nIndex == kScrollUpItem) {
    if (m_nMenuState & kScrolling) rc = m_rcScrollUp;
  } else if (nIndex == kScrollDownItem) {
    if (m_nMenuState & kScrolling) rc = m_rcScrollDown;
  } else if (nIndex == kExpandItem) {
    if (m_nMenuState & kHasHidden) {
      rc = m_rcExpand;
      if (bInner) rc.DeflateRect(1, 0);
    }
  } else {
    // The scroll offset is passed in, so the rectangle of a scrolled item may lie under a scroll
    // button; HitTest and PaintContent both allow for that.
    rc = ToCRect(MenuItemRect(LayoutItems(), nIndex, bInner != FALSE, m_nScrollOffset, ToIntRect(m_rcContent),
                              LayoutState(), Metrics()));
  }
  return !rc.IsRectEmpty();
}

// Needs the content rectangle and the scrolling bit that CalcTrackRect sets, so it has to run
// after it.
void CSolPopupMenuWnd::RecalcServiceRects() {
  const MenuServiceRects s =
      MenuServiceRectsOf(ToIntRect(m_rcContent), LayoutState(), (m_nMenuState & kScrolling) != 0, Metrics());
  m_rcExpand = ToCRect(s.expand);
  m_rcScrollUp = ToCRect(s.scrollUp);
  m_rcScrollDown = ToCRect(s.scrollDown);
}

// The scroll offset runs from 0 at the top down to this negative limit. With a limit of -60,
// offset 0 shows just the down button, -60 just the up button, and -30 both.
int CSolPopupMenuWnd::GetMinScrollPos() const {
  return MenuMinScrollPos(ToIntRect(m_rcContent), LayoutState(), Metrics());
}

int CSolPopupMenuWnd::HitTest(CPoint pt) const {
  if (!m_rcContent.PtInRect(pt)) return -1;
  // The buttons are tested before the items because an item scrolled beneath a button has a
  // rectangle there too, and the button must win. A button that has nothing left to scroll does
  // not count.
  if ((m_nMenuState & kScrolling)) {
    if (m_nScrollOffset < 0 && m_rcScrollUp.PtInRect(pt)) return kScrollUpItem;
    if (m_nScrollOffset > GetMinScrollPos() && m_rcScrollDown.PtInRect(pt)) return kScrollDownItem;
  }
  if ((m_nMenuState & kHasHidden) && m_rcExpand.PtInRect(pt)) return kExpandItem;
  for (int i = 0; i < GetItemCount(); ++i) {
    CRect rc;
    if (GetItemRect(i, rc, FALSE) && rc.PtInRect(pt)) return i;
  }
  return -1;
}

// Also tells whether the point is in an item's edit or in its drop-down part. Both answers start
// as FALSE and stay so for service buttons and for items without an edit.
int CSolPopupMenuWnd::HitTest(CPoint pt, BOOL* pbInEdit, BOOL* pbInDropArea) const {
  if (pbInEdit) *pbInEdit = FALSE;
  if (pbInDropArea) *pbInDropArea = FALSE;
  const int hit = HitTest(pt);
  CRect rc;
  if (hit < 0 || hit >= GetItemCount() || !m_items[size_t(hit)].IsInplaceEdit() ||
      !GetItemRect(hit, rc, TRUE))
    return hit;
  const MENUITEMDATA& item = m_items[size_t(hit)];
  const CRect rcEdit = item.GetEditRect(rc, IsRightToLeft());
  if (pbInEdit) *pbInEdit = rcEdit.PtInRect(pt);
  if (pbInDropArea && item.IsPopup()) {
    // The drop area lies beside the edit, at the end away from the label.
    const CRect rcDrop = IsRightToLeft()
                             ? CRect(rcEdit.right, rc.top, rc.left + 1 + item.m_nInplaceEditWidth, rc.bottom)
                             : CRect(rcEdit.right, rc.top, rc.right, rc.bottom);
    *pbInDropArea = rcDrop.PtInRect(pt);
  }
  return hit;
}

// Starts from the current item and returns its index in the full list, not among the displayed
// items.
int CSolPopupMenuWnd::GetNextItem(int nKind) const {
  return NextMenuItem(LayoutItems(), LayoutState(), m_nCurIndex, nKind);
}

// Works out the window's place on the screen and, on the way, stores the content rectangle, the
// scrolling bit, the combined side and the region. Call it when the window is about to be placed,
// not as a plain query.
CRect CSolPopupMenuWnd::CalcTrackRect() {
  TrackRectInput in;
  in.metrics = Metrics();
  in.size = {MeasureMenu().cx, MeasureMenu().cy};
  in.hasExclude = (m_nPopupFlags & kHasExclude) != 0;
  in.combined = (m_nPopupFlags & kCombined) != 0;
  in.exclude = ToIntRect(m_rcExclude);
  in.root = (m_nMenuState & kRoot) != 0 && !m_pParent;
  in.subPopup = m_pParent != nullptr;
  in.rightToLeft = IsRightToLeft() != FALSE;
  in.alignment = int(m_dwTrackFlags & kTpmAlignMask);
  in.x = m_ptTrack.x;
  in.y = m_ptTrack.y;
  // A submenu without an alignment of its own continues the direction in which its parent opened
  // from the grandparent. With the parent's centre at x 300 and the grandparent's at 100 it gets
  // 1; with the parent further left it gets 3.
  if (in.alignment == 0 && !in.combined && m_pParent && m_pParent->IsWindowAlive()) {
    const int parentAlign = int(m_pParent->m_dwTrackFlags & kTpmAlignMask);
    CSolPopupMenuWnd* pGrand = m_pParent->m_pParent;
    if (parentAlign == 0 && pGrand && pGrand->IsWindowAlive()) {
      CRect rcParent, rcGrand;
      ::GetWindowRect(m_pParent->m_hWnd, &rcParent);
      ::GetWindowRect(pGrand->m_hWnd, &rcGrand);
      in.alignment = rcParent.CenterPoint().x >= rcGrand.CenterPoint().x ? 1 : 3;
      AlignTrackPoint(in.alignment, in.exclude, in.size, in.x, in.y);
    }
  }
  // Picks the rectangle that decides the monitor: the excluded area, else the parent's window,
  // else one pixel at the track point. A submenu thus stays on its parent's monitor even if its
  // own point lies across the edge.
  RECT rcArea = in.hasExclude ? RECT(m_rcExclude) : RECT{in.x, in.y, in.x + 1, in.y + 1};
  if (!in.hasExclude && m_pParent && m_pParent->IsWindowAlive()) ::GetWindowRect(m_pParent->m_hWnd, &rcArea);
  in.limit = ToIntRect(MonitorArea(rcArea));
  const TrackRectResult r = CalcMenuTrackRect(in);
  if (r.scrolling)
    m_nMenuState |= kScrolling;
  else
    m_nMenuState &= ~kScrolling;
  m_rcContent = ToCRect(r.content);
  m_nCombinedSide = r.combinedSide;
  // The placement may have had to give up joining the menu to its button, and painting reads this
  // flag, so it is corrected here. The exclude flag is dropped for a root only.
  if (!r.combined) m_nPopupFlags &= ~kCombined;
  if (!r.hasExclude && in.root) m_nPopupFlags &= ~kHasExclude;
  // The region belongs to this object. An older one is deleted before it is replaced, and
  // FreeWindowResources deletes the last.
  if (m_hRgn) ::DeleteObject(m_hRgn);
  m_hRgn = nullptr;
  if (r.combined) {
    m_hRgn = ::CreateRectRgn(r.popupPart.left, r.popupPart.top, r.popupPart.right, r.popupPart.bottom);
    HRGN hEx =
        ::CreateRectRgn(r.excludePart.left, r.excludePart.top, r.excludePart.right, r.excludePart.bottom);
    // The region becomes the union of the popup and the button area, which is an L or similar
    // shape and not one rectangle. CombineRgn copies, so the second region can be deleted
    // afterwards.
    if (m_hRgn && hEx) ::CombineRgn(m_hRgn, m_hRgn, hEx, RGN_OR);
    if (hEx) ::DeleteObject(hEx);
  }
  m_sizeContent = CSize(m_nContentWidth, m_nContentHeight);
  return ToCRect(r.window);
}

// ---- window -----------------------------------------------------------------------------

BOOL CSolPopupMenuWnd::CreateMenuWindow(HWND hWndParent) {
  // Edits live with their popup window: a new window gets new ones.
  bool hasEdits = false;
  for (MENUITEMDATA& item : m_items) {
    if (!item.IsInplaceEdit()) continue;
    item.m_hWndInplaceEdit = nullptr;
    hasEdits = true;
  }
  if (hasEdits) SyncItems();
  // Has to come before CreateEx, which takes its position and size from here. An empty rectangle
  // means nothing to show, and no window is made.
  const CRect rc = CalcTrackRect();
  if (rc.IsRectEmpty()) return FALSE;
  static const wchar_t kClass[] = L"SolvanePopupMenuWnd";
  WNDCLASSW wc = {};
  // The class is registered on first use only; later menus find it already there.
  if (!::GetClassInfoW(::GetModuleHandleW(nullptr), kClass, &wc)) {
    // Lets the system keep the pixels under the menu, so that closing it need not make the windows
    // below repaint.
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    ::RegisterClassW(&wc);
  }
  // Sent while the new window does not exist yet, so the receiver still finds the screen without
  // it.
  if (hWndParent && ::IsWindow(hWndParent))
    ::SendMessageW(hWndParent, g_nMsgPrepareDesktopBk, WPARAM(this), 0);
  // A tracked menu floats above other windows and gets no taskbar button; one that is not tracked
  // is an ordinary popup window.
  const DWORD exStyle = IsNoTrackingMode() ? 0 : (WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  if (!CreateEx(exStyle, kClass, L"", WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(),
                hWndParent && ::IsWindow(hWndParent) ? hWndParent : nullptr, nullptr))
    return FALSE;
  RecalcServiceRects();
  if (!IsHelpMode()) ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  // The handle is kept in a local because making an edit can run outside code that closes the
  // menu. The test after each edit uses this copy, so that members are not read again once the
  // window is gone.
  const HWND hSelf = m_hWnd;
  for (int i = 0; i < GetItemCount(); ++i) {
    MENUITEMDATA& item = m_items[size_t(i)];
    if (!item.IsInplaceEdit()) continue;
    // An item that is not displayed still gets its edit, with an empty rectangle.
    CRect rcItem, rcEdit(0, 0, 0, 0);
    if (item.IsDisplayed() && GetItemRect(i, rcItem, TRUE))
      rcEdit = item.GetEditRect(rcItem, IsRightToLeft());
    // An edit that cannot be made leaves the item without one: Enter on it does nothing.
    item.CreateInplaceEdit(this, rcEdit);
    if (!::IsWindow(hSelf)) return FALSE;
  }
  return TRUE;
}

// Can be called repeatedly, and without a window: the timer is stopped only while the window
// lives, and the region handle is cleared after deletion.
void CSolPopupMenuWnd::FreeWindowResources() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::KillTimer(m_hWnd, kTimerAnimation);
  if (m_hRgn) ::DeleteObject(m_hRgn);
  m_hRgn = nullptr;
  m_shadow.Destroy();
  m_shadowExclude.Destroy();
  // The base version is named on purpose. This class's own override would also repaint the window
  // and move the focus to the menu, which is wrong during teardown.
  CSolPopupBaseWnd::FreeAnimationBitmaps();
  FreeScreenUnder();
}

BOOL CSolPopupMenuWnd::IsRightToLeft() const {
  // The question is passed up the parent chain, so all levels of one menu answer alike.
  if (m_pParent) return m_pParent->IsRightToLeft();
  return FALSE;
}

// The cookie is given out only while m_bCookieQuery is set; otherwise the answer is 0.
LPARAM CSolPopupMenuWnd::GetCombinedAreaCookie() const { return m_bCookieQuery ? m_lCookie : 0; }

BOOL CSolPopupMenuWnd::IsCombinedWithParentItem() const {
  if (!m_pParent) return FALSE;
  // The link is stored in the parent, so the parent's items are searched for the one that opens
  // this popup, and its bit 0x08 decides.
  for (const MENUITEMDATA& item : m_pParent->m_items)
    if (item.m_pPopup == this) return (item.m_nStateA & 0x08) != 0;
  return FALSE;
}

// The flag counts when it is set on this popup or on a level above it, so submenus need no copy of
// it. IsHelpMode works the same way.
BOOL CSolPopupMenuWnd::IsNoTrackingMode() const {
  for (const CSolPopupMenuWnd* p = this; p; p = p->m_pParent)
    if (p->m_dwTrackFlags & kTpmNoTracking) return TRUE;
  return FALSE;
}

BOOL CSolPopupMenuWnd::IsHelpMode() const {
  for (const CSolPopupMenuWnd* p = this; p; p = p->m_pParent)
    if (p->m_dwTrackFlags & kTpmHelpMode) return TRUE;
  return FALSE;
}

// Reads this popup's own flags only, so a parent opened without a shadow does not switch off that
// of its submenu.
BOOL CSolPopupMenuWnd::IsShadowEnabled() const { return g_bShowShadows && !(m_dwTrackFlags & kTpmNoShadow); }

void CSolPopupMenuWnd::GetContentClientRect(CRect& rc) const { rc = m_rcContent; }

// With the bitmaps gone the real content has to be drawn, hence the repaint. The focus then moves
// to this menu, but only while a tracked root exists.
void CSolPopupMenuWnd::FreeAnimationBitmaps() {
  CSolPopupBaseWnd::FreeAnimationBitmaps();
  if (IsWindowAlive()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (!IsNoTrackingMode() && CSolMenuTrackingState::Get().m_pRootMenu) SetFocusMenu();
}

void CSolPopupMenuWnd::StartAnimation() {
  // A menu that is not tracked appears at once. InitAnimation still runs, with the kind set to
  // none first.
  if (IsNoTrackingMode()) {
    m_nAnimationKind = kAnimNone;
    InitAnimation();
    return;
  }
  SetPendingSubMenu(-1);
  CSolPopupBaseWnd::StartAnimation();
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  // Tested after the start because an animation can be finished already. Recording it then would
  // leave a pointer that nothing clears until the popup dies.
  if (!IsAnimationDone()) ts.m_pAnimatingMenu = this;
}

void CSolPopupMenuWnd::OnAnimationDone() {
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  // Another menu may have started animating in the meantime, and its entry must stay.
  if (ts.m_pAnimatingMenu == this) ts.m_pAnimatingMenu = nullptr;
}

// ---- painting ---------------------------------------------------------------------------

LRESULT CSolPopupMenuWnd::DRAWITEMDATA::NotifyOwner() {
  const HWND hOwner = m_pPopup ? m_pPopup->m_hWndOwner : nullptr;
  if (!hOwner || !::IsWindow(hOwner)) return 0;
  // The message is sent synchronously with a pointer to this structure, which is valid only until
  // the call returns. A non-zero answer makes PaintContent skip its own drawing of the item.
  return ::SendMessageW(hOwner, g_nMsgPopupDrawItem, 0, LPARAM(this));
}

// Draws one item in the current look. The arguments let a handler that draws part of the item
// itself leave out the icon, texts or marks, or force the enabled or not-current look.
void CSolPopupMenuWnd::DRAWITEMDATA::PaintDefault(BOOL bNoIcon, BOOL bNoText, BOOL bNoMarks,
                                                  BOOL bEnabledLook, BOOL bNotCurrent) {
  CSolPaintManager* pm = PaintManager();
  if (!pm || !m_pItem || !m_pPopup || !m_pDC) return;
  const MENUITEMDATA& item = *m_pItem;
  CSolCmdIcon icon;
  if (!bNoIcon) {
    // The item's own icon comes before that of its command. Either is scaled to 16 by 16 into a
    // local icon, so the stored one keeps its size.
    if (!item.m_icon.IsEmpty()) {
      icon.AssignScaled(item.m_icon, 16, 16);
    } else if (!item.IsPopup() && !item.IsSeparator() && !item.IsUnbound()) {
      LPCWSTR profile = ProfileOf(item.m_hWndCmdTarget ? item.m_hWndCmdTarget : m_pPopup->m_hWndOwner);
      if (CSolCmdIcon* pCmdIcon =
              profile ? g_CmdManager->GetCommandIcon(profile, UINT(item.m_nCmdID)) : nullptr)
        icon.AssignScaled(*pCmdIcon, 16, 16);
    }
  }
  const bool current = !bNotCurrent && (item.m_nStateA & 0x01);
  const bool enabled = bEnabledLook || item.IsEnabled();
  // Whether the item's submenu is on the screen. A menu row stays highlighted while it is, even
  // after the pointer has left, whereas a push button loses its highlight.
  const bool subOpen =
      item.m_pPopup && item.m_pPopup->IsWindowAlive() && ::IsWindowVisible(item.m_pPopup->m_hWnd);
  if (item.m_nStateA & 0x10) {
    CSolPaintManager::PaintPushButtonData data(
        m_pPopup->GetPaintObject(), true, m_rcItem, bNoText ? L"" : static_cast<LPCWSTR>(item.m_strText),
        icon.IsEmpty() ? nullptr : &icon, true, current && !subOpen, false, false, enabled, false, false,
        false, 1 | 4, nullptr, false, 0, false);
    pm->PaintPushButton(*m_pDC, data);
    return;
  }
  CSolPaintManager::PaintMenuItemData data(
      m_pPopup->GetPaintObject(), m_rcItem, m_rcItemWithMargins, item.m_nIconAreaWidth,
      bNoText ? L"" : static_cast<LPCWSTR>(item.m_strText),
      bNoText ? L"" : static_cast<LPCWSTR>(item.m_strAccelText), icon.IsEmpty() ? nullptr : &icon,
      item.IsPopup() != FALSE, current || subOpen, !bNoMarks && (item.m_nStateA & 0x80),
      !bNoMarks && (item.m_nStateB & 0x01), !bNoMarks && (item.m_nStateB & 0x04), enabled,
      (m_nFlags & 0x04) != 0, (m_nFlags & 0x08) != 0, (m_nFlags & 0x10) != 0, UINT(item.m_nCmdID));
  if (item.m_pfnClick) data.m_nFlags2 |= 0x04;
  if (item.IsInplaceEdit()) {
    // The look paints the editor's box; a shown edit window covers its inside. The list
    // below an editor with a drop-down is its pressed drop-down part.
    data.m_rcEditor = item.GetEditRect(m_rcItem, m_pPopup->IsRightToLeft());
    data.m_strEditorText = item.GetInplaceEditText();
    if (item.IsPopup() && subOpen) data.m_nFlags3 |= 0x01;
  }
  pm->PaintMenuItem(*m_pDC, data);
}

// Paints background and border, and then clips to the area between the top and bottom borders so
// that scrolled items cannot draw over them. The caller must restore the returned state to get rid
// of the clip.
int CSolPopupMenuWnd::PaintMenuFace(CDC& dc, CSolPaintManager* pm, CObject* pObj, const MenuMetrics& m) {
  HDC hdc = dc.GetSafeHdc();
  HBRUSH hbr = ::CreateSolidBrush(pm->GetMenuBkColor(pObj));
  ::FillRect(hdc, &m_rcContent, hbr);
  ::DeleteObject(hbr);
  pm->PaintMenuBorder(dc, m_rcContent, pObj, 0);
  const int saved = ::SaveDC(hdc);
  ::IntersectClipRect(hdc, m_rcContent.left, m_rcContent.top + m.border, m_rcContent.right,
                      m_rcContent.bottom - m.border);
  return saved;
}

// Paints in layers: face, items, the expand and scroll buttons, the left and combined areas, and
// last the shadows. Items draw under a narrowed clip, which is lifted before the buttons are
// painted into the places kept free for them.
void CSolPopupMenuWnd::PaintContent(CDC& dcTarget, BOOL bDoubleBuffer) {
  CSolPaintManager* pm = PaintManager();
  if (!pm || !IsWindowAlive()) return;
  HDC hdcTarget = dcTarget.GetSafeHdc();
  // A shown edit paints itself: the content never draws over it.
  const int savedTarget = ::SaveDC(hdcTarget);
  for (const MENUITEMDATA& item : m_items) {
    if (!item.IsInplaceEditVisible()) continue;
    CRect rcEdit;
    ::GetWindowRect(item.m_hWndInplaceEdit, &rcEdit);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rcEdit), 2);
    ::ExcludeClipRect(hdcTarget, rcEdit.left, rcEdit.top, rcEdit.right, rcEdit.bottom);
  }
  // The drawing below goes to this buffer's device context; Finish must run before the target's
  // state is restored, so that the edits stay excluded.
  CContentBuffer buffer(m_hWnd, dcTarget, bDoubleBuffer);
  CDC& dc = buffer.GetDC();
  HDC hdc = buffer.GetSafeHdc();
  CObject* pObj = GetPaintObject();
  const MenuMetrics m = Metrics();
  const int saved = PaintMenuFace(dc, pm, pObj, m);
  if (m_nMenuState & kHasHidden)
    ::ExcludeClipRect(hdc, m_rcExpand.left, m_rcExpand.top, m_rcExpand.right, m_rcExpand.bottom);
  if (m_nMenuState & kScrolling) {
    // The whole band of a shown scroll button keeps the face: an item scrolled under it
    // shows no row or column beside the button.
    if (m_nScrollOffset < 0)
      ::ExcludeClipRect(hdc, m_rcContent.left, m_rcContent.top, m_rcContent.right, m_rcScrollUp.bottom);
    if (m_nScrollOffset > GetMinScrollPos())
      ::ExcludeClipRect(hdc, m_rcContent.left, m_rcScrollDown.top, m_rcContent.right, m_rcContent.bottom);
  }
  // Rarely used neighbours, for the shading of expanded short menus.
  const std::vector<MenuLayoutItem> layout = LayoutItems();
  const bool shade = g_bShadeRarelyUsed && !IsNoTrackingMode() && (m_nMenuState & kExpanded);
  // Shading depends on the neighbours that can be seen, so previous and next are taken from this
  // list and not from the full one.
  std::vector<int> visible;
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[size_t(i)].IsDisplayed()) visible.push_back(i);
  // A submenu counts as rare when its whole content is and it is not set to stay displayed; a
  // command with a click hook does not count.
  auto rare = [&](int i) {
    const MenuLayoutItem& l = layout[size_t(i)];
    if (l.kind == MenuLayoutItem::Popup) return l.bound && l.subAllRarelyUsed && !l.alwaysDisplayed;
    return l.kind == MenuLayoutItem::Command && !l.clickHook && l.rarelyUsed;
  };
  // The owner-draw flag is read from the top of the chain, so it holds for all submenus of that
  // menu.
  CSolPopupMenuWnd* pRoot = this;
  while (pRoot->m_pParent) pRoot = pRoot->m_pParent;
  const bool ownerDraw = (pRoot->m_dwTrackFlags & kTpmOwnerDraw) != 0;
  for (size_t v = 0; v < visible.size(); ++v) {
    const int i = visible[v];
    const MENUITEMDATA& item = m_items[size_t(i)];
    CRect rcOuter, rcInner;
    if (!GetItemRect(i, rcOuter, FALSE) || !GetItemRect(i, rcInner, TRUE)) continue;
    if (!::RectVisible(hdc, &rcOuter)) continue;
    const bool isRare = shade && rare(i);
    const bool prevRare = shade && v > 0 && rare(visible[v - 1]);
    const bool nextRare = shade && v + 1 < visible.size() && rare(visible[v + 1]);
    if (item.IsSeparator()) {
      pm->PaintMenuSeparator(dc, rcInner, item.m_nIconAreaWidth, isRare && prevRare && nextRare, pObj, 0);
      continue;
    }
    // The flag byte is put together from single bits: a rarely used submenu after a rarely used
    // item gives 0x02, 0x04 and 0x08, together 0x0E. PaintDefault reads the last three for the
    // shading.
    DRAWITEMDATA d{&dc,
                   rcInner,
                   rcOuter,
                   &item,
                   this,
                   BYTE((ownerDraw ? 0x01 : 0) | (item.IsPopup() ? 0x02 : 0) | (isRare ? 0x04 : 0) |
                        (prevRare ? 0x08 : 0) | (nextRare ? 0x10 : 0))};
    // An owner that returns non-zero has drawn the item. Its handler can also have closed the
    // menu, so the window is tested before going on.
    if (ownerDraw && d.NotifyOwner()) continue;
    if (!IsWindowAlive()) break;
    d.PaintDefault();
  }
  ::RestoreDC(hdc, saved);
  if (m_nMenuState & kHasHidden) {
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    // The pointer position is read at paint time, so the highlight is right even if no mouse
    // message has arrived.
    pm->PaintMenuExpandButton(dc, m_rcExpand, m_rcExpand.PtInRect(pt) != FALSE, 0, pObj, 0);
  }
  if (m_nMenuState & kScrolling) {
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    HFONT hGlyph = HFONT(pm->GetFont(CSolPaintManager::FONT_GLYPH).GetSafeHandle());
    if (m_nScrollOffset < 0) {
      // The button looks pressed while the pointer is on it or while the menu scrolls its way: a
      // positive speed moves the offset up towards 0, a negative one down towards the limit.
      const bool pressed = m_rcScrollUp.PtInRect(pt) || m_nScrollSpeed > 0;
      CSolPaintManager::PaintPushButtonData up(pObj, true, m_rcScrollUp, L"t", nullptr, true, pressed,
                                               pressed, false, true, false, false, false, 1 | 4, hGlyph,
                                               false, 0, false);
      pm->PaintPushButton(dc, up);
    }
    if (m_nScrollOffset > GetMinScrollPos()) {
      const bool pressed = m_rcScrollDown.PtInRect(pt) || m_nScrollSpeed < 0;
      CSolPaintManager::PaintPushButtonData down(pObj, true, m_rcScrollDown, L"u", nullptr, true, pressed,
                                                 pressed, false, true, false, false, false, 1 | 4, hGlyph,
                                                 false, 0, false);
      pm->PaintPushButton(dc, down);
    }
  }
  // Runs after the item clip was lifted, since the combined area may lie outside the content, but
  // still before Finish, so that it is part of the buffered picture.
  PaintLeftAndCombinedAreas(dc, pm, pObj, m);
  buffer.Finish();
  ::RestoreDC(hdcTarget, savedTarget);
  // Shadows go straight to the target, after the buffer has been copied. While the animation runs
  // they are left out.
  if (IsAnimationDone() && IsWindowAlive()) PaintShadows(dcTarget, m_pParent == nullptr);
}

LRESULT CSolPopupMenuWnd::DRAWLEFTAREADATA::Notify() {
  // The popup's own window hears it first (a derived popup may paint its stripe itself); what
  // it leaves goes on to the window that receives its commands (WindowProc).
  if (!m_pPopup || !m_pPopup->IsWindowAlive()) return 0;
  return ::SendMessageW(m_pPopup->m_hWnd, g_nMsgPopupDrawLeftArea, 0, LPARAM(this));
}

void CSolPopupMenuWnd::PaintLeftAndCombinedAreas(CDC& dc, CSolPaintManager* pm, CObject* pObj,
                                                 const MenuMetrics& m) {
  if (m_nLeftAreaWidth > 0 && IsWindowAlive()) {
    const CRect rcLeft(m_rcContent.left + m.border, m_rcContent.top + m.border,
                       m_rcContent.left + m.border + m_nLeftAreaWidth, m_rcContent.bottom - m.border);
    if (!rcLeft.IsRectEmpty()) {
      // The receiver may select its own objects or change the clip, so the state of the device
      // context is saved around the message.
      const int saved = dc.SaveDC();
      DRAWLEFTAREADATA d{&dc, rcLeft, this};
      d.Notify();
      dc.RestoreDC(saved);
    }
  }
  if ((m_nPopupFlags & kCombined) && m_nCombinedSide && IsWindowAlive()) {
    // The excluded area is kept in screen coordinates and must be converted before it is used with
    // the client-based content rectangle.
    CRect rcEx = m_rcExclude;
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rcEx.left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rcEx.right));
    const int saved = dc.SaveDC();
    pm->PaintMenuCombinedArea(dc, rcEx, m_rcContent, m_nCombinedSide, pObj, 0);
    dc.RestoreDC(saved);
    if (m_pfnCombinedAreaPainter) {
      // The painter draws the button's face into the exclude area only: nothing of it spills
      // onto the items beside.
      const int savedPainter = dc.SaveDC();
      dc.IntersectClipRect(&rcEx);
      m_pfnCombinedAreaPainter(m_lCookie, dc, *this, rcEx, m_nCombinedSide);
      dc.RestoreDC(savedPainter);
    }
  }
}

// Draws the content at once, without waiting for a paint message. Nothing happens while the window
// is missing or hidden.
void CSolPopupMenuWnd::Repaint() {
  if (!IsWindowAlive() || !::IsWindowVisible(m_hWnd)) return;
  HDC hdc = ::GetDC(m_hWnd);
  if (!hdc) return;
  CDC dc;
  dc.Attach(hdc);
  // During an animation the finished content would appear too early, so the window is only marked
  // for painting.
  if (IsAnimationDone())
    PaintContent(dc, TRUE);
  else
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  // The handle came from GetDC and must go back through ReleaseDC. Without Detach the CDC
  // destructor would delete it.
  dc.Detach();
  ::ReleaseDC(m_hWnd, hdc);
}

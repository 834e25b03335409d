// The popup menu's window commands: the states of the system commands (which of size, move,
// minimise, maximise, close, restore and context help the target window's state allows) and
// the MDI window list appended to a menu.
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "toolkit/controls/rules/PopupMenuItemRules.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

using namespace kv::toolkit;

namespace {

// Collects the window facts that SystemCommandEnabled decides from. WINDOWPLACEMENT.length must be
// set before the call, and if the call fails the iconic and zoomed tests alone fill the two state
// flags.
SystemCommandWindow WindowStateOf(HWND hWnd) {
  SystemCommandWindow w;
  const LONG style = ::GetWindowLongW(hWnd, GWL_STYLE);
  const LONG exStyle = ::GetWindowLongW(hWnd, GWL_EXSTYLE);
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof(wp);
  if (::GetWindowPlacement(hWnd, &wp)) {
    w.minimized = wp.showCmd == SW_SHOWMINIMIZED || ::IsIconic(hWnd);
    w.maximized = wp.showCmd == SW_SHOWMAXIMIZED || ::IsZoomed(hWnd);
  } else {
    w.minimized = ::IsIconic(hWnd) != FALSE;
    w.maximized = ::IsZoomed(hWnd) != FALSE;
  }
  w.minimizeBox = (style & WS_MINIMIZEBOX) != 0;
  w.maximizeBox = (style & WS_MAXIMIZEBOX) != 0;
  w.contextHelp = (exStyle & WS_EX_CONTEXTHELP) != 0;
  if (HMENU hSys = ::GetSystemMenu(hWnd, FALSE)) {
    const UINT state = ::GetMenuState(hSys, SC_CLOSE, MF_BYCOMMAND);
    // GetMenuState returns -1 when the system menu has no close entry. That value has all bits
    // set, so without the first test a missing entry would count as grayed.
    w.closeGrayed = state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED)) != 0;
  }
  return w;
}

}  // namespace

// Sets the enabled bit of this level's items whose id lies in 0xF000 to 0xF1EF, the same range
// that UpdateCmdUI leaves alone. Submenus are not entered.
void CSolPopupMenuWnd::UpdateSystemCommandStates() {
  LPCWSTR profile = nullptr;
  for (MENUITEMDATA& item : m_items) {
    const UINT id = UINT(item.m_nCmdID);
    if (item.IsSeparator() || item.IsPopup() || id < 0xF000 || id > 0xF1EF) continue;
    const HWND hTarget = item.m_hWndCmdTarget ? item.m_hWndCmdTarget : m_hWndOwner;
    if (!hTarget || !::IsWindow(hTarget)) continue;
    // The result has three outcomes: negative leaves the item as it is, zero disables it and a
    // positive value enables it.
    const int enabled = SystemCommandEnabled(id, WindowStateOf(hTarget));
    if (enabled < 0) continue;
    if (enabled)
      item.m_nStateB |= 0x02;
    else
      item.m_nStateB &= ~0x02;
    // A bound item shares its command with other users of the same profile, so the command's state
    // is changed along with the item's own bit.
    if (item.IsUnbound() || !g_CmdManager.Get()) continue;
    profile = g_CmdManager->GetProfileNameForWindow(hTarget);
    if (CSolCmdItem* pCmd = profile ? g_CmdManager->GetCommand(profile, id) : nullptr)
      pCmd->SetEnabled(enabled != 0);
  }
}

// Appends the open documents to the menu. FALSE means that no MDI frame, client window, command
// manager or profile was found, and then no item has been added.
BOOL CSolPopupMenuWnd::UpdateMdiWindowsMenu(CWnd* pFrame) {
  // The MDI frame: the given window or the owner, or the first frame above them that is one.
  CWnd* pWnd = pFrame ? pFrame : CWnd::FromHandlePermanent(m_hWndOwner);
  CMDIFrameWnd* pMdiFrame = nullptr;
  // The walk goes up through parent frames and gives up after 64 steps, so that it ends even on an
  // odd parent chain.
  for (int depth = 0; pWnd && depth < 64 && !pMdiFrame; ++depth) {
    pMdiFrame = dynamic_cast<CMDIFrameWnd*>(pWnd);
    if (!pMdiFrame) pWnd = pWnd->GetParentFrame();
  }
  if (!pMdiFrame || !pMdiFrame->m_hWndMDIClient || !::IsWindow(pMdiFrame->m_hWndMDIClient)) return FALSE;
  if (!g_CmdManager.Get()) return FALSE;
  LPCWSTR profile = g_CmdManager->GetProfileNameForWindow(pMdiFrame->m_hWnd);
  if (!profile) return FALSE;
  // Command id 0 makes a separator. An empty menu, or one that already ends with a separator, gets
  // none.
  if (GetItemCount() > 0 && !m_items.back().IsSeparator()) ItemInsertCommand(0, -1, nullptr);
  const HWND hActive = HWND(::SendMessageW(pMdiFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  // The client numbers its children from the first child id on: the first nine are listed,
  // a tenth stands for all the others.
  bool more = false;
  // Owned windows among the client's children are not documents, so both searches pass over them.
  for (HWND h = ::GetWindow(pMdiFrame->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (!::GetWindow(h, GW_OWNER) && UINT(::GetDlgCtrlID(h)) >= kMdiMoreWindowsId) more = true;
  for (UINT n = 0; n < UINT(kMdiListedWindows); ++n) {
    // Ids and numbers go together: if the child with the second id is missing, the entries read 1
    // and 3, not 1 and 2.
    const UINT id = kMdiFirstWindowId + n;
    HWND hChild = nullptr;
    for (HWND h = ::GetWindow(pMdiFrame->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (UINT(::GetDlgCtrlID(h)) == id && !::GetWindow(h, GW_OWNER)) hChild = h;
    if (!hChild) continue;
    wchar_t title[1024] = {};
    ::GetWindowTextW(hChild, title, 1024);
    CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, id);
    if (!pCmd) pCmd = g_CmdManager->AllocCommand(profile, id);
    if (!pCmd) break;
    const CString text = MdiWindowMenuText(int(n + 1), title).c_str();
    pCmd->m_strMenuText = text;
    pCmd->m_strToolbarText = text;
    CString tip;
    tip.Format(L"Document \"%s\"", title);
    pCmd->m_strTipText = tip;
    pCmd->m_strStatusText = tip;
    MENUITEMDATA item;
    item.m_nCmdID = int(id);
    item.m_strText = text;
    item.m_nStateB = 0x02;
    // The command goes to the frame, not to the child window it names.
    item.m_hWndCmdTarget = pMdiFrame->m_hWnd;
    if (hChild == hActive && ::IsWindowVisible(hChild)) item.m_nStateB |= 0x01;
    // The texts must be set before measuring, and the record is copied into the list, so later
    // changes to this local would be lost.
    item.MeasureItem(this);
    InsertItemRecord(item, -1);
  }
  if (more) {
    CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, kMdiMoreWindowsId);
    if (!pCmd) pCmd = g_CmdManager->AllocCommand(profile, kMdiMoreWindowsId);
    if (pCmd) {
      pCmd->m_strMenuText = L"More Windows";
      pCmd->m_strToolbarText = L"More Windows";
      pCmd->m_strTipText = L"Manage opened document windows";
      pCmd->m_strStatusText = L"Manage opened document windows";
      MENUITEMDATA item;
      item.m_nCmdID = int(kMdiMoreWindowsId);
      item.m_strText = pCmd->m_strMenuText;
      item.m_nStateB = 0x02;
      item.m_hWndCmdTarget = pMdiFrame->m_hWnd;
      item.MeasureItem(this);
      InsertItemRecord(item, -1);
    }
  }
  // InsertItemRecord does no layout, so one sync at the end covers all the appended items.
  SyncItems();
  return TRUE;
}

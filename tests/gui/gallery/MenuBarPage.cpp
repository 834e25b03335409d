/*
 * Builds an MDI frame whose menus, tool bar and status bar draw on one command profile. The
 * frame's creation handler opens the profile, registers the commands from three menus, adds those
 * that no menu holds, and then makes and docks the bars before it opens the children. Each child
 * switches in the menu of its type when it is activated. Commands arrive in the frame's OnCmdMsg
 * and are carried out by Execute, which mostly reports in the status bar. The profile is removed
 * again when the frame is destroyed.
 */
#include "MenuBarPage.h"

#include <commctrl.h>

#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/bars/CSolMenuControlBar.h"
#include "toolkit/bars/CSolStatusControlBar.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/edit/CSolComboBox.h"
#include "toolkit/controls/edit/CSolEdit.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

namespace gallery::menubar {
namespace {

// Key of the command profile. Setup, lookups and removal must use the same name.
constexpr wchar_t kProfile[] = L"MenuBarGallery";

// An id of 0 makes a separator and its text is ignored. The caller owns the popup until it is
// attached to a bar.
HMENU Popup(std::initializer_list<std::pair<unsigned, const wchar_t*>> items) {
  HMENU hMenu = ::CreatePopupMenu();
  for (const auto& [id, text] : items) ::AppendMenuW(hMenu, id ? MF_STRING : MF_SEPARATOR, id, text);
  return hMenu;
}

// Builds a new popup on each call. Destroying a menu also destroys its submenus, so the three bars
// can't share one popup.
HMENU FileMenu() {
  return Popup({{kNewReport, L"New &report"}, {kNewChart, L"New &chart"}, {0, nullptr}, {kExit, L"E&xit"}});
}
HMENU EditMenu() {
  return Popup({{kCopy, L"&Copy"}, {kPaste, L"&Paste"}, {0, nullptr}, {kStatusText, L"Set &status text"}});
}
HMENU WindowMenu() { return Popup({{kCascade, L"&Cascade"}, {kTile, L"&Tile"}}); }

// Takes over the popups: they are freed together with the bar.
HMENU Bar(std::initializer_list<std::pair<HMENU, const wchar_t*>> items) {
  HMENU hMenu = ::CreateMenu();
  for (const auto& [sub, text] : items) ::AppendMenuW(hMenu, MF_POPUP, UINT_PTR(sub), text);
  return hMenu;
}

// A document window of one of the two types: it switches its type's menu in when it becomes
// active, as a document template's frame does.
class CDocumentChild : public CMDIChildWnd {
public:
  CDocumentChild(HMENU hMenu, COLORREF colour) : m_hMenu(hMenu), m_colour(colour) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Both the child losing activation and the one gaining it get this message; lParam names the
    // one gaining it, so only that child sets its menu. The parent of an MDI child is the client
    // window, which is what handles WM_MDISETMENU. The message then goes on to the base class.
    if (message == WM_MDIACTIVATE && HWND(lParam) == m_hWnd)
      ::SendMessageW(::GetParent(m_hWnd), WM_MDISETMENU, WPARAM(m_hMenu), 0);
    if (message == WM_PAINT) {
      // Its constructor and destructor begin and end the painting, which validates the window.
      // Returning without it would bring WM_PAINT back again and again.
      CPaintDC dc(this);
      CRect rc;
      GetClientRect(&rc);
      dc.FillSolidRect(&rc, m_colour);
      CString title;
      GetWindowText(title);
      dc.SetBkMode(TRANSPARENT);
      dc.DrawText(title, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      return 0;
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
  }

private:
  // Borrowed: children of one type share the handle, and the frame destroys it.
  HMENU m_hMenu;
  COLORREF m_colour;
};

class CMenuBarFrame : public CMDIFrameWnd {
public:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    // Must come before any command is registered or looked up, as those calls name this profile.
    if (!g_CmdManager->SetupProfile(kProfile, m_hWnd)) return -1;
    m_hFrameMenu = Bar({{FileMenu(), L"&File"}, {EditMenu(), L"&Edit"}, {WindowMenu(), L"&Window"}});
    m_hReportMenu = Bar({{FileMenu(), L"&File"},
                         {EditMenu(), L"&Edit"},
                         {Popup({{kReportRefresh, L"&Refresh figures"}}), L"&Report"},
                         {WindowMenu(), L"&Window"}});
    m_hChartMenu = Bar({{FileMenu(), L"&File"},
                        {Popup({{kChartColours, L"C&olours..."}}), L"&Chart"},
                        {WindowMenu(), L"&Window"}});
    for (HMENU h : {m_hFrameMenu, m_hReportMenu, m_hChartMenu})
      g_CmdManager->UpdateFromMenu(kProfile, h, FALSE, TRUE, TRUE);
    // Every item shows from the start (no short menus of frequent commands yet).
    for (UINT id = kNewReport; id <= kChartColours; ++id)
      if (CSolCmdItem* pCmd = g_CmdManager->GetCommand(kProfile, id)) pCmd->SetDisplayedAlways(TRUE);
    // These two ids lie outside the unbroken run from kNewReport to kChartColours covered above,
    // so they need a loop of their own.
    for (UINT id : {kCascade, kTile})
      if (CSolCmdItem* pCmd = g_CmdManager->GetCommand(kProfile, id)) pCmd->SetDisplayedAlways(TRUE);
    for (const auto& [id, text] : {std::pair<unsigned, const wchar_t*>{kPrint, L"&Print"},
                                   {kFindEdit, L"Find"},
                                   {kZoomCombo, L"Zoom"}}) {
      // These three commands stand in no menu, so UpdateFromMenu has not registered them. They are
      // allocated by hand and get one text for menu, tool bar and tip.
      CSolCmdItem* pCmd = g_CmdManager->AllocCommand(kProfile, id);
      if (!pCmd) return -1;
      pCmd->m_strToolbarText = pCmd->m_strMenuText = pCmd->m_strTipText = text;
    }
    ::SetMenu(m_hWnd, m_hFrameMenu);
    if (!FrameEnableDocking(this, CBRS_ALIGN_ANY, true)) return -1;

    // The menu bar takes the frame's menu when it is made.
    m_menuBar.SetWindowListPopupText(L"&Window");
    if (!m_menuBar.Create(L"Menu bar", this, kMenuBarId)) return -1;
    m_menuBar.EnableDocking(CBRS_ALIGN_ANY);

    if (!m_tools.Create(L"Tools", this, kToolBarId)) return -1;
    // Positions count the separator: print is 0, the separator 1, the edit 2 and the combo box 3.
    // The GetButton calls below depend on this order.
    const UINT ids[] = {kPrint, ID_SEPARATOR, kFindEdit, kZoomCombo};
    m_tools.SetButtons(ids, 4);
    m_find.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"find", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                    CRect(0, 0, 110, 20), &m_tools, kFindEdit);
    m_tools.GetButton(2)->SetCtrl(&m_find, true);
    // For a drop-down list the height of 160 includes the opened list, not just the closed field.
    m_zoom.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 80, 160), &m_tools,
                  kZoomCombo);
    for (const wchar_t* z : {L"50%", L"100%", L"200%"}) m_zoom.AddString(z);
    // Index 1 is "100%".
    m_zoom.SetCurSel(1);
    m_tools.GetButton(3)->SetCtrl(&m_zoom, true);
    m_tools.EnableDocking(CBRS_ALIGN_ANY);

    if (!m_status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | SBARS_SIZEGRIP)) return -1;
    // Pane 0 holds the messages and pane 1 the progress control; the width and text calls below
    // use these indexes.
    const UINT indicators[] = {ID_SEPARATOR, kProgressPane};
    m_status.SetIndicators(indicators, 2);
    m_status.SetPaneWidth(1, 140);
    m_status.SetPaneText(0, L"Ready");
    // The size here is only a start, as the control is handed to the status bar's pane below.
    // Position 60 falls in the control's default range of 0 to 100.
    m_progress.CreateEx(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_status, 1);
    m_progress.SendMessage(PBM_SETPOS, 60);
    m_status.AddPaneControl(m_progress.m_hWnd, kProgressPane, false);

    DockControlBar(&m_menuBar, AFX_IDW_DOCKBAR_TOP);
    DockControlBar(&m_tools, AFX_IDW_DOCKBAR_TOP);
    RecalcLayout();
    // The children come last because each one sends its menu to the client window when it is
    // activated, so the menus must already exist.
    NewChild(m_hReportMenu, L"Report 1", RGB(250, 250, 235));
    NewChild(m_hChartMenu, L"Chart 1", RGB(235, 245, 255));
    NewChild(m_hReportMenu, L"Report 2", RGB(240, 255, 240));
    ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
    return 0;
  }
  // The idle prompt of the status line: what the last status command set ("Ready" at first).
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETMESSAGESTRING) {
      // The page has no prompt strings: a prompt that would be empty shows the idle text.
      CString text;
      // The message carries either a string id in wParam or, with wParam 0, a text pointer in
      // lParam. With both zero, with the idle id, or with an id that has no string, the text stays
      // empty and the idle text takes its place.
      if (wParam && wParam != AFX_IDS_IDLEMESSAGE)
        text.LoadString(UINT(wParam));
      else if (!wParam && lParam)
        text = reinterpret_cast<LPCWSTR>(lParam);
      if (text.IsEmpty()) text = m_strIdle;
      // Always passes the text by pointer with an id of 0, so the base class doesn't look up a
      // string itself. The local string outlives the call.
      return CMDIFrameWnd::WindowProc(message, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
  void NewChild(HMENU hMenu, const wchar_t* title, COLORREF colour) {
    // Not deleted here: an MDI child window object deletes itself when its window is destroyed.
    auto* pChild = new CDocumentChild(hMenu, colour);
    pChild->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), this);
  }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    // The range ends at kZoomCombo, so kProgressPane, the next id, is left out; it names a pane,
    // not a command.
    const bool ours = (nID >= kNewReport && nID <= kZoomCombo) || nID == kCascade || nID == kTile;
    if (ours && nCode == int(CN_COMMAND)) {
      // With pInfo set, the caller only asks whether a handler exists. The answer is yes, but
      // nothing may be carried out.
      if (!pInfo) Execute(nID);
      return TRUE;
    }
    if (ours && nCode == int(CN_UPDATE_COMMAND_UI) && pExtra) {
      // MFC greys out items for which it finds no handler in the message maps. These commands have
      // none there, so they are enabled here.
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  void Execute(UINT nID) {
    switch (nID) {
      case kNewReport:
        NewChild(m_hReportMenu, L"Report", RGB(250, 250, 235));
        break;
      case kNewChart:
        NewChild(m_hChartMenu, L"Chart", RGB(235, 245, 255));
        break;
      case kExit:
        // Posted rather than sent, so the command finishes before the frame starts to close.
        PostMessage(WM_CLOSE);
        break;
      case kStatusText:
        // Remembered as well as shown; otherwise the next idle prompt would bring back the earlier
        // text.
        m_strIdle = kStatusMessage;
        m_status.SetPaneText(0, kStatusMessage);
        break;
      case kCascade:
        ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
        break;
      case kTile:
        ::SendMessageW(m_hWndMDIClient, WM_MDITILE, MDITILE_VERTICAL, 0);
        break;
      // Commands without an action of their own, such as copy or print, just show their menu text,
      // so a caller can see that they arrived.
      default: {
        CString text;
        CSolCmdItem* pCmd = g_CmdManager->GetCommand(kProfile, nID);
        text.Format(L"Command %s", pCmd ? pCmd->m_strMenuText.GetString() : L"?");
        m_status.SetPaneText(0, text);
      }
    }
  }
  afx_msg void OnDestroy() {
    g_CmdManager->RemoveProfile(kProfile, TRUE);
    CMDIFrameWnd::OnDestroy();
    // A menu attached to the frame may already have been freed, so each handle is tested first.
    // The other bars belong to no window and would otherwise stay allocated.
    for (HMENU h : {m_hFrameMenu, m_hReportMenu, m_hChartMenu})
      if (::IsMenu(h)) ::DestroyMenu(h);
  }

  CSolMenuControlBar m_menuBar;
  CSolToolControlBar m_tools;
  CSolStatusControlBar m_status;
  CSolEdit m_find;
  CSolComboBox m_zoom;
  CWnd m_progress;
  HMENU m_hFrameMenu = nullptr, m_hReportMenu = nullptr, m_hChartMenu = nullptr;
  CString m_strIdle = L"Ready";
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuBarFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace
}  // namespace gallery::menubar

CFrameWnd* CreateMenuBarPage(const wchar_t* title, bool rightToLeft) {
  // Set before the frame exists, so the bars are created under this layout. The setting belongs to
  // the global manager, not to this frame, and passing false leaves it as it was.
  if (rightToLeft) g_ResourceManager->SetLangLayout(1);
  auto* pFrame = new gallery::menubar::CMenuBarFrame;
  if (!pFrame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(20, 20, 760, 560))) return nullptr;
  return pFrame;
}

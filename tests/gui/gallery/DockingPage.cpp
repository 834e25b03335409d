/*
 * Builds a frame window whose creation handler makes a status bar, six docked bars with one
 * control each, a plain window in the view's place and a menu. The bars' ids double as menu
 * commands, so the message map can pass them straight to the frame's own show, hide and check mark
 * handlers. One further command switches a caption flag on all six bars and lays the frame out
 * again. The frame is handed to the caller hidden, since its style lacks WS_VISIBLE.
 */
#include "DockingPage.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CEdit.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CListBox.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CStatusBar.h"
#include "platform/mfc/window/CTreeCtrl.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarFrameServices.h"

namespace gallery::docking {
namespace {

// Runs parallel to kBarIds and m_bars: index 5 is L"Inner", id 0x7206 and m_bars[5]. A change of
// order has to be made in all of them.
const wchar_t* const kTitles[6] = {L"Notes", L"Outline", L"Pages", L"Search", L"Output", L"Inner"};

class CDockingFrame : public CFrameWnd {
public:
  // Any -1 from here makes the window's creation fail, and CreateDockingPage then returns null.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    // The status bar first: the frame lays its children out in Z order, so it stays outside
    // the dock bars.
    const UINT indicators[] = {ID_SEPARATOR};
    if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 1)) return -1;
    // Has to come before the DockControlBar calls below, which look up the frame's dock bars by
    // id.
    if (!FrameEnableDocking(this, CBRS_ALIGN_ANY, true)) return -1;
    for (int i = 0; i < 6; i++) {
      m_bars[i] = new CSolControlBar;
      // The bar object goes away with its window, so m_bars holds plain pointers and nothing here
      // deletes them.
      m_bars[i]->m_bAutoDelete = TRUE;
      if (!m_bars[i]->Create(kTitles[i], this, kBarIds[i])) return -1;
      m_bars[i]->EnableDocking(CBRS_ALIGN_ANY);
    }
    // What the bars hold: edits, a tree and lists.
    const CRect none(0, 0, 0, 0);
    // Every control in the bars can have id 1 because each has a different bar as its parent. The
    // empty rectangle is only a starting size.
    m_notes.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, none, m_bars[0], 1);
    m_notes.SetWindowText(L"Notes on the page.\r\nDrag the splitters, hide bars from the Bars menu.");
    m_outline.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, none, m_bars[1],
                     1);
    // The handle is kept to put the two sections below this chapter; Chapter 2, inserted without a
    // parent, lands at the top level.
    HTREEITEM root = m_outline.InsertItem(L"Chapter 1");
    m_outline.InsertItem(L"Section 1.1", root);
    m_outline.InsertItem(L"Section 1.2", root);
    m_outline.InsertItem(L"Chapter 2");
    m_pages.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, none, m_bars[2], 1);
    for (const wchar_t* page : {L"Page 1", L"Page 2", L"Page 3", L"Page 4"}) m_pages.AddString(page);
    m_search.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, none, m_bars[3], 1);
    m_search.SetWindowText(L"search text");
    m_output.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, none, m_bars[4], 1);
    m_output.AddString(L"Docked six bars.");
    m_inner.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, none, m_bars[5], 1);
    m_inner.InsertItem(L"Inner ring");

    // Two rows at the top, a column at each side, one at the bottom, one in ring 1.
    m_bars[0]->m_nHorzThickness = m_bars[1]->m_nHorzThickness = 90;
    // Each bar sets just the thickness its side uses: the horizontal one at the top and bottom,
    // the vertical one at the left and right.
    m_bars[4]->m_nHorzThickness = 80;
    m_bars[2]->m_nVertThickness = m_bars[3]->m_nVertThickness = 130;
    m_bars[5]->m_nVertThickness = 110;
    DockControlBar(m_bars[0], AFX_IDW_DOCKBAR_TOP);
    DockControlBar(m_bars[1], AFX_IDW_DOCKBAR_TOP);
    DockControlBar(m_bars[2], AFX_IDW_DOCKBAR_LEFT);
    DockControlBar(m_bars[3], AFX_IDW_DOCKBAR_RIGHT);
    DockControlBar(m_bars[4], AFX_IDW_DOCKBAR_BOTTOM);
    // DockControlBar takes no ring number, so the left dock bar of ring 1 is looked up directly.
    // When there is none, the inner bar is left undocked and creation goes on.
    if (CSolDockBar* pInner = CSolDockBar::FindDockBar(this, 1, AFX_IDW_DOCKBAR_LEFT, true))
      pInner->DockControlBarAt(m_bars[5], nullptr, false);
    // A plain window fills the view's place. Like a view it repaints whole when the bars beside
    // it move (without CS_HREDRAW and CS_VREDRAW its old pixels would be kept at its new place).
    const LPCWSTR viewClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                                  ::GetSysColorBrush(COLOR_BTNFACE));
    // The id AFX_IDW_PANE_FIRST makes the frame's layout give this window whatever room the bars
    // leave.
    m_view.CreateEx(WS_EX_CLIENTEDGE, viewClass, L"", WS_CHILD | WS_VISIBLE, none, this, AFX_IDW_PANE_FIRST);

    CMenu bars;
    bars.CreatePopupMenu();
    for (int i = 0; i < 6; i++) bars.AppendMenu(MF_STRING, kBarIds[i], kTitles[i]);
    bars.AppendMenu(MF_SEPARATOR);
    bars.AppendMenu(MF_STRING, kCaptionsAtTop, L"Captions always at top");
    CMenu menu;
    menu.CreateMenu();
    // Detach hands the popup to the menu bar; otherwise the destructor of bars would destroy it on
    // return.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(bars.Detach()), L"&Bars");
    SetMenu(&menu);
    // The window owns its menu from SetMenu on, so the local object has to let go of it too.
    menu.Detach();
    RecalcLayout();
    return 0;
  }
  afx_msg void OnCaptionsAtTop() {
    m_bCaptionsAtTop = !m_bCaptionsAtTop;
    for (CSolControlBar* bar : m_bars) {
      if (m_bCaptionsAtTop)
        bar->m_nBarFlags |= CSolControlBar::kCaptionAlwaysAtTop;
      else
        bar->m_nBarFlags &= ~CSolControlBar::kCaptionAlwaysAtTop;
      // The flag changes where the caption goes, so each bar works out its non-client area again
      // before the frame's single layout pass.
      bar->RecalcNcArea();
    }
    RecalcLayout();
  }
  afx_msg void OnUpdateCaptionsAtTop(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bCaptionsAtTop ? 1 : 0); }

  CSolControlBar* m_bars[6] = {};
  CStatusBar m_status;
  CEdit m_notes, m_search;
  CTreeCtrl m_outline, m_inner;
  CListBox m_pages, m_output;
  CWnd m_view;
  // Starts true, so the first use of the command clears the flag on the bars.
  bool m_bCaptionsAtTop = true;
  DECLARE_MESSAGE_MAP()
};

// The _EX form passes the command id to the handler, which lets one OnBarCheck serve six bars. A
// further bar needs both a command and an update entry.
BEGIN_MESSAGE_MAP(CDockingFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND_EX(kBarIds[0], OnBarCheck)
ON_COMMAND_EX(kBarIds[1], OnBarCheck)
ON_COMMAND_EX(kBarIds[2], OnBarCheck)
ON_COMMAND_EX(kBarIds[3], OnBarCheck)
ON_COMMAND_EX(kBarIds[4], OnBarCheck)
ON_COMMAND_EX(kBarIds[5], OnBarCheck)
ON_UPDATE_COMMAND_UI(kBarIds[0], OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(kBarIds[1], OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(kBarIds[2], OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(kBarIds[3], OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(kBarIds[4], OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(kBarIds[5], OnUpdateControlBarMenu)
ON_COMMAND(kCaptionsAtTop, OnCaptionsAtTop)
ON_UPDATE_COMMAND_UI(kCaptionsAtTop, OnUpdateCaptionsAtTop)
END_MESSAGE_MAP()

}  // namespace
}  // namespace gallery::docking

// Null means that creation failed. There is no delete on that path because a CFrameWnd deletes
// itself once its window is gone.
CFrameWnd* CreateDockingPage(const wchar_t* title) {
  auto* pFrame = new gallery::docking::CDockingFrame;
  if (!pFrame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(20, 20, 820, 620))) return nullptr;
  return pFrame;
}

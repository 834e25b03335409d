/*
 * Builds a frame window whose tool bars, menus and status line run on one command profile. While
 * the frame is being created, the command table fills the profile, the bars are built from lists
 * of command ids, and drop-down menus and child controls are attached to buttons by position; only
 * then are the bars docked. Commands and update requests afterwards arrive at the frame's command
 * router, which writes to the status pane, keeps the check and radio state and hands it back when
 * the buttons are refreshed. The profile is removed when the frame is destroyed.
 */
#include "ToolbarsPage.h"
#include "ToolbarsPageRes.h"

#include <cwchar>

#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatusBar.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/edit/CSolComboBox.h"
#include "toolkit/controls/edit/CSolEdit.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace gallery::toolbars {
namespace {

// The key for every profile and command lookup here; set-up, lookups and removal must all use the
// same name.
constexpr wchar_t kProfile[] = L"ToolbarsGallery";

struct Command {
  unsigned id;
  const wchar_t *text, *tip;
  COLORREF colour;  // the icon's; CLR_NONE: no icon
};

// One row for each command placed on a bar or in a drop-down menu. The texts of commands are
// looked up by id in the profile, so a new button needs a row here as well as a place in an id
// list.
const Command kCommands[] = {
    {kNew, L"New", L"New page", RGB(255, 255, 255)},
    {kOpen, L"Open", L"Open a book", RGB(240, 200, 60)},
    {kSave, L"Save", L"Save the book", RGB(60, 90, 200)},
    {kBold, L"Bold", L"Bold text", RGB(40, 40, 40)},
    {kItalic, L"Italic", L"Italic text", RGB(120, 120, 120)},
    {kLeft, L"Left", L"Align left", RGB(200, 60, 60)},
    {kCentre, L"Centre", L"Centre", RGB(60, 160, 60)},
    {kRight, L"Right", L"Align right", RGB(60, 60, 200)},
    {kZoom, L"Zoom", L"Zoom", RGB(180, 120, 220)},
    {kColour, L"Colour", L"Pen colour", RGB(220, 40, 40)},
    {kShape, L"Shape", L"Shape", RGB(40, 180, 180)},
    {kCombo, L"Size", L"Text size", CLR_NONE},
    {kFind, L"Find", L"Find text", CLR_NONE},
    {kUnhandled, L"Unhandled", L"No handler: disabled", RGB(90, 90, 90)},
    {kPen, L"Pen", L"Pen", RGB(30, 30, 120)},
    {kMarker, L"Marker", L"Marker", RGB(250, 230, 40)},
    {kEraser, L"Eraser", L"Eraser", RGB(250, 170, 170)},
    {kPrev, L"Previous", L"Previous page", RGB(100, 150, 100)},
    {kNext, L"Next", L"Next page", RGB(100, 100, 150)},
    {kRed, L"Red", L"Red", RGB(230, 30, 30)},
    {kGreen, L"Green", L"Green", RGB(30, 200, 30)},
    {kBlue, L"Blue", L"Blue", RGB(30, 30, 230)},
    {kCircle, L"Circle", L"Circle", RGB(200, 100, 30)},
    {kSquare, L"Square", L"Square", RGB(30, 100, 200)},
    {kZoom50, L"50%", L"Half size", CLR_NONE},
    {kZoom100, L"100%", L"Full size", CLR_NONE},
};

// Builds a fresh pop-up menu with the items in the order given. The handle is returned without
// being destroyed here.
HMENU MakeMenu(std::initializer_list<std::pair<unsigned, const wchar_t*>> items) {
  HMENU hMenu = ::CreatePopupMenu();
  for (const auto& [id, text] : items) ::AppendMenuW(hMenu, MF_STRING, id, text);
  return hMenu;
}

class CToolbarsFrame : public CFrameWnd {
public:
  // Returning -1 from here makes the window's creation fail, so CreateToolbarsPage then returns
  // null. The order matters: the profile and its commands come before the bars that show them, and
  // each bar before the controls that are its children.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    // The single separator entry gives one text pane, index 0, which is where OnCmdMsg writes.
    const UINT indicators[] = {ID_SEPARATOR};
    if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 1)) return -1;
    if (!FrameEnableDocking(this, CBRS_ALIGN_ANY, true)) return -1;
    // A fresh profile's commands are all rarely used: short menus would show only their
    // expand item.
    CSolPopupMenuWnd::g_bShortMenus = FALSE;
    g_CmdManager->SetupProfile(kProfile, m_hWnd);
    for (const Command& c : kCommands) {
      CSolCmdItem* pCmd = g_CmdManager->AllocCommand(kProfile, c.id);
      if (!pCmd) return -1;
      pCmd->m_strToolbarText = c.text;
      pCmd->m_strMenuText = c.text;
      pCmd->m_strTipText = c.tip;
      pCmd->m_strStatusText = c.tip;
      if (c.colour != CLR_NONE) {
        auto* pIcon = new CSolCmdIcon;
        // An icon that was created is handed to the profile; one that failed is still owned here
        // and is deleted, leaving the command with text only.
        if (pIcon->CreateColorImageFramed(c.colour, RGB(0, 0, 0), 16, 16)) {
          g_CmdManager->GetProfile(kProfile)->SetCommandIcon(c.id, pIcon, TRUE);
        } else {
          delete pIcon;
        }
      }
    }
    // Icons alone on most buttons; text beside the icon on a few.
    for (unsigned id : {kNew, kSave, kBold, kItalic, kLeft, kCentre, kRight, kUnhandled, kPen, kMarker,
                        kEraser, kPrev, kNext})
      g_CmdManager->GetCommand(kProfile, id)->m_strToolbarText.Empty();

    const UINT file[] = {kNew, kOpen, kSave, 0, kBold, kItalic, 0, kLeft, kCentre, kRight, 0, kUnhandled};
    // Positions in this list are the button indices used below, and the 0 separator takes one too:
    // kZoom is 0, kColour 1, kShape 2, the separator 3, kCombo 4 and kFind 5. Inserting an entry
    // shifts the later indices.
    const UINT format[] = {kZoom, kColour, kShape, 0, kCombo, kFind};
    const UINT tools[] = {kPen, kMarker, 0, kEraser};
    const UINT pages[] = {kPrev, kNext};
    const struct {
      const wchar_t* title;
      const UINT* ids;
      int count;
      UINT side;
    } bars[4] = {{L"File", file, int(std::size(file)), AFX_IDW_DOCKBAR_TOP},
                 {L"Format", format, int(std::size(format)), AFX_IDW_DOCKBAR_TOP},
                 {L"Tools", tools, int(std::size(tools)), AFX_IDW_DOCKBAR_LEFT},
                 {L"Pages", pages, int(std::size(pages)), AFX_IDW_DOCKBAR_BOTTOM}};
    for (int i = 0; i < 4; ++i) {
      // The bar's own command: its item in the lists of bars.
      if (CSolCmdItem* pCmd = g_CmdManager->AllocCommand(kProfile, kBarIds[i]))
        pCmd->m_strMenuText = bars[i].title;
      m_bars[i] = new CSolToolControlBar;
      // The bar object deletes itself once its window is gone, so the frame keeps plain pointers
      // and has no delete for them.
      m_bars[i]->m_bAutoDelete = TRUE;
      if (!m_bars[i]->Create(bars[i].title, this, kBarIds[i],
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                 CBRS_SIZE_DYNAMIC))
        return -1;
      // A bar must accept docking, as the frame does above, before DockControlBar is called on it.
      m_bars[i]->EnableDocking(CBRS_ALIGN_ANY);
      m_bars[i]->SetButtons(bars[i].ids, bars[i].count);
    }
    // The first bar from its tool-bar resource: its ids and the icons of its strip.
    m_bars[0]->LoadToolBarResource(IDR_GALLERY_FILE_BAR);
    // The second bar: a drop-down, a separated one, an auto-change-id one, a combo and an edit.
    CSolToolControlBar& fmt = *m_bars[1];
    fmt.SetButtonMenu(0, MakeMenu({{kZoom50, L"50%"}, {kZoom100, L"100%"}}), false, true, false);
    fmt.SetButtonMenu(1, MakeMenu({{kRed, L"Red"}, {kGreen, L"Green"}, {kBlue, L"Blue"}}), false, true,
                      false);
    fmt.GetButton(1)->SetSeparatedDropDown(true);
    fmt.SetButtonMenu(2, MakeMenu({{kCircle, L"Circle"}, {kSquare, L"Square"}}), false, true, false);
    fmt.GetButton(2)->SetAutoChangeID(true);
    // The bar is the combo's parent, so it must already have a window. The height of 160 includes
    // the dropped list, not just the closed box.
    m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, CRect(0, 0, 90, 160), &fmt, kCombo);
    for (const wchar_t* size : {L"10 pt", L"12 pt", L"14 pt"}) m_combo.AddString(size);
    // The list is not sorted, so index 1 is the second string added, "12 pt".
    m_combo.SetCurSel(1);
    fmt.GetButton(4)->SetCtrl(&m_combo, true);
    m_find.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"find", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                    CRect(0, 0, 110, 20), &fmt, kFind);
    fmt.GetButton(5)->SetCtrl(&m_find, true);

    DockControlBar(m_bars[0], AFX_IDW_DOCKBAR_TOP);
    DockControlBar(m_bars[1], AFX_IDW_DOCKBAR_TOP);
    DockControlBar(m_bars[2], AFX_IDW_DOCKBAR_LEFT);
    DockControlBar(m_bars[3], AFX_IDW_DOCKBAR_BOTTOM);
    // The pane gets an empty rectangle because RecalcLayout gives the window with this id whatever
    // client area the docked bars leave.
    m_view.CreateEx(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                    AFX_IDW_PANE_FIRST);
    RecalcLayout();
    return 0;
  }
  // Every handled command says so on the status line.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    // The bar ids, 0x7301 to 0x7304, lie below this range, so they go on to the base class and
    // reach the message map. kUnhandled lies inside it and is excluded by name; finding no handler
    // is what leaves its button disabled.
    const bool ours = nID >= kNew && nID <= kZoom100 && nID != kUnhandled;
    if (ours && nCode == int(CN_COMMAND)) {
      // A non-null pInfo only asks whether a handler exists, so the answer is TRUE but nothing is
      // run or toggled.
      if (!pInfo) {
        CString text;
        CSolCmdItem* pCmd = g_CmdManager->GetCommand(kProfile, nID);
        text.Format(L"Command %s (0x%04X)", pCmd ? pCmd->m_strMenuText.GetString() : L"?", nID);
        m_status.SetPaneText(0, text);
        // The id's offset from kBold is the index: kItalic, 0x7325, less kBold, 0x7324, gives 1.
        // This relies on the two ids being consecutive.
        if (nID >= kBold && nID <= kItalic) m_checked[nID - kBold] = !m_checked[nID - kBold];
        if (nID >= kLeft && nID <= kRight) m_align = nID;
      }
      return TRUE;
    }
    if (ours && nCode == int(CN_UPDATE_COMMAND_UI) && pExtra) {
      auto* pUI = static_cast<CCmdUI*>(pExtra);
      pUI->Enable(TRUE);
      // Only the stored state is read here; a click changes it above, and the button shows it at
      // its next update.
      if (nID >= kBold && nID <= kItalic) pUI->SetCheck(m_checked[nID - kBold] ? 1 : 0);
      if (nID >= kLeft && nID <= kRight) pUI->SetRadio(m_align == nID);
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  afx_msg void OnDestroy() {
    g_CmdManager->RemoveProfile(kProfile, TRUE);
    CFrameWnd::OnDestroy();
  }

  CSolToolControlBar* m_bars[4] = {};
  CStatusBar m_status;
  CSolComboBox m_combo;
  CSolEdit m_find;
  CWnd m_view;
  // Bold, then Italic; Bold starts checked.
  bool m_checked[2] = {true, false};
  // Holding one id, not a flag for each button, keeps the three alignment buttons exclusive.
  unsigned m_align = kLeft;
  DECLARE_MESSAGE_MAP()
};

// Each bar id needs both entries: one to show or hide the bar, the other to keep its menu item's
// check mark in step.
BEGIN_MESSAGE_MAP(CToolbarsFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND_EX(kBarIds[0], OnBarCheck)
ON_COMMAND_EX(kBarIds[1], OnBarCheck)
ON_COMMAND_EX(kBarIds[2], OnBarCheck)
ON_COMMAND_EX(kBarIds[3], OnBarCheck)
ON_UPDATE_COMMAND_UI(kBarIds[0], OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(kBarIds[1], OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(kBarIds[2], OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(kBarIds[3], OnUpdateControlBarMenu)
END_MESSAGE_MAP()

}  // namespace
}  // namespace gallery::toolbars

// The frame is returned hidden, and the caller shows it. It is allocated on the heap because a
// frame window deletes itself after its window is destroyed, so callers must not delete it.
CFrameWnd* CreateToolbarsPage(const wchar_t* title) {
  auto* pFrame = new gallery::toolbars::CToolbarsFrame;
  if (!pFrame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(20, 20, 720, 520))) return nullptr;
  return pFrame;
}

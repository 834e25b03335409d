// The gallery's pages of the toolkit controls: "controls" (labels, an edit with the toolkit's
// context menu, push, check, radio, split, menu, colour and link buttons, a tab strip in every
// orientation and style, the first with its tab list, a tool bar whose edit, combo box and
// button take their tips from it) and "resizable"
// (the resizable dialog with its anchored tab strip, page area and corner button; its
// placement is kept in the registry under a test company key).
#include "ControlsPages.h"

#include "ControlsPageIds.h"
#include "GallerySysColors.h"

#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/button/CSolColorButton.h"
#include "toolkit/controls/button/CSolHyperLinkButton.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"
#include "toolkit/controls/edit/CSolComboBox.h"
#include "toolkit/controls/edit/CSolEdit.h"
#include "toolkit/controls/label/CSolLabel.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/controls/tab/CSolTabMdiWnd.h"
#include "toolkit/controls/tab/CSolTabWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

#include <memory>
#include <vector>

using namespace kv::toolkit;

namespace {

void FillStrip(CSolTabWnd& tabs, int n, bool groups) {
  for (int i = 0; i < n; ++i) {
    wchar_t text[32];
    std::swprintf(text, 32, L"Tab %d", i + 1);
    DWORD style = 0;
    if (groups && i % 3 == 0) style |= kTabItemGroupStart | kTabItemActiveInGroup;
    tabs.InsertItem(text, ::LoadIconW(nullptr, IDI_INFORMATION), TRUE, style, -1, i, FALSE);
  }
  tabs.SetSelection(1, TRUE, FALSE);
  tabs.UpdateTabWnd(TRUE);
}

class CGalleryResizableDialog : public CSolResizableDialog {
public:
  CGalleryResizableDialog() : CSolResizableDialog(IDD_GALLERY_RESIZABLE, nullptr) {}
  BOOL OnInitDialog() override {
    CSolResizableDialog::OnInitDialog();
    CRect rc;
    GetClientRect(&rc);
    m_tabs.Create(this, CRect(0, 0, rc.Width(), 30), IDC_GALLERY_TABS, WS_CHILD | WS_VISIBLE,
                  kTabCloseButton | kTabCloseEnabled | kTabHomeButton | kTabEndButton);
    FillStrip(m_tabs, 12, false);
    // The window menu's commands live in the dialog's profile.
    g_CmdManager->SetupProfile(L"ResizableGallery", m_hWnd);
    AddAnchor(IDC_GALLERY_TABS, 0, 0, 100, 0);
    AddAnchor(IDC_GALLERY_PAGE, 0, 0, 100, 100);
    AddAnchor(IDC_GALLERY_CLOSE, 100, 100);
    SetDlgItemText(IDC_GALLERY_PAGE, L"The page area grows both ways.");
    EnableSaveRestore(gallery::kResizableSection, gallery::kResizableEntry);
    return TRUE;
  }
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDC_GALLERY_CLOSE) {
      DestroyWindow();
      return TRUE;
    }
    return CSolResizableDialog::OnCommand(wParam, lParam);
  }
  void PostNcDestroy() override {
    CSolResizableDialog::PostNcDestroy();
    ::PostQuitMessage(0);
  }
  CSolTabWnd m_tabs;
};

// The page reports what happened in its title, after " | ".
void ReportEvent(CWnd* pFrame, const wchar_t* what, int n) {
  if (!pFrame || !pFrame->GetSafeHwnd()) return;
  CString title;
  pFrame->GetWindowText(title);
  const int bar = title.Find(L" | ");
  if (bar >= 0) title = title.Left(bar);
  CString event;
  event.Format(L" | %s %d", what, n);
  pFrame->SetWindowText(title + event);
}

// A drop-down menu as a resource has it: the first sub-menu of a bar.
HMENU MakeDropDownMenu() {
  HMENU hDrop = ::CreatePopupMenu();
  ::AppendMenuW(hDrop, MF_STRING, gallery::kControlsMenuFirst, L"&First");
  ::AppendMenuW(hDrop, MF_STRING, gallery::kControlsMenuSecond, L"&Second");
  ::AppendMenuW(hDrop, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(hDrop, MF_STRING, gallery::kControlsMenuThird, L"&Third");
  HMENU hBar = ::CreateMenu();
  ::AppendMenuW(hBar, MF_POPUP, UINT_PTR(hDrop), L"Drop");
  return hBar;
}

class CGalleryStrip : public CSolTabWnd {
public:
  BOOL OnSelectionChange(int, int nNew, BOOL bBefore) override {
    if (!bBefore && m_bReport) ReportEvent(GetParent(), L"Selected", nNew);
    return TRUE;
  }
  BOOL m_bReport = FALSE;
};

class CControlsFrame : public CFrameWnd {
public:
  // The drop-down's commands have their handler here: the menu shows them enabled and the
  // title tells which one ran.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (nID >= UINT(gallery::kControlsMenuFirst) && nID <= UINT(gallery::kControlsMenuThird) &&
        nCode == int(CN_COMMAND)) {
      if (pInfo == nullptr) ReportEvent(this, L"Command", int(nID));
      return TRUE;
    }
    // The tool bar's controls are commands too; handled here, the frame's idle update keeps
    // them enabled.
    if (nID >= UINT(gallery::kControlsBarEdit) && nID <= UINT(gallery::kControlsBarButton)) {
      if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra && pInfo == nullptr)
        static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      if (nCode == int(CN_UPDATE_COMMAND_UI) || nCode == int(CN_COMMAND)) return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  // The tests' system colour change: the frame itself does nothing with it but what the
  // class library does, so that the toolkit's windows show whether it reaches them.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (lParam == 0 && m_sysColors.OnCommand(LOWORD(wParam))) return TRUE;
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY) m_sysColors.Restore();
    if (message == CSolPopupMenuWnd::g_nMsgPopupDrawLeftArea && lParam) {
      // The menu button's popup has a left stripe, which the page paints.
      auto* d = reinterpret_cast<CSolPopupMenuWnd::DRAWLEFTAREADATA*>(lParam);
      d->m_pDC->FillSolidRect(&d->m_rcLeftArea, gallery::kControlsLeftAreaColor);
      return 1;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  void Build() {
    g_CmdManager->SetupProfile(L"ControlsGallery", m_hWnd);
    CRect rc;
    GetClientRect(&rc);
    const DWORD orientations[] = {kTabTop, kTabBottom, kTabLeft, kTabRight};
    const CRect places[] = {CRect(10, 10, 400, 40), CRect(10, 50, 400, 80), CRect(410, 10, 440, 300),
                            CRect(450, 10, 480, 300)};
    for (int i = 0; i < 4; ++i) {
      auto tabs = std::make_unique<CGalleryStrip>();
      tabs->Create(this, places[i], gallery::kControlsFirstStrip + i, WS_CHILD | WS_VISIBLE,
                   orientations[i] | kTabHelpButton | kTabHelpEnabled | kTabHomeButton | kTabEndButton |
                       kTabListButton | kTabListEnabled);
      FillStrip(*tabs, 8, false);
      tabs->m_bReport = i == 0;
      m_strips.push_back(std::move(tabs));
    }
    auto group = std::make_unique<CSolTabWnd>();
    group->Create(this, CRect(10, 90, 400, 120), gallery::kControlsFirstStrip + 4, WS_CHILD | WS_VISIBLE,
                  kTabGroupMode);
    FillStrip(*group, 9, true);
    m_strips.push_back(std::move(group));
    auto fit = std::make_unique<CSolTabWnd>();
    fit->Create(this, CRect(10, 130, 400, 160), gallery::kControlsFirstStrip + 5, WS_CHILD | WS_VISIBLE,
                kTabFit | kTabBoldSelected);
    FillStrip(*fit, 10, false);
    m_strips.push_back(std::move(fit));

    auto button = [&](CSolButton& b, LPCWSTR text, DWORD style, int id, const CRect& r) {
      HWND h = ::CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left,
                                 r.top, r.Width(), r.Height(), m_hWnd, HMENU(INT_PTR(id)), nullptr, nullptr);
      b.SubclassWindow(h);
    };
    button(m_push, L"Push", BS_PUSHBUTTON, gallery::kControlsPush, CRect(10, 180, 110, 206));
    button(m_check, L"Check", BS_AUTOCHECKBOX, gallery::kControlsCheck, CRect(120, 180, 220, 206));
    button(m_radio, L"Radio", BS_AUTORADIOBUTTON, gallery::kControlsRadio, CRect(230, 180, 330, 206));
    button(m_split, L"Split", BS_PUSHBUTTON, gallery::kControlsSplit, CRect(10, 214, 110, 240));
    m_split.SetStyleBit40(TRUE);
    m_split.m_menu.Attach(MakeDropDownMenu());
    button(m_menuButton, L"Menu", BS_PUSHBUTTON, gallery::kControlsMenuButton, CRect(340, 180, 400, 206));
    m_menuButton.m_menu.Attach(MakeDropDownMenu());
    m_menuButton.m_nMenuLeftAreaWidth = gallery::kControlsLeftAreaWidth;
    button(m_color, L"Colour", BS_PUSHBUTTON, gallery::kControlsColor, CRect(120, 214, 220, 240));
    m_color.m_clrSelected = RGB(200, 40, 40);
    m_color.m_bUseSystemColorDialog = 0;  // its popup's custom colour opens the toolkit's dialog
    button(m_link, L"http://example.org/", BS_PUSHBUTTON, gallery::kControlsLink, CRect(230, 214, 400, 240));
    m_label.Create(L"A toolkit label", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 250, 200, 270), this,
                   gallery::kControlsLabel);
    m_edit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"An edit", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                    CRect(210, 248, 400, 272), this, gallery::kControlsEdit);
    // The tool bar along the bottom: its controls' tips come from their commands.
    m_bar.Create(L"Tools", this, gallery::kControlsToolBar, WS_CHILD | WS_VISIBLE);
    const struct {
      int id;
      const wchar_t* tip;
    } tips[] = {{gallery::kControlsBarEdit, gallery::kControlsBarEditTip},
                {gallery::kControlsBarCombo, L"Zoom the page"},
                {gallery::kControlsBarButton, L"More commands"}};
    for (const auto& t : tips)
      if (CSolCmdItem* pCmd = g_CmdManager->AllocCommand(L"ControlsGallery", UINT(t.id)))
        pCmd->m_strTipText = t.tip;
    auto child = [&](LPCWSTR cls, LPCWSTR text, DWORD style, DWORD exStyle, int id, const CRect& r) {
      return ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.Width(),
                               r.Height(), m_bar.m_hWnd, HMENU(INT_PTR(id)), nullptr, nullptr);
    };
    m_barEdit.SubclassWindow(child(L"EDIT", L"find", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                                   gallery::kControlsBarEdit, CRect(4, 2, 124, 24)));
    m_barCombo.SubclassWindow(child(L"COMBOBOX", L"", CBS_DROPDOWN | WS_VSCROLL, 0,
                                    gallery::kControlsBarCombo, CRect(130, 2, 230, 160)));
    for (const wchar_t* zoom : {L"50%", L"100%", L"200%"}) m_barCombo.AddString(zoom);
    m_barButton.SubclassWindow(
        child(L"BUTTON", L"More", BS_PUSHBUTTON, 0, gallery::kControlsBarButton, CRect(236, 2, 306, 24)));
    m_barButton.m_menu.Attach(MakeDropDownMenu());
    m_bar.MoveWindow(50, 278, 350, 28);
  }
  // Placed by hand like the rest of the page, below the edit; the frame's layout leaves it.
  class CPlacedToolBar : public CSolToolControlBar {
  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_SIZEPARENT) return 0;
      return CSolToolControlBar::WindowProc(message, wParam, lParam);
    }
  };
  CPlacedToolBar m_bar;
  CSolEdit m_barEdit;
  CSolComboBox m_barCombo;
  CSolButton m_barButton;
  std::vector<std::unique_ptr<CSolTabWnd>> m_strips;
  CSolButton m_push, m_check, m_radio, m_split, m_menuButton;
  CSolColorButton m_color;
  CSolHyperLinkButton m_link;
  CSolLabel m_label;
  CSolEdit m_edit;
  gallery::SysColorsTrial m_sysColors;
};

class CGalleryMdiFrame : public CMDIFrameWnd {
public:
  void Build() {
    m_tabs.Create(this, CRect(0, 0, 10, 10), gallery::kMdiStrip, WS_CHILD,
                  kTabCloseButton | kTabCloseEnabled | kTabListButton);
    const wchar_t* titles[] = {L"Report", L"Report", L"Notes"};
    for (int i = 0; i < 3; ++i) {
      auto* pChild = new CMDIChildWnd;
      pChild->m_nWindow = i == 1 ? 2 : 0;
      pChild->Create(nullptr, titles[i], WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                     CRect(20 * i, 20 * i, 260 + 20 * i, 160 + 20 * i), this);
    }
    m_nChildren = 3;
    // The window list's commands live in the frame's profile.
    g_CmdManager->SetupProfile(L"MdiGallery", m_hWnd);
  }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CONTEXTMENU) {
      OpenWindowList(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam))));
      return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == gallery::kMdiAddWindows && lParam == 0) {
      // Enough windows that the list ends in "More Windows".
      for (; m_nChildren < 11; ++m_nChildren) {
        CString title;
        title.Format(L"Doc %d", m_nChildren + 1);
        auto* pChild = new CMDIChildWnd;
        const int at = 20 * (m_nChildren % 8);
        pChild->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(at, at, 240 + at, 140 + at),
                       this);
      }
      return 0;
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }

  // A context menu of one command and the frame's window list.
  void OpenWindowList(CPoint pt) {
    auto* popup = new CSolPopupMenuWnd;
    popup->CreatePopupMenu(m_hWnd);
    popup->ItemInsertCommand(gallery::kMdiAddWindows, -1, L"&Add windows");
    popup->UpdateMdiWindowsMenu(this);
    if (!popup->TrackPopupMenu(0, pt.x, pt.y)) delete popup;
  }

  CSolTabMdiWnd m_tabs;
  int m_nChildren = 0;
};

}  // namespace

bool ShowControlsPage(CWinApp& app, const CString& page, const CString& title) {
  if (page == L"resizable") {
    // The placement goes to the registry under a company key of the tests.
    app.SetRegistryKey(L"Kaviro Test Company");
    auto* pDialog = new CGalleryResizableDialog;
    if (!pDialog->Create(IDD_GALLERY_RESIZABLE, nullptr)) return false;
    pDialog->SetWindowText(title);
    pDialog->ShowWindow(SW_SHOW);
    app.m_pMainWnd = pDialog;
    return true;
  }
  if (page == L"controls") {
    // As the viewer has them: the drop-downs' fresh commands would all count as rarely used.
    CSolPopupMenuWnd::g_bShortMenus = FALSE;
    auto* pFrame = new CControlsFrame;
    if (!pFrame->Create(nullptr, title.GetString(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 520, 380))) return false;
    pFrame->Build();
    app.m_pMainWnd = pFrame;
    pFrame->ShowWindow(SW_SHOW);
    pFrame->UpdateWindow();
    return true;
  }
  if (page == L"mdi") {
    // As the viewer has them: the window list's fresh commands would count as rarely used.
    CSolPopupMenuWnd::g_bShortMenus = FALSE;
    auto* pFrame = new CGalleryMdiFrame;
    if (!pFrame->Create(nullptr, title.GetString(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 560, 360))) return false;
    pFrame->Build();
    app.m_pMainWnd = pFrame;
    pFrame->ShowWindow(SW_SHOW);
    pFrame->UpdateWindow();
    return true;
  }
  return false;
}

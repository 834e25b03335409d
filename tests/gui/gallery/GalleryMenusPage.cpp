// The toolkit gallery's menus page: a right click opens a context menu built from a menu
// resource through the command manager and tracked with owner-drawn items (0x800); keys open
// a menu taller than the screen, a short menu, the colour popup and a menu of in-place edit
// items. Every delivered command, colour notification and committed edit is shown at the end
// of the window title.
#include "GalleryMenus.h"
#include "GalleryMenusPage.h"

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMenu.h"
#include "toolkit/controls/hosted/CSolPopupListBoxMenuWnd.h"
#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

#include <cwchar>
#include <iterator>

namespace {

// Set up by CreateMenusPage only. OpenShortMenu looks it up and does nothing where it doesn't
// exist.
constexpr wchar_t kProfile[] = L"ToolkitGallery-menus";
// The commands page's profile; the '?' becomes '_' in its registry key.
constexpr wchar_t kCommandsProfile[] = L"Gallery ?commands";

// The position is the key: FillFonts adds the names in this order and FontChosen turns the
// selected index back into a name, so the list box must not sort.
const wchar_t* const kFonts[] = {L"Arial", L"Courier New", L"Georgia", L"Tahoma", L"Verdana"};

// Serves both the menus page and the commands page; m_bCommands tells them apart. Popups report
// back in three ways: commands through OnCmdMsg, colours through messages to WindowProc, and edits
// and font choices through static callbacks that get the frame as their cookie. All of them end in
// ShowEvent.
class CMenusFrame : public CFrameWnd {
public:
  // The title without any event, so that each event replaces the one before instead of being added
  // to it.
  CString m_title;
  // The colour popup gets the address of this member, so it has to outlive the popup.
  COLORREF m_clrChosen = 0;
  // The strings the in-place edit items edit.
  CString m_strZoom = L"100", m_strLocked = L"fixed", m_strFont = L"Tahoma";
  // The commands page: its profile is archived under these keys when the page closes.
  bool m_bCommands = false;
  // An empty company turns off both the loading and the saving of the profile.
  CString m_strCompany, m_strProduct;

  void ShowEvent(const CString& text) { SetWindowText(m_title + L" | " + text); }

  // Answers for the popups' commands, which have no message map entries. The update request
  // enables them and sets the check or radio mark; the command itself goes to the title.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    // Wide enough for the resource's commands and for the tall menu's 40020 to 40079.
    if (nID >= 40001 && nID <= 40100) {
      if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
        auto* pUI = static_cast<CCmdUI*>(pExtra);
        pUI->Enable(TRUE);
        if (nID == gallery::kCmdChecked) pUI->SetCheck(1);
        if (nID == gallery::kCmdRadio) pUI->SetRadio(TRUE);
        return TRUE;
      }
      if (nCode == CN_COMMAND) {
        // With handler info the caller only asks whether a handler exists, so the answer is TRUE
        // but no event is shown.
        if (!pHandlerInfo) {
          wchar_t text[32];
          std::swprintf(text, 32, L"command %u", nID);
          ShowEvent(text);
        }
        return TRUE;
      }
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CONTEXTMENU) {
      // The casts to short keep the sign: on a monitor left of the primary one, 0xFFF6 has to
      // become -10, not 65526.
      OpenContextMenu(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam))));
      return 0;
    }
    if (message == WM_KEYDOWN) {
      wchar_t text[32];
      // Shown before a popup opens, so that whatever the popup delivers later replaces it. Letter
      // keys arrive as their capital's code with or without Shift: T gives "key 84".
      std::swprintf(text, 32, L"key %u", unsigned(wParam));
      ShowEvent(text);
      if (wParam == gallery::kKeyTallMenu) OpenTallMenu();
      if (wParam == gallery::kKeyShortMenu) OpenShortMenu();
      if (wParam == gallery::kKeyColorPopup) OpenColorPopup();
      if (wParam == gallery::kKeyEditMenu) OpenEditMenu();
      // Replaces the "key 85" just shown with the usage text.
      if (wParam == gallery::kKeyUsage && m_bCommands) ShowUsage();
      return 0;
    }
    if (message == WM_DESTROY && m_bCommands) {
      // The profile is written while it still exists, before the window is taken off it below. The
      // message then goes on to the base class, which needs it as well.
      if (CSolCmdProfile* profile = g_CmdManager->GetProfile(kCommandsProfile))
        if (!m_strCompany.IsEmpty()) profile->SerializeRegistry(m_strCompany, m_strProduct, TRUE);
      g_CmdManager->RemoveProfileWindow(m_hWnd, TRUE);
    }
    if (message == WM_MBUTTONDOWN) {
      ShowEvent(L"middle button");
      return 0;
    }
    if (message == WM_MBUTTONUP) {
      ShowEvent(L"middle up");
      return 0;
    }
    if (message == CSolPopupMenuWnd::g_nMsgPopupDrawItem) {
      // The owner paints its one owner-drawn item itself: a green bar.
      auto* d = reinterpret_cast<CSolPopupMenuWnd::DRAWITEMDATA*>(lParam);
      // The message comes with other items too; only the one painted here gets 1 as its answer.
      if (!d || !d->m_pItem || UINT(d->m_pItem->m_nCmdID) != gallery::kCmdOwnerDrawn) return 0;
      d->m_pDC->FillSolidRect(&d->m_rcItem, RGB(0, 160, 0));
      return 1;
    }
    if (message == CSolPopupColorMenuWnd::g_nMsgNotifyColorChanged ||
        message == CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally) {
      wchar_t text[48];
      // A COLORREF has red in its lowest byte, so the hex digits read blue, green, red: RGB(255,
      // 0, 0) shows as 0000FF.
      std::swprintf(text, 48, L"%ls %06X",
                    message == CSolPopupColorMenuWnd::g_nMsgNotifyColorChanged ? L"colour" : L"final",
                    unsigned(wParam));
      ShowEvent(text);
      return 0;
    }
    if (message == CSolPopupColorMenuWnd::g_nMsgNotifyCustColor) {
      ShowEvent(L"custom colour");
      return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }

  // The popup must be on the heap because it outlives this function when tracking succeeds. It is
  // deleted here only if filling or tracking it fails, and the other Open methods keep the same
  // rule.
  void OpenContextMenu(CPoint pt) {
    CMenu menu;
    if (!menu.LoadMenu(gallery::kMenusResource)) return;
    auto* popup = new CSolPopupMenuWnd;
    if (!popup->UpdateFromMenu(m_hWnd, &menu, TRUE, TRUE, FALSE) ||
        !popup->TrackPopupMenu(0x0800, pt.x, pt.y))
      delete popup;
  }

  // Every command of the context menu with its count and percentage, in the menu's order.
  void ShowUsage() {
    // If the profile or the menu can't be had, the method returns early and the title keeps the
    // key event.
    CSolCmdProfile* profile = g_CmdManager->GetProfile(kCommandsProfile);
    if (!profile) return;
    wchar_t part[48];
    std::swprintf(part, 48, L"usage %u", profile->m_nTotalUsage);
    CString text = part;
    CMenu menu;
    if (!menu.LoadMenu(gallery::kMenusResource)) return;
    // The loaded resource is a menu bar; the context menu is the popup below its first item.
    AppendUsage(*profile, ::GetSubMenu(menu.GetSafeHmenu(), 0), text);
    ShowEvent(text);
  }
  // Walks the menu depth first and adds id, count and percentage for each command: 40001 used 3
  // times at 60 percent adds " 40001:3:60".
  static void AppendUsage(const CSolCmdProfile& profile, HMENU hMenu, CString& text) {
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
      if (HMENU sub = ::GetSubMenu(hMenu, i)) {
        AppendUsage(profile, sub, text);
        continue;
      }
      const UINT id = ::GetMenuItemID(hMenu, i);
      // A separator has id 0 and is skipped, as is a command that the profile doesn't hold.
      const CSolCmdItem* cmd = id ? profile.GetCommand(id) : nullptr;
      if (!cmd) continue;
      wchar_t part[48];
      std::swprintf(part, 48, L" %u:%u:%u", id, cmd->GetUsageCount(), cmd->GetUsagePercent());
      text += part;
    }
  }

  void OpenTallMenu() {
    auto* popup = new CSolPopupMenuWnd;
    popup->CreatePopupMenu(m_hWnd);
    for (int i = 0; i < 80; ++i) {
      wchar_t text[32];
      std::swprintf(text, 32, L"Tall item %d", i + 1);
      // The ids repeat after 60 items: item 1 and item 61 both get 40020. That keeps them inside
      // the range that OnCmdMsg enables.
      popup->ItemInsertCommand(UINT(40020 + i % 60), -1, text);
    }
    POINT pt;
    ::GetCursorPos(&pt);
    if (!popup->TrackPopupMenu(0, pt.x, pt.y)) delete popup;
  }

  void OpenShortMenu() {
    CSolCmdProfile* profile = g_CmdManager->GetProfile(kProfile);
    if (!profile) return;
    auto* popup = new CSolPopupMenuWnd;
    popup->CreatePopupMenu(m_hWnd);
    // No texts are passed here, unlike in the tall menu: these three are known to the profile by
    // id.
    popup->ItemInsert(gallery::kCmdOpen);
    popup->ItemInsert(gallery::kCmdSave);
    popup->ItemInsert(gallery::kCmdRare);
    POINT pt;
    ::GetCursorPos(&pt);
    // Short menus are on for this menu only (the page, like the viewer, has them off).
    CSolPopupMenuWnd::g_bShortMenus = TRUE;
    if (!popup->TrackPopupMenu(0, pt.x, pt.y)) delete popup;
    // Reached whether or not tracking worked, so the process-wide switch doesn't stay on for the
    // other menus.
    CSolPopupMenuWnd::g_bShortMenus = FALSE;
  }

  // Judges the text as it would be after the change. "150" passes, "1a" and "1000" don't, and an
  // empty text passes, so the field can be cleared.
  static BOOL ZoomDigits(CEdit&, LPVOID, const CString&, const CString& after) {
    for (int i = 0; i < after.GetLength(); ++i)
      if (after[i] < L'0' || after[i] > L'9') return FALSE;
    return after.GetLength() <= 3;
  }
  static BOOL RefuseChanges(CEdit&, LPVOID, const CString& before, const CString& after) {
    return before == after;
  }
  // The cookie is the frame that OpenEditMenu passed as its last argument. The control's id picks
  // the prefix, as in "zoom 150".
  static void EditCommitted(CEdit& edit, LPVOID pCookie, const CString& text) {
    auto* pFrame = static_cast<CMenusFrame*>(pCookie);
    pFrame->ShowEvent((edit.GetDlgCtrlID() == int(gallery::kCmdZoom) ? L"zoom " : L"edit ") + text);
  }
  static bool FillFonts(CSolPopupInplaceListBox* pList, LPVOID) {
    for (const wchar_t* font : kFonts) pList->AddString(font);
    return true;
  }
  static bool FontChosen(CSolPopupInplaceListBox* pList, LPVOID pCookie, int nCode) {
    // Other notifications, such as moving through the list, leave the font alone.
    if (nCode != SolPopupListBoxCallbacks::kSelEndOK) return false;
    auto* pFrame = static_cast<CMenusFrame*>(pCookie);
    const int sel = pList->GetCurSel();
    // GetCurSel gives -1 without a selection, hence the lower bound. Index 2 stores L"Georgia" in
    // m_strFont, the string behind the Font item's edit, and shows "font Georgia".
    if (sel >= 0 && sel < int(std::size(kFonts))) {
      pFrame->m_strFont = kFonts[sel];
      pFrame->ShowEvent(CString(L"font ") + kFonts[sel]);
    }
    return false;
  }

  // The in-place edits are attached by position (0, 1, 2), so the order of the inserts matters.
  // The edited strings are passed by address and must be members, not locals.
  void OpenEditMenu() {
    auto* popup = new CSolPopupMenuWnd;
    popup->CreatePopupMenu(m_hWnd);
    popup->ItemInsertCommand(gallery::kCmdZoom, -1, L"&Zoom");
    popup->ItemSetInplaceEdit(0, &m_strZoom, 60, ZoomDigits, EditCommitted, nullptr, this);
    popup->ItemInsertCommand(gallery::kCmdLocked, -1, L"&Locked");
    popup->ItemSetInplaceEdit(1, &m_strLocked, 60, RefuseChanges, EditCommitted, nullptr, this);
    // LBS_SORT is left out on purpose: FontChosen relies on the list keeping the order of kFonts.
    auto* fonts = new CSolPopupListBoxMenuWnd(
        0, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS);
    fonts->m_nControlWidth = 120;
    fonts->m_nControlHeight = 90;
    fonts->m_pfnInitContent = FillFonts;
    fonts->m_pfnSelection = FontChosen;
    fonts->m_pSelectionCookie = this;
    popup->ItemInsertSpecPopup(fonts, -1, L"&Font");
    // Has no validator or commit callback; a change of font is reported by FontChosen instead.
    popup->ItemSetInplaceEdit(2, &m_strFont, 90);
    popup->GetItem(2).m_nInplaceEditState &= ~0x01;  // chosen from the list only
    popup->ItemInsertCommand(0, -1, nullptr);
    popup->ItemInsertCommand(gallery::kCmdApply, -1, L"&Apply");
    POINT pt;
    ::GetCursorPos(&pt);
    if (!popup->TrackPopupMenu(0, pt.x, pt.y)) delete popup;
  }

  void OpenColorPopup() {
    auto* popup = new CSolPopupColorMenuWnd;
    popup->CreatePopupMenu(m_hWnd);
    // Besides this result, the popup sends its colour messages to the frame, and WindowProc shows
    // them in the title.
    popup->m_pOutColor = &m_clrChosen;
    popup->m_clrInitial = RGB(255, 0, 0);
    POINT pt;
    ::GetCursorPos(&pt);
    if (!popup->TrackPopupMenu(0, pt.x, pt.y)) delete popup;
  }
};

}  // namespace

// The window comes first because the profile is tied to its handle, and the profile comes before
// the commands that are filled into it.
CFrameWnd* CreateMenusPage(const CString& title) {
  auto* pFrame = new CMenusFrame;
  pFrame->m_title = title;
  if (!pFrame->Create(nullptr, title.GetString(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480))) return nullptr;
  // The page's commands live in a profile of its own; the short menu's third command is
  // rarely used by its usage counts.
  g_CmdManager->SetupProfile(kProfile, pFrame->m_hWnd);
  g_CmdManager->UpdateFromMenuResource(kProfile, gallery::kMenusResource);
  // The text is set by hand here, and OpenShortMenu then inserts the command by its id alone.
  if (CSolCmdItem* pRare = g_CmdManager->AllocCommand(kProfile, gallery::kCmdRare)) {
    pRare->m_strMenuText = L"&Rarely used";
    pRare->SetUsageCount(0);
  }
  // Open has a status text (its tip); Save has none.
  if (CSolCmdItem* pOpen = g_CmdManager->GetCommand(kProfile, gallery::kCmdOpen))
    pOpen->m_strStatusText = L"Opens a document";
  if (CSolCmdItem* pSave = g_CmdManager->GetCommand(kProfile, gallery::kCmdSave))
    pSave->m_strStatusText.Empty();
  // Fifty uses each, against none for kCmdRare, set the two apart from it when short menus are on.
  for (UINT id : {gallery::kCmdOpen, gallery::kCmdSave}) {
    if (CSolCmdItem* pCmd = g_CmdManager->GetCommand(kProfile, id))
      for (int i = 0; i < 50; ++i) pCmd->IncrementUsage();
  }
  // These three are static and so hold for every popup in the process; the page created last
  // decides them.
  CSolPopupMenuWnd::g_nDefAnimationKind = 4;
  CSolPopupMenuWnd::g_bShortMenus = FALSE;
  CSolPopupMenuWnd::g_bShadeRarelyUsed = FALSE;
  return pFrame;
}

// The members are set before Create so that WindowProc has them from the first message on.
CFrameWnd* CreateCommandsPage(const CString& title, const CString& company, const CString& product) {
  auto* pFrame = new CMenusFrame;
  pFrame->m_title = title;
  pFrame->m_bCommands = true;
  pFrame->m_strCompany = company;
  pFrame->m_strProduct = product;
  if (!pFrame->Create(nullptr, title.GetString(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480))) return nullptr;
  // The profile holds the menu's commands; a stored profile then brings back their counts.
  g_CmdManager->SetupProfile(kCommandsProfile, pFrame->m_hWnd);
  g_CmdManager->UpdateFromMenuResource(kCommandsProfile, gallery::kMenusResource);
  CSolCmdProfile* profile = g_CmdManager->GetProfile(kCommandsProfile);
  // Reads into the commands just taken from the resource, so it has to follow them. Without a
  // company the registry isn't touched, and the title says "fresh", as it does when the load
  // fails.
  const bool loaded = profile && !company.IsEmpty() && profile->SerializeRegistry(company, product, FALSE);
  pFrame->ShowEvent(loaded ? L"loaded" : L"fresh");
  // Menus open at once: the page is about what they deliver.
  CSolPopupMenuWnd::g_nDefAnimationKind = 0;
  CSolPopupMenuWnd::g_bShortMenus = FALSE;
  CSolPopupMenuWnd::g_bShadeRarelyUsed = FALSE;
  return pFrame;
}

// The toolkit's popup menu: a tree of menu windows built from a Windows menu handle or item
// by item, bound to the command manager's profiles, shown at a point or beside an exclude
// rectangle, tracked with thread hooks (the popups never take the focus or the capture),
// painted through the paint manager, and closed by delivering the chosen command.
//
// Created with new and filled, then tracked; the root deletes itself (with its sub-popups)
// when tracking ends. The caller deletes the object only when TrackPopupMenu answers FALSE.
#pragma once

#include <windows.h>

#include <vector>

// Before the window headers: the shell header they bring renames ExtractIcon.
#include "toolkit/foundation/command/CSolCmdIcon.h"
// clang-format off
#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CEdit.h"
#include "toolkit/controls/popup/CSolPopupBaseWnd.h"
#include "toolkit/controls/popup/CSolPopupMenuTipWnd.h"
#include "toolkit/controls/rules/PopupMenuLayout.h"
#include "toolkit/foundation/paint/CSolPopupMenuPaintQuery.h"
// clang-format on

class CEdit;
class CMenu;
class CSolCmdItem;
class CSolPaintManager;
class CSolPopupMenuWnd;

// What the menus need of the bars (tool bars and the menu bar track menus of their own). The
// bars install it; without it no bar ever tracks a menu.
class CSolMenuBarLink {
public:
  virtual ~CSolMenuBarLink() = default;
  // The bars' menu-tracking flag.
  virtual BOOL IsBarTrackingMenus() const = 0;
  // A popup opened from a bar (the colour button's) sets the flag; bars without such popups
  // ignore it.
  virtual void SetBarTrackingMenus(BOOL) {}
  virtual void CancelAllMenuTracking() = 0;
  // The point (screen) lies on the bar button whose menu is open.
  virtual BOOL IsPointOnOpenButton(POINT pt) const = 0;
  static CSolMenuBarLink*& Installed();
  static BOOL IsTracking();
};

// The process-wide tracking record.
class CSolMenuTrackingState {
public:
  BYTE m_nFlags = 0;  // 0x01 closing in progress
  CSolPopupMenuWnd* m_pRootMenu = nullptr;
  CSolPopupMenuWnd* m_pFocusMenu = nullptr;
  CSolPopupMenuWnd* m_pAnimatingMenu = nullptr;
  HHOOK m_hMouseHook = nullptr;
  HHOOK m_hKeyboardHook = nullptr;
  int* m_pOutCommand = nullptr;

  BOOL IsClosing() const { return (m_nFlags & 0x01) != 0; }
  void SetRootMenu(CSolPopupMenuWnd* pPopup);
  void InstallHooks(BOOL bInstall);
  // Ends tracking: destroys the root's windows and deletes the root (after its own window
  // procedure has returned when the reset runs inside one of its messages).
  void Reset();
  BOOL HooksInstalled() const { return m_hMouseHook != nullptr || m_hKeyboardHook != nullptr; }

  static CSolMenuTrackingState& Get();
};

class CSolPopupMenuWnd : public CSolPopupBaseWnd {
  DECLARE_DYNCREATE(CSolPopupMenuWnd)
public:
  typedef BOOL (*PEXECUTEHOOK)(CSolPopupMenuWnd* pPopup, int nItem);
  typedef void (*PCLICKHOOK)(CSolPopupMenuWnd* pPopup, int nItem);
  // The callbacks of an in-place edit item: the validator answers whether the text after a
  // change (or at commit: the text twice) may stand; the change callback learns the committed
  // text; the filter sees the edit's messages first and answers TRUE when it handled one.
  typedef BOOL (*PINPLACEEDITVALIDATE)(CEdit& edit, LPVOID pCookie, const CString& strBefore,
                                       const CString& strAfter);
  typedef void (*PINPLACEEDITCHANGE)(CEdit& edit, LPVOID pCookie, const CString& strNew);
  typedef BOOL (*PINPLACEEDITWNDPROC)(LRESULT& lResult, UINT message, WPARAM wParam, LPARAM lParam,
                                      CEdit& edit, LPVOID pCookie);

  struct MENUITEMDATA {
    MENUITEMDATA();
    CSolPopupMenuWnd* m_pPopup = nullptr;
    int m_nIndex = -100;
    int m_nCmdID = 0;  // 0 separator, -1 popup item
    CString m_strText, m_strAccelText;
    CSolCmdIcon m_icon;
    int m_nWidth = 0, m_nHeight = 0, m_nIconAreaWidth = 0;
    int m_nMarginLeft = -1, m_nMarginTop = -1, m_nMarginRight = -1, m_nMarginBottom = -1;
    BYTE m_nStateA =
        0;  // 0x01 current, 0x02 displayed, 0x04 always, 0x08 combined sub, 0x10 push, 0x80 checked
    BYTE m_nStateB = 0;  // 0x01 radio, 0x02 enabled, 0x04 indeterminate, 0x10 unbound
    PEXECUTEHOOK m_pfnExecute = nullptr;
    PCLICKHOOK m_pfnClick = nullptr;
    wchar_t m_chMnemonic = 0;
    HWND m_hWndCmdTarget = nullptr;
    // In-place edit items (a non-null target string makes one): the edit window, the
    // caller's string, the callbacks and their cookie, the edit's width, the state (0x01
    // editing allowed, 0x02 show the display text instead of the target string).
    HWND m_hWndInplaceEdit = nullptr;
    CString* m_pInplaceEditStr = nullptr;
    PINPLACEEDITVALIDATE m_pfnInplaceEditValidate = nullptr;
    PINPLACEEDITCHANGE m_pfnInplaceEditChange = nullptr;
    PINPLACEEDITWNDPROC m_pfnInplaceEditWndProc = nullptr;
    LPVOID m_pInplaceEditCookie = nullptr;
    int m_nInplaceEditWidth = 0;
    BYTE m_nInplaceEditState = 0x01;
    CString m_strInplaceEditDisplayText;

    BOOL IsSeparator() const { return m_nCmdID == 0; }
    BOOL IsPopup() const { return m_nCmdID == -1; }
    BOOL IsEnabled() const { return IsPopup() || (m_nStateB & 0x02) != 0; }
    BOOL IsDisplayed() const { return (m_nStateA & 0x06) != 0; }
    BOOL IsUnbound() const { return (m_nStateB & 0x10) != 0; }
    int SetCmdId(int nCmdID) {
      const int old = m_nCmdID;
      m_nCmdID = nCmdID;
      return old;
    }
    // Measures the item in the menu font (after offering it to its command target).
    void MeasureItem(CSolPopupMenuWnd* pPopup);

    BOOL IsInplaceEdit() const { return m_pInplaceEditStr != nullptr; }
    BOOL IsInplaceEditAllowed() const { return IsInplaceEdit() && (m_nInplaceEditState & 0x01) != 0; }
    // The edit's rectangle inside the item's rectangle (popup items keep their drop area).
    CRect GetEditRect(const CRect& rcItem, BOOL bRightToLeft) const;
    // The text the item shows: the display text while one is set, else the target string.
    CString GetInplaceEditText() const;
    // Sets (or, with null or on other items, clears) the display text.
    void SetDisplayText(LPCWSTR lpszText);
    BOOL CreateInplaceEdit(CSolPopupMenuWnd* pPopup, const CRect& rc);
    BOOL IsInplaceEditVisible() const {
      return m_hWndInplaceEdit && ::IsWindow(m_hWndInplaceEdit) && ::IsWindowVisible(m_hWndInplaceEdit);
    }
  };

  // The record of "g_nMsgCreateInplaceEdit": a receiver that makes its own edit stores its
  // window in *m_phWndEdit.
  struct INPLACEEDITDATA {
    HWND* m_phWndEdit;
    CSolPopupMenuWnd* m_pPopup;
    CString* m_pStr;
    MENUITEMDATA* m_pItem;
    PINPLACEEDITVALIDATE m_pfnValidate;
    PINPLACEEDITCHANGE m_pfnChange;
    PINPLACEEDITWNDPROC m_pfnWndProc;
    LPVOID m_pCookie;
    CRect m_rcEdit;
  };

  // The edit of an in-place edit item: typing is offered to the validator key by key, Enter
  // commits into the caller's string and closes the menu, losing the focus uncommitted
  // brings the string's text back.
  class CInPlaceEditWnd;

  // The prepare record.
  struct PREPAREDATA {
    BYTE m_nFlags = 0;  // 0x01 run the command-UI update again, 0x02 do not show, 0x04 one level
    CSolPopupMenuWnd* m_pPopup = nullptr;
  };
  // The record of the item-covering notification.
  struct ItemCoveringNotification {
    CSolPopupMenuWnd* m_pPopup;
    void* m_pBarButton;
    int m_nItem;
    int m_nKind;    // 0 released, 1 current, 2 sub-popup delay started
    BYTE m_nFlags;  // 0x01 the sub-popup opens, 0x02 its first item is selected
    BOOL Notify();
  };
  // The owner-drawn item record.
  struct DRAWITEMDATA {
    CDC* m_pDC;
    CRect m_rcItem, m_rcItemWithMargins;
    const MENUITEMDATA* m_pItem;
    CSolPopupMenuWnd* m_pPopup;
    BYTE m_nFlags;  // 0x01 owner-drawn tracking, 0x02 popup item, 0x04/0x08/0x10 rarely used
    LRESULT NotifyOwner();
    void PaintDefault(BOOL bNoIcon = FALSE, BOOL bNoText = FALSE, BOOL bNoMarks = FALSE,
                      BOOL bEnabledLook = FALSE, BOOL bNotCurrent = FALSE);
  };

  // The left-area record: the popup's owner paints the stripe left of the items.
  struct DRAWLEFTAREADATA {
    CDC* m_pDC;
    CRect m_rcLeftArea;
    CSolPopupMenuWnd* m_pPopup;
    // Sends the record to the popup's own window, which passes it to the window that
    // receives its commands; the answer (non-zero: painted).
    LRESULT Notify();
  };

  // Registered messages of the menu family.
  static UINT g_nMsgPrepareMenu, g_nMsgPrepareOneMenuLevel, g_nMsgPrepareDesktopBk, g_nMsgPopupNext,
      g_nMsgPopupPrev, g_nMsgNotifyMenuExpanded, g_nMsgNotifyMenuClosed, g_nMsgPopupDrawItem,
      g_nMsgPopupDrawLeftArea, g_nMsgCreateInplaceEdit, g_nMsgMeasureItem, g_nMsgItemCoveringNotification;

  // Menu settings.
  static int g_nDefAnimationKind;
  static BOOL g_bWorkAreaLimits, g_bShowShadows, g_bShortMenus, g_bExpandOnHover, g_bShadeRarelyUsed,
      g_bItemTips, g_bExpandEffect, g_bEatOutsideButtonUp;
  static int g_nKeyRepeatFilterMs;

  enum : UINT {
    kTimerSubMenu = 667,
    kTimerScroll = 668,
    kTimerExpandHover = 670,
  };
  enum : BYTE {
    kRoot = 0x01,
    kScrolling = 0x02,
    kHasHidden = 0x04,
    kExpanded = 0x08,
  };

  CSolPopupMenuWnd();
  ~CSolPopupMenuWnd() override;

  // CSolPopupBaseWnd.
  BOOL IsRightToLeft() const override;
  LPARAM GetCombinedAreaCookie() const override;
  BOOL IsCombinedWithParentItem() const override;
  BOOL IsNoTrackingMode() const override;
  void StartAnimation() override;
  void FreeAnimationBitmaps() override;
  BOOL IsShadowEnabled() const override;
  void PaintContent(CDC& dc, BOOL bDoubleBuffer) override;
  void GetContentClientRect(CRect& rc) const override;
  BOOL IsHelpMode() const override;

  int GetItemCount() const { return int(m_items.size()); }
  int GetItemIconColumnWidth(int nItem) const;
  // What the menu painters are given as the painted object: it answers their questions
  // about this popup.
  CObject* GetPaintObject() { return &m_paintQuery; }

  virtual int GetCurIndex() const { return m_nCurIndex; }
  virtual HWND GetCmdReceiverHwnd() const { return m_hWndOwner; }
  virtual BOOL LoadMenuResource(HWND hWndOwner, UINT nMenuID, BOOL bTakeFirstSubMenu = TRUE,
                                BOOL bSkipCmdManager = FALSE);
  virtual HMENU ExportToMenu(BOOL bDeep = TRUE) const;
  virtual BOOL UpdateFromMenu(HWND hWndOwner, CMenu* pMenu, BOOL bTakeFirstSubMenu = TRUE,
                              BOOL bTopLevel = TRUE, BOOL bSkipCmdManager = FALSE);
  virtual BOOL UpdateMdiWindowsMenu(CWnd* pFrame = nullptr);
  virtual void SetCmdTargetToAllItems(HWND hWndTarget, BOOL bThisLevelOnly = FALSE);
  virtual UINT ItemGetCmdID(int nIndex) const;
  virtual HICON ItemGetIcon(int nIndex) const;
  virtual CString ItemGetText(int nIndex) const;
  virtual CString ItemGetAccelText(int nIndex) const;
  virtual int ItemFindByCmdID(UINT nCmdID, int nStartAfter = -1) const;
  virtual BOOL ItemSetPopupIcon(int nIndex, HICON hIcon);
  virtual BOOL ItemSetText(int nIndex, LPCWSTR lpszText);
  virtual BOOL ItemSetAccelText(int nIndex, LPCWSTR lpszText);
  virtual CSolPopupMenuWnd* ItemGetPopup(int nIndex) const;
  virtual BOOL ItemIsDisplayed(int nIndex) const;
  virtual void ItemSetDisplayed(int nIndex, BOOL bAlways);
  virtual BOOL ItemRemove(int nIndex = -1);
  virtual BOOL ItemInsert(UINT nCmdID, int nPos = -1, LPCWSTR lpszText = nullptr, HICON hIcon = nullptr,
                          HWND hWndCmdTarget = nullptr);
  virtual BOOL ItemInsertCommand(UINT nCmdID, int nPos, LPCWSTR lpszText, LPCWSTR lpszAccelText,
                                 const CSolCmdIcon& icon, int nKind = 0, HWND hWndCmdTarget = nullptr);
  BOOL ItemInsertCommand(UINT nCmdID, int nPos, LPCWSTR lpszText, LPCWSTR lpszAccelText = nullptr,
                         HICON hIcon = nullptr, BOOL bCopyIcon = TRUE, int nKind = 0,
                         HWND hWndCmdTarget = nullptr);
  // Makes the item an in-place edit item editing *pTarget (null makes it a plain item again).
  BOOL ItemSetInplaceEdit(int nIndex, CString* pTarget, int nEditWidth,
                          PINPLACEEDITVALIDATE pfnValidate = nullptr, PINPLACEEDITCHANGE pfnChange = nullptr,
                          PINPLACEEDITWNDPROC pfnWndProc = nullptr, LPVOID pCookie = nullptr);
  virtual BOOL ItemInsertSpecPopup(CSolPopupMenuWnd* pPopup, int nPos, LPCWSTR lpszText,
                                   HICON hIcon = nullptr);
  virtual int ItemFindByAccessChar(wchar_t ch, int nStartAfter = -1, BOOL bUnused = TRUE) const;
  virtual int ItemFindByText(LPCWSTR lpszText, int nStartAfter = -1) const;
  virtual BOOL IsAllItemsRarelyUsed() const;
  virtual BOOL CreatePopupMenu(HWND hWndOwner);
  virtual BOOL TrackPopupMenu(DWORD dwFlags, int x = -1, int y = -1, LPCRECT lpRectExclude = nullptr,
                              LPARAM lCookie = 0, PCOMBINEDAREAPAINTER pfnPainter = nullptr,
                              int* pOutCommand = nullptr, BOOL bCookieQuery = FALSE);

  // Input and tracking (the hooks call these on the focus menu).
  virtual BOOL SelectItem(int nIndex, BOOL bOpen, BOOL bRepaint, BOOL bSelectFirst);
  virtual void ReleaseCurrentItem(BOOL bRepaint);
  virtual void SetPendingSubMenu(int nIndex);
  virtual void CloseLevel(BOOL bKeepWindow);
  virtual BOOL OnMouseWheel(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnMouseMove(UINT message, CPoint point, BOOL& bPass);
  virtual BOOL OnMouseClick(UINT message, CPoint point, BOOL& bPass);
  virtual BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, BOOL& bPass);
  virtual BOOL CanOpenAsSubMenu() const;
  virtual BOOL IsPointInWindow(CPoint ptClient) const;
  virtual void SetFocusMenu();
  virtual void ClearFocusMenu();
  virtual CSolPopupMenuWnd* GetTrackedMenu() const;
  virtual void OnScrollButtonPress(int nIndex);
  virtual void ExpandMenu();
  virtual int GetNextItem(int nKind) const;
  virtual void EndSequence(int nCmdID, HWND hWndTarget);
  virtual int HitTest(CPoint ptClient) const;
  // The hit test that also tells whether the point lies on an in-place edit item's edit
  // rectangle or on a popup in-place edit item's drop area.
  int HitTest(CPoint ptClient, BOOL* pbInEdit, BOOL* pbInDropArea) const;
  virtual void SyncItems();
  virtual CSize MeasureMenu();
  virtual BOOL GetItemRect(int nIndex, CRect& rc, BOOL bInner = TRUE) const;
  virtual CRect CalcTrackRect();
  virtual BOOL CreateMenuWindow(HWND hWndParent);

  MENUITEMDATA& GetItem(int nIndex);
  const MENUITEMDATA& GetItem(int nIndex) const;
  CSolPopupMenuWnd* GetParentPopup() const { return m_pParent; }
  BYTE GetMenuState() const { return m_nMenuState; }
  DWORD GetTrackFlags() const { return m_dwTrackFlags; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  void SetLeftAreaWidth(int nWidth) { m_nLeftAreaWidth = nWidth; }

  BOOL IsWindowAlive() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }
  // Paints the content at once (a visible popup whose opening animation is over).
  void RepaintNow() { Repaint(); }
  // The tip balloon of this popup's items.
  CSolPopupMenuTipWnd& GetTip() { return m_tip; }
  BOOL IsTipVisible() const;
  // Hides the tip (the restart flag repaints the popup at once when no animation runs).
  void HideTip(BOOL bRestart = FALSE);

  // Popup menu objects alive in the process (a tracking reset frees the whole tree).
  static LONG GetLiveCount();

  static BOOL IsMenuTracking();
  static void CancelMenuTracking();
  static BOOL PassMessagesAndIdle(BOOL bRunIdle = FALSE);
  static CSolPopupMenuWnd* GetRootMenu();
  static CSolPopupMenuWnd* GetFocusMenu();

  // Keeps a popup alive while code of it runs: a reset that wants it gone meanwhile only
  // marks it, and the last guard to leave deletes it.
  class CBusy {
  public:
    explicit CBusy(CSolPopupMenuWnd* p) : m_p(p) {
      if (m_p) ++m_p->m_nInWindowProc;
    }
    ~CBusy() {
      if (m_p && --m_p->m_nInWindowProc == 0 && m_p->m_bDeletePending) delete m_p;
    }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

  private:
    CSolPopupMenuWnd* m_p;
  };
  // Destroys the popup's window and deletes it, or marks it when code of it still runs.
  static void DeletePopup(CSolPopupMenuWnd* pPopup);

  // Frees the window resources: region, shadows, animation bitmaps.
  void FreeWindowResources();
  // Clears the items (and sub-popups) recursively.
  void ClearItems();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  void OnAnimationDone() override;
  void GetExpandEffectItems(std::vector<CRect>& rects, std::vector<bool>& wasHidden) const override;

  BOOL TrackPopupMenuInternal(DWORD dwFlags, int x, int y, LPCRECT lpRectExclude, LPARAM lCookie,
                              PCOMBINEDAREAPAINTER pfnPainter, BOOL bCookieQuery);
  BOOL BuildItemsFromMenu(HMENU hMenu, BOOL bTopLevel, BOOL bSkipCmdManager);
  void UpdateCmdUI();
  void ResetState();
  int GetMenuBorderSize() const;
  void RecalcServiceRects();
  int GetMinScrollPos() const;
  BOOL InsertItemRecord(const MENUITEMDATA& item, int nPos);
  CSolCmdItem* GetItemCommand(const MENUITEMDATA& item) const;
  BOOL ActivateItem(int nIndex);
  // Shows the current in-place edit item's edit and gives it the focus (FALSE when it has no
  // edit or editing is not allowed).
  BOOL ShowInplaceEdit(int nIndex);
  // The item whose edit is the given window, -1 for none.
  int FindItemByEdit(HWND hWnd) const;
  BOOL SelectShownEditAt(CPoint point);
  void DestroyInplaceEdits();
  // Enables the system commands for the state of their target window.
  void UpdateSystemCommandStates();
  void OnTimerSubMenu();
  void OnTimerScroll();
  void OnTimerExpandHover();
  void Repaint();
  std::vector<kv::toolkit::MenuLayoutItem> LayoutItems() const;
  kv::toolkit::MenuLayoutState LayoutState() const;
  kv::toolkit::MenuMetrics Metrics() const;
  // The prologue of a menu's content paint: the background and border of the content, then
  // the DC saved and clipped to the items' area inside the border; answers the saved state.
  int PaintMenuFace(CDC& dc, CSolPaintManager* pm, CObject* pObj, const kv::toolkit::MenuMetrics& m);
  // The epilogue: the left area offered to the owner, and the exclude area of a popup joined
  // to it painted by the paint manager and by the painter given to TrackPopupMenu.
  void PaintLeftAndCombinedAreas(CDC& dc, CSolPaintManager* pm, CObject* pObj,
                                 const kv::toolkit::MenuMetrics& m);

  CSolPopupMenuTipWnd m_tip;
  int m_nCurIndex = -1, m_nPendingIndex = -1, m_nHoverIndex = -1;
  BYTE m_nMenuState = 0;
  int m_nExpandHoverCounter = 0;  // 1 while the rest on the expand button is timed
  DWORD m_dwExpandHoverStart = 0;
  DWORD m_dwTrackFlags = 0;
  HWND m_hWndOwner = nullptr;
  int m_nScrollOffset = 0;
  CSolPopupMenuWnd* m_pParent = nullptr;
  CRect m_rcScrollUp, m_rcScrollDown, m_rcExpand;
  int m_nScrollSpeed = 0;
  int m_nLeftAreaWidth = 0;
  HRGN m_hRgn = nullptr;
  CRect m_rcContent;
  std::vector<MENUITEMDATA> m_items;
  int m_nContentWidth = 0, m_nContentHeight = 0;
  int m_nInWindowProc = 0;              // nesting of this popup's own window procedure
  BOOL m_bDeletePending = FALSE;        // the reset asked for deletion inside the window procedure
  std::vector<bool> m_expandWasHidden;  // by item, at the last expansion

  class CPaintQuery : public CObject, public CSolPopupMenuPaintQuery {
  public:
    explicit CPaintQuery(CSolPopupMenuWnd* pPopup) : m_pPopup(pPopup) {}
    bool IsRightToLeft() const override { return m_pPopup->IsRightToLeft() != FALSE; }
    int GetItemCount() const override { return m_pPopup->GetItemCount(); }
    int GetItemIconColumnWidth(int nItem) const override { return m_pPopup->GetItemIconColumnWidth(nItem); }
    CSolPopupMenuWnd* m_pPopup;
  } m_paintQuery{this};

  friend class CSolMenuTrackingState;
};

class CSolPopupMenuWnd::CInPlaceEditWnd : public CEdit {
public:
  static UINT g_nMsgDeleteSelection, g_nMsgSelectAll;

  CInPlaceEditWnd(CString* pStr, PINPLACEEDITVALIDATE pfnValidate, PINPLACEEDITCHANGE pfnChange,
                  PINPLACEEDITWNDPROC pfnWndProc, LPVOID pCookie);
  virtual BOOL Create(CSolPopupMenuWnd* pPopup, const CRect& rc, UINT nID);
  BOOL IsCommitted() const { return (m_nFlags & 0x01) != 0; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // Runs a key or character through the edit and takes it back when the validator refuses
  // the text it made.
  LRESULT ValidatedInput(UINT message, WPARAM wParam, LPARAM lParam);
  void Commit();

  CString* m_pStr;
  PINPLACEEDITVALIDATE m_pfnValidate;
  PINPLACEEDITCHANGE m_pfnChange;
  PINPLACEEDITWNDPROC m_pfnWndProc;
  LPVOID m_pCookie;
  CString m_strStart;
  BYTE m_nFlags = 0;  // 0x01 committed
  HWND m_hWndPopup = nullptr;
};

// The toolkit's tab strip: a child window of the class "Solvane-TabWindow" that shows a row or
// column of items along one edge of its parent, lets the user select, scroll and drag them,
// and tells its owner through virtual operations. The geometry is the plain layout of
// TabLayoutRules; the looks belong to the paint manager.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/window/CToolTipCtrl.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/common/CSolMouseCaptureSink.h"
#include "toolkit/controls/rules/TabLayoutRules.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/paint/CSolPopupMenuPaintQuery.h"

// Keeps a list of item records together with the geometry last computed for them, and sends
// painting, mouse input and selection through virtual operations that a derived strip can replace.
// Each record points back to its strip and on to its neighbours, so it can find its group and
// index from itself. Hover, press, drag and shift are kept in the strip between messages. A dirty
// flag that starts set marks the stored layout as not yet usable.
class CDC;
class CFont;
class CSolPopupBaseWnd;
struct CCreateContext;

// Registering the window class and creating a window have to name the same class, so the literal
// is kept in one place.
#define SOL_TABWND_CLASS L"Solvane-TabWindow"

// CWnd has to stay the first base: MFC's rule for multiple inheritance wants the CObject-derived
// base leftmost.
class CSolTabWnd : public CWnd, public CSolMouseCaptureSink, public CSolTabWndPaintQuery {
  DECLARE_DYNCREATE(CSolTabWnd)
public:
  // An item is found in two ways, through the strip's vector and through its own links to the
  // previous and next item. Inserting, removing or moving one therefore has to leave both in the
  // same order.
  class TAB_ITEM_INFO : public CObject {
  public:
    TAB_ITEM_INFO(CSolTabWnd* pOwner, TAB_ITEM_INFO* pPrev, TAB_ITEM_INFO* pNext, LPCWSTR lpszText,
                  HICON hIcon, BOOL bCopyIcon, DWORD dwStyle, LPARAM lParam, LPCWSTR lpszTooltip);
    ~TAB_ITEM_INFO() override;

    DWORD ModifyStyle(DWORD dwRemove, DWORD dwAdd);
    DWORD GetStyle() const { return m_dwStyle; }
    // Visibility is stored inverted: the bit marks a hidden item. A style of 0, the default
    // InsertItem takes, thus means a visible one.
    BOOL IsVisible() const { return !(m_dwStyle & kv::toolkit::kTabItemHidden); }
    BOOL IsGroupStart() const { return (m_dwStyle & kv::toolkit::kTabItemGroupStart) != 0; }
    BOOL IsSelected() const { return (m_dwStyle & kv::toolkit::kTabItemSelected) != 0; }
    BOOL IsInGroupActive() const { return (m_dwStyle & kv::toolkit::kTabItemActiveInGroup) != 0; }
    // Answers from the stored geometry, so it is only as recent as the layout that filled it.
    BOOL IsTextCut() const { return m_geometry.textCut; }
    LPCWSTR GetText() const;
    LPCWSTR GetTooltipText() const;
    CSolCmdIcon* GetIcon();
    CSize GetIconSize();
    LPARAM GetUserData() const { return m_lParam; }
    TAB_ITEM_INFO* GetPrev() const { return m_pPrev; }
    TAB_ITEM_INFO* GetNext() const { return m_pNext; }
    TAB_ITEM_INFO* GetGroupFirst();
    TAB_ITEM_INFO* GetGroupLast();
    int GetIndex() const;
    BOOL HitTest(const POINT& ptStrip) const;
    CSize Measure(CDC* pDC);
    const kv::toolkit::TabItemGeometry& Geometry() const { return m_geometry; }

    // Public, so it can change without the strip being told. The cached size below belongs to
    // m_strMeasuredText, not to whatever this holds now.
    CString m_strText;
    CString m_strTooltip;

  private:
    // Links, style bits and geometry are private to the item; this lets the strip write them
    // directly.
    friend class CSolTabWnd;
    CSolTabWnd* m_pOwner;
    DWORD m_dwStyle;
    CSolCmdIcon m_icon;
    LPARAM m_lParam;
    TAB_ITEM_INFO* m_pPrev;
    TAB_ITEM_INFO* m_pNext;
    kv::toolkit::TabItemGeometry m_geometry;
    // What the last measurement was made of: the same text in the same font measures the same.
    CString m_strMeasuredText;
    // An address to compare with; null until a font has been recorded.
    CFont* m_pMeasuredFont = nullptr;
    // No text measures -1 by -1, so this marks an empty cache, while a zero size can still be a
    // real result.
    CSize m_sizeMeasuredText = CSize(-1, -1);
  };

  CSolTabWnd();
  ~CSolTabWnd() override;

  // CSolTabWndPaintQuery: group mode draws its items as framed buttons.
  bool IsButtonStyle() const override { return (m_dwTabStyle & kv::toolkit::kTabGroupMode) != 0; }

  virtual BOOL QueryMdiMode() { return FALSE; }
  virtual CFont* GetItemFont(BOOL bSelected, int nOrientation);
  // Windows' own WS_ bits and the strip's bits travel in separate arguments because their values
  // may overlap. The second set is what GetTabStyle later reports.
  virtual BOOL Create(CWnd* pParentWnd, const RECT& rect, UINT nID, DWORD dwWindowStyle, DWORD dwTabStyle,
                      CCreateContext* pContext = nullptr);
  virtual void MoveItemImpl(int nFrom, int nTo);
  virtual BOOL OnMouseClick(CPoint point, BOOL bDown, int nButton, UINT nFlags);
  virtual void OnTrackMouseMove(UINT nFlags, CPoint point);
  virtual void SyncVisibility() {}
  virtual BOOL StartPress(int nButton, int nHitCode);
  virtual void CancelPress(BOOL bReleaseCapture);
  virtual BOOL OnHoverChanged(int nHitCode);
  virtual void CancelHover(BOOL bReleaseCapture);
  virtual BOOL NeedsHoverRepaint() { return FALSE; }
  virtual BOOL CanStartDrag(int nIndex);
  virtual BOOL DragLoop(int nIndex);
  virtual BOOL OnButtonClick(int nHitCode, BOOL bDown, int nButton, UINT nFlags);
  virtual BOOL OnItemClick(int nIndex, BOOL bDown, int nButton, UINT nFlags);
  // One operation covers both moments, told apart by bBefore. The base answers TRUE, so a strip
  // that does not override it raises no objection.
  virtual BOOL OnSelectionChange(int nOld, int nNew, BOOL bBefore) { return TRUE; }
  // Null, here and in the two text queries that follow, means that the override has nothing of its
  // own to supply.
  virtual CSolCmdIcon* OnQueryItemIcon(TAB_ITEM_INFO* pItem) { return nullptr; }
  virtual LPCWSTR OnQueryItemText(TAB_ITEM_INFO* pItem) { return nullptr; }
  virtual LPCWSTR OnQueryItemTooltipText(TAB_ITEM_INFO* pItem) { return nullptr; }
  virtual void OnItemInserted(int nIndex, TAB_ITEM_INFO* pItem) {}
  virtual void OnItemsRemoved(int nFirst, int nCount, BOOL bBefore) {}
  virtual void OnAllItemsRemoved(BOOL bBefore) {}
  virtual void GetItemMargins(int& nStart, int& nEnd, int& nEdge);
  virtual void PaintEntire(CDC& dc, const CRect& rcClient);
  virtual void PaintBackground(CDC& dc, const CRect& rcClient, const CRect& rcItemArea, const CRect& rcRest,
                               DWORD dwOrientation, BOOL bGroup);
  virtual void OnItemMeasured(TAB_ITEM_INFO* pItem, CDC* pDC, CSize& size) {}
  virtual void PaintItem(CDC& dc, const CRect& rcItemArea, int nIndex, TAB_ITEM_INFO* pItem, BOOL bTopLeft,
                         BOOL bHorizontal, BOOL bSelected, BOOL bCentredText, BOOL bGroup,
                         BOOL bInGroupActive, BOOL bReversedVertical, const CRect& rcItem, int nTextWidth,
                         int nTextHeight, CFont* pFont, LPCWSTR lpszText, CSolCmdIcon* pIcon);
  virtual void PaintButton(CDC& dc, const CRect& rect, int nHitCode, BOOL bTopLeft, BOOL bHorizontal,
                           BOOL bEnabled, BOOL bHover, BOOL bPushed, BOOL bGroup);
  virtual void GetButtonSize(CSize& size);
  virtual void Scroll(int nDelta, BOOL bSmooth);
  virtual BOOL AreTooltipsEnabled() { return TRUE; }
  virtual BOOL CanMoveItem(int nFrom, int nTo) { return TRUE; }
  // The list button's popup of all items; the chosen one is selected.
  virtual BOOL TrackTabListMenu();
  virtual void OnItemMoved(int nFrom, int nTo) {}

  // Items.
  int GetItemCount() const { return int(m_items.size()); }
  // Reads a stored counter instead of looking at the hidden bits, so code that hides or shows an
  // item must see that the counter is brought up to date.
  int GetVisibleItemCount() const { return m_nVisibleCount; }
  int GetSelection() const { return m_nSelection; }
  TAB_ITEM_INFO* GetItem(int nIndex) const;
  int GetItemIndex(const TAB_ITEM_INFO* pItem) const;
  LPARAM GetItemData(int nIndex) const;
  TAB_ITEM_INFO* InsertItem(LPCWSTR lpszText, HICON hIcon = nullptr, BOOL bCopyIcon = TRUE,
                            DWORD dwItemStyle = 0, int nIndex = -1, LPARAM lParam = 0, BOOL bUpdate = TRUE);
  int DeleteItems(int nIndex, int nCount = 1, BOOL bUpdate = TRUE);
  void RemoveAllItems();
  int FindItemByData(LPARAM lParam, int nStart = -1, BOOL bVisible = FALSE, BOOL bHidden = FALSE) const;
  int FindItemByStyle(DWORD dwAnyOf, DWORD dwNoneOf, int nStart = -1) const;
  int SetSelection(int nIndex, BOOL bEnsureVisible = TRUE, BOOL bUpdate = TRUE);
  BOOL MoveItem(int nFrom, int nTo, BOOL bUpdate = TRUE);
  BOOL EnsureVisible(int nIndex, BOOL bUpdate = TRUE);
  DWORD ModifyTabStyle(DWORD dwRemove, DWORD dwAdd, BOOL bUpdate = TRUE);
  DWORD GetTabStyle() const { return m_dwTabStyle; }
  void UpdateTabWnd(BOOL bUpdate = TRUE);
  void RecalcLayout();
  int HitTest(CPoint point);
  BOOL IsHorizontalLayout() const { return kv::toolkit::IsHorizontalTabStyle(m_dwTabStyle); }
  BOOL IsVerticalLayout() const { return !IsHorizontalLayout(); }
  // Only the orientation bits count: 0 and 2 answer TRUE whatever else the style holds, and any
  // other value answers FALSE.
  BOOL IsTopLeftLayout() const { return GetOrientation() == 0 || GetOrientation() == 2; }
  int GetOrientation() const { return int(m_dwTabStyle & kv::toolkit::kTabOrientationMask); }

  // What tests and owners read of the last layout.
  const kv::toolkit::TabLayout& GetLayout() const { return m_layout; }
  int GetShift() const { return m_nShift; }
  // The count shows whether a layout ran at all, which an unchanged result could not.
  int GetLayoutRuns() const { return m_nLayoutRuns; }
  int GetHover() const { return m_nHover; }
  BOOL IsDragging() const { return m_bDragging; }
  BOOL IsPressTracking() const { return m_bPressTracking; }
  // The client rectangle of an item as painted (shifted), empty for a bad index.
  CRect GetItemRect(int nIndex) const;
  CRect GetButtonRect(int nHitCode) const;

  // The strip's tooltip and the text of its one tool (empty when it has none).
  CToolTipCtrl& GetToolTip() { return m_tooltip; }
  CString GetToolTipText();

  BOOL PreTranslateMessage(MSG* pMsg) override;

  static BOOL RegisterTabWndClass();

  BOOL m_bParentLayout = TRUE;

protected:
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void InitTabWnd();
  void OnPaintStrip();
  void OnTimerStrip(UINT_PTR nId);
  LRESULT OnSizeParent(AFX_SIZEPARENTPARAMS* pLayout);
  void StopAutoScroll();
  void SetItemStyleBits(TAB_ITEM_INFO* pItem, DWORD dwRemove, DWORD dwAdd);
  // Tool 1 of the tooltip over rcTool with the text; an empty text removes the tool.
  void SetStripTool(LPCWSTR lpszText, const CRect& rcTool);
  void RemoveStripTool();
  // Static, so there is no strip to work on except what the caller passes through lCookie.
  static void PaintCombinedListButton(LPARAM lCookie, CDC& dc, CSolPopupBaseWnd& popup,
                                      const CRect& rcExclude, int nCombinedSide);

  // Plain pointers: clearing the vector frees no item. In return an item keeps its address when
  // the vector grows or is reordered, which the links between items depend on.
  std::vector<TAB_ITEM_INFO*> m_items;
  DWORD m_dwTabStyle = 0;
  // The selection exists twice, as this index and as the selected bit in the item's style, so a
  // change has to touch both. It starts at -1 because 0 is a real item.
  int m_nSelection = -1;
  int m_nVisibleCount = 0;
  int m_nShift = 0;
  int m_nAutoScroll = 0;
  int m_nHoverSelect = -1;
  int m_nHover = -1;
  BOOL m_bHoverTracking = FALSE;
  int m_nPressButton = -1;
  int m_nPressCode = -1;
  CPoint m_ptPress = CPoint(0, 0);
  BOOL m_bPressTracking = FALSE;
  // Negating turns the negative codes into usable bit numbers; a DWORD has room for 32 of them.
  DWORD m_dwPushed = 0;  // one bit per button code (-code)
  BOOL m_bCreatedByCreate = FALSE;
  // Starts set, so that the empty m_layout of a new strip does not pass for a computed one.
  BOOL m_bLayoutDirty = TRUE;
  BOOL m_bDragging = FALSE;
  CRect m_rcOffered = CRect(0, 0, 0, 0);
  CRect m_rcSwap = CRect(0, 0, 0, 0);
  // Typed as const void* so that it serves only to notice a different paint manager; nothing can
  // be called through it, and the object may be gone.
  const void* m_pLastPaintManager = nullptr;
  kv::toolkit::TabLayout m_layout;
  int m_nLayoutRuns = 0;
  CToolTipCtrl m_tooltip;

  DECLARE_MESSAGE_MAP()
};

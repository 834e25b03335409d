// The toolkit's resizable docking bar: a control bar that docks into the toolkit's dock bars in
// rows whose length the resizable bars share, draws its own caption and splitters, and knows
// every other bar of the process through one list (guarded by the bar-list lock). Tool bars,
// menu bars and the container bars derive from it. The windows holding bars rely on it too:
// the bars among a window's children see its keyboard messages first and take its idle
// command updates (a resizable dialog that holds a tool bar, or a dialog inside a bar).
#pragma once

#include <windows.h>

#include <vector>

#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/window/CControlBar.h"
#include "toolkit/bars/rules/DragTrackingRules.h"
#include "toolkit/controls/common/CSolMouseCaptureSink.h"

class CFrameWnd;
class CDockBar;
class CSolDockBar;
class CSolBarNcAreaButton;
class CSolPopupMenuWnd;
class CSolMiniDockFrameWnd;

class CSolControlBar : public CControlBar, public CSolMouseCaptureSink {
  DECLARE_DYNCREATE(CSolControlBar)
public:
  CSolControlBar();
  ~CSolControlBar() override;

  // m_nBarFlags.
  enum BarFlags : BYTE {
    kCaptionAlwaysAtTop = 0x01,
    kEraseParentBackground = 0x02,
    kStandaloneBar = 0x04,
    kHandleSizeParent = 0x08,
    kDestroying = 0x10,
    kListInPanelsMenu = 0x20,
    kFixedMode = 0x40,
  };
  // m_nTrackFlags.
  enum TrackFlags : BYTE {
    kRowResizing = 0x01,
    kInRowResizing = 0x02,
    kDragging = 0x04,
    kFitChildWindow = 0x08,
    kInReposition = 0x10,
  };
  // m_nStateFlags2.
  enum StateFlags2 : BYTE {
    kActive = 0x01,
    kPrevSplitterDrag = 0x02,
    kNcButtonHover = 0x04,
    kAutoHidden = 0x08,
  };

  // The six registered messages of the class.
  static const UINT g_nMsgQueryRepositionCalcEffect;
  static const UINT g_nMsgQueryIcon;
  static const UINT g_nMsgPutToPopupMenu;
  static const UINT g_nMsgConstructPopupMenu;
  static const UINT g_nMsgCreateTabbedBar;
  static const UINT g_nMsgDrawTackedArea;

  // The window class of every toolkit control bar.
  static constexpr const wchar_t* kClassName = L"Solvane-ControlBar";
  // Registers it once per process; FALSE when it cannot be registered.
  static bool RegisterBarClass();

  // The process-wide list of bars, in construction order, and its lock. Enumerations copy it
  // under the lock and test each bar again before they touch it (IsBarListed), so that a bar
  // destroyed meanwhile is never reached.
  static CCriticalSection& BarListLock();
  static std::vector<CSolControlBar*> BarListSnapshot();
  static bool IsBarListed(const CSolControlBar* pBar);

  // Creates the bar's window: title (null: the command text of the id, "&" removed, cut at its
  // first line feed; else the string resource of the id), parent, id, bar and window style.
  virtual BOOL Create(LPCWSTR lpszTitle, CWnd* pParent, UINT nID,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                      CBRS_FLYBY | CBRS_SIZE_DYNAMIC);

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void DelayShow(BOOL bShow) override;
  // The caption button under the point answers with its tip; -1 elsewhere and while a menu is
  // tracked.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  void DoPaint(CDC* pDC) override;

  // The base bar's trivial members.
  virtual void ReservedHookA(LPARAM) {}
  virtual void ReservedHookB(LPARAM) {}
  virtual BOOL ReservedQuery() { return FALSE; }
  virtual BOOL ReservedQueryA() { return TRUE; }
  virtual BOOL ReservedQueryB() { return TRUE; }
  virtual CSize QuerySizeHint() { return CSize(80, 60); }
  // The record a bar may keep of its place in a frame-edge row (the tool bar keeps one): its
  // priority in the row (1: moved most recently; 0: none yet), its remembered rectangle in the
  // dock bar (empty: none) and its remembered lengths (0: none).
  struct LayoutMemory {
    int m_nRowOrder = 0;
    RECT m_rcLastDocked = {0, 0, 0, 0};
    int m_nLastHorzLength = 0, m_nLastVertLength = 0;
    int m_nReserved = 1;
  };
  virtual void* GetLayoutMemory() { return nullptr; }
  LayoutMemory* GetLayoutRecord() { return static_cast<LayoutMemory*>(GetLayoutMemory()); }
  virtual void ApplyLayoutMemory() {}
  // Back to no priority, no place and no lengths.
  virtual void ResetLayoutMemory() {
    if (LayoutMemory* pRecord = GetLayoutRecord()) *pRecord = LayoutMemory();
  }
  virtual int HelpHitTest(CPoint) { return -1; }

  // State queries.
  UINT GetDockBarID() const;
  BOOL IsDocked() const;
  BOOL IsFloating() const;
  BOOL IsDockedAtTop() const;
  BOOL IsDockedAtBottom() const;
  BOOL IsDockedAtLeft() const;
  BOOL IsDockedAtRight() const;
  BOOL IsDockedHorizontally() const;
  BOOL IsDockedVertically() const;
  BOOL IsAutoHidden() const { return (m_nStateFlags2 & kAutoHidden) != 0; }
  virtual BOOL IsFixedMode() const { return (m_nBarFlags & kFixedMode) != 0; }
  virtual BOOL IsFixedDockStyle() const { return IsFixedMode(); }
  virtual BOOL OccupiesWholeRow() const { return FALSE; }
  virtual BOOL IsStretchedInRow() const { return FALSE; }
  virtual BOOL IsDockSiteInPrintPreview() const;
  CFrameWnd* GetDockSiteFrame() const;
  BOOL IsStandalone() const { return (m_nBarFlags & kStandaloneBar) != 0; }
  BOOL IsOleInPlaceActive() const;
  // The tabbed group whose page the bar is; null while no tabbed dock bar holds it.
  virtual CControlBar* GetTabbedContainer() const;
  // The only visible resizable toolkit bar of its floating frame (whose caption then serves).
  BOOL IsSingleOnMiniFrame() const;
  // The focus step of a click on the bar: to the dock site frame (the parent of a standalone
  // bar) unless the focus already is in a window related to the bar.
  void ActivateOnClick();
  // The dock bar as a toolkit dock bar, null when it is none.
  CSolDockBar* GetSolDockBar() const;

  virtual void ShowBar(BOOL bShow, BOOL bDelay);
  // The double-click action: a fixed-dock bar toggles through its dock context; a docked
  // resizable bar floats at its last floating place; a floating one stays where it is.
  virtual void ToggleDocking();
  // Whether the bar is moved live while dragged instead of a tracking rectangle being drawn.
  virtual BOOL IsShowContentWhenDragging() const { return FALSE; }
  // The toolkit floating frame the bar is the hosted bar of, null otherwise.
  CSolMiniDockFrameWnd* GetHostingMiniFrame() const;
  virtual void ToggleOrActivate(bool bNoHide);
  virtual BOOL EnsureVisible();
  virtual void PaintClientBackground(CDC& dc, const CRect& rect);
  virtual void OnSettingChangeRecalc();
  virtual void RecalcNcArea();

  // Caption and caption buttons.
  virtual BOOL IsBarWithGripper(bool* pbCaptionAtTop = nullptr, bool* pbHasText = nullptr) const;
  virtual void GetCaptionText(CString& text) const;
  virtual void CalcCaptionTextRect(CRect& rc) const;
  virtual void NcButtonsInit();
  virtual void NcButtonsReposition();
  // The caption button under a screen point: its hit code (HTCLIENT when none).
  UINT HitTestNcButton(CPoint ptScreen, CSolBarNcAreaButton** ppButton);
  void NcButtonsPaint(CDC& dc);
  // The cursor for a point of the client area (from every mouse move): size cursors during
  // splitter drags, the four-way arrow over the caption, else the class cursor.
  virtual void UpdateCursor(CPoint ptClient);
  std::vector<CSolBarNcAreaButton*> m_arrNcButtons;

  // Neighbours in the row, for the splitters.
  BOOL IsFirstInRow(bool bStopAtFixed) const;
  BOOL IsLastInRow(bool bToolkitOnly) const;
  virtual BOOL CanResizeWithNext() const;
  virtual BOOL CanResizeWithPrev() const;

  // Splitter drags: modal loops that end at the button's release (a key, another button or a
  // lost capture cancel them).
  virtual void RowResizingStart();
  virtual void RowResizingTrack(CPoint ptScreen);
  virtual void RowResizingStop(bool bCancel);
  virtual void InRowResizingStart();
  virtual void InRowResizingTrack(CPoint ptScreen);
  virtual void InRowResizingStop(bool bCancel);
  virtual void DrawRowResizingTracker(bool bErase);
  virtual void DrawInRowResizingTracker(bool bErase);

  // Dragging: the toolkit's own loop moves a resizable bar by its caption, shows where it would
  // go as an inverted tracking rectangle and applies that at the release (Ctrl floats it, a key
  // or another button cancels). Fixed-mode bars keep the class library's dock context drag.
  using DraggingState = kv::toolkit::DraggingState;
  // The process-wide previous and current states of the drag under way.
  static DraggingState& PreviousDraggingState();
  static DraggingState& CurrentDraggingState();
  // The bar being dragged, null when none is.
  static CSolControlBar* GetDraggedBar();
  // The dock-marker style: -1 (the look's, 0 in both) at start; 1 docks resizable bars by markers.
  static int GetDockingMarkerStyle();
  static void SetDockingMarkerStyle(int nStyle);
  bool IsMarkerDragging() const { return GetDockingMarkerStyle() == 1 && !IsFixedMode(); }
  virtual void DraggingStart(CPoint ptScreen, CPoint ptGrab, int cxThreshold, int cyThreshold);
  virtual void DraggingTrack(CPoint ptScreen, bool bCtrl);
  virtual void DraggingStop(bool bCancel);
  virtual void OnDraggingStarted();
  virtual void OnDraggingStopped(bool bCancel);
  virtual BOOL OnMouseMoveTracking(UINT nFlags, CPoint ptClient);
  virtual BOOL CanTabWith(CSolControlBar* pBar) const;
  virtual BOOL CanDockBeside(CSolControlBar*) const { return TRUE; }
  virtual BOOL CanDockRelativeToBars() const { return TRUE; }
  // Fills the state for a cursor position (screen).
  void CalcTrackingState(DraggingState& state, CPoint ptScreen, bool bNoDocking);
  void DrawTrackedState(const DraggingState& state, bool bErase);
  void TrackMarkers(DraggingState& state, CPoint ptScreen, bool bCtrl);
  // Moves the bar where the state says; FALSE when the state is empty or the bar cannot go.
  virtual BOOL ApplyDraggingState(const DraggingState& state, bool bFinal);
  // Docks this bar beside the target, which keeps the rest of its place (MulDiv of percent): both
  // go into a new container bar in the target's place (a top or left split puts this bar first).
  virtual BOOL DockBesideBar(int nPercent, CSolControlBar* pTarget, kv::toolkit::DockSide side, bool bRecalc);
  // Called on the target: builds the container.
  virtual BOOL DockBesideBarSplit(CSolControlBar* pBar, kv::toolkit::DockSide side, int nPercent);
  // Makes the bar a page of this bar's tabbed group (made in this bar's place when there is none;
  // a page passes the request to its group) at the index, the last page when negative. FALSE
  // unless both accept each other and neither is fixed.
  virtual BOOL DockIntoTabbedBar(CSolControlBar* pBar, int nIndex, CFrameWnd* pFrame, bool bRecalc);
  // The record of one tracking-rectangle paint, offered to the frame with
  // "CSolControlBar::g_nMsgDrawTackedArea" before the default inversion.
  struct TrackedAreaPaint {
    CSolControlBar* m_pBar;
    HDC m_hDC;
    int m_nKind;  // 2 a ring, 3 a ring with a tab
    RECT m_rc;
    BYTE m_nFlags;  // bit 0 erase, bit 1 handled
    bool OfferToFrame();
    void PaintDefault();
  };

  // Sizes (row sharing and splitters).
  virtual int GetMinWidth() const;
  virtual int GetMinHeight() const;
  virtual CSize GetMinSize() const { return CSize(GetMinWidth(), GetMinHeight()); }
  CSize GetDockedSize(bool bHorizontal);
  virtual void RepositionChildWindow(int cx, int cy, BOOL bRedraw);
  // The visible bars of this bar's row, in order, and this bar's index among them (-1 when
  // absent); nothing without a dock bar.
  void GetRowBars(std::vector<CControlBar*>& bars, int* pIndex = nullptr) const;
  // The toolkit bars of the row (visible or not; only resizable ones with bSkipFixed), the union
  // of their window rectangles, this bar's index among them, whether a resizable one is among
  // them and whether the row is full (a whole-row bar, or the others' lengths reach the dock
  // bar's length less 1).
  void GetRowExtBars(std::vector<CSolControlBar*>& bars, bool bSkipFixed, CRect* pRowRect = nullptr,
                     int* pIndex = nullptr, bool* pbHasResizable = nullptr, bool* pbRowFull = nullptr) const;
  // The same for the visible bars of the row after (bNext) or before the row of pBar (this bar
  // when null).
  void GetNeighbourRowBars(const CControlBar* pBar, bool bNext, std::vector<CControlBar*>& bars,
                           CRect* pRowRect = nullptr, bool* pbHasResizable = nullptr) const;
  // Before a hidden docked bar comes back into its row: its length (its minimum when 0) is
  // taken from the row's other visible resizable bars one pixel at a time.
  void MakeRoomInRow();
  BOOL IsMinimizedOnRow() const;
  BOOL IsSingleOnRow() const;
  int GetDockedLengthLeft() const;
  void ShowHideRebalance();
  void ExpandOnRow();
  void PlaceAloneInRow();

  // Frame utilities for the bars.
  static BOOL ChildBarsPreTranslateMessage(CWnd* pParent, MSG* pMsg);
  static void ChildBarsIdleUpdate(CWnd* pParent, BOOL bDisableIfNoHndler);
  void GetFrameControlBars(bool bExcludeThis, std::vector<CSolControlBar*>& bars, DWORD dwMask, int x = 0,
                           int y = 0) const;
  // The bar's command update against its dock site (null for a standalone bar). TRUE at once
  // while an update or the bar's destruction is under way (no second update inside the
  // first), FALSE without a live window.
  bool IdleUpdateCmdUI(BOOL bDisableIfNoHndler);
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  BYTE m_nBarFlags;
  int m_nCaptionHeight, m_nCaptionWidth;
  int m_nSplitterHeight, m_nSplitterWidth;
  int m_nNcExtentX, m_nNcExtentY;
  int m_nTrackerPos, m_nTrackerDelta;
  int m_nHorzLength, m_nHorzThickness, m_nVertThickness, m_nVertLength;
  int m_nFloatWidth, m_nFloatHeight;
  CRect m_rcCaption, m_rcRowSplitter, m_rcNextSplitter, m_rcPrevSplitter;
  BYTE m_nTrackFlags;
  int m_nPendingLength;
  CPoint m_ptFloatPos;
  CPoint m_ptGrabFloat, m_ptGrabHorz, m_ptGrabVert;
  BYTE m_nStateFlags2;
  CPoint m_ptLastTrack;

  // The record of every bar context menu's two notifications (before the toolkit fills the
  // popup and after), sent with "CSolControlBar::g_nMsgConstructPopupMenu" to the frame; a
  // frame answering the first one non-zero takes the menu over.
  struct POPUP_MENU_EVENT_DATA {
    POPUP_MENU_EVENT_DATA(WORD nEventKind, CSolPopupMenuWnd* pPopup, CWnd* pSource, CPoint ptScreen,
                          UINT nSourceMessage, CObject* pSourceObject);
    virtual ~POPUP_MENU_EVENT_DATA() = default;
    // TRUE for the kinds whose popup receives the list of bars.
    virtual bool IsControlBarMenuListNotification() const;
    // Sends the record to the target frame; TRUE when it answered non-zero.
    virtual bool NotifyTarget(bool bPost);

    WORD m_nEventKind;
    CSolPopupMenuWnd* m_pPopup;
    CWnd* m_pSource;
    UINT m_nSourceMessage;
    CObject* m_pSourceObject;
    CWnd* m_pTargetFrame;
    BYTE m_bPost : 1;
    CPoint m_ptScreen;
  };
  // Puts the frame's listed bars into the popup between the two notifications of the kind.
  static bool BuildBarsPopupMenu(CFrameWnd* pFrame, CSolPopupMenuWnd* pPopup, WORD nEventKind, CWnd* pSource,
                                 UINT nSourceMessage, CObject* pSourceObject);
  // The bar's command in a list of bars: its control id, when it is listed.
  virtual bool AppendToPanelsMenu(CSolPopupMenuWnd* pPopup);
  // The state of the bar's own command: enabled; checked while the window shows for fixed-dock
  // bars, or whenever forced.
  virtual void OnUpdateBarCommand(CCmdUI* pCmdUI, bool bForce);
  // Takes a bar out of the process-wide list (first match); nothing when it is not in it.
  static void RemoveFromBarList(CSolControlBar* pBar);

protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnCancelMode();
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnNcRButtonUp(UINT nHitTest, CPoint point);
  // The bars list menu of a right click (kind 1 in the client area, 2 in the non-client one).
  bool TrackBarsContextMenu(WORD nKind);
  // The process-wide list itself, for changes under the bar-list lock.
  static std::vector<CSolControlBar*>& BarListForUpdate();

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnPaint();
  afx_msg void OnSysColorChange();
  afx_msg void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnNcPaint();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

  // Runs a splitter drag's message loop.
  void RunSplitterLoop(bool bRow);

  // The row fitting of CalcDynamicLayout (only the row's first resizable bar lays it out).
  void FitRow(bool bHorizontal);
  // Frees the caption buttons.
  void NcButtonsDelete();

  DECLARE_MESSAGE_MAP()
};

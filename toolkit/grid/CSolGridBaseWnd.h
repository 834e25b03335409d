// The toolkit's grid window without contents: data columns and rows with their extents, outer
// rows and columns (headers and footers) on the four sides, the nine client areas they make,
// the focus cell and the selection ranges, hovering with tooltips and the expand window, mouse
// selection and resizing at cell edges, and keyboard navigation. Cells are painted and
// hit-tested by one walk over the areas; a derived grid gives the contents through the hooks.
// Window-free arithmetic lives in rules/GridBaseRules.
#pragma once

#include <windows.h>

#include <unordered_map>
#include <vector>

#include "platform/mfc/window/CToolTipCtrl.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"
#include "toolkit/grid/CSolContentExpandWnd.h"
#include "toolkit/grid/CSolScrollItemWnd.h"

// What lies under a point of the grid.
struct GridHitTestRecord {
  // A default record holds a point and indexes of -1 and empty rectangles. The indexes start at -1
  // rather than 0 because 0 is a real row and column.
  CPoint m_pt = CPoint(-1, -1);
  int m_nRow = -1;
  int m_nColumn = -1;
  int m_nVisibleRow = -1;
  int m_nVisibleColumn = -1;
  int m_nFlags = 0;
  CRect m_rcInner = CRect(0, 0, 0, 0);
  CRect m_rcOuter = CRect(0, 0, 0, 0);
  CRect m_rcPart = CRect(0, 0, 0, 0);
  int m_nPart = -1;

  GridHitTestRecord() = default;
  // Only the point is set; the indexes, flags and rectangles keep their defaults until a hit test
  // fills them. The constructor is explicit so that a bare point is never turned into a record by
  // accident.
  explicit GridHitTestRecord(CPoint pt) : m_pt(pt) {}
  // Assigns a fresh record, so the point goes back to (-1, -1) as well, and a field added later is
  // reset too as long as it has an initializer.
  void Reset() { *this = GridHitTestRecord(); }

  bool IsEmpty() const;
  bool IsDataCell() const;
  // An outer cell; rowHeader tells a left or right one from a top or bottom one.
  bool IsOuterCell(bool* pRowHeader = nullptr) const;
  int GetHorzSide() const;
  int GetVertSide() const;
  static bool IsSameCell(const GridHitTestRecord& a, const GridHitTestRecord& b, bool bCompareRects,
                         bool bRequireValid, bool bCompareHalf);
};

// The layout is cached in the area rectangles, and an empty m_rcData means that it is stale.
// Setters of counts and extents empty it, and the next GetDataRect on a live window lays the areas
// out again. A derived class that changes something the layout depends on has to empty it too. On
// each axis a count of -1 and the virtual scroll mode belong together: the axis then has no last
// item.
class CSolGridBaseWnd : public CSolScrollItemWnd {
  DECLARE_DYNCREATE(CSolGridBaseWnd)
public:
  CSolGridBaseWnd();
  ~CSolGridBaseWnd() override;

  // Tracking states.
  enum : int {
    kTrackNone = 0,
    kTrackRowHeaders = 1,
    kTrackColumnHeaders = 2,
    kTrackRows = 3,
    kTrackColumns = 4,
    kTrackCellRows = 5,
    kTrackCellColumns = 6,
    kTrackCells = 7,
    kTrackColumnResize = 8,
    kTrackRowResize = 9,
    kTrackCellDrag = 10,
  };
  enum : UINT_PTR {
    // These ids are the initial values of m_timers in the same order, so index 0 holds 654 and
    // index 3 holds 651.
    kTimerHoverRetry = 654,
    kTimerTipDelay = 653,
    kTimerExpandWatch = 652,
    kTimerButtonRepeat = 651
  };

  // The scroll windows' operations.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PreSubclassWindow() override;
  CSize GetScrollTotalSize() override;
  // Returns only the data area in rc, but stores all nine areas in the members on the way, even
  // when bDoLayout is FALSE.
  CRect& CalcClientLayout(CRect& rc, BOOL bDoLayout, const RECT* pRectClient = nullptr) override;
  CRect& GetDataRect(CRect& rc) override;
  using CSolScrollWnd::GetDataRect;
  BOOL OnMouseWheelScroll(UINT nFlags, short zDelta, int x, int y) override;
  BOOL ScrollBy(int dx, int dy, BOOL bDoScroll) override;
  void UpdateScrollBars() override;
  DWORD ModifyScrollStyle(DWORD dwAdd, DWORD dwRemove, BOOL bUpdate) override;
  BOOL OnCreateInit() override;
  CSize GetItemSize() override;
  CSize GetItemsPerPage(int nDirection) override;
  // The return value is the whole extent. nBefore and nAfter are margins inside it, which
  // GetCellRect takes off to get the inner rectangle: a column of 60 at x 100 with margins 2 and 3
  // has the outer span 100 to 160 and the inner span 102 to 157.
  int GetColumnExtent(int nColumn, int& nBefore, int& nAfter) override;
  int GetRowExtent(int nRow, int& nBefore, int& nAfter) override;
  BOOL PaintOrHitTestCell(CDC* pDC, void* pHit, int nColumnIndex, int nRowIndex, int nColumn, int nRow,
                          const CRect& rcOuter, const CRect& rcInner, const CRect& rcRange, bool& bStopRow,
                          bool& bStopAll, LPARAM lParam, BOOL bFocused) override;
  BOOL PaintOrHitTestRow(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner, int nRowIndex,
                         int nRow, const CRect& rcRange, bool& bStop, LPARAM lParam, BOOL bFocused) override;
  BOOL PaintOrHitTestColumn(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner,
                            int nColumnIndex, int nColumn, const CRect& rcRange, bool& bStop, LPARAM lParam,
                            BOOL bFocused) override;
  void OnPaintContent(CDC& dc, BOOL bFocused) override;

  // Hit testing.
  virtual void HitTest(GridHitTestRecord& rec, BOOL bAdjustEdges, BOOL bClearStartEdges, BOOL bMarkHalf);

  // Counts and extents.
  virtual int GetLeftOuterColumnCount() { return m_nLeftOuterColumns; }
  // Layout and cell rectangles read the counts through these virtual getters and not from the
  // fields, so a derived grid may compute them. It must then empty m_rcData itself when its answer
  // changes.
  virtual int GetRightOuterColumnCount() { return m_nRightOuterColumns; }
  // Returns the count before the call. A negative nCount leaves the stored count as it is, so this
  // setter can also be used to read it.
  virtual int SetLeftOuterColumnCount(int nCount, BOOL bRedraw);
  virtual int SetRightOuterColumnCount(int nCount, BOOL bRedraw);
  virtual int GetTopOuterRowCount() { return m_nTopOuterRows; }
  virtual int GetBottomOuterRowCount() { return m_nBottomOuterRows; }
  virtual int SetTopOuterRowCount(int nCount, BOOL bRedraw);
  virtual int SetBottomOuterRowCount(int nCount, BOOL bRedraw);
  virtual int GetOuterColumnExtent(BOOL bNearSide, int nIndex, BOOL bZeroWhenEmpty);
  virtual int GetOuterRowExtent(BOOL bNearSide, int nIndex, BOOL bZeroWhenEmpty);
  // Near means left for columns and top for rows; otherwise the extent belongs to the right or
  // bottom side. An index that was never set has the default extent of its axis.
  virtual void SetOuterColumnExtent(BOOL bNearSide, int nIndex, int nExtent);
  virtual void SetOuterRowExtent(BOOL bNearSide, int nIndex, int nExtent);
  virtual void ResetOuterExtents(BOOL bLeft, BOOL bRight, BOOL bTop, BOOL bBottom);
  virtual int GetColumnCount() { return m_nColumnCount; }
  // Accepts -1 for an unlimited axis. The scroll mode follows the count, so a caller need not
  // switch it separately.
  virtual int SetColumnCount(int nCount, BOOL bRedraw);
  virtual BOOL InsertColumns(int nPosition, int nCount, BOOL bRedraw);
  virtual int RemoveColumns(int nPosition, int nCount, BOOL bRedraw);
  virtual int GetRowCount() { return m_nRowCount; }
  virtual int SetRowCount(int nCount, BOOL bRedraw);
  virtual BOOL InsertRows(int nPosition, int nCount, BOOL bRedraw);
  virtual int RemoveRows(int nPosition, int nCount, BOOL bRedraw);
  // The default serves the data columns and also the outer columns that have no extent of their
  // own.
  virtual int GetDefaultColumnExtent() { return m_nDefaultColumnExtent; }
  virtual int SetDefaultColumnExtent(int nExtent, BOOL bRedraw);
  virtual int GetDefaultRowExtent() { return m_nDefaultRowExtent; }
  virtual int SetDefaultRowExtent(int nExtent, BOOL bRedraw);
  virtual BOOL EnsureColumnVisible(int nColumn, BOOL bRedraw);
  virtual BOOL EnsureRowVisible(int nRow, BOOL bRedraw);

  // Selection and focus.
  virtual int CountRangesAt(int nColumn, int nRow);
  virtual BOOL IsCellSelected(int nColumn, int nRow);
  virtual int GetSelectionRangeCount();
  // The caller gets the range in rc, so the stored list is changed only through the methods that
  // remove, replace, insert, select or clear.
  virtual BOOL GetSelectionRange(CRect& rc, BOOL bNormalize, int nIndex);
  virtual BOOL RemoveSelectionRange(int nIndex, BOOL bRedraw);
  virtual BOOL ReplaceSelectionRange(int nIndex, const CRect& rc, BOOL bRedraw);
  virtual BOOL InsertSelectionRange(int nIndex, const CRect& rc, BOOL bRedraw);
  virtual BOOL SelectRange(const CRect& rc, BOOL bClearFirst, BOOL bReplaceLast, BOOL bRedraw);
  virtual BOOL ClearSelection(BOOL bSelectFocus, BOOL bRedraw);
  virtual int FindSelectedCell(BOOL bAlongRow, BOOL bForward, int nColumn, int nRow);
  virtual CPoint GetFocusCell() { return m_ptFocus; }
  virtual BOOL SetFocusCell(CPoint* pOld, CPoint ptNew, BOOL bScrollColumn, BOOL bScrollRow, BOOL bSelect,
                            BOOL bRedraw, BOOL* pCancelled = nullptr);
  virtual BOOL SplitSelectionRanges(BOOL bColumns, BOOL bRows);
  BOOL SelectAtCell(CPoint cell, BOOL bClearFirst, BOOL bReplaceLast, BOOL bRedraw);
  // (-1, -1) is the same no-focus value that m_ptFocus starts with. Nothing is scrolled or
  // selected by dropping the focus.
  BOOL ResetFocus(BOOL bRedraw) {
    return SetFocusCell(nullptr, CPoint(-1, -1), FALSE, FALSE, FALSE, bRedraw);
  }

  // Geometry and painting.
  virtual BOOL GetCellRect(int nColumn, int nRow, int nHorzSide, int nVertSide, CRect& rcOuter,
                           CRect& rcInner, int& nVisibleColumn, int& nVisibleRow);
  virtual BOOL WalkCells(CDC* pDC, BOOL bFocused, GridHitTestRecord* pHit);
  virtual void PaintCell(CDC& dc, int nVisibleColumn, int nVisibleRow, int nColumn, int nRow,
                         const CRect& rcOuter, const CRect& rcInner, const CRect& rcRange, int nArea,
                         int nState);
  virtual BOOL IsGridLineShown(BOOL bHorizontal, int nColumn, int nRow, int nArea);
  // GetCellRect calls this last with both rectangles filled in, and whatever is changed here goes
  // to its caller as it is. The sides are negative for left or top, positive for right or bottom,
  // and 0 for data.
  virtual void AdjustCellRects(int nColumn, int nRow, int nHorzSide, int nVertSide, CRect& rcOuter,
                               CRect& rcInner);
  virtual void PaintRowExtra(BOOL bAfter, CDC& dc, const CRect& rcOuter, const CRect& rcInner, int nRow,
                             int nArea);
  virtual void PaintColumnExtra(BOOL bAfter, CDC& dc, const CRect& rcOuter, const CRect& rcInner, int nColumn,
                                int nArea);
  // With nothing to show, the range is 0 to -1, so a loop from nFirst to nLast does not run.
  // nOffset is the client coordinate where the first item starts, which in pixel scrolling can lie
  // before the edge of the data area.
  virtual void GetVisibleColumnRange(int& nFirst, int& nLast, int& nOffset);
  virtual void GetVisibleRowRange(int& nFirst, int& nLast, int& nOffset);
  virtual void PaintArea(CDC& dc, const CRect& rc, int nArea);
  // The array parameter is really a pointer, so the caller has to provide room for four values;
  // all four are written.
  virtual void GetResizeZones(int zones[4]);
  virtual int GetColumnsWidth(int nCount);
  virtual int GetRowsHeight(int nCount);
  virtual BOOL SetCursorForHit(const GridHitTestRecord& rec);
  // The limits are asked for by column, so a derived grid can fix one column by giving equal
  // values and leave the others free.
  virtual BOOL GetColumnExtentLimits(int nColumn, int& nMin, int& nMax);
  virtual BOOL GetRowExtentLimits(int nRow, int& nMin, int& nMax);

  // Hover and tips.
  virtual BOOL IsHoverSuspended() { return FALSE; }
  virtual void CancelHover(BOOL bReleaseCapture);
  virtual BOOL UpdateHover(const CPoint* pPoint);
  virtual void OnHoverChanged(const GridHitTestRecord& oldRec, const GridHitTestRecord& newRec, BOOL bEntered,
                              BOOL bLeft);

  // Hooks.
  virtual BOOL OnMouseClick(int nButton, int nKind, UINT nFlags, int x, int y);
  virtual BOOL OnKeyEvent(BOOL bDown, UINT nKey, UINT nRepeat, UINT nFlags);
  virtual BOOL BeginInplaceEdit() { return FALSE; }
  virtual BOOL OnSelectionChanging() { return TRUE; }
  virtual void OnSelectionChanged() {}
  virtual BOOL OnFocusChanging(const CPoint& ptOld, CPoint& ptNew, BOOL& bScrollColumn, BOOL& bScrollRow,
                               BOOL& bSelect, BOOL& bRedraw);
  virtual void OnFocusChanged(const CPoint&, const CPoint&) {}
  virtual BOOL TrackResize(BOOL bStart, BOOL bFinish, const CPoint* pPoint);
  // Does nothing here. The base keeps no extent for a single data column or row, since
  // GetColumnExtent and GetRowExtent answer one default for them all.
  virtual void ApplyTrackedExtent(BOOL, int, int) {}
  virtual void InvalidateHoverArea(const GridHitTestRecord& rec);
  virtual BOOL ShowCellTooltip(const GridHitTestRecord&) { return FALSE; }
  virtual BOOL ShowCellExpand(const GridHitTestRecord& rec, UINT nDelay);
  virtual BOOL PaintExpandWindow(WPARAM) { return FALSE; }
  virtual BOOL OnReturnKey(UINT) { return FALSE; }
  virtual BOOL IsCellDragEnabled() { return FALSE; }
  virtual CSize GetDragStartDistance() { return CSize(3, 3); }
  virtual BOOL PrepareCellDrag(const GridHitTestRecord& rec);
  virtual void OnCellDragStart(const GridHitTestRecord&) {}

  // Keeps the focus inside the data of an unlimited axis.
  void KeepFocusInVirtualRange(BOOL bRedraw);
  // Hides the expand window and forgets the tip record.
  void HideExpandWindow();

  // State, in the order the grid keeps it.
  int m_nMouseActivate = MA_ACTIVATE;
  // The scroll mode an axis takes when its count goes from -1 back to a finite number. The virtual
  // mode makes no sense here, because it would contradict the finite count.
  int m_nDefaultHorzMode = 2;
  int m_nDefaultVertMode = 2;
  int m_resizeZones[4] = {3, 3, 3, 3};
  HCURSOR m_hCursorArrow = nullptr;
  HCURSOR m_hCursorSizeWE = nullptr;
  HCURSOR m_hCursorSizeNS = nullptr;
  HCURSOR m_hSpareCursors[13] = {};
  // Either 0 or more, or -1 for an unlimited axis. SetRowCount moves the scroll mode along with
  // the count, and ModifyScrollStyle moves the count along with the mode, so a direct write to
  // this field can break the pair.
  int m_nRowCount = 0;
  int m_nColumnCount = 0;
  // The outer counts are never negative when set through their setters. Layout and GetCellRect use
  // no more than kGridMaxOuterItems of them on a side.
  int m_nTopOuterRows = 0;
  int m_nLeftOuterColumns = 0;
  int m_nBottomOuterRows = 0;
  int m_nRightOuterColumns = 0;
  int m_nDefaultColumnExtent = 60;
  int m_nDefaultRowExtent = 24;
  // Top, bottom, left, right, the four corners (top-left, top-right, bottom-left, bottom-right)
  // and the cached data area.
  CRect m_rcTop, m_rcBottom, m_rcLeft, m_rcRight, m_rcTopLeft, m_rcTopRight, m_rcBottomLeft, m_rcBottomRight,
      m_rcData;
  // x is the column and y is the row. The -1 on an axis means that there is no focused item.
  CPoint m_ptFocus = CPoint(-1, -1);
  CPoint m_ptGrab = CPoint(0, 0);
  // Holds the kBit flags below. The two rescroll bits are set only while ScrollBy refreshes the
  // bars of an unlimited axis.
  BYTE m_nStateBits = 0;
  // Inserts and removals adjust a copy of this list and store it after the focus has moved, so it
  // never holds half-shifted ranges.
  std::vector<kv::toolkit::IntRect> m_ranges;
  GridHitTestRecord m_hover;
  GridHitTestRecord m_tracking;
  GridHitTestRecord m_tip;
  GridHitTestRecord m_drag;
  GridHitTestRecord m_dragStart;
  UINT_PTR m_timers[4] = {kTimerHoverRetry, kTimerTipDelay, kTimerExpandWatch, kTimerButtonRepeat};
  // Each map holds only the extents that were set explicitly. An absent index is looked up as the
  // current default, so it follows later changes of the default, while a stored 0 stays 0.
  std::unordered_map<int, int> m_outerExtents[4];  // left, right, top, bottom
  int m_nTrackState = kTrackNone;
  int m_nTrackMin = 0, m_nTrackMax = 0, m_nTrackCurrent = 0;
  // While this is set, the mouse wheel is taken without scrolling, so the cells stay in place
  // under the editor.
  HWND m_hWndEditor = nullptr;
  CToolTipCtrl m_wndToolTip;
  CSolContentExpandWnd m_wndExpand;
  int m_nExpandParam = 3;

  // Each flag is a bit of its own, because ScrollBy sets and clears the two rescroll bits without
  // touching the others in m_nStateBits.
  enum : BYTE { kBitCancelling = 0x01, kBitRescrollHorz = 0x02, kBitRescrollVert = 0x04 };

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  // The grid's visible area rectangles by area code.
  CRect AreaRect(int nArea) const;
  int ModifierClass() const;
  // The tracking line of a resize at an extent, inverted on the window.
  void InvertTrackLine(int nExtent);
  // Erases what the resize drew and forgets it, without applying anything.
  void AbandonResize();
  bool StartResize(const GridHitTestRecord& rec, BOOL bColumn, CPoint point);
  void TakeCapture();
  void ReleaseOwnCapture();
  void RefreshCursor();
  void SendScroll(bool bHorz, int nCode);
  // The result holds at least one row even when none fits whole, so callers need not handle an
  // empty range.
  void FullyVisibleRows(int& nFirst, int& nLast);
  void ExtendDrag(CPoint point);

  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnCancelMode();
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPaintItemContent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void OtherButton(int nButton, int nKind, UINT nFlags, CPoint point);
  // Inverting the same pixels twice restores them, so one operation both draws and erases. This
  // flag has to match the screen, or the next inversion would leave a line behind instead of
  // removing it.
  bool m_bLineShown = false;  // the resize's lines are on the screen
  // Erasing must hit the very pixels that were inverted, so the extent of the drawn line is kept
  // here while the tracked extent moves on.
  int m_nLineExtent = 0;      // the extent whose line is shown besides the one at 0
  HBRUSH m_hHalftone = nullptr;
};

// The toolkit's dock bars. A CSolDockBar keeps the class library's dock bar array and its
// conventions and adds dock rings: besides the frame-edge dock bars (ring 0, CSolDockOuterBar)
// a frame can hold further rings of four dock bars nested inside them, so that bars docked
// later sit inside bars docked earlier. It docks and removes bars the toolkit's way (whole-row
// bars, placeholders searched across the frame) and lays its rows out: a ring's dock bar wraps
// a fixed-size bar that no longer fits, a frame-edge dock bar first closes gaps and shrinks.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/mfc/window/CDockBar.h"
#include "toolkit/bars/rules/DockRowLayout.h"

class CFrameWnd;
class CSolControlBar;

class CSolDockBar : public CDockBar {
  DECLARE_DYNCREATE(CSolDockBar)
public:
  explicit CSolDockBar(int nRingNo = 0);
  ~CSolDockBar() override;

  static constexpr const wchar_t* kClassName = L"Solvane-DockBar";
  static bool RegisterDockBarClass();

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) override;
  BOOL DestroyWindow() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void DoPaint(CDC* pDC) override;
  // The class library's docking goes through the toolkit's.
  void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr) override;
  BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0) override;

  virtual CWnd* GetAutoHideArea() { return m_pAutoHideArea; }
  virtual void SuspendLayout(bool bSuspend) { m_bLayoutSuspended = bSuspend; }
  virtual void RecalcNestedLayout();
  virtual void CollapseNestedContainers();

  // Docking and removal.
  void DockControlBarAt(CControlBar* pBar, const RECT* lpScreenRect, bool bMoveToRect);
  BOOL RemoveBarEntry(CControlBar* pBar, int nPosExclude, int nAddPlaceholder, bool bDelayRecalc);
  // Removes the placeholder of a bar (or of an id given as a placeholder value); with the frame
  // search, the first other dock bar of the frame that holds it loses it.
  void RemovePlaceholder(const void* pBarOrId, bool bSearchFrame, bool* pbRemoved);
  void RemoveAllPlaceholders(bool bSearchFrame);
  void DockControlBarInEdgeRow(CControlBar* pBar, bool bInnerSide);
  // Docks a bar as a row of its own, the array's first row or its last.
  void DockControlBarAsRow(CControlBar* pBar, bool bFirstRow);
  // Docks a bar as a row of its own just before or after the row of the anchor bar.
  void DockControlBarNewRow(CControlBar* pAnchor, CControlBar* pBar, bool bBefore);
  // Every bar goes back to the frame; the array is left as two nulls.
  void DetachAllBars();

  // Rings.
  CSolDockBar* FindRingDockBar(int nRing);
  int EnsureInnerRing();
  CSolDockBar* FindDockBarForRing(UINT nDockBarID, bool bCreate);
  // The frame's dock bar of the side and ring; with bCreate, rings are made until it exists.
  // Null when no such ring can be made (a ring that cannot be created ends the search).
  static CSolDockBar* FindDockBar(CFrameWnd* pFrame, int nRing, UINT nDockBarID, bool bCreate);
  // A new innermost ring of four dock bars; its number, 0 when it could not be made.
  static int CreateNextRing(CFrameWnd* pFrame);
  // A new ring numbered nRing goes between the rings nRing - 1 and nRing (made when missing),
  // whose numbers and those inside it go up by one; nothing when the four dock bars of ring
  // nRing are empty.
  static void InsertRing(CFrameWnd* pFrame, int nRing);
  void InsertRingAt(int nRing);
  void InsertInnerRing();
  void RemoveFromRings();
  bool IsEmpty() const;
  void CheckRings();
  // Removes the rings whose four dock bars are empty and renumbers the rest.
  static void CompactRings(CFrameWnd* pFrame);

  bool m_bLayoutSuspended;
  int m_nRingNo;
  CSolDockBar* m_pOuterDockBar;
  CSolDockBar* m_pInnerDockBar;
  CRect m_rcLastLayout;
  CWnd* m_pAutoHideArea;
  bool m_bInNestedRecalc;
  // Set from WM_WINDOWPOSCHANGING to WM_WINDOWPOSCHANGED while the dock bar's corner moves.
  bool m_bCornerMoving = false;

protected:
  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  // The bar's style takes this dock bar's side, every border and the floating bit.
  void ApplyDockStyle(CControlBar* pBar) const;
  // The frame layout's row items of the array (after the bars' own row fitting ran).
  CSize LayoutRows(BOOL bStretch, BOOL bHorz, bool bOuter);
  // The layout's view of one bar (its preferred and current place, with its layout record
  // when asked), and the record written back afterwards.
  void ReadLayoutItem(CControlBar* pBar, bool bHorz, bool bRecords, kv::toolkit::DockRowItem& it,
                      CRect* pCurrent);
  static void WriteLayoutRecord(CControlBar* pBar, const kv::toolkit::DockRowItem& it, const CRect& current,
                                bool bHorz);
  // The length the frame leaves the dock bar along its rows.
  int AvailableLength(bool bHorz) const;
  void UnlinkRings();

  DECLARE_MESSAGE_MAP()
};

// The frame-edge dock bars (ring 0) that FrameEnableDocking makes.
class CSolDockOuterBar : public CSolDockBar {
  DECLARE_DYNCREATE(CSolDockOuterBar)
public:
  CSolDockOuterBar();
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

  // The bar the user dragged or shrank becomes the first of its row's priorities.
  void RaiseBarPriority(CSolControlBar* pBar);
  // A fixed-size bar dragged along its row by nDistance pixels: its remembered place follows,
  // and against a neighbour it settles and may change places with it; the row is laid out.
  void SlideBarInRow(CControlBar* pBar, int nDistance, bool* pbCompressed);
  // A bar dropped into a row of other bars (in row order), nDistance along from where it is:
  // FALSE when its minimum does not fit beside theirs or no place in the row lies there.
  BOOL MoveBarInRow(CControlBar* pBar, const std::vector<CControlBar*>& rowBars, int nDistance);

protected:
  DECLARE_MESSAGE_MAP()
};

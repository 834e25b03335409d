// The toolkit's dock bars. A CSolDockBar keeps the class library's dock bar array and its
// conventions and adds dock rings: besides the frame-edge dock bars (ring 0, CSolDockOuterBar)
// a frame can hold further rings of four dock bars nested inside them, so that bars docked
// later sit inside bars docked earlier. It docks and removes bars the toolkit's way (whole-row
// bars, placeholders searched across the frame) and lays its rows out: a ring's dock bar wraps
// a fixed-size bar that no longer fits, a frame-edge dock bar first closes gaps and shrinks.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CDockBar.h"

class CFrameWnd;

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

protected:
  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  // The bar's style takes this dock bar's side, every border and the floating bit.
  void ApplyDockStyle(CControlBar* pBar) const;
  // The frame layout's row items of the array (after the bars' own row fitting ran).
  CSize LayoutRows(BOOL bStretch, BOOL bHorz, bool bOuter);
  void UnlinkRings();

  DECLARE_MESSAGE_MAP()
};

// The frame-edge dock bars (ring 0) that FrameEnableDocking makes.
class CSolDockOuterBar : public CSolDockBar {
  DECLARE_DYNCREATE(CSolDockOuterBar)
public:
  CSolDockOuterBar();
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
  DECLARE_MESSAGE_MAP()
};

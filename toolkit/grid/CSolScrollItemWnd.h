// The scroll window with item scrolling: each axis scrolls in its own mode (none, pixels,
// items, or virtual items whose number is unknown), the content is a grid of columns and rows
// with their extents, the visible item range follows from the positions, and the range last
// reported to OnVirtualCacheRequest lets a derived window fetch data for exactly what became
// visible. The painting walk visits the visible rows (or columns) and their cells through
// hooks that the grid windows override; a derived window gives the item size, the extents,
// the total size and the cells.
#pragma once

#include <windows.h>

#include "toolkit/grid/CSolScrollWnd.h"
#include "toolkit/grid/rules/CSolScrollItemCacheInfo.h"

struct CCreateContext;

class CSolScrollItemWnd : public CSolScrollWnd {
  DECLARE_DYNCREATE(CSolScrollItemWnd)
public:
  static constexpr const wchar_t* kClassName = L"Solvane-ScrollItemWindow";

  // Scroll style bits.
  enum : DWORD {
    kHorzModeMask = 0x0003,
    kVertModeMask = 0x000C,
    kNoHorzThumbTrack = 0x0010,
    kNoVertThumbTrack = 0x0020,
    kKeepHorzBar = 0x0040,
    kKeepVertBar = 0x0080,
    kPaintByColumns = 0x0100,
  };
  // Bit 31 of the second style word: colours and brushes from the paint manager.
  static constexpr DWORD kUsePaintManager = 0x80000000u;

  CSolScrollItemWnd();
  ~CSolScrollItemWnd() override;

  static BOOL RegisterScrollItemWndClass();

  // Creates the window of class "Solvane-ScrollItemWindow". FALSE when the class cannot be
  // registered, the window cannot be made, or OnCreateInit refuses (the window is then gone).
  virtual BOOL Create(CWnd* pParent, const RECT& rect, UINT nID, DWORD dwScrollStyle,
                      DWORD dwWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                      CCreateContext* pContext = nullptr);
  using CWnd::Create;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void PreSubclassWindow() override;

  int GetHorzScrollMode() const { return int(m_dwScrollStyle & kHorzModeMask); }
  int GetVertScrollMode() const { return int((m_dwScrollStyle & kVertModeMask) >> 2); }
  int SetHorzScrollMode(int nMode, BOOL bUpdate = TRUE);
  int SetVertScrollMode(int nMode, BOOL bUpdate = TRUE);
  BOOL IsPaintByColumns() const { return (m_dwScrollStyle & kPaintByColumns) != 0; }

  // The scroll window's operations.
  CSize GetScrollTotalSize() override;
  CSize GetScrollPageSize(int nDirection) override;
  CSize GetScrollLineSize(int nDirection) override;
  BOOL CanHideScrollBar(BOOL bHorz) override;
  BOOL IsThumbTrackEnabled(BOOL bHorz) override;
  CPoint GetPaintOffset() override;
  void CalcScrollBarState(int cx, int cy, CSize& needBars, CSize& range, CPoint& pos,
                          BOOL bInsideClient) override;
  BOOL OnScrollCode(UINT nCodes, int nPos, BOOL bDoScroll) override;
  BOOL ScrollBy(int dx, int dy, BOOL bDoScroll) override;
  void UpdateScrollBars() override;
  void PaintScrollClient(CDC& dc) override;

  virtual DWORD GetScrollStyle() const;
  virtual DWORD ModifyScrollStyle(DWORD dwAdd, DWORD dwRemove, BOOL bUpdate);
  virtual DWORD GetScrollStyleEx() const;
  virtual DWORD ModifyScrollStyleEx(DWORD dwAdd, DWORD dwRemove, BOOL bUpdate);
  virtual BOOL OnCreateInit();
  virtual BOOL ReloadVisibleRange(int x, int y, BOOL bApply);
  virtual CSize GetItemSize();
  virtual CSize GetItemsPerPage(int nDirection);
  virtual BOOL IsVirtualAtBegin(BOOL bHorz);
  virtual BOOL IsVirtualAtEnd(BOOL bHorz);
  virtual CRect GetVisibleItemRange();
  virtual int GetColumnExtent(int nColumn, int& nBefore, int& nAfter);
  virtual int GetRowExtent(int nRow, int& nBefore, int& nAfter);
  virtual BOOL IsColumnPastEnd(int nColumn, LPARAM lParam);
  virtual BOOL IsRowPastEnd(int nRow, LPARAM lParam);
  virtual BOOL PaintOrHitTestCell(CDC* pDC, void* pHit, int nColumnIndex, int nRowIndex, int nColumn,
                                  int nRow, const CRect& rcOuter, const CRect& rcInner, const CRect& rcRange,
                                  bool& bStopRow, bool& bStopAll, LPARAM lParam, BOOL bFocused);
  virtual BOOL PaintOrHitTestRow(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner,
                                 int nRowIndex, int nRow, const CRect& rcRange, bool& bStop, LPARAM lParam,
                                 BOOL bFocused);
  virtual BOOL PaintOrHitTestColumn(CDC* pDC, void* pHit, const CRect& rcOuter, const CRect& rcInner,
                                    int nColumnIndex, int nColumn, const CRect& rcRange, bool& bStop,
                                    LPARAM lParam, BOOL bFocused);
  virtual void OnPaintBackground(CDC& dc, BOOL bFocused);
  virtual void OnPaintContent(CDC& dc, BOOL bFocused);
  virtual BOOL HasFocusWithin();
  virtual void DrawFocusRect(CDC& dc, const CRect& rect);
  virtual COLORREF GetColor(int nIndex);
  virtual HBRUSH GetBrush(int nKind);
  virtual HFONT GetFont();
  virtual BOOL OnVirtualCacheRequest(const CSolScrollItemCacheInfo& newInfo,
                                     const CSolScrollItemCacheInfo& oldInfo);
  virtual BOOL CacheVisibleRange(int nPosH, int nOldPosH, int nMaxH, int nPageH, int nPosV, int nOldPosV,
                                 int nMaxV, int nPageV, BOOL bBeginH, BOOL bEndH, BOOL bBeginV, BOOL bEndV);

  // Creation byte.
  enum : BYTE {
    kStyleFromWindow = 0x01,  // subclassing takes the scroll style from the window style's low word
    kCreatedByCreate = 0x02,
  };
  BYTE m_nCreation = kStyleFromWindow;
  DWORD m_dwScrollStyle = 0;
  DWORD m_dwScrollStyleEx = 0;
  CSolScrollItemCacheInfo m_cacheInfo;

protected:
  int ScrollCodeMode(BOOL bHorz) override;
  int AxisMode(BOOL bHorz) const { return bHorz ? GetHorzScrollMode() : GetVertScrollMode(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // OnCreateInit answered FALSE: Create and a creation through PreCreateWindow then fail
  // (at WM_CREATE) instead of throwing through the window procedure; a window subclassed
  // after its creation stays as it was.
  bool m_bInitRefused = false;
  bool m_bCreating = false;      // between PreCreateWindow and the end of the creation
  bool m_bInitOnCreate = false;  // subclassed during the creation: OnCreateInit runs at WM_CREATE
};

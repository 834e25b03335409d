// The page strip of the thumbnails panel: the open book's pages as a grid of small pictures with
// their labels, drawn from the book's thumbnail cache; the pictures it misses are asked of the
// book's render workers for the visible range alone and drawn as each arrives (code 5). The
// current page's label is inverted and selected pages framed, both in XOR so that a mark's
// change repaints no picture. Clicks go to a page, Ctrl toggles, Shift adds the run from the
// marked page, a rubber band adds the cells it covers. The owner creates it, destroys it with
// DestroyWindow and deletes it.
#pragma once

#include <windows.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "panels/ThumbnailRules.h"
#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CScrollView.h"

class CPDFBook;

class CThumbnailListCtrl : public CScrollView {
  DECLARE_DYNAMIC(CThumbnailListCtrl)
public:
  CThumbnailListCtrl();
  ~CThumbnailListCtrl() override;

  static constexpr UINT_PTR kRenderWaitTimer = 32864;
  static constexpr int kControlId = 32864;

  // Clamps to 80..400; a change re-lays the grid out (the book's thumbnails are dropped). The
  // size in force.
  int SetThumbnailSize(int size);
  int GetThumbnailSize() const { return m_thumbnailSize; }
  void RecalcLayout();
  CRect GetCellRect(int page) const;
  int PageFromCell(int column, int row) const;
  int HitTest(int x, int y) const;
  int SelectPage(int page, BOOL toggle);
  // Follows the book's current page: the marked label moves and its cell is scrolled into view.
  void UpdateCurrentPage();
  // INT_MAX: every visible picture again (and renders asked for the missing); a page: its
  // picture when its cell shows; anything else: only the view rotation's check.
  void UpdateThumbnails(int page);
  // XOR marks (the marked label, the selection frames); null: the window's DC.
  void DrawMarks(CDC* dc);

  BOOL DestroyWindow() override;

  // Read and written by the panel.
  CPDFBook* m_pBook = nullptr;
  int m_markedPage = 0;
  std::vector<uint32_t> m_selection;
  // What the last paint found: pictures missing from the cache, the pages it drew.
  int m_missing = 0;
  kv::panels::PageSpan m_lastRange;

  int m_cellWidth = 0, m_cellHeight = 0;
  int m_columns = 0, m_rows = 0;

protected:
  void PostNcDestroy() override {}
  void OnDraw(CDC* pDC) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

private:
  bool HasOpenBook() const;
  kv::panels::StripGrid Grid() const;
  CRect VisibleRect() const;
  CString LabelOf(int page) const;
  // Draws the pictures of the range whose cells meet the visible rectangle (all with
  // checkCells false) on a DC whose origin is the document's; how many were missing.
  int DrawPictures(CDC* dc, kv::panels::PageSpan range, bool checkCells);
  void RequestMissing(kv::panels::PageSpan range);
  void CheckRotation();

  int m_thumbnailSize = 0;
  UINT_PTR m_renderTimer = 0;
  int m_viewRotation = 0;
};

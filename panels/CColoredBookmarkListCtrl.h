// The owner-drawn report list of the bookmark panel: one 50-pixel row per user tag with a large
// check box, the page (its label when the list has a book) and the title. A click on a row's box
// toggles it without selecting the row. Item data is the row's CPageViewInfo (not owned).
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CListCtrl.h"

class CPDFBook;

class CColoredBookmarkListCtrl : public CListCtrl {
public:
  CColoredBookmarkListCtrl();
  ~CColoredBookmarkListCtrl() override;

  // TRUE when a row's box is ticked.
  BOOL HasCheckedItem();
  // Sets the title column (2) to the client width less the others, and less the scroll bar
  // when count rows (-1: the rows there are) fill the list.
  void FitTitleColumn(int count = -1);
  // The page column's text of a page: its label with a book, else the number in four places.
  CString PageText(int page);
  // Whether the box pictures were found; without them plain check boxes are drawn.
  bool HasBoxPictures() const { return m_checkImages.GetSafeHandle() && m_checkImages.GetImageCount() >= 2; }

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

  CPDFBook* m_pBook = nullptr;

protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  CImageList m_checkImages;
  void DrawBox(CDC& dc, int state, const CRect& row);
};

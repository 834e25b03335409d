// The reader's whole-page overview: a popup over the page area titled "전체보기" that shows the
// textbook's prepared page pictures in the card strip (CThumbnailListCtrlLibraryEx); a double click
// on a card goes to that page and closes the overview, as do its close box, its close button and
// Enter in the strip. The page window opens it (tool command 901) and hears its closing (0x47D
// with 1) before it goes; while it is open the frame keeps the page window at the bottom.
#pragma once

#include <windows.h>

#include "reader/skin/CModelessDlg.h"

class CFullScreenWnd;
class CPDFBook;
class CThumbnailListCtrlLibraryEx;

const UINT kOverviewTemplate = 30733;
const UINT kOverviewCloseButton = 6034;
const UINT kOverviewPageChosen = 0x47C;
const int kOverviewListId = 12346;

class CFullScreenThumbnailDlg : public CModelessDlg {
public:
  explicit CFullScreenThumbnailDlg(CWnd* parent = nullptr);
  ~CFullScreenThumbnailDlg() override;

  BOOL OnInitDialog() override;
  // Makes and shows the strip over the client area; nothing without a book and a page window.
  void CreateList();
  // Tells the page window (0x47D with 1) and destroys the window.
  void CloseStrip();

  CPDFBook* m_pBook = nullptr;
  CFullScreenWnd* m_pPageWnd = nullptr;
  CThumbnailListCtrlLibraryEx* m_pList = nullptr;
  CWnd* m_pOwnerView = nullptr;
  // Counted for the tests: how often the page window was told.
  int closeNotices = 0;

protected:
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnPageChosen(WPARAM page, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// The thumbnails panel: the page strip under an Option button whose menu (also the strip's
// context menu) resizes the thumbnails and acts on the selected pages: print them, export them
// to a new file, import another file's pages behind them, insert a blank page, delete,
// duplicate, swap, rotate, and move them in front of a page (message code 17). Every change
// goes through the book's page operations, framed by code 53 before and 3328 after it.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/mfc/base/CString.h"
#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"

class CPDFBook;
class CThumbnailListCtrl;

class CPageThumbnailView : public CSolResizableDialog {
public:
  explicit CPageThumbnailView(CWnd* pParent = nullptr);
  ~CPageThumbnailView() override;

  // The code of the book's notification that moves the selected pages in front of lParam.
  static constexpr WPARAM kMoveSelectedPages = 17;

  void SetBook(CPDFBook* book) { m_pBook = book; }
  CPDFBook* GetBook() const { return m_pBook; }
  // Hands the book to the strip, empties its selection and lays it out anew at the top.
  void Reload();
  CThumbnailListCtrl* GetStrip() const { return m_pStrip; }

  int m_bSavePlacement = 0;

  // The file dialogs of export (save) and import (open), replaceable by tests: the chosen path,
  // false when cancelled.
  static std::function<bool(CWnd* parent, bool open, LPCWSTR title, CString* path)> s_chooseFile;

  // The view's window first, then the panel's own commands.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override { ShowWindow(SW_HIDE); }
  void OnCancel() override { ShowWindow(SW_HIDE); }

  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg void OnEnlarge();
  afx_msg void OnReduce();
  afx_msg void OnPrintPages();
  afx_msg void OnInsertBlank();
  afx_msg void OnDeletePages();
  afx_msg void OnExportPages();
  afx_msg void OnImportPages();
  afx_msg void OnDuplicatePages();
  afx_msg void OnSwapPages();
  afx_msg void OnRotateRight();
  afx_msg void OnRotateLeft();
  afx_msg void OnMoveHere();
  afx_msg void OnUpdateEnlarge(CCmdUI* pCmdUI);
  afx_msg void OnUpdateReduce(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrintPages(CCmdUI* pCmdUI);
  afx_msg void OnUpdateInsertBlank(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDeletePages(CCmdUI* pCmdUI);
  afx_msg void OnUpdateExportPages(CCmdUI* pCmdUI);
  afx_msg void OnUpdateImportPages(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDuplicatePages(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSwapPages(CCmdUI* pCmdUI);
  afx_msg void OnUpdateMoveHere(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  bool HasOpenBook() const;
  bool HasView() const;
  bool Editable() const;
  int SelectionSize() const;
  // The strip's selection, sorted in place as every command starts.
  void SortSelection();
  void SendToView(WPARAM code, LPARAM value);
  // The change's end: the book modified, 3328 to the view, the book at the page, the strip
  // laid out for the new page set.
  void FinishChange(int page);
  void MovePages(int target);
  void Rotate(int delta);

  CSolButton m_btnOption;
  CThumbnailListCtrl* m_pStrip = nullptr;
  CPDFBook* m_pBook = nullptr;
  // The page under the last context menu (0: none).
  int m_contextPage = 0;
};

// The "Document Properties" dialog of the open book: two pages ("Description" and "Security")
// of read-only values in a property grid, switched by a tab strip above it, and a Close button.
// The caller sets the book and runs the dialog modally; nothing is written back.
#pragma once

#include <vector>

#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"
#include "toolkit/controls/tab/CSolTabWnd.h"
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"

class CDocInfoDlg;
class CPDFBook;
class CSolPropertyStore;

// The dialog's tab strip: a new selection shows the store of that index.
class CDocInfoTabWnd : public CSolTabWnd {
public:
  explicit CDocInfoTabWnd(CDocInfoDlg* owner) : m_pOwner(owner) {}
  BOOL OnSelectionChange(int nOld, int nNew, BOOL bBefore) override;

private:
  CDocInfoDlg* m_pOwner;
};

class CDocInfoDlg : public CSolResizableDialog {
  DECLARE_DYNCREATE(CDocInfoDlg)
public:
  explicit CDocInfoDlg(CWnd* pParent = nullptr);
  ~CDocInfoDlg() override;

  // Shows the store of index in the grid when it is not the one shown.
  void ShowStore(int index);

  CPDFBook* m_pBook = nullptr;  // set by the caller before DoModal; not owned
  CSolButton m_btnClose;
  CSolPropertyGridCtrl m_grid;
  CDocInfoTabWnd m_tabs;
  std::vector<CSolPropertyStore*> m_stores;  // 0 "Description", 1 "Security"; owned
  int m_nCurrentTab = -1;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

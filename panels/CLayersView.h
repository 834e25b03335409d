// The layers panel: the open book's optional-content groups as a tree with tick boxes in the
// display order of the document's configuration. A tick switches a layer; the layers below a
// switched-off one show greyed with their own ticks kept. Menu 261 restores the default states
// and expands or collapses the tree. A resizable dialog whose close box does nothing: its owner
// hides it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "panels/LayersPanelRules.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CTreeCtrl.h"
#include "toolkit/controls/common/CSolWFF.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"

class CPDFBook;
class OCDisplayNode;

class CLayersView : public CSolResizableDialog {
public:
  explicit CLayersView(CWnd* pParent = nullptr);
  ~CLayersView() override;

  // Rebuilds the tree and its ticks for the book (null: empty); nothing without a window.
  void SetBook(CPDFBook* book);
  CPDFBook* GetBook() const { return m_pBook; }
  CTreeCtrl& GetTree() { return m_tree; }
  // An item's state image (0 none, 1 clear, 2 ticked, 3 and 4 greyed).
  int ItemImage(HTREEITEM item);
  // The three commands' state: an open book bound and at least one item.
  BOOL CanUseCommands();

  int m_bCloseDestroys = 0;
  int m_bSavePlacement = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnTreeKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnApply();
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg void OnRestoreDefaults();
  afx_msg void OnExpandAll();
  afx_msg void OnCollapseAll();
  afx_msg void OnUpdateCommands(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  void Toggle(HTREEITEM item);
  void RefreshTicks();
  void ApplyImages();
  void ExpandOrCollapseAll(UINT code);
  size_t IndexOf(HTREEITEM item) const;

  CSolWFF<CTreeCtrl, 1, 1, 1> m_tree;
  CPDFBook* m_pBook = nullptr;
  CImageList m_states;
  // The items in tree order and their handles.
  std::vector<kv::panels::LayerItem> m_items;
  std::vector<HTREEITEM> m_handles;
};

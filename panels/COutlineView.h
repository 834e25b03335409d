// The outline panel: the document outline of the open book as a tree whose closed entries load
// their children when expanded, the entry's action on a click, the entry of a page (the search
// panel and the sync button), and moves by dragging, which the book's outline editor writes
// into the document. A resizable dialog; Close, OK and Cancel only hide it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <unordered_map>
#include <vector>

#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CTreeCtrl.h"
#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/common/CSolWFF.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"

class CPDFBook;
class PdfOutlineItem;

// The page an entry leads to in the book: 0 for a null entry, one without a go-to action, or a
// destination that names no page of the book or no known name.
int GetOutlineItemPage(CPDFBook* book, PdfOutlineItem* entry);

class COutlineView : public CSolResizableDialog {
public:
  explicit COutlineView(CWnd* pParent = nullptr);
  ~COutlineView() override;

  // Rebuilds the tree for the book (null: empty).
  void SetBook(CPDFBook* book);
  CPDFBook* GetBook() const { return m_pBook; }
  // The tree item of the entry that covers the page; 0 when none (exactly: only an entry of
  // that page).
  HTREEITEM FindItemForPage(int page, BOOL exact);
  // Selects, shows and expands the entry of the page without running its action.
  void SyncToPage(int page, BOOL exact);
  // Loads the children of an entry shown with the "..." placeholder.
  void ExpandItem(HTREEITEM item);

  CTreeCtrl& GetTree() { return m_tree; }
  // The insertion mark of a drag over a point of the tree (client coordinates): whether a drop
  // there would move the source, and where it would go.
  struct DropPlace {
    HTREEITEM target = nullptr;
    UINT flags = 0;  // TVHT_ONITEMICON or TVHT_ONITEMLABEL
  };
  DropPlace DropPlaceAt(HTREEITEM source, CPoint treePoint);
  // A drop of source at the place, as the end of a drag does it: TRUE when the entry moved.
  BOOL DropAt(HTREEITEM source, const DropPlace& place);

  // The panel that has a window now (the search panel reaches it here), or null.
  static COutlineView* s_pCurrent;

  int m_bSavePlacement = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSyncButton();
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  CSolButton m_btnSync;
  CSolButton m_btnOption;
  CSolWFF<CTreeCtrl, 1, 1, 1> m_tree;
  int m_bCloseDestroys = 0;
  CPDFBook* m_pBook = nullptr;
  // The document and outline the tree's items point into: a book that closed or opened another
  // document since is not open for this tree until it is rebuilt.
  const void* m_pDocument = nullptr;
  const void* m_pOutline = nullptr;
  int m_bSyncing = 0;
  int m_bDragging = 0;
  HTREEITEM m_hDragSource = nullptr;
  DropPlace m_drop;
  CImageList m_images;
  // A face for titles the tree's own font has no glyphs for (Hangul under a Latin face).
  CFont m_fallbackFont;
  // The pages of the entries the search asked for, until the tree is rebuilt.
  std::unordered_map<PdfOutlineItem*, int> m_pages;

  bool HasOpenBook() const;
  // Inserts the entries last under the parent, the children of open entries too, without
  // recursion; answers the tree items added.
  int InsertOutlineItems(HTREEITEM parent, const std::vector<PdfOutlineItem*>& entries);
  int PageOf(PdfOutlineItem* entry);
  bool InSubtree(HTREEITEM item, HTREEITEM root) const;
  int SiblingIndex(HTREEITEM item) const;
  void DrawDropMark(const DropPlace& place);
  // Gives the tree a face that shows the characters when its own font lacks some of them.
  void FitTreeFont(const std::wstring& characters);
  HTREEITEM CopySubtree(HTREEITEM source, HTREEITEM newParent, int position);
  // Deletes the item with its subtree (null: every item) leaves first: the tree control frees a
  // subtree recursively, as deep as the outline nests.
  void DeleteSubtree(HTREEITEM top);
};

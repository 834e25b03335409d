// The bookmark panel: the user tags of the open book as a list by ascending page, in a popup
// dialog of the skinned kind. Add tags the page in view and opens its title for editing, Delete
// removes the ticked tags after a question, All ticks or clears every row, the colour button's
// colour recolours the selected tags, and a click asks the book's host to turn to the tag's page.
// Every change goes back to the host as code 7 of the book's notification, which the bookmark
// layer answers; commands reach the host's window first. Closing only hides the panel.
#pragma once

#include <windows.h>

#include "panels/CColoredBookmarkListCtrl.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CMFCButton.h"
#include "reader/skin/CDialogSK.h"
#include "reader/skin/CModelessDlg.h"
#include "toolkit/controls/button/CSolColorButton.h"
#include "toolkit/controls/common/CSolWFF.h"

class CCmdUI;
class CPDFBook;
class CPageViewInfo;
class CUserTagManager;

class CBookmarkView : public CModelessDlg {
public:
  explicit CBookmarkView(CWnd* pParent = nullptr);
  ~CBookmarkView() override;

  // The book of the panel and its list (null: none). The owner refreshes the list after it.
  void SetBook(CPDFBook* book);
  CPDFBook* GetBook() const { return m_pBook; }

  // Refills the list from the book's tags, by ascending page; FALSE (Add and Delete disabled)
  // without an open book.
  BOOL RefreshList();
  // Tags the page (below 1: the current page), titled after its label: the new row, or -1.
  int AddTagForPage(int page);
  // Gives the book a prepared tag (the panel's colour, the title) and opens the new row's
  // title for editing: the row, or -1 (then the caller still owns the tag).
  int AddTag(const wchar_t* title, CPageViewInfo* tag);
  // Deletes the row's tag (negative: the first selected row): the tag's former index, or the
  // row when its tag was no longer the book's.
  int DeleteRow(int row);
  // The row of the tag; with null the first row whose tag is on the current page; -1 when none.
  int FindRow(CPageViewInfo* tag);
  // Makes the row the only selected and focused one and scrolls it into view; -1 past the end.
  int SelectRow(int row);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  CColoredBookmarkListCtrl& GetList() { return m_list; }
  // The colour new tags and recolouring take.
  COLORREF GetTagColor() const { return m_colorButton.m_clrSelected; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  BOOL OnInitDialog() override;

  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEditTitle();
  afx_msg void OnUpdateEditTitle(CCmdUI* pCmdUI);
  afx_msg void OnAll();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColorButton();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg LRESULT OnColorChanged(WPARAM color, LPARAM cookie);
  DECLARE_MESSAGE_MAP()

private:
  CSolColorButton m_colorButton;
  CFont m_listFont;
  CMFCButton m_btnAll;
  CMFCButton m_btnDelete;
  CMFCButton m_btnAdd;
  CSolWFF<CColoredBookmarkListCtrl, 1, 1, 1> m_list;
  CLabelEdit m_labelEdit;
  int m_labelLeft = 0;
  int m_labelWidth = 0;
  int m_bCloseDestroys = 0;
  CPDFBook* m_pBook = nullptr;
  CImageList m_images;
  // Set while the list is emptied under an open edit: its end writes nothing.
  int m_bDiscardEdit = 0;

  // The book's tags when it is open, else null.
  CUserTagManager* OpenTags() const;
  // A book with a host window that shows it.
  bool HasView() const;
  // The row's tag when the book still holds it, else null (the row may outlive its tag).
  CPageViewInfo* HeldTag(int row) const;
  void PostTagNotify(int action, int index);
  // Ends an open title edit without writing it.
  void CancelEdit();
  void StartEdit(int row);
};

// The reader's personal icon lists: "My Board" (the blackboard drawings' icons of the open book)
// and "My Link" (its file and web links), one 50-pixel row per icon with a tick box, the icon
// picture, the page ("p.N", from the page's label) and the name. Rows are ticked and deleted,
// renamed in place, clicked to turn to the icon's page, and new icons are added. The page window
// is seen through CIconListHost; each row carries the record it shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "panels/CColoredBookmarkListCtrl.h"
#include "panels/ReaderDialogRules.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CButton.h"
#include "reader/skin/CModelessDlg.h"

// The page window as the lists see it.
class CIconListHost {
public:
  virtual ~CIconListHost() = default;
  // The page window's icons in its order (name, page, kind, window).
  virtual std::vector<kv::panels::ListIcon> ListIcons() = 0;
  // The page's label ("" without labels).
  virtual std::wstring PageLabel(int page) = 0;
  // The book is open and has its view.
  virtual bool HasBookView() = 0;
  // Destroys the icon's window and removes the icon with that window.
  virtual void RemoveIcon(const void* window) = 0;
  // Renames the icon with that window (its record and its window's title).
  virtual void RenameIcon(const void* window, const std::wstring& name) = 0;
  // Turns to the page the text names and tells the frame (32801).
  virtual void GoToPageText(const std::wstring& text) = 0;
  // The delete question (Yes and No); IDYES or another answer.
  virtual int AskDelete(CWnd* parent, const CString& text) = 0;
  // Link list's Add: the frame's add-link command (905).
  virtual void AddLink() = 0;
  // Board list's Add: starts the blackboard program with a new drawing.
  virtual void AddBoard() = 0;
};

class CMyBoardListCtrl : public CColoredBookmarkListCtrl {
public:
  // iconFile: the icon picture under the resources folder.
  explicit CMyBoardListCtrl(const wchar_t* iconFile = L"icon\\icon_link_blackboard_32.bmp");
  ~CMyBoardListCtrl() override;
  // Column 2 for count rows (-1: the rows there are).
  void SetNameColumnWidth(int count = -1);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  CImageList m_boxes;  // 26 x 26, unticked and ticked
  CImageList m_icon;   // 32 x 32
};

class CMyListListCtrl : public CMyBoardListCtrl {
public:
  CMyListListCtrl() : CMyBoardListCtrl(L"icon\\icon_link_mylink_32.bmp") {}
};

// The two lists share everything but their template, list, kinds and Add.
class CIconListDlg : public CModelessDlg {
public:
  enum { kCheckAllId = 6084, kAddId = 6082, kDeleteId = 6083, kRenameCommand = 33219 };
  CIconListDlg(UINT templateId, UINT listId, bool board, int titleIcon, CWnd* parent);
  ~CIconListDlg() override;

  void LoadItems();
  void FillList();
  afx_msg void OnCheckAll();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnRename();

  CIconListHost* m_pHost = nullptr;
  // The quick bar's pointer to this dialog, cleared when the window goes; not owned.
  CWnd** m_ppOwnerPointer = nullptr;
  kv::panels::IconListModel m_model;
  CMyBoardListCtrl* m_pList = nullptr;
  CButton m_checkAll, m_add, m_delete;
  CFont m_listFont;

protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnOK() override {}
  void OnCancel() override { DestroyWindow(); }

  UINT m_listId;
  bool m_board;
};

class CMyBoardDlg : public CIconListDlg {
public:
  enum { kTemplateId = 351, kListId = 6109 };
  explicit CMyBoardDlg(CWnd* parent) : CIconListDlg(kTemplateId, kListId, true, 3, parent) {
    m_pList = &m_list;
  }
  CMyBoardListCtrl m_list;
};

class CMyListDlg : public CIconListDlg {
public:
  enum { kTemplateId = 346, kListId = 6095 };
  explicit CMyListDlg(CWnd* parent) : CIconListDlg(kTemplateId, kListId, false, 2, parent) {
    m_pList = &m_list;
  }
  CMyListListCtrl m_list;
};

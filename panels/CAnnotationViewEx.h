// The annotation list panel: the open book's annotations as a tree grouped by page, date, author
// or type, each with its discussion note's replies below it; a strip of twelve annotation-tool
// buttons above. The reader opens an item's note window beside it, adds and deletes replies,
// and hands properties and deletion to the page view (the panel routes commands to the view's
// window first). It lists the annotations of a book that has both an annotation manager and a
// talk client; the others' are asked of the book when the panel first shows.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "platform/mfc/base/CString.h"
#include "reader/skin/CTreeCtrlEx.h"
#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"
#include "toolkit/controls/label/CSolLabel.h"

class CPDFBook;
class CPopupNoteDlg;
class CTalk;
class CTalkClient;
class CTavroAnnotManager;
class CTavroAnnotation;
class CVulBitButton;

class CAnnotationViewEx : public CSolResizableDialog {
public:
  enum {
    kTemplate = 30727,
    kHostTemplate = 30728,
    kToolCount = 12,
  };

  explicit CAnnotationViewEx(CWnd* parent = nullptr);
  ~CAnnotationViewEx() override;

  // Binds the panel to a book (or none) and builds the tree again; 0 without a window.
  int SetBook(CPDFBook* book);
  CPDFBook* GetBook() const { return m_pBook; }

  // The group label of an annotation in the current mode (author mode: the author, or with a
  // login the talker's volume id).
  CString GetGroupText(CTavroAnnotation* annot);
  CString GetAnnotItemText(CTalk* talk, CTavroAnnotation* annot);
  HTREEITEM FindItemByData(CTalk* talk);
  void InsertAnnotItem(CTavroAnnotation* annot);
  void RemoveAnnotItem(CTavroAnnotation* annot);
  void RefreshItemText(CTalk* talk, CTavroAnnotation* annot, HTREEITEM item);
  void ShowSelectedAnnot();
  void HighlightToolButton(UINT command);
  void UpdateToolIcon(CTavroAnnotation* defaults);
  void ArrangeToolButtons(BOOL show);
  void CloseNoteWindow();

  CTreeCtrlEx& Tree() { return m_tree; }
  CPopupNoteDlg* NoteWindow() const { return m_pNote; }
  CVulBitButton* ToolButton(int index) const {
    return index >= 0 && index < kToolCount ? m_tools[index] : nullptr;
  }
  int SortMode() const { return m_nSortMode; }
  int IsReady() const { return m_ready; }
  int AllLoaded() const { return m_allLoaded; }
  // How many full builds ran (the tree rebuilt from the manager).
  int BuildCount() const { return m_buildCount; }

  int m_bSavePlacement = 0;
  int m_closeDestroys = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnNothing() {}
  afx_msg void OnUpdateNothing(CCmdUI*) {}
  afx_msg void OnSort(UINT id);
  afx_msg void OnUpdateSort(CCmdUI* ui);
  afx_msg void OnOpenNote();
  afx_msg void OnCloseNote();
  afx_msg void OnAddReply();
  afx_msg void OnDeleteReply();
  afx_msg void OnProperties();
  afx_msg void OnDeleteAnnot();
  afx_msg void OnToggleTools();
  afx_msg void OnUpdateOpenNote(CCmdUI* ui);
  afx_msg void OnUpdateCloseNote(CCmdUI* ui);
  afx_msg void OnUpdateAddReply(CCmdUI* ui);
  afx_msg void OnUpdateDeleteReply(CCmdUI* ui);
  afx_msg void OnUpdateProperties(CCmdUI* ui);
  afx_msg void OnUpdateDeleteAnnot(CCmdUI* ui);
  afx_msg void OnUpdateTalkEnabled(CCmdUI* ui);
  afx_msg void OnTreeDblClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnTreeClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnTreeKillFocus(NMHDR* nm, LRESULT* result);
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg LRESULT OnRouteCommand(WPARAM command, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  CTreeCtrlEx m_tree;
  CSolButton m_btnOption;
  CSolButton m_btnView;
  CSolButton m_btnTools;
  CSolLabel m_label;
  CVulBitButton* m_tools[kToolCount] = {};
  int m_ready = 0;
  CPDFBook* m_pBook = nullptr;
  int m_nSortMode = 1;
  int m_defaultImage = -1;
  int m_allLoaded = 0;
  CPopupNoteDlg* m_pNote = nullptr;
  std::map<CTavroAnnotation*, HTREEITEM> m_annotItems;
  std::map<CString, HTREEITEM> m_groupItems;
  int m_toolsShown = 0;
  HIMAGELIST m_images = nullptr;
  int m_buildCount = 0;

  CTavroAnnotManager* Manager() const;
  CTalkClient* TalkClient() const;
  bool HasServices() const;
  bool BookOpen() const;
  CTalk* SelectedTalk() const;
  bool IsLiveTalk(CTalk* talk) const;
  CTalk* TalkOf(CTavroAnnotation* annot) const;
  // The label the group node shows (author mode with login: the talker's "nm").
  CString ShownGroupLabel(CTavroAnnotation* annot, const CString& label);
  void BuildAnnotationTree();
  void AddAnnotItemTo(HTREEITEM group, CTavroAnnotation* annot, bool integral);
  void SetItemHeight(HTREEITEM item, const CString& text);
  bool Listable(CTavroAnnotation* annot) const;
  void PostToView(WPARAM code, LPARAM value);
  LRESULT SendToView(WPARAM code, LPARAM value);
  void CommonStep(uint32_t flags, int id, LPARAM value);
  void MakeImageList();
  void CreateToolButtons();
};

// The tool buttons' process-wide array: the tool highlight reaches the panel's buttons through
// it (null while no panel has its buttons).
CVulBitButton** AnnotationToolButtons();

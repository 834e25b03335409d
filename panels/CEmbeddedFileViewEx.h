// The attachments panel: the files the open book carries, both the document's attachments (its
// embedded-files name tree) and the files of the file-attachment annotations on the pages the
// engine has loaded, with name, page, date and size. The reader opens one with the program the
// shell registers for it (a PDF in a new viewer), after a warning asked once per item, or saves
// a copy under a name of its choice. Every file the panel writes goes under a safe name of its
// own inside the chosen folder and is deleted with its item.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "engine/core/objects/PdfObject.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CListCtrl.h"
#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"

class CPDFBook;
struct EmbeddedFileList;

// One listed file. It owns its copy of the file's stream and the file it wrote, which goes
// with it.
class EmbeddedFileItem {
public:
  EmbeddedFileItem() = default;
  ~EmbeddedFileItem();
  EmbeddedFileItem(const EmbeddedFileItem&) = delete;
  EmbeddedFileItem& operator=(const EmbeddedFileItem&) = delete;

  void Set(const CString& name, const CString& description, int size, const CString& creationDate,
           const CString& modDate, int fromAnnot, int sourceNumber, int page);
  // Takes the stream object over (moved in); the old one is released.
  void SetStream(PdfObject* stream);
  // Writes the file's decoded bytes into the folder (the per-user folder when none is given)
  // under the item's safe name, numbered when another file has it, and answers the path; an
  // empty path, with nothing left behind, when it cannot be written. The caller holds the
  // document's lock. The file the item wrote before is deleted first.
  CString SaveToFolder(LPCWSTR folder);
  // Deletes the file the item wrote, when it is still there.
  void DeleteSavedFile();

  CString m_name, m_description, m_creationDate, m_modDate;
  int m_size = 0;
  PdfObject m_stream;
  int m_saved = 0;
  CString m_savedPath;
  int m_confirmed = 0;
  int m_fromAnnot = 0;
  int m_sourceNumber = -1;
  int m_page = 0;
};

// The user's application-data folder, "\TavroReader" and "\EmbeddedFiles", each made when
// missing; empty when the application-data folder is unknown.
CString GetEmbeddedFilesFolder();
// Adds an item for each name-tree entry whose stream can be read; how many were added. The
// caller holds the document's lock.
int ListEmbeddedFiles(std::vector<EmbeddedFileItem*>& items, EmbeddedFileList& list);
// Adds an item for each visible file-attachment annotation with an embedded file, on the pages
// the engine has loaded; how many were added.
int ListAttachmentAnnots(std::vector<EmbeddedFileItem*>& items, CPDFBook* book);
void FreeEmbeddedFileItems(std::vector<EmbeddedFileItem*>& items);

class CEmbeddedFileViewEx : public CSolResizableDialog {
public:
  explicit CEmbeddedFileViewEx(CWnd* pParent = nullptr);
  ~CEmbeddedFileViewEx() override;

  void SetBook(CPDFBook* book) { m_pBook = book; }
  CPDFBook* GetBook() const { return m_pBook; }
  // Refills the list; 0 without an open book.
  int Reload();
  // The item's file opened (after the warning) or saved; false when no file could be written.
  bool OpenAttachment(EmbeddedFileItem* item);
  bool SaveAttachment(EmbeddedFileItem* item);

  CListCtrl& GetList() { return m_list; }
  const std::vector<EmbeddedFileItem*>& Items() const { return m_items; }
  EmbeddedFileItem* SelectedItem();

  int m_bSavePlacement = 0;

  // What the panel asks of the shell, replaceable by tests: starting a file or a program
  // (ShellExecute "open") and choosing the name of a copy (the save dialog; false when
  // cancelled).
  static std::function<bool(LPCWSTR file, LPCWSTR parameters)> s_shellOpen;
  static std::function<bool(CWnd* parent, LPCWSTR initialPath, LPCWSTR filter, LPCWSTR extension,
                            CString* chosen)>
      s_chooseSaveName;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnOpen();
  afx_msg void OnSave();
  afx_msg void OnUpdateHasSelection(CCmdUI* pCmdUI);
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  DECLARE_MESSAGE_MAP()

private:
  CSolButton m_btnOpen;
  CSolButton m_btnSave;
  CSolButton m_btnOption;
  CListCtrl m_list;
  HIMAGELIST m_systemImages = nullptr;
  CPDFBook* m_pBook = nullptr;
  std::vector<EmbeddedFileItem*> m_items;

  bool HasView() const;
  bool HasOpenBook() const;
  // The item's file on disk: the file it wrote when still there, else written anew into the
  // per-user folder (forOpen) or the program's temporary folder; empty when it cannot be.
  CString FileOnDisk(EmbeddedFileItem* item, bool forOpen);
  void LayoutList(int cx, int cy);
};

// The textbook's table of contents: the "toc_list" of config.xml that names the open document,
// shown as a tree in a popup of the full-screen reader. A click on an entry's label turns the
// book to the page its "page" names, in single-page view at 100 %; sample chapters and chapters
// whose folder is missing carry a mark after their text. GetContentSubject reads the textbook's
// subject from the same file.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CTreeCtrl.h"
#include "reader/skin/CModelessDlg.h"
#include "toolkit/controls/common/CSolWFF.h"

class CPDFBook;

// The content folder: the process-wide one when set, else the folder of the open local document
// (empty for a document from an address).
CString GetContentFolder(CPDFBook* book);
// The text of "dorvan/subject" of the content folder's config.xml, else the file name without
// extension of the document named on the command line.
CString GetContentSubject(CPDFBook* book);

class CTocTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CTocTreeCtrl)
};

// What the dialog asks of the reader window that owns it.
class TocDlgOwner {
public:
  virtual ~TocDlgOwner() = default;
  virtual CWnd* TocOwnerWindow() = 0;
  virtual bool TocOwnerShowsOnePage() = 0;
  virtual void TocOwnerToolCommand(int id) = 0;
  // The dialog's window is gone and the object deleted.
  virtual void TocDlgGone() = 0;
};

class CTocDlg : public CModelessDlg {
public:
  explicit CTocDlg(CPDFBook* book);
  ~CTocDlg() override;

  // Fills the tree from config.xml for the book's document and widens the dialog when needed.
  void FillTree();
  CTreeCtrl& GetTree() { return m_tree; }

  TocDlgOwner* m_pOwner = nullptr;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  BOOL OnInitDialog() override;
  // Closing the popup (its close box, Escape) destroys it.
  void OnCancel() override { DestroyWindow(); }
  void OnOK() override {}

  afx_msg void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  void FitTree();
  void SetExpandImage(HTREEITEM item, bool expanded);
  COLORREF TextColour(HTREEITEM item);

  CSolWFF<CTocTreeCtrl, 1, 1, 1> m_tree;
  CImageList m_images;
  CPDFBook* m_pBook;
  HBITMAP m_sample = nullptr;
  SIZE m_sampleSize = {0, 0};
  HBITMAP m_needCopy = nullptr;
  SIZE m_needCopySize = {0, 0};
  CFont m_font;
};

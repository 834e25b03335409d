// The lesson-progress dialog: saves, per grade and class, the page a lesson stopped at into the
// document's "<name>.Progress.ini" in the book's configuration folder, lists the saved records
// (CProgressListCtrl: a check box, "grade-class", the page label and the date per row), turns
// the book to a clicked record's page, and checks, selects all and deletes records. The page
// window keeps one modeless (mode 0); the frame runs one modally when the reader closes (mode 1).
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CListCtrl.h"
#include "platform/mfc/window/CMFCButton.h"
#include "reader/skin/CDorvanColorPickerDlg.h"
#include "reader/skin/CModelessDlg.h"
#include "toolkit/controls/edit/CSolComboBox.h"

class CPDFBook;

class CProgressListCtrl : public CListCtrl {
public:
  CProgressListCtrl() = default;
  ~CProgressListCtrl() override = default;
  // The check-box pictures of "btn_selectbox.bmp" (28 x 28 cells, green transparent).
  void LoadCheckImages();
  // Column 3 = client width - 221, less a scroll bar when the rows fill the list; count -1: the
  // current count.
  void UpdateLastColumnWidth(int itemCount);
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

  CImageList m_checkImages;

protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnSetFont(WPARAM font, LPARAM redraw);
  DECLARE_MESSAGE_MAP()
};

class CSaveProgressDlg : public CModelessDlg {
  DECLARE_DYNCREATE(CSaveProgressDlg)

public:
  enum {
    kTemplateId = 342,
    kGradeBox = 6042,
    kClassBox = 6043,
    kSaveButton = 6044,
    kAllButton = 6080,
    kDeleteButton = 1019,
    kRecordList = 6117,
  };
  CSaveProgressDlg() : CSaveProgressDlg(nullptr, 0, nullptr) {}
  CSaveProgressDlg(CPDFBook* book, int mode, CWnd* parent);
  ~CSaveProgressDlg() override;

  // Reads the file and refills the list.
  void LoadRecords();
  CString GetProgressFilePath() const;
  // Writes the record of the chosen grade and class; FALSE when either is empty (nothing written).
  BOOL SaveRecord();
  // Removes the key from "keys" and its entry; FALSE when "keys" did not hold it (nothing written).
  BOOL DeleteRecord(const CString& key);

  int mode = 0;  // 0 modeless panel, 1 modal for one save
  CSolComboBox gradeBox;
  CSolComboBox classBox;
  CMFCButton saveButton;
  CMFCButton allButton;
  CMFCButton deleteButton;
  CProgressListCtrl recordList;
  CDorvanLineCtrl lines[4];
  CFont font18, font20, font14;
  CBrush bandBrush, whiteBrush;
  CPDFBook* book = nullptr;
  int lastSavedSpread = -1;
  // The window that made the dialog (the page window or the frame).
  CWnd* owner = nullptr;
  CImageList smallImages;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override {}
  void OnCancel() override;
  afx_msg void OnSave();
  afx_msg void OnAll();
  afx_msg void OnDelete();
  afx_msg void OnRecordClick(NMHDR* header, LRESULT* result);
  afx_msg void OnClose();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

private:
  CString ReadKey(LPCWSTR key, LPCWSTR fallback, DWORD size) const;
  void Place(int id, int x, int y, int w, int h, CFont* font);
};

// Whether the content's config.xml (the skin folder's) declares an elementary-school book.
BOOL IsElementaryContent();

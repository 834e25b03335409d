// The search panel: the reader types a word, Start asks the text services' background searcher
// for every page of the book, and a one-second timer (1014) turns the hits found since the last
// look into rows: a page row, then one row per hit with the words around it and the hit in
// blue. A click on a row selects that text in the book and its host scrolls it into view. The
// panel never waits for the searcher except when it cancels. Closing only hides the panel, and
// Enter and Escape do nothing, unless it runs modally: then close, Enter and Escape end the run.
#pragma once

#include <windows.h>

#include <string>

#include "panels/CSearchResultListCtrl.h"
#include "panels/SearchPanelRules.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CMFCButton.h"
#include "platform/mfc/window/CStatic.h"
#include "reader/skin/CEditButton.h"
#include "reader/skin/CModelessDlg.h"
#include "text/CTextFindTool.h"
#include "toolkit/controls/common/CSolWFF.h"

class CCmdUI;
class CPDFBook;
class CTextSelection;
class CTextService;

class CSearchView : public CModelessDlg {
public:
  // The reader's floating window (template 23355) unless another template is named.
  explicit CSearchView(CWnd* pParent = nullptr, UINT templateId = 23355);
  ~CSearchView() override;

  // Only with a window: clears, cancels and waits for the searches, takes the book's text
  // service, and runs a pending search once the book is open.
  void SetBook(CPDFBook* book);
  CPDFBook* GetBook() const { return m_pBook; }
  // A new service cancels and waits for the searches, empties the list and renews the tool.
  void SetTextService(CTextService* service);
  // Puts the text into the edit and starts it, selecting the page's first row when it arrives.
  void Search(const CString& text, int page);
  // A search to run once the panel has an open book (the start switch's text and page).
  void SetPendingSearch(const CString& text, int page);
  void SetStatusText(const CString& text);
  // Takes the tool's new hits into the list.
  void FetchResults();

  INT_PTR DoModal() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CSearchResultListCtrl& GetList() { return m_list; }
  CTextFindTool* GetFindTool() const { return m_pFindTool; }
  int GetRowsConsumed() const { return m_nRowsConsumed; }
  UINT_PTR GetPollTimer() const { return m_nTimer; }
  CString GetStatusText();

  // The settings, read in OnInitDialog (registry, the skin's [Preferences], the panel's own
  // skin file, each over the one before).
  int m_bDisplayOutline = 0;
  int m_bDisplayExactOutline = 0;
  int m_bSyncOutline = 0;
  int m_nColumn0Width = 100;
  CString m_strSkinFile;
  // The poll's period; the panel's timer id is 1014.
  UINT m_nPollInterval = 1000;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnStart();
  afx_msg void OnStop();
  afx_msg void OnClear();
  afx_msg void OnMatchCase();
  afx_msg void OnUpdateMatchCase(CCmdUI* pCmdUI);
  afx_msg void OnWholeWords();
  afx_msg void OnUpdateWholeWords(CCmdUI* pCmdUI);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnResultClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnResultDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

private:
  CStatic m_label;
  CStatic m_status;
  CMFCButton m_btnStart;
  CMFCButton m_btnStop;
  CEditButton m_edit;
  CSolWFF<CSearchResultListCtrl, 1, 1, 1> m_list;
  CFont m_labelFont, m_statusFont, m_editFont, m_listFont;

  CPDFBook* m_pBook = nullptr;
  CTextService* m_pTextService = nullptr;
  CTextFindTool* m_pFindTool = nullptr;
  int m_nRowsConsumed = 0;
  UINT_PTR m_nTimer = 0;
  int m_bSelectOnArrival = 0;
  int m_nSelectPage = 0;
  CString m_strPendingText;
  int m_nPendingPage = 0;
  int m_bModalRun = 0;
  std::wstring m_message0 = L"%1";
  std::wstring m_message1;

  void ReadSettings();
  void ShowRunning(bool running);
  // Cancels the searches and waits for them (the tool may be touched by no worker after it).
  void StopSearchers();
  // Code 4 with 0, the book's selection cleared, code 4 with 1.
  void ClearBookSelection();
  // Whether the tool still reads the book's current text service; a service the book replaced
  // (a document closed or opened since) renews the tool first.
  bool ServiceIsCurrent();
  // The outline panel's title for the page (empty without one).
  std::wstring OutlineTitle(int page);
  // The page row of a hit and its hit rows (their snippets from the worker's extra when it
  // kept them): the page row's index.
  int AddHitRows(int hitIndex, CTextSelection* hit, CTextFindTool::PageExtra* extra, HDC measure);
  // Takes new hits into the list, a page at a time, until none is left or the time (0: none)
  // is spent: whether every hit was taken.
  bool FetchSome(ULONGLONG budgetMs);
  void FitColumns();
  // Runs the result click for the first selected row.
  void SelectResult();
};

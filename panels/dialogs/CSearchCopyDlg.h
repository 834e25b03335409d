// The popup the text tool opens at the end of a selection: three large picture buttons, Search,
// Copy and Highlight. It only reports the choice (IDOK with m_nChoice 0, 1 or 2); its close box
// and Escape answer IDCANCEL. The tool carries the choice out.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CMFCButton.h"
#include "reader/skin/CModelessDlg.h"

class CSearchCopyDlg : public CModelessDlg {
public:
  explicit CSearchCopyDlg(CWnd* pParent = nullptr);
  ~CSearchCopyDlg() override = default;

  int m_nChoice = 0;  // 0 Search, 1 Copy, 2 Highlight

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnSearch();
  afx_msg void OnCopy();
  afx_msg void OnHighlight();
  DECLARE_MESSAGE_MAP()

private:
  CMFCButton m_btnSearch;
  CMFCButton m_btnCopy;
  CMFCButton m_btnHighlight;
};

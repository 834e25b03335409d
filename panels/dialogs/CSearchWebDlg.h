// The web-search popup: four services (three search engines and a dictionary) for the text the
// reader selected. A button opens the service's search page for the text in the default browser
// and ends the popup with IDOK; the close box and Escape end it with IDCANCEL and open nothing.
// Enter does nothing.
#pragma once

#include <windows.h>

#include "panels/dialogs/WebSearchRules.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CMFCButton.h"
#include "reader/skin/CModelessDlg.h"

class CSearchWebDlg : public CModelessDlg {
public:
  CSearchWebDlg(const CString& query, CWnd* pParent = nullptr);
  ~CSearchWebDlg() override = default;

  // The address a button opens.
  CString ServiceAddress(kv::panels::WebSearchService service) const;
  // Builds the address, tells the full-screen reader window (when there is one) to let the
  // browser come in front, opens the address with the shell's "open" verb and ends the popup.
  void OpenService(kv::panels::WebSearchService service);

  // The full-screen reader window, which steps back from topmost before the browser opens.
  static HWND s_hReaderWnd;
  // What the last button opened (empty before one), for tests.
  CString m_strOpened;
  CString m_strQuery;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}

  afx_msg void OnNaver();
  afx_msg void OnDaum();
  afx_msg void OnGoogle();
  afx_msg void OnNaverDictionary();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

private:
  CMFCButton m_btnNaver;
  CMFCButton m_btnDaum;
  CMFCButton m_btnGoogle;
  CMFCButton m_btnNaverDic;
  CBrush m_background;
  CFont m_titleFont;
};

/*
 * Dresses three template buttons with pictures and turns a click into the popup's result. The Copy
 * and Highlight handlers store their choice before ending the popup, so the opener finds it set
 * once IDOK comes back.
 */
#include "panels/dialogs/CSearchCopyDlg.h"

#include "panels/dialogs/SearchPopupsResource.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "reader/rules/PopupRules.h"
#include "reader/skin/CDorvanCommonDlg.h"

BEGIN_MESSAGE_MAP(CSearchCopyDlg, CModelessDlg)
ON_COMMAND(IDC_SEARCHCOPY_SEARCH, OnSearch)
ON_COMMAND(IDC_SEARCHCOPY_COPY, OnCopy)
ON_COMMAND(IDC_SEARCHCOPY_HIGHLIGHT, OnHighlight)
END_MESSAGE_MAP()

CSearchCopyDlg::CSearchCopyDlg(CWnd* pParent)
    : CModelessDlg(IDD_SEARCH_COPY, pParent, kv::reader::kPopupCloseFlag, 5) {}

void CSearchCopyDlg::DoDataExchange(CDataExchange* pDX) {
  CModelessDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEARCHCOPY_SEARCH, m_btnSearch);
  DDX_Control(pDX, IDC_SEARCHCOPY_COPY, m_btnCopy);
  DDX_Control(pDX, IDC_SEARCHCOPY_HIGHLIGHT, m_btnHighlight);
}

BOOL CSearchCopyDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  const CString pictures = Pictures();
  // The left edges are 114 apart: a fallback button 106 wide at 20 ends at 126, which leaves a gap
  // of 8 before the next at 134.
  const struct {
    CMFCButton* button;
    int x;
    const wchar_t* name;
  } buttons[] = {
      {&m_btnSearch, 20, L"search"}, {&m_btnCopy, 134, L"copy"}, {&m_btnHighlight, 248, L"highlight"}};
  for (const auto& b : buttons) {
    const CString stem = pictures + L"btn_popup_srchcopy_" + b.name;
    // A missing picture leaves the button as the template made it, placed all the same.
    if (!SetSkinButtonImages(*b.button, b.x, stem + L"_nor.png", stem + L"_pre.png", 20, 104, 104, TRUE))
      b.button->SetWindowPos(nullptr, b.x, 20, 106, 106, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

// Stores no choice of its own and relies on m_nChoice still holding its initial 0.
void CSearchCopyDlg::OnSearch() { EndDialog(IDOK); }

void CSearchCopyDlg::OnCopy() {
  m_nChoice = 1;
  EndDialog(IDOK);
}

void CSearchCopyDlg::OnHighlight() {
  m_nChoice = 2;
  EndDialog(IDOK);
}

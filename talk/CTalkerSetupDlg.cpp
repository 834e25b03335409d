/*
 * Shows a talker's name, phone number, e-mail address and company in a modal dialog and stores
 * what the user confirms. EditLocalTalker copies the values into the dialog's strings,
 * OnInitDialog puts these into the controls, and OnOK reads them back. The talker and its file are
 * touched only after IDOK, so a cancel leaves both as they were.
 */
#include "talk/CTalkerSetupDlg.h"

#include "platform/mfc/window/AfxDDX.h"
#include "talk/CTalker.h"
#include "talk/TalkResource.h"

CTalkerSetupDlg::CTalkerSetupDlg(CWnd* pParent) : CSolResizableDialog(IDD_TALKER_SETUP, pParent) {}

CTalkerSetupDlg::~CTalkerSetupDlg() = default;

void CTalkerSetupDlg::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TALKER_COMPANY_LABEL, m_companyLabel);
  DDX_Control(pDX, IDC_TALKER_EMAIL_LABEL, m_emailLabel);
  DDX_Control(pDX, IDC_TALKER_PHONE_LABEL, m_phoneLabel);
  DDX_Control(pDX, IDC_TALKER_NAME_LABEL, m_nameLabel);
  DDX_Control(pDX, IDC_TALKER_COMPANY, m_companyEdit);
  DDX_Control(pDX, IDC_TALKER_EMAIL, m_emailEdit);
  DDX_Control(pDX, IDC_TALKER_PHONE, m_phoneEdit);
  DDX_Control(pDX, IDC_TALKER_NAME, m_nameEdit);
}

BOOL CTalkerSetupDlg::OnInitDialog() {
  CSolResizableDialog::OnInitDialog();
  SetDlgItemText(IDC_TALKER_NAME, m_name);
  SetDlgItemText(IDC_TALKER_PHONE, m_phone);
  SetDlgItemText(IDC_TALKER_EMAIL, m_email);
  SetDlgItemText(IDC_TALKER_COMPANY, m_company);
  ShowSizeGrip(FALSE);
  return TRUE;
}

void CTalkerSetupDlg::OnOK() {
  // The texts are read before the base class ends the dialog, while the controls still exist. The
  // strings belong to the dialog object, so EditLocalTalker can still read them after DoModal
  // returns.
  GetDlgItemText(IDC_TALKER_NAME, m_name);
  GetDlgItemText(IDC_TALKER_PHONE, m_phone);
  GetDlgItemText(IDC_TALKER_EMAIL, m_email);
  GetDlgItemText(IDC_TALKER_COMPANY, m_company);
  CSolResizableDialog::OnOK();
}

int EditLocalTalker(CTalker* talker, CWnd* parent, LPCWSTR mySelfPath) {
  if (!talker) return IDCANCEL;
  CTalkerSetupDlg dialog(parent);
  dialog.m_name = talker->GetAttribute(L"nm");
  dialog.m_phone = talker->GetAttribute(L"telno");
  dialog.m_email = talker->GetAttribute(L"email");
  dialog.m_company = talker->GetAttribute(L"company");
  const INT_PTR result = dialog.DoModal();
  // Every result but IDOK, a dialog that could not be opened included, is reported as IDCANCEL.
  if (result != IDOK) return IDCANCEL;
  talker->SetAttribute(L"nm", dialog.m_name);
  talker->SetAttribute(L"telno", dialog.m_phone);
  talker->SetAttribute(L"email", dialog.m_email);
  talker->SetAttribute(L"company", dialog.m_company);
  talker->SaveMySelf(mySelfPath);
  return IDOK;
}

// The talker setup dialog (template 212): the local talker's name, e-mail address, phone
// number and company, edited and read back on OK.
#pragma once

#include "platform/mfc/base/CString.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"
#include "toolkit/controls/edit/CSolEdit.h"
#include "toolkit/controls/label/CSolLabel.h"

class CTalker;

class CTalkerSetupDlg : public CSolResizableDialog {
public:
  explicit CTalkerSetupDlg(CWnd* pParent = nullptr);
  ~CTalkerSetupDlg() override;

  CSolLabel m_companyLabel;
  CSolLabel m_emailLabel;
  CSolLabel m_phoneLabel;
  CSolLabel m_nameLabel;
  CSolEditBase m_companyEdit;
  CSolEditBase m_emailEdit;
  CSolEditBase m_phoneEdit;
  CSolEditBase m_nameEdit;
  CString m_name;
  CString m_email;
  CString m_phone;
  CString m_company;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// The setup command's steps around the dialog: the talker's four values into the dialog, and
// on OK back into the talker and MySelf.xml (path null: the default one). IDOK or IDCANCEL.
int EditLocalTalker(CTalker* talker, CWnd* parent, LPCWSTR mySelfPath = nullptr);

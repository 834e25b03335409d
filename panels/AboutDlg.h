// The about box (dialog template 100): the program's version, the project's web and mail links,
// and the notices of the libraries the program links ("DATA" 451) in a read-only box.
#pragma once

#include "platform/mfc/base/CString.h"
#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/button/CSolHyperLinkButton.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"
#include "toolkit/controls/label/CSolLabel.h"

class CFont;

class CAboutDlg : public CSolResizableDialog {
public:
  enum {
    kTemplateId = 100,
    kVersionId = 1040,
    kWebId = 1108,
    kMailId = 1109,
    kTextId = 1112,
    kVersionString = 1003,
    kAcknowledgementResource = 451
  };
  CAboutDlg();
  ~CAboutDlg() override;

  // The acknowledgement resource of the module as text (system code page); empty when missing.
  static CString LoadAcknowledgements(HINSTANCE instance);

  CSolHyperLinkButton m_mailLink;
  CSolHyperLinkButton m_webLink;
  CSolLabel m_version;
  CSolButton m_ok;
  CFont* m_pTextFont = nullptr;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
};

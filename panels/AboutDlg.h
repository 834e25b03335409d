// The about box (dialog template 100).
#pragma once

#include "platform/mfc/window/CDialog.h"

class CAboutDlg : public CDialog {
public:
  CAboutDlg() : CDialog(100) {}
};

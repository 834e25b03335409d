// The dialog that asks for a document's open password, and the prompt the engine's security
// handler calls when the empty password does not open a document.
#pragma once

#include "engine/core/security/PasswordPrompt.h"
#include "platform/mfc/window/CDialog.h"

class CUserPasswdDlg : public CDialog {
public:
  explicit CUserPasswdDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString password;  // the typed text once OK was pressed
  CString filePath;  // its file name fills the first label
  CString message;   // replaces the second label when not empty
};

// Shows the dialog on the opening thread and hands the typed text back in the thread's ANSI
// code page, cut to the 127 bytes the security handler takes.
class BookPasswordPrompt : public PasswordPrompt {
public:
  bool promptDocumentPassword(char* buffer, SecurityHandler* handler) override;
};

// Installs the process's one prompt (the program does this once before documents open).
void InstallBookPasswordPrompt();

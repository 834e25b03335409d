// The dialog that asks for a document's open password, and the prompt the engine's security
// handler calls when the empty password does not open a document.
#pragma once

#include <string>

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

// Shows the dialog on the opening thread, naming the document being opened, and hands the typed
// text back as the document's revision reads passwords: AES-256 documents (crypt version 5) take
// UTF-8 after compatibility normalisation, so a password typed in any script opens them; older
// revisions take the thread's ANSI code page. Cut to the 127 bytes the security handler takes,
// never inside a UTF-8 character.
class BookPasswordPrompt : public PasswordPrompt {
public:
  bool promptDocumentPassword(char* buffer, SecurityHandler* handler) override;
};

// The bytes a typed password becomes (see BookPasswordPrompt), at most 127.
std::string PasswordBytes(const CString& typed, bool unicodePassword);

// The document that an open on this thread reads while the object lives: the password prompt
// names it. Opens nest (an embedded document): the inner one's name holds until it ends.
class PasswordPromptDocument {
public:
  explicit PasswordPromptDocument(const CString& path);
  ~PasswordPromptDocument();
  PasswordPromptDocument(const PasswordPromptDocument&) = delete;
  PasswordPromptDocument& operator=(const PasswordPromptDocument&) = delete;
  // The path of the innermost open on this thread; empty when none.
  static CString Current();

private:
  CString path;
  PasswordPromptDocument* outer;
};

// Installs the process's one prompt (the program does this once before documents open).
void InstallBookPasswordPrompt();

// The path under which the prompt names a document known by its name alone (a download): the
// dialog shows what follows a path's last backslash.
CString PromptedName(const CString& name);

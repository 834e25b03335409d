#include "book/CUserPasswdDlg.h"

#include <cstring>
#include <vector>

#include "book/BookResource.h"

CUserPasswdDlg::CUserPasswdDlg(CWnd* parent) : CDialog(IDD_BOOK_PASSWORD, parent) {}

BOOL CUserPasswdDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!message.IsEmpty()) SetDlgItemText(IDC_BOOK_PASSWORD_MESSAGE, message);
  CString format;
  GetDlgItemText(IDC_BOOK_PASSWORD_FILE, format);
  CString label;
  const int slash = filePath.ReverseFind(L'\\');
  if (slash >= 0) {
    // The file name goes in as an argument, never as the format: it may hold a '%'.
    label = format;
    label.Replace(L"%s", filePath.Mid(slash + 1));
  }
  SetDlgItemText(IDC_BOOK_PASSWORD_FILE, label);
  return TRUE;
}

void CUserPasswdDlg::OnOK() {
  GetDlgItemText(IDC_BOOK_PASSWORD_EDIT, password);
  CDialog::OnOK();
}

bool BookPasswordPrompt::promptDocumentPassword(char* buffer, SecurityHandler*) {
  CUserPasswdDlg dialog;
  dialog.filePath = L"";
  if (dialog.DoModal() != IDOK) return false;
  const int length = dialog.password.GetLength();
  int bytes = length > 0 ? WideCharToMultiByte(CP_THREAD_ACP, 0, dialog.password, length, nullptr, 0, nullptr,
                                               nullptr)
                         : 0;
  std::vector<char> text(bytes > 0 ? bytes : 0);
  if (bytes > 0) {
    bytes =
        WideCharToMultiByte(CP_THREAD_ACP, 0, dialog.password, length, text.data(), bytes, nullptr, nullptr);
  }
  if (bytes < 0) bytes = 0;
  if (bytes > bufferSize - 1) bytes = bufferSize - 1;
  if (bytes > 0) memcpy(buffer, text.data(), bytes);
  buffer[bytes] = '\0';
  return true;
}

void InstallBookPasswordPrompt() {
  static BookPasswordPrompt prompt;
  PasswordPrompt::install(&prompt);
}

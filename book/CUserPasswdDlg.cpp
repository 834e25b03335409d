#include "book/CUserPasswdDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "book/BookResource.h"
#include "engine/core/security/SecurityHandler.h"

CUserPasswdDlg::CUserPasswdDlg(CWnd* parent) : CDialog(IDD_BOOK_PASSWORD, parent) {}

BOOL CUserPasswdDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!message.IsEmpty()) SetDlgItemText(IDC_BOOK_PASSWORD_MESSAGE, message);
  CString format;
  GetDlgItemText(IDC_BOOK_PASSWORD_FILE, format);
  CString label;
  // Either separator ends a folder: paths given with '/' name their file too.
  const int slash = std::max(filePath.ReverseFind(L'\\'), filePath.ReverseFind(L'/'));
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

namespace {

thread_local PasswordPromptDocument* gInnermostOpen = nullptr;

// The password in compatibility composition: what is typed as a base letter and a combining
// mark, or as a full-width or compatibility form, becomes the one form the document's maker
// hashed. The text as typed when the system cannot normalise it.
CString Normalized(const CString& text) {
  const int length = text.GetLength();
  if (length == 0) return text;
  int size = ::NormalizeString(NormalizationKC, text, length, nullptr, 0);
  for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
    std::wstring out(static_cast<size_t>(size), L'\0');
    const int written = ::NormalizeString(NormalizationKC, text, length, &out[0], size);
    if (written > 0) return CString(out.c_str(), written);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    size = -written;  // the estimate the system gives back
  }
  return text;
}

}  // namespace

std::string PasswordBytes(const CString& typed, bool unicodePassword) {
  const int limit = PasswordPrompt::bufferSize - 1;
  const CString text = unicodePassword ? Normalized(typed) : typed;
  const UINT codePage = unicodePassword ? CP_UTF8 : CP_THREAD_ACP;
  const int length = text.GetLength();
  int bytes = length > 0 ? ::WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr) : 0;
  std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) bytes = ::WideCharToMultiByte(codePage, 0, text, length, &out[0], bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes > 0 ? bytes : 0));
  if (static_cast<int>(out.size()) > limit) {
    size_t cut = static_cast<size_t>(limit);
    // A UTF-8 character is kept whole or left out: its continuation bytes go with it.
    if (unicodePassword)
      while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

PasswordPromptDocument::PasswordPromptDocument(const CString& path) : path(path), outer(gInnermostOpen) {
  gInnermostOpen = this;
}

PasswordPromptDocument::~PasswordPromptDocument() { gInnermostOpen = outer; }

CString PromptedName(const CString& name) { return name.IsEmpty() ? name : CString(L"\\") + name; }

CString PasswordPromptDocument::Current() { return gInnermostOpen ? gInnermostOpen->path : CString(); }

bool BookPasswordPrompt::promptDocumentPassword(char* buffer, SecurityHandler* handler) {
  CUserPasswdDlg dialog;
  dialog.filePath = PasswordPromptDocument::Current();
  if (dialog.DoModal() != IDOK) return false;
  const bool unicodePassword = handler && handler->getCryptVersion() >= 5;
  const std::string bytes = PasswordBytes(dialog.password, unicodePassword);
  memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

void InstallBookPasswordPrompt() {
  static BookPasswordPrompt prompt;
  PasswordPrompt::install(&prompt);
}

#include "layers/tools/ToolPrompts.h"

#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CWnd.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "shell/EngineSetup.h"

namespace {

CToolPrompts gDefaultPrompts;
CToolPrompts* gPrompts = nullptr;

HWND WindowOf(CWnd* host) { return host ? host->m_hWnd : nullptr; }

}  // namespace

CToolPrompts* GetToolPrompts() { return gPrompts ? gPrompts : &gDefaultPrompts; }

void SetToolPrompts(CToolPrompts* prompts) { gPrompts = prompts; }

CString ToolText(UINT id, LPCWSTR fallback) {
  CString text = LoadResString(id);
  return text.IsEmpty() ? CString(fallback) : text;
}

int CToolPrompts::RunSearchCopy(CWnd* host) {
  // The panels' popup is not there yet: a menu of the same three choices at the pointer.
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return kPopupCancelled;
  ::AppendMenuW(menu, MF_STRING, 1 + kPopupSearch, L"Search");
  ::AppendMenuW(menu, MF_STRING, 1 + kPopupCopy, L"Copy");
  ::AppendMenuW(menu, MF_STRING, 1 + kPopupHighlight, L"Highlight");
  POINT at = {0, 0};
  ::GetCursorPos(&at);
  const int chosen = static_cast<int>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN,
                                                       at.x, at.y, 0, WindowOf(host), nullptr));
  ::DestroyMenu(menu);
  return chosen > 0 ? chosen - 1 : kPopupCancelled;
}

void CToolPrompts::RunWebSearch(const CString&, CWnd*) {}

void CToolPrompts::ShowMessage(const CString& text, CWnd* host) {
  CommonMessageBox(text, CString(), 0, host);
}

void CToolPrompts::ShowMessageDialog(const CString& text, int adjustment, CWnd* host) {
  CDorvanCommonDlg dialog(text, CString(), 0, host);
  dialog.m_textOffset = adjustment;
  dialog.DoModal();
}

int CToolPrompts::Ask(const CString& text, const CString& caption, UINT type, CWnd* host) {
  return ::MessageBoxW(WindowOf(host), text, caption, type);
}

bool CToolPrompts::ChooseOpenFile(const CString& filter, DWORD options, CWnd* host, CString* path) {
  CFileDialog dialog(TRUE, nullptr, nullptr, options, filter, host);
  if (dialog.DoModal() != IDOK) return false;
  if (path) *path = dialog.GetPathName();
  return true;
}

INT_PTR CToolPrompts::RunAnnotProperties(AnnotPropertiesRequest*) { return IDCANCEL; }

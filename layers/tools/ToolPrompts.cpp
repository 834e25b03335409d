/*
 * Shows modal windows through one replaceable object. Callers fetch it with GetToolPrompts, which
 * falls back to a static default while no other set is installed. The default's dialogs live on
 * the stack for a single call, so their results are read before the method returns.
 */
#include "layers/tools/ToolPrompts.h"

#include "panels/dialogs/CSearchCopyDlg.h"
#include "panels/dialogs/CSearchWebDlg.h"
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

// The pointer is kept without ownership: an installed set must stay alive until another one or
// null replaces it, or GetToolPrompts hands out a dangling pointer.
void SetToolPrompts(CToolPrompts* prompts) { gPrompts = prompts; }

CString ToolText(UINT id, LPCWSTR fallback) {
  CString text = LoadResString(id);
  // A resource that exists but is empty counts as missing too.
  return text.IsEmpty() ? CString(fallback) : text;
}

int CToolPrompts::RunSearchCopy(CWnd* host) {
  CSearchCopyDlg popup(host);
  if (popup.DoModal() != IDOK) return kPopupCancelled;
  return popup.m_nChoice;
}

void CToolPrompts::RunWebSearch(const CString& text, CWnd* host) {
  CSearchWebDlg popup(text, host);
  popup.DoModal();
}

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
  // Cancelling leaves *path as it was, so callers must go by the return value.
  if (dialog.DoModal() != IDOK) return false;
  if (path) *path = dialog.GetPathName();
  return true;
}

INT_PTR CToolPrompts::RunAnnotProperties(AnnotPropertiesRequest*) { return IDCANCEL; }

// The toolkit's dialog base: its template comes through the resource manager, it applies
// the template's initialisation data itself, and it gives templates that use an old dialog
// font the system's dialog font before the dialog is made.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CDialog.h"

// The system's dialog font, read once per process from the common-controls library's own
// dialog template (1006, or 1020 for the alternate one). TRUE when it is known.
BOOL SolGetSystemDialogFont(CString& strFace, int& nPointSize, BOOL bAlternate = FALSE);
// Replaces what the cache holds (a size of 0 empties it so that the next call reads again).
void SolSetSystemDialogFontCache(LPCWSTR lpszFace, int nPointSize);

class CSolResDlg : public CDialog {
  DECLARE_DYNCREATE(CSolResDlg)
public:
  CSolResDlg();
  explicit CSolResDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CSolResDlg() override;

  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  BOOL Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr) override;
  BOOL CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd = nullptr) override;
  virtual BOOL CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  // A template to create the dialog from: a hook's replacement, or a copy whose old dialog
  // font gives way to the system's. The dialog keeps the copy until it has been made from it
  // (or until the next call or its destruction).
  virtual LPCDLGTEMPLATEW AdjustDialogTemplate(LPCDLGTEMPLATEW lpTemplate);
  virtual INT_PTR RunModal();
  virtual BOOL AllowLayoutRTL() const { return FALSE; }

  // The name of the template whose initialisation data OnInitDialog applies.
  LPCWSTR m_lpszInitDataName;

protected:
  BOOL CreateModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) override;
  // Applies the RT_DLGINIT data; FALSE when a control answered -1.
  BOOL ExecuteDlgInit(LPCWSTR lpszResourceName);

  // The copy AdjustDialogTemplate made (locked while held), null when none is held.
  HGLOBAL m_hAdjustedTemplate = nullptr;
  void FreeAdjustedTemplate();

  DECLARE_MESSAGE_MAP()
};

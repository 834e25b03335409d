// The toolkit's resizable dialog: the dialog base with the window-state and anchoring layers,
// keyboard routing and idle command updates for the control bars around and inside it, and
// OK and Cancel that do nothing in a dialog living as a child window.
#pragma once

#include <windows.h>

#include "toolkit/foundation/dialog/CSolADLG.h"
#include "toolkit/foundation/dialog/CSolWA.h"
#include "toolkit/foundation/dialog/CSolWS.h"
#include "toolkit/foundation/resource/CSolResDlg.h"

using CSolResizableDialogBase = CSolWA<CSolWS<CSolADLG<CSolResDlg>, 301>>;

class CSolResizableDialog : public CSolResizableDialogBase {
  DECLARE_DYNCREATE(CSolResizableDialog)
public:
  CSolResizableDialog();
  explicit CSolResizableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CSolResizableDialog() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnCancel() override;

  BOOL IsIdleUpdateOn() const { return m_bIdleUpdate; }

protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  BOOL m_bIdleUpdate = FALSE;
  BOOL m_bForwarding = FALSE;
};

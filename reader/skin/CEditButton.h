// The page-number and search boxes' edit: Enter becomes a command for its owner, the clipboard
// keys keep working inside windows with accelerators, and the focus selects the leading part of
// the text up to a stop character ("12" of "12/240").
#pragma once

#include "platform/mfc/base/CString.h"
#include "toolkit/controls/edit/CSolEdit.h"

class CEditButton : public CSolEdit {
public:
  CEditButton(CWnd* owner, int commandId);

  BOOL PreTranslateMessage(MSG* msg) override;

  HACCEL m_accel = nullptr;
  CWnd* m_owner = nullptr;
  int m_commandId = 0;
  BOOL m_focusOnClick = FALSE;
  CString m_stopChars;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

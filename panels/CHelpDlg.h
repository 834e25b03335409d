// The full-screen reader's help window: a floating window the size of the page area that shows one
// help picture, chosen by the kind of content the application runs, scaled to fit and centred on
// white. Escape and Enter leave it open; its close button (or WM_CLOSE) destroys it, and it clears
// the page window's pointer to it as it goes.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "reader/skin/CModelessDlg.h"

class CHelpDlg : public CModelessDlg {
public:
  enum { kTemplateId = 347 };
  CHelpDlg(int left, int top, int right, int bottom, CWnd* parent);
  ~CHelpDlg() override;

  // The application's content kind (0 unless the application says otherwise).
  static int& ContentKind();

  CString m_picturePath;
  int m_left, m_top, m_right, m_bottom;
  // The page window's pointer to this window, cleared when it goes; not owned.
  CWnd** m_ppOwnerPointer = nullptr;

  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void Paint(HDC dc);
};

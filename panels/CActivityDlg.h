// The full-screen reader's classroom-activity launcher: a borderless pop-up shaped by its
// background picture (pure green is see-through) that stands centred on an anchor above the bottom
// tool bar, with five picture buttons that start the textbook package's companion tools and a
// close button. It deletes itself when its window goes and clears the frame's pointer to it.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CMFCButton.h"
#include "reader/skin/CDialogSK.h"

class CActivityDlg : public CDialogSK {
public:
  enum { kTemplateId = 338, kCloseId = 6035, kFirstTool = 101, kLastTool = 105 };
  CActivityDlg(int anchorX, int anchorY, CWnd* parent);
  ~CActivityDlg() override;

  // The package folder the tools' paths start from (the application's); for tests.
  static CString& PackageFolder();
  // How a tool program is started (ShellExecute "open" by default); for tests.
  using Starter = void (*)(const CString& path);
  static Starter& ToolStarter();

  CString m_backgroundPath;
  int m_anchorX, m_anchorY;
  // The frame's pointer to this launcher, cleared when the window goes; not owned.
  CWnd** m_ppOwnerPointer = nullptr;
  CMFCButton m_buttons[6];  // close, then the tools 101..105

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // Escape and Enter end the launcher as its close button does.
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
};

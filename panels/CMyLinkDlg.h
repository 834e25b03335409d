// The link editor ("My Link"): the reader describes a new personal link icon, a file (chosen with
// the file-open dialog) or a web address, and its name, before placing it on a page. Prompts stand
// in the empty boxes; a missing file or address is refused with a message and the dialog stays.
#pragma once

#include <windows.h>

#include "panels/ReaderDialogRules.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CMFCButton.h"
#include "reader/skin/CModelessDlg.h"

class CMyLinkDlg : public CModelessDlg {
public:
  enum {
    kTemplateId = 343,
    kFileRadio = 6050,
    kWebRadio = 6051,
    kFilePath = 6045,
    kFileName = 6046,
    kBrowse = 6047,
    kAddress = 6048,
    kWebName = 6049
  };
  explicit CMyLinkDlg(CWnd* parent);
  ~CMyLinkDlg() override;

  CString m_filePath, m_fileName, m_address, m_webName;
  CString m_resultLink, m_resultName;
  int m_mode = 0;  // 0 file, 1 web site
  kv::panels::LinkEditorTexts m_texts;
  CMFCButton m_browse, m_cancel, m_ok;
  CFont m_fonts[6];

  // The error message (title string 34); the program's message box. Tests replace it.
  virtual void ShowError(const CString& text, const CString& title);
  // The file-open dialog; empty when cancelled.
  virtual CString ChooseFile();

  void ReadControls();
  void WriteControls();
  void OnModeChanged();
  void OnBrowse();
  void OnEditSetFocus(int id);
  void OnEditKillFocus(int id);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls();
};

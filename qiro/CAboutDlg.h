// The media player's about box (template 100), opened from the system menu: the program's name and
// version, the rights notice, and what the media server plays with.
#pragma once

#include "platform/mfc/window/CDialogEx.h"

class CAboutDlg : public CDialogEx {
public:
  CAboutDlg();
  ~CAboutDlg() override;

  // Lines separated by CR LF: a sentence, then two sections, each a heading underlined with "=".
  static const wchar_t* AcknowledgementText();

protected:
  BOOL OnInitDialog() override;

  DECLARE_MESSAGE_MAP()
};

// The media player's application object: it runs one main dialog modally and ends when that dialog
// closes. The command line is not read.
#pragma once

#include "platform/mfc/window/CWinApp.h"

class CQiroApp : public CWinApp {
public:
  CQiroApp();
  ~CQiroApp() override;

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

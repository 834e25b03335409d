// The program-wide state behind the Afx helper functions.
#pragma once

#include "platform/mfc/base/Afx.h"

class CWinApp;
class CWinThread;

struct AFX_MODULE_STATE
{
    CWinApp* pApp = nullptr;                // set by the window layer's CWinApp
    CWinThread* pAppThread = nullptr;       // the same object, as the main thread
    HINSTANCE hInstance = nullptr;          // null: the executable's own module
    HINSTANCE hResourceInstance = nullptr;  // null: the instance handle
};

AFX_MODULE_STATE& AfxModuleState();

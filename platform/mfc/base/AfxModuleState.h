// The program-wide state behind the Afx helper functions.
#pragma once

#include "platform/mfc/base/Afx.h"

class CWinApp;

struct AFX_MODULE_STATE
{
    CWinApp* pApp = nullptr;
    HINSTANCE hInstance = nullptr;         // null: the executable's own module
    HINSTANCE hResourceInstance = nullptr; // null: the instance handle
};

AFX_MODULE_STATE& AfxModuleState();
